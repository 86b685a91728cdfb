// pack and unpack: values to binary layouts of the 16-bit machine (little-endian, int 2 bytes,
// long 4) and back, with counts, checksums and uuencoding.
#pragma once

namespace vesk {

struct STRVAL;

// PACK: the template is slot ends[0]+1, the values follow up to slot ends[2]. result holds the
// packed bytes. Fatal "X outside of string", "% may only be used in unpack".
void do_pack(STRVAL* result, int* ends);
// UNPACK: template in slot ends[0]+1, data in slot ends[0]+2. Pushes the values (temporaries)
// above ends[0] and returns the new stack position; in scalar context only the first item.
// Fatal "x outside of string", "X outside of string", "@ outside of string".
int do_unpack(int context, int* ends);

}  // namespace vesk
