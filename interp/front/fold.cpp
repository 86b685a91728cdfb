// Constant folding: constant sub-expressions are computed at compile time with the operator
// rules the evaluator uses (exec/operators.h), and a few forms are rewritten into faster ones.
#include <cmath>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "exec/operators.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Operands are numbered from 1, since node[0] is the node's own header. A null value pointer does
// not count as constant, so code that runs after this test can use the pointer directly.
bool is_constant(const ARG* node, int i) {
  return arg_count(node) >= i && arg_kind(node, i) == A_SINGLE && node[i].ptr.str;
}

// A listed operator with constant operands goes on to safe_to_fold and compute; an unlisted one
// goes to rewrite. O_CRYPT is listed although compute has no case for it, because safe_to_fold has
// to see it to report its error.
bool foldable_op(int op) {
  switch (op) {
    case O_CONCAT:
    case O_REPEAT:
    case O_POW:
    case O_MULTIPLY:
    case O_ADD:
    case O_SUBTRACT:
    case O_DIVIDE:
    case O_MODULO:
    case O_LEFT_SHIFT:
    case O_RIGHT_SHIFT:
    case O_LT:
    case O_GT:
    case O_LE:
    case O_GE:
    case O_EQ:
    case O_NE:
    case O_NCMP:
    case O_BIT_AND:
    case O_XOR:
    case O_BIT_OR:
    case O_AND:
    case O_OR:
    case O_COND_EXPR:
    case O_NEGATE:
    case O_NOT:
    case O_COMPLEMENT:
    case O_SLT:
    case O_SGT:
    case O_SLE:
    case O_SGE:
    case O_SEQ:
    case O_SNE:
    case O_SCMP:
    case O_ATAN2:
    case O_SIN:
    case O_COS:
    case O_EXP:
    case O_LOG:
    case O_SQRT:
    case O_INT:
    case O_ORD:
    case O_LENGTH:
    case O_CRYPT: return true;
    default: return false;
  }
}

bool is_string_like(STRVAL* v) {
  return !v->num_ok && !looks_like_number(v);
}

// Whether the value the operator would give can be computed now without changing what the
// program does: run-time errors, string-dependent bit operations and results over the block
// limit are left to run time. Reports the compile errors of division and modulus by zero.
bool safe_to_fold(ARG* node) {
  int op = arg_op(node);
  STRVAL* left = node[1].ptr.str;
  STRVAL* right = arg_count(node) >= 2 ? node[2].ptr.str : nullptr;
  switch (op) {
    case O_DIVIDE:
      if (str_num(right) == 0.0) {
        report_error("Illegal division by constant zero");
        return false;
      }
      return true;
    // The test is negated so that a NaN divisor is refused as well: 0.5 and -0.5 are refused, 1
    // and -7 pass.
    case O_MODULO:
      // Anything below 1 in size is 0 as an unsigned 32-bit divisor.
      if (!(std::fabs(str_num(right)) >= 1.0)) {
        report_error("Illegal modulus of constant zero");
        return false;
      }
      return true;
    case O_LOG: return str_num(left) > 0.0;
    case O_SQRT: return str_num(left) >= 0.0;
    case O_BIT_AND:
    case O_XOR:
    case O_BIT_OR:
      // The string forms of the bit operators depend on a later `vec`.
      return left->num_ok && right->num_ok;
    case O_COMPLEMENT: return left->num_ok;
    case O_CRYPT:
      report_error("The crypt() function is unimplemented due to excessive paranoia.");
      return false;
    case O_CONCAT: return str_length(left) + str_length(right) < BLOCK_LIMIT;
    case O_REPEAT: {
      // The count is 16 bits, as at run time.
      int count = int16_value(str_num(right));
      // Testing for a count below 1 first keeps a negative number out of the unsigned cast, where
      // -1 would become 4294967295.
      return count < 1 || static_cast<uint32_t>(count) * str_length(left) < BLOCK_LIMIT;
    }
    case O_EQ:
      if (interp.settings.warnings && (is_string_like(left) || is_string_like(right)))
        warn("Possible use of == on string value");
      return true;
    default: return true;
  }
}

