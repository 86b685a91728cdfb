// Directory handles: the listing is read whole at open (a snapshot), in the file system's order,
// with the names as they are stored.
#include "io/dirio.h"

#include <cerrno>
#include <cstring>

#include "driver/memory.h"
#include "driver/model.h"
#include "exec/evaluate.h"
#include "exec/operators.h"
#include "front/arg.h"
#include "host/files.h"
#include "io/fileio.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

constexpr uint32_t LISTING_BLOCK = 16384;
// Entries returned by all handles so far.
int32_t entry_counter = 0;

// Appends one name to the listing; a new block starts when the name does not fit.
bool add_name(void* ctx, const char* name, uint32_t n) {
  DIRIO* d = static_cast<DIRIO*>(ctx);
  if (n + 1 > LISTING_BLOCK) return false;
  if (d->block_count == 0 || d->used[d->block_count - 1] + n + 1 > LISTING_BLOCK) {
    if (d->block_count + 1 > MAX_SLOTS) return false;
    uint32_t count = d->block_count + 1;
    d->blocks = d->blocks ? resize_slots<char>(d->blocks, count) : new_slots<char>(count);
    d->used =
        static_cast<uint32_t*>(d->used ? mem_realloc(d->used, count * 4) : mem_alloc(count * 4));
    d->blocks[d->block_count] = static_cast<char*>(mem_alloc(LISTING_BLOCK));
    d->used[d->block_count] = 0;
    d->block_count = count;
  }
  uint32_t b = d->block_count - 1;
  std::memcpy(d->blocks[b] + d->used[b], name, n + 1);
  d->used[b] += n + 1;
  d->total += n + 1;
  return true;
}

// The block holding the offset, and the offset within it; false past the listing.
bool find(const DIRIO* d, uint32_t position, uint32_t* block, uint32_t* at) {
  for (uint32_t b = 0; b < d->block_count; b++) {
    if (position < d->used[b]) {
      *block = b;
      *at = position;
      return true;
    }
    position -= d->used[b];
  }
  return false;
}

int push(int sp, STRVAL* v) {
  stack_extend(sp, 1);
  stack_base()[sp + 1] = v;
  return sp + 1;
}

}  // namespace

DIRIO* dir_open(const char* name) {
  DIRIO* d = new_record<DIRIO>();
  if (!host_list_directory(name, add_name, d)) {
    int saved = errno;
    dir_close(d);
    errno = saved;
    return nullptr;
  }
  return d;
}

const char* dir_read(DIRIO* d, uint32_t* len) {
  uint32_t block, at;
  if (!find(d, d->position, &block, &at)) return nullptr;
  const char* name = d->blocks[block] + at;
  *len = static_cast<uint32_t>(std::strlen(name));
  d->position += *len + 1;
  d->entry_number = entry_counter++;
  return name;
}

long dir_tell(const DIRIO* d) {
  return d->position;
}

bool dir_seek(DIRIO* d, long position) {
  if (position < 0 || static_cast<uint64_t>(position) > d->total) return false;
  uint32_t p = static_cast<uint32_t>(position);
  uint32_t block, at;
  if (p < d->total) {
    if (!find(d, p, &block, &at)) return false;
    // Only the start of a name: the first byte of a block or the byte after a NUL.
    if (at > 0 && d->blocks[block][at - 1] != '\0') return false;
  }
  d->position = p;
  return true;
}

void dir_rewind(DIRIO* d) {
  d->position = 0;
}

void dir_close(DIRIO* d) {
  if (!d) return;
  for (uint32_t b = 0; b < d->block_count; b++) mem_free(d->blocks[b]);
  mem_free(d->blocks);
  mem_free(d->used);
  mem_free(d);
}

int do_dir_op(int op, STAB* handle, int context, int* ends) {
  int sp = ends[0];
  if (!handle) {
    if (errno == 0) errno = EBADF;
    return push(sp, &str_undef);
  }
  FILEIO* io = handle_fileio(handle);
  if (op == O_OPENDIR) {
    dir_close(io->directory);
    io->directory = nullptr;
    STRVAL* name = stack_base()[sp + 2];
    io->directory = dir_open(str_text(name));
    return push(sp, io->directory ? &str_yes : &str_undef);
  }
  DIRIO* d = io->directory;
  if (!d) return push(sp, &str_undef);
  uint32_t len;
  const char* name;
  switch (op) {
    case O_READDIR:
      if (context == LIST_CONTEXT) {
        while ((name = dir_read(d, &len)) != nullptr)
          sp = push(sp, str_make_temp(str_make(name, len)));
        return sp;
      }
      name = dir_read(d, &len);
      return push(sp, name ? str_make_temp(str_make(name, len)) : &str_undef);
    case O_TELLDIR: return push(sp, str_make_temp(str_make_num(static_cast<double>(dir_tell(d)))));
    case O_SEEKDIR: dir_seek(d, int32_value(str_num(stack_base()[sp + 2]))); break;
    case O_REWINDDIR: dir_rewind(d); break;
    case O_CLOSEDIR:
      dir_close(d);
      io->directory = nullptr;
      break;
    default: return push(sp, &str_yes);
  }
  return push(sp, str_make_temp(str_new(0)));
}

}  // namespace vesk
