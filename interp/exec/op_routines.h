// The operator routines the evaluator's dispatch calls (operators_*.cpp), and the view of one
// evaluation they share.
#pragma once

#include <cstdint>

#include "driver/diag.h"
#include "exec/evaluate.h"
#include "exec/operators.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// One evaluation of a node as its operators see it: the result value `str` (the scratch value,
// or the assignment target), the context, the entry position, the top after the operands, and
// the operand ends. Value i is the slot entry + i.
struct OpFrame {
  ARG* node;
  STRVAL* str;
  int context;
  int entry;
  int sp;
  int* ends;
  int n;  // operand count
  bool assigning;
  STRVAL* value(int i) const { return stack_base()[entry + i]; }
  STRVAL* scratch() const { return node[0].ptr.str; }
};

// Pushes v in the slot above the entry position; returns that position.
inline int push_result(const OpFrame& f, STRVAL* v) {
  stack_base()[f.entry + 1] = v;
  return f.entry + 1;
}

// str_set_num, without the call for a value in its normal state.
inline void set_number(STRVAL* v, double x) {
  if (v->state == STATE_NORMAL && v != &str_undef) {
    v->u.num = x;
    v->num_ok = 1;
    v->flags = 0;
  } else {
    str_set_num(v, x);
  }
}

// str_assign, without the call for a source that holds only a number.
inline void assign_value(STRVAL* dest, STRVAL* src) {
  if (src->num_ok && !(src->flags & TEXT_OK) && dest->state == STATE_NORMAL && dest != &str_undef) {
    dest->u.num = src->u.num;
    dest->num_ok = 1;
    dest->flags = 0;
  } else {
    str_assign(dest, src);
  }
}

// l op r for the numeric comparison ops LT, GT, LE, GE, EQ and NE.
inline bool numeric_compare(int op, double l, double r) {
  switch (op) {
    case O_LT: return l < r;
    case O_GT: return l > r;
    case O_LE: return l <= r;
    case O_GE: return l >= r;
    case O_EQ: return l == r;
    default: return l != r;
  }
}

// str_true, inline.
inline bool truth_of(const STRVAL* v) {
  if (v->flags & TEXT_OK) return v->length != 0 && !(v->length == 1 && v->text[0] == '0');
  return v->num_ok && v->u.num != 0.0;
}

// str := x with store-back; pushed.
inline int number_result(const OpFrame& f, double x) {
  set_number(f.str, x);
  if (f.str->link) str_set_magic(f.str);
  return push_result(f, f.str);
}

// The number of a value without a call when it is cached.
inline double num_of(STRVAL* v) {
  return v->num_ok ? v->u.num : str_num(v);
}

// The number of a numeric operator (ADD, SUBTRACT, MULTIPLY, DIVIDE, MODULO or a numeric
// comparison) applied to l and r; zero divisors are fatal.
inline double apply_numeric(uint16_t op, double l, double r) {
  switch (op) {
    case O_ADD: return l + r;
    case O_SUBTRACT: return l - r;
    case O_MULTIPLY: return l * r;
    case O_DIVIDE:
      if (r == 0.0) fatal("Illegal division by zero");
      return l / r;
    case O_MODULO: {
      double result = 0;
      if (!modulo_of(l, r, &result)) fatal("Illegal modulus zero");
      return result;
    }
    default: return numeric_compare(op, l, r) ? 1.0 : 0.0;
  }
}

// Increments or decrements a target for the PRE and POST operand flags (UP: up), with
// store-back.
inline void step_target(STRVAL* t, uint16_t flags) {
  if (t->num_ok && t->state == STATE_NORMAL && t != &str_undef) {
    // A number steps by one, as str_increment and str_decrement step it.
    set_number(t, t->u.num + ((flags & UP) ? 1.0 : -1.0));
  } else if (flags & UP) {
    str_increment(t);
  } else {
    str_decrement(t);
  }
  if (t->link) str_set_magic(t);
}

// The number `length $x` gives, as the LENSTAB operand computes it (a special variable's
// length through its getter).
[[gnu::noinline]] double variable_length(STAB* s);

// The integer value (32 bits) of a value.
inline int int32_value_of(STRVAL* v) {
  return int32_value(num_of(v));
}

