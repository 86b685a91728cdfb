// DIRIO: a directory handle holding a snapshot of the listing taken at open, and the
// opendir/readdir/telldir/seekdir/rewinddir/closedir operations on handles.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARG;

// The listing is a chain of blocks of NUL-terminated names (each block within the allocator's
// limit); a position is the offset of a name in the whole listing, counted over the blocks.
struct DIRIO {
  char** blocks;   // the blocks, in order
  uint32_t* used;  // bytes used in each block
  uint32_t block_count;
  uint32_t total;        // bytes of the whole listing
  uint32_t position;     // offset of the next name to return
  int32_t entry_number;  // running number of the last returned entry (shared counter)
};

// Reads the whole directory now; later changes are not seen. Null with errno set when the
// directory cannot be read (it does not exist, or is not a directory). The caller owns it.
DIRIO* dir_open(const char* name);
// The next name (as stored, NUL-terminated) with its length in *len, or null at the end.
// The text lives as long as the handle.
const char* dir_read(DIRIO* d, uint32_t* len);
// The position of the next name.
long dir_tell(const DIRIO* d);
// Moves to a position that dir_tell gave (the start of a name, or the end); false otherwise.
bool dir_seek(DIRIO* d, long position);
void dir_rewind(DIRIO* d);
// Frees the handle; null is ignored.
void dir_close(DIRIO* d);

// OPENDIR, READDIR, TELLDIR, SEEKDIR, REWINDDIR, CLOSEDIR on the handle (node's operand 1,
// already resolved to handle, which may be null): pushes the result above ends[0] and returns
// the new stack position.
int do_dir_op(int op, STAB* handle, int context, int* ends);

}  // namespace vesk
