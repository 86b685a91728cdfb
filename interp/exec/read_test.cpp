// The fast tests of line-reading loop conditions: the line goes straight into its variable.
#include "exec/read_test.h"

#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/op_routines.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "io/fileio.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The usual line lies whole in the buffer of an open stream; the handle's reader does the rest.
inline bool next_line(STAB* handle, STRVAL* target) {
  FILEIO* io = stab_rec(handle)->io;
  if (io && io->input && str_read_buffered_line(target, io->input)) {
    interp.io.last_read = handle;
    io->line_number++;
    return true;
  }
  return read_handle_line(handle, target);
}

// Handle names are short: a loop compares them sooner than a call would.
bool same_text(const STRVAL* a, const STRVAL* b) {
  uint32_t n = b->length;
  if (a->length != n) return false;
  for (uint32_t i = 0; i < n; i++) {
    if (a->text[i] != b->text[i]) return false;
  }
  return true;
}

// TEST_INDREAD's handle: the entry the value names, found again by name only when the name,
// the package or the symbol tables changed since the last lookup.
STAB* named_handle(CMD* cmd) {
  STRVAL* name = stab_value(cmd->stab);
  // Only a value with a magic key can stand for an entry.
  if (STAB* entry = name->link ? entry_of(name) : nullptr) {
    handle_fileio(entry);
    return entry;
  }
  HandleCache* cache = cmd->handle_cache;
  // A name that is text is the cache's key, all of it (the same text finds the same entry).
  bool keyed = cache && (name->flags & TEXT_OK) && name->state == STATE_NORMAL;
  HASH* package = keyed ? lookup_package() : nullptr;
  if (keyed && cache->handle && cache->package == package &&
      cache->dropped == interp.values.entries_dropped && same_text(cache->name, name))
    return cache->handle;
  STAB* handle = stab_lookup(str_text(name), 1);
  handle_fileio(handle);
  if (keyed) {
    str_set_bytes(cache->name, name->text, name->length);
    cache->package = package;
    cache->handle = handle;
    cache->dropped = interp.values.entries_dropped;
  }
  return handle;
}

// READ_ASSIGNED and READ_DEFINED: the line goes into the assigned variable, which the end of
// input leaves undefined, as the assignment of the end's undefined value would.
int read_assigned(CMD* cmd, STAB* handle, STRVAL** value) {
  ARG* assign = cmd->cond_expr;
  bool test_defined = cmd->const_len == READ_DEFINED;
  if (test_defined) assign = assign[1].ptr.arg;
  STRVAL* target = stab_scalar(assign[1].ptr.stab);
  FILEIO* io = stab_rec(handle)->io;
  // A magic variable, or a handle without a stream (whose read warns), takes the general way.
  if (target->link || !io || !io->input) return -1;
  if (next_line(handle, target)) {
    if (test_defined) {
      *value = &str_yes;
      return 1;
    }
    *value = target;
    return truth_of(target) ? 1 : 0;
  }
  str_assign(target, &str_undef);
  *value = test_defined ? &str_no : target;
  return 0;
}

// `<HANDLE>`: the line goes into $_.
inline int read_into_underscore(STAB* handle, STRVAL** value) {
  STRVAL* line = stab_scalar(interp.sym.underscore);
  if (!next_line(handle, line)) {
    *value = &str_undef;
    return 0;
  }
  *value = line;
  // A last line that is exactly "0" (no newline) is false, as its value would be.
  return line->length == 1 && line->text[0] == '0' ? 0 : 1;
}

// The forms beside `<HANDLE>` into $_, out of its way.
[[gnu::noinline]] int read_other_forms(CMD* cmd, bool indirect, STRVAL** value) {
  STAB* handle = indirect ? named_handle(cmd) : cmd->stab;
  if (cmd->const_len != READ_INTO_UNDERSCORE) return read_assigned(cmd, handle, value);
  return read_into_underscore(handle, value);
}

}  // namespace

int read_line_test(CMD* cmd, bool indirect, STRVAL** value) {
  if (indirect || cmd->const_len != READ_INTO_UNDERSCORE)
    return read_other_forms(cmd, indirect, value);
  return read_into_underscore(cmd->stab, value);
}

bool load_loop_read(CMD* cmd, bool indirect, LoopRead* r) {
  STAB* handle = indirect ? named_handle(cmd) : cmd->stab;
  const ARG* assign = cmd->cond_expr;
  if (cmd->const_len == READ_DEFINED) assign = assign[1].ptr.arg;
  STRVAL* line = cmd->const_len == READ_INTO_UNDERSCORE ? stab_scalar(interp.sym.underscore)
                                                        : stab_scalar(assign[1].ptr.stab);
  FILEIO* io = stab_rec(handle)->io;
  // A line read into the variable naming the handle names the next one.
  bool renames = indirect && line == stab_scalar(cmd->stab);
  if (!line || line == &str_undef || line->link || line->state != STATE_NORMAL || renames || !io ||
      !io->input)
    return false;
  // Room for two blocks, which read_loop_line copies without looking at the capacity.
  if (line->capacity <= 2 * STREAM_SLACK) str_grow(line, 2 * STREAM_SLACK + 1);
  *r = {handle, io, io->input, line};
  return true;
}

HandleCache* new_handle_cache() {
  HandleCache* cache = new_record<HandleCache>();
  cache->name = str_new(0);
  return cache;
}

void free_handle_cache(HandleCache* cache) {
  if (!cache) return;
  str_release(cache->name);
  mem_free(cache);
}

}  // namespace vesk
