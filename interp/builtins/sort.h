// sort: the default byte order, or a comparison block or subroutine reading $a and $b.
#pragma once

namespace vesk {

struct STRVAL;
struct ARG;

// SORT: operand 1 is a comparison block (a command list not evaluated), a bare subroutine
// name, a value naming the subroutine (at ends[1]), or nothing (the default order: unsigned
// bytes, a prefix first); operand 2 is the list. The comparison's answer is the sign of its
// numeric value. List context: the sorted values from ends[0] + 1 to the returned position;
// scalar context: result becomes the undefined value. Fatal: "Undefined subroutine \"%s\" in
// sort". A die, last or return out of a comparison restores the value stack, the temporaries
// floor and $a/$b; a sort inside a comparison has a comparison stack of its own.
int do_sort(STRVAL* result, ARG* node, int context, int* ends);

// The default comparison: -1, 0 or 1 by the unsigned bytes of the texts (shorter prefix first).
int default_compare(STRVAL* a, STRVAL* b);

}  // namespace vesk
