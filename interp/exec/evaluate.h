// The expression evaluator's entry points and the value-stack protocol that every built-in
// routine follows.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "values/array.h"

namespace vesk {

struct ARG;

// Contexts.
constexpr int SCALAR_CONTEXT = 0;
constexpr int LIST_CONTEXT = 1;

// Operand ends: entry 0 is the stack position at entry, entry k the position after operand k
// was fetched (k < 8). Operand k's values are in slots ends[k-1]+1 .. ends[k].
constexpr int OPERAND_ENDS = 8;

// Evaluates node in the context with the stack at position sp (the index of the last used slot;
// -1 is empty). The results are the values in slots sp+1 .. the returned position. The stack
// borrows its values; its storage may move whenever it grows, so re-read it after any call that
// can evaluate.
int evaluate(ARG* node, int context, int sp);

// The value stack's slots (re-read after anything that can grow the stack).
inline STRVAL** stack_base() { return interp.exec.stack->items; }

// Makes room for n more slots above sp.
void stack_extend(int sp, int n);

// Built-in routines called from the evaluator's dispatch take what they need of
// (STRVAL* result, ARG* node, int context, int* ends) and return the new stack position
// (list results), or fill result (scalar results), as each routine's header says.

}  // namespace vesk
