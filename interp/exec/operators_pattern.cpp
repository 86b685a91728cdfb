// Pattern operators as the evaluator dispatches them: match, substitution, transliteration,
// split and study, with the negated forms' answers.
#include "builtins/match.h"
#include "builtins/split.h"
#include "builtins/study.h"
#include "builtins/subst.h"
#include "builtins/trans.h"
#include "exec/op_routines.h"
#include "front/spat.h"

namespace vesk {

namespace {

// The scratch value := "" when yes, else "1" (the answer of a negated operator); pushed.
int negated_answer(OpFrame& f, bool yes) {
  STRVAL* s = f.scratch();
  str_assign(s, yes ? &str_no : &str_yes);
  if (s->link) str_set_magic(s);
  return push_result(f, s);
}

}  // namespace

int op_match(OpFrame& f, bool negated) {
  if (!negated) return do_match(f.scratch(), f.node, f.context, f.ends);
  int top = do_match(f.scratch(), f.node, SCALAR_CONTEXT, f.ends);
  bool yes = top > f.entry && truth_of(stack_base()[top]);
  return negated_answer(f, yes);
}

int op_subst(OpFrame& f, bool negated) {
  int top = do_subst(f.assigning ? f.str : nullptr, f.node, f.entry);
  if (!negated || top <= f.entry) return top;
  return negated_answer(f, truth_of(f.scratch()));
}

int op_trans(OpFrame& f, bool negated) {
  int count = do_trans(f.assigning ? f.str : nullptr, f.node);
  STRVAL* s = f.scratch();
  if (negated) return negated_answer(f, count != 0);
  set_number(s, count);
  return push_result(f, s);
}

int op_split(OpFrame& f) {
  SPAT* spat = arg_kind(f.node, 2) == A_SPAT ? f.node[2].ptr.spat : nullptr;
  int limit = f.n >= 3 ? static_cast<int16_t>(int32_value_of(f.value(3))) : 0;
  return do_split(f.scratch(), spat, limit, f.context, f.ends);
}

int op_study(OpFrame& f) {
  return do_study(f.value(1), f.node, f.entry);
}

}  // namespace vesk