double num_of(ARG* node, int i) {
  return str_num(node[i].ptr.str);
}

// The operator's value on the constant operands, by the operator rules the evaluator uses; a
// new value.
STRVAL* compute(ARG* node) {
  STRVAL* l = node[1].ptr.str;
  STRVAL* r = arg_count(node) >= 2 ? node[2].ptr.str : nullptr;
  double x = num_of(node, 1);
  double y = r ? str_num(r) : 0.0;
  switch (arg_op(node)) {
    case O_CONCAT: {
      STRVAL* v = copy_value(l);
      str_append_value(v, r);
      return v;
    }
    case O_REPEAT: {
      STRVAL* v = str_new(0);
      repeat_text(v, l, int16_value(y));
      return v;
    }
    case O_POW: return str_make_num(std::pow(x, y));
    case O_MULTIPLY: return str_make_num(x * y);
    case O_ADD: return str_make_num(x + y);
    case O_SUBTRACT: return str_make_num(x - y);
    case O_DIVIDE: return str_make_num(x / y);
    case O_MODULO: {
      double m = 0;
      return modulo_of(x, y, &m) ? str_make_num(m) : nullptr;
    }
    case O_LEFT_SHIFT: return str_make_num(shift_left_of(x, y));
    case O_RIGHT_SHIFT: return str_make_num(shift_right_of(x, y));
    case O_LT: return str_make_num(x < y);
    case O_GT: return str_make_num(x > y);
    case O_LE: return str_make_num(x <= y);
    case O_GE: return str_make_num(x >= y);
    case O_EQ: return str_make_num(x == y);
    case O_NE: return str_make_num(x != y);
    case O_NCMP: return str_make_num(ncmp_of(x, y));
    case O_BIT_AND: return str_make_num(bit_and_of(x, y));
    case O_XOR: return str_make_num(bit_xor_of(x, y));
    case O_BIT_OR: return str_make_num(bit_or_of(x, y));
    // These operators give one of their operands, not 1 or 0: `3 && 5` is 5 and `0 && 5` is 0. The
    // copy is needed because become_constant frees the operands before it stores the result.
    case O_AND: return copy_value(str_true(l) ? r : l);
    case O_OR: return copy_value(str_true(l) ? l : r);
    case O_COND_EXPR: return copy_value(str_true(l) ? r : node[3].ptr.str);
    case O_NEGATE: return str_make_num(-x);
    case O_NOT: return str_make_num(str_true(l) ? 0 : 1);
    case O_COMPLEMENT: return str_make_num(complement_of(x));
    case O_SLT: return str_make_num(str_compare(l, r) < 0);
    case O_SGT: return str_make_num(str_compare(l, r) > 0);
    case O_SLE: return str_make_num(str_compare(l, r) <= 0);
    case O_SGE: return str_make_num(str_compare(l, r) >= 0);
    case O_SEQ: return str_make_num(str_equal(l, r));
    case O_SNE: return str_make_num(!str_equal(l, r));
    case O_SCMP: return str_make_num(str_compare(l, r));
    case O_ATAN2: return str_make_num(std::atan2(x, y));
    case O_SIN: return str_make_num(std::sin(x));
    case O_COS: return str_make_num(std::cos(x));
    case O_EXP: return str_make_num(std::exp(x));
    case O_LOG: return str_make_num(std::log(x));
    case O_SQRT: return str_make_num(std::sqrt(x));
    case O_INT: return str_make_num(std::trunc(x));
    case O_ORD: {
      const char* t = str_text(l);
      // The cast keeps bytes above 127 positive where char is signed: byte 0xE9 gives 233. Empty
      // text gives 0.
      return str_make_num(str_length(l) ? static_cast<unsigned char>(t[0]) : 0);
    }
    case O_LENGTH: return str_make_num(str_length(l));
    default: return nullptr;
  }
}

