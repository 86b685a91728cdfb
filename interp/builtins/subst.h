// Substitution (s///): the match loop, the choice between rewriting the value in place and
// building a new text, the replacement and the loop guard.
#pragma once

namespace vesk {

struct ARG;
struct STRVAL;

// SUBST and NSUBST at run time. The evaluator passes the target (operand 1, already made
// assignable), the node (operand 2 the SPAT, whose `replacement` yields the new text) and the
// entry position sp; operands occupy sp + 1 .. sp + 2 and expressions are evaluated above them.
// Rewrites the target (its magic runs afterwards), stores the number of substitutions made in
// the node's scratch value (0 when nothing matched) and places it at sp + 1; returns sp + 1.
// Fatal: "panic: do_subst" (no pattern, an unassignable target), "Substitution loop".
int do_subst(STRVAL* target, ARG* node, int sp);

}  // namespace vesk