// String operators (operators_string.cpp).
int op_concat(OpFrame& f);
int op_repeat(OpFrame& f);
int op_length(OpFrame& f);
int op_substr(OpFrame& f);
int op_index(OpFrame& f, bool reverse);
int op_ord(OpFrame& f);
int op_hex(OpFrame& f, bool octal);
int op_join(OpFrame& f);
int op_chop(OpFrame& f);
int op_complement(OpFrame& f);
int op_bit(OpFrame& f, uint16_t op);

// Arrays and hashes (operators_array.cpp).
int op_array(OpFrame& f);
int op_marker(OpFrame& f, uint8_t state);
int op_aelem(OpFrame& f, bool create);
int op_push(OpFrame& f, bool front);
int op_pop(OpFrame& f, bool front);
int op_hash(OpFrame& f);
int op_helem(OpFrame& f, bool create);
int op_delete(OpFrame& f);

// Control operators (operators_control.cpp).
// Starts the jump of last, next or redo (op) to the loop with the label (null: the innermost
// loop); a label no loop has is fatal.
void start_loop_jump(const char* label, uint16_t op);
int op_loop_control(OpFrame& f, uint16_t op);
int op_return(OpFrame& f);
// Whether the RETURN node has the plain shape `return LIST` (a word, then one symbol, constant or
// expression, a special variable excepted) that return_direct evaluates without the operand loop.
inline bool is_direct_return(const ARG* node) {
  if (node[0].len != 2 || (node[1].type & A_KIND_MASK) != A_WORD) return false;
  const ARG& values = node[2];
  return values.type == A_EXPR || values.type == A_SINGLE ||
         (values.type == A_STAB && !(stab_rec(values.ptr.stab)->stab_flags & VMAGIC));
}
// Whether a guarded command's body is a plain `return LIST` (`return $n if $n < 2`).
inline bool guarded_return(const CMD* cmd) {
  const ARG* expr = cmd->type == C_EXPR ? cmd->body.e.expr : nullptr;
  return expr && expr[0].type == O_RETURN && is_direct_return(expr);
}
// RETURN of that shape at sp: its values are evaluated above the word's slot and returned as
// op_return returns them; the result is the position a pending jump leaves. Out of line, as
// call_direct.
[[gnu::noinline]] int return_direct(ARG* node, int sp);
// return_direct for a call in scalar context whose body's block is the innermost loop entry:
// the copy of the last value (into the frame's result value when it names one, else a
// temporary), which becomes `last result`, with no loop jump started (the caller ends the
// body); null when the evaluation left a jump pending.
[[gnu::noinline]] STRVAL* return_copy_direct(ARG* node, int sp);
[[noreturn]] void op_dump(OpFrame& f);
int op_goto(OpFrame& f);
int op_die_warn(OpFrame& f, bool die);
[[noreturn]] void op_exit(OpFrame& f);
int op_defined(OpFrame& f);
int op_undef(OpFrame& f);
int op_reset(OpFrame& f);

// Pattern operators (operators_pattern.cpp): MATCH / NMATCH, SUBST / NSUBST, TRANS / NTRANS
// (negated: the answer is "" when the operator succeeded, else "1"), SPLIT and STUDY.
int op_match(OpFrame& f, bool negated);
int op_subst(OpFrame& f, bool negated);
int op_trans(OpFrame& f, bool negated);
int op_split(OpFrame& f);
int op_study(OpFrame& f);

// Host operators (operators_host.cpp): ATAN2 SIN COS EXP LOG SQRT INT (one value, or $_),
// RAND and SRAND, TIME and SLEEP, and CHDIR RENAME MKDIR RMDIR (answer 1 or 0, $! on failure).
int op_math(OpFrame& f, uint16_t op);
int op_rand(OpFrame& f);
int op_srand(OpFrame& f);
int op_time(OpFrame& f);
int op_sleep(OpFrame& f);
int op_chdir(OpFrame& f);
int op_rename(OpFrame& f);
int op_mkdir(OpFrame& f);
int op_rmdir(OpFrame& f);
// READLINK: no links on this host, the undefined value.
int op_readlink(OpFrame& f);
// Whether the op is one of the functions this host does not provide; op_unsupported ends
// the script (or the eval) with its fixed message.
bool is_unsupported(uint16_t op);
[[noreturn]] void op_unsupported(uint16_t op);

// Whether an end of a scalar range matches: a constant operand is compared with the line
// number of the handle last read, anything else by its truth (operators_control.cpp).
bool range_end_matches(ARG* operand, STRVAL* value);

}  // namespace vesk