// The node becomes an ITEM holding the constant value.
void become_constant(ARG* node, STRVAL* value) {
  // The value must not be one of the operands, since they are released here; the node then takes
  // the pointer without copying it. The node is changed in place, so pointers to it held by the
  // caller stay valid.
  for (int i = arg_count(node); i >= 1; i--) free_operand(node, i);
  node[0].type = O_ITEM;
  node[0].len = 1;
  node[1].type = A_SINGLE;
  node[1].flags = 0;
  node[1].len = 0;
  node[1].ptr.str = value;
}

// $a[2], length $x and sort blocks.
void rewrite(ARG* node) {
  int op = arg_op(node);
  if (op == O_AELEM && is_constant(node, 2) && arg_kind(node, 1) == A_STAB) {
    double index = str_num(node[2].ptr.str);
    // The index has to fit the 16-bit len field it moves into. Negative, NaN and larger values
    // keep the general form with the index as a separate operand.
    if (index >= 0.0 && index < 32767.0) {
      STAB* array_stab = node[1].ptr.stab;
      free_operand(node, 2);
      node[0].type = O_ITEM;
      node[0].len = 1;
      node[1].type = A_ARYSTAB;
      node[1].flags = 0;
      // The cast drops a fraction, so `$a[2.9]` is stored as element 2.
      node[1].len = static_cast<uint16_t>(index);
      node[1].ptr.stab = array_stab;
    }
  } else if (op == O_LENGTH && arg_count(node) == 1 && arg_kind(node, 1) == A_STAB) {
    // The operand count is already 1 and the symbol pointer stays in place, so changing the two
    // types is enough.
    node[0].type = O_ITEM;
    node[1].type = A_LENSTAB;
  } else if (op == O_SORT && arg_count(node) >= 1 && arg_kind(node, 1) == A_CMD) {
    node[1].type |= DONT_EVAL;
  }
}

}  // namespace

// Handles `eval` first, then sends nodes with constant operands through safe_to_fold, compute and
// become_constant, and the others through rewrite. The node is modified in place and the same
// pointer comes back, null included. `2 + 3` becomes an ITEM holding 5, while `$x + 3` is left
// alone.
ARG* fold(ARG* node) {
  if (!node) return node;
  int op = arg_op(node);
  int n = arg_count(node);
  if (op == O_EVAL) {
    if (n >= 1 && arg_kind(node, 1) == A_CMD) {
      node[0].type = O_TRY;
      node[1].type |= DONT_EVAL;
    } else if (is_constant(node, 1)) {
      node[0].type = O_EVALONCE;
    }
    return node;
  }
  // This relies on the numeric order of the O_ constants: an operator placed after O_EVAL gets
  // neither folding nor rewriting.
  if (op > O_EVAL) return node;
  // One-operand operators pass with n below 2. The third operand matters for O_COND_EXPR alone,
  // and compute reads node[3] without a check of its own.
  bool constants = n >= 1 && is_constant(node, 1) && (n < 2 || is_constant(node, 2));
  if (op == O_COND_EXPR) constants = constants && is_constant(node, 3);
  if (!constants || !foldable_op(op)) {
    rewrite(node);
    return node;
  }
  if (!safe_to_fold(node)) return node;
  STRVAL* value = compute(node);
  if (value) become_constant(node, value);
  return node;
}

// Makes an independent value, empty when v is null. Text and number are copied separately, each
// when it is marked valid, so a constant that had just a number still has just a number; the bit
// operator test in safe_to_fold depends on that distinction.
STRVAL* copy_value(STRVAL* v) {
  STRVAL* copy = str_new(0);
  if (!v) return copy;
  if (v->flags & TEXT_OK) str_set_bytes(copy, v->text, v->length);
  if (v->num_ok) {
    copy->u.num = v->u.num;
    copy->num_ok = 1;
  }
  return copy;
}

}  // namespace vesk
