// split: cutting a value into fields at a pattern, into a list or straight into an array.
#pragma once

namespace vesk {

struct SPAT;
struct STRVAL;

// SPLIT at run time. The evaluator passes the node's scratch value (result), the node's SPAT
// (operand 2; its `replacement` names the array the fields go to by default), the limit (the
// third operand as a 16-bit integer, 0 when absent), the context and the operand ends: the
// subject is the value in slot ends[0] + 1, and ends[3] is the top after the operands.
// The fields go to the target array when there is one and the context is scalar or the SPAT
// has ONCE (`@a = split ...`), else onto the stack from slot ends[0] + 1. Returns the new top:
// list context, the fields (the array's elements when it was filled); scalar context, result
// holding the number of fields (its magic run). Fatal: "panic: do_split", "Split loop".
int do_split(STRVAL* result, SPAT* spat, int limit, int context, int* ends);

}  // namespace vesk
