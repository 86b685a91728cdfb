// The expression evaluator's entry points and the value-stack protocol that every built-in
// routine follows.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "front/arg.h"
#include "values/array.h"

namespace vesk {


// Contexts.
constexpr int SCALAR_CONTEXT = 0;
constexpr int LIST_CONTEXT = 1;

// Operand ends: entry 0 is the stack position at entry, entry k the position after operand k
// was fetched (k < 8). Operand k's values are in slots ends[k-1]+1 .. ends[k].
constexpr int OPERAND_ENDS = 8;

// Evaluates node in the context with the stack at position sp (the index of the last used slot;
// -1 is empty). The results are the values in slots sp+1 .. the returned position. The stack
// borrows its values; its storage may move whenever it grows, so re-read it after any call that
// can evaluate. After the call, a pending jump (jump_pending(), executor.h) means the caller
// must return at once.
int evaluate(ARG* node, int context, int sp);

// evaluate for the arguments of a call: a numeric tree (the `$n - 1` of `&f($n - 1)`)
// is computed straight into its root's scratch value, without the dispatch.
int evaluate_arguments(ARG* node, int context, int sp);
// Whether the arguments are such a numeric tree: its number in *x, computed once.
bool argument_number(ARG* node, double* x);
// The operators a numeric tree is made of (== is left out: it may have to warn about text).
inline bool tree_op(uint16_t op) {
  switch (op) {
    case O_ADD:
    case O_SUBTRACT:
    case O_MULTIPLY:
    case O_DIVIDE:
    case O_MODULO:
    case O_LT:
    case O_GT:
    case O_LE:
    case O_GE:
    case O_NE: return true;
    default: return false;
  }
}

// An ITEM node of `length $x` (a LENSTAB operand): a leaf of a numeric tree, computed without
// its scratch value.
inline bool length_item(const ARG* node) {
  return node[0].type == O_ITEM && node[0].len == 1 && node[1].type == A_LENSTAB;
}

// Whether the node is such a tree (numeric operators over variables, constants and lengths),
// without computing it.
bool is_numeric_tree(ARG* node);
// The end of evaluate_arguments for such a tree whose number is x.
int push_argument_number(ARG* node, double x, int sp);

// A numeric operator on two operands that are variables, constants or scalar sub-expressions
// (not an assignment, not `==` under -w), evaluated at sp as evaluate evaluates it, its number
// left in *x instead of its scratch value: 1, 0 when a jump is pending, -1 when the node is
// no such operator (nothing was evaluated).
int evaluate_number(ARG* node, int sp, double* x);

// The value stack's slots (re-read after anything that can grow the stack).
inline STRVAL** stack_base() {
  return interp.exec.stack->items;
}

// Makes room for n more slots above sp.
void stack_grow(int want);
inline void stack_extend(int sp, int n) {
  if (sp + n > interp.exec.stack->max) stack_grow(sp + n);
}

// Pushes one value above sp and returns the new position.
inline int stack_push(int sp, STRVAL* v) {
  stack_extend(sp, 1);
  stack_base()[++sp] = v;
  return sp;
}

// The value of a symbol's scalar, read through the special-variable getter when the symbol is
// special. The symbol keeps ownership.
STRVAL* stab_value(STAB* s);

// Raises the fatal error that an operation whose routine is not part of this build yet gives:
// "%s is not yet available in this build" with the operation's name.
[[noreturn]] void not_available(const char* what);

// Built-in routines called from the evaluator's dispatch take what they need of
// (STRVAL* result, ARG* node, int context, int* ends) and return the new stack position
// (list results), or fill result (scalar results), as each routine's header says.

}  // namespace vesk
