// The file tests (-e, -f, -d, -s, -M, -T, -t ...): one operand, a name or a bare-word handle
// (`_` names the stat cache), answered from the stat cache.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
struct ARG;

// Runs the file test op of node, whose operand value is slot ends[0] + 1. Pushes the answer
// (a shared yes/no/undefined value, or result holding a number) above ends[0] and returns
// the new stack position.
int do_file_test(uint16_t op, STRVAL* result, ARG* node, int* ends);

}  // namespace vesk
