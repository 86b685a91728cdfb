// The expression evaluator: operand fetching by kind, assignment targets, the structural and
// short-circuit operators, the self-rewriting nodes, and the dispatch to the operators.
#include "exec/evaluate.h"

#include <cmath>
#include <ctime>

#include "builtins/format.h"
#include "builtins/listops.h"
#include "builtins/pack.h"
#include "builtins/sort.h"
#include "builtins/sprintf.h"
#include "builtins/subcall.h"
#include "builtins/vec.h"
#include "dbm/binding.h"
#include "driver/diag.h"
#include "driver/evalfile.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "front/arg.h"
#include "host/host.h"
#include "io/fileio.h"
#include "io/filetest.h"
#include "values/interp_string.h"
#include "values/stab.h"

namespace vesk {

void stack_grow(int want) {
  // Storing above the top of a non-owning array grows it without moving its fill.
  array_store(interp.exec.stack, want, nullptr);
}

STRVAL* stab_value(STAB* s) {
  StabRecord* r = stab_rec(s);
  if (r->stab_flags & VMAGIC) return special_get(r->scalar->link);
  return r->scalar;
}

void not_available(const char* what) {
  fatal("%s is not yet available in this build", what);
}

[[noreturn]] static void not_available_op(uint16_t op) {
  not_available(op < MAX_OP ? op_names[op] : "?");
}

// The constant subscript of an ARYSTAB or LARYSTAB operand, less the array base.
static inline int constant_subscript(const ARG* a) {
  return static_cast<int>(a->len) - interp.values.array_base;
}

// ARYLEN: the array's length value set to last index + $[.
static STRVAL* array_length_value(STAB* s) {
  ARRAY* a = stab_array(s);
  str_set_num(a->len_key, static_cast<double>(a->fill + interp.values.array_base));
  return a->len_key;
}

// The result of an AND or OR whose first value decides: value 1 itself, or copied into the
// target of an assigning form.
static int short_circuit_result(OpFrame& f) {
  STRVAL* v = f.value(1);
  if (f.assigning) {
    if (f.str != v) assign_value(f.str, v);
    if (f.str->link) str_set_magic(f.str);
    return push_result(f, f.str);
  }
  return push_result(f, v);
}

// ITEM2 / ITEM3 (and the chosen operand of a re-fetch) in scalar context: the last value,
// copied into str unless identical, with store-back.
static int copy_last_value(OpFrame& f) {
  STRVAL* v = f.sp > f.entry ? stack_base()[f.sp] : &str_undef;
  if (f.str != v) assign_value(f.str, v);
  if (f.str->link) str_set_magic(f.str);
  return push_result(f, f.str);
}

// ITEM and SCALAR in scalar context: value 1 copied into str unless identical.
static int copy_first_value(OpFrame& f) {
  STRVAL* v = f.value(1);
  if (f.str != v) {
    assign_value(f.str, v);
    if (f.str->link) str_set_magic(f.str);
  }
  return push_result(f, f.str);
}

// The numeric comparisons (LT .. NE); EQ warns about text that is not a number.
static int compare_numbers(OpFrame& f, uint16_t op) {
  STRVAL* a = f.value(1);
  STRVAL* b = f.value(2);
  if (op == O_EQ && interp.settings.warnings &&
      ((!a->num_ok && !looks_like_number(a)) || (!b->num_ok && !looks_like_number(b)))) {
    warn("Possible use of == on string value");
  }
  double l = num_of(a);
  double r = num_of(b);
  return number_result(f, numeric_compare(op, l, r) ? 1.0 : 0.0);
}

static int compare_strings(OpFrame& f, uint16_t op) {
  STRVAL* a = f.value(1);
  STRVAL* b = f.value(2);
  bool answer = false;
  switch (op) {
    case O_SEQ: answer = str_equal(a, b); break;
    case O_SNE: answer = !str_equal(a, b); break;
    case O_SCMP: return number_result(f, str_compare(a, b));
    case O_SLT: answer = str_compare(a, b) < 0; break;
    case O_SGT: answer = str_compare(a, b) > 0; break;
    case O_SLE: answer = str_compare(a, b) <= 0; break;
    default: answer = str_compare(a, b) >= 0; break;
  }
  return number_result(f, answer ? 1.0 : 0.0);
}

static int divide(OpFrame& f) {
  double d = num_of(f.value(2));
  if (d == 0.0) fatal("Illegal division by zero");
  return number_result(f, num_of(f.value(1)) / d);
}

static int modulo(OpFrame& f) {
  double r = num_of(f.value(2));
  double l = num_of(f.value(1));
  double result = 0;
  if (!modulo_of(l, r, &result)) fatal("Illegal modulus zero");
  return number_result(f, result);
}

// ASSIGN decides its kind on first use and runs as the new op from then on.
static uint16_t assignment_kind(ARG* node) {
  uint16_t op = O_SASSIGN;
  if (node[1].flags & LIST_OK) op = arg_count(node) == 1 ? O_LOCAL : O_AASSIGN;
  node[0].type = op;
  return op;
}

// FLIP_OR_RANGE in scalar context becomes a FLIP for good (list context is handled before).
static uint16_t range_kind(ARG* node) {
  node[0].type = O_FLIP;
  return O_FLIP;
}

// FLIP -> FLOP: operand 1 is no longer evaluated, operand 2 is.
static void flip_to_flop(ARG* node) {
  node[0].type = O_FLOP;
  node[1].type |= DONT_EVAL;
  node[2].type &= static_cast<uint16_t>(~DONT_EVAL);
}

// The FLOP step: the counter goes up; when the second end matches the range ends ("E0").
static int flop_step(OpFrame& f, STRVAL* second) {
  ARG* node = f.node;
  STRVAL* state = f.scratch();
  str_increment(state);
  if (range_end_matches(&node[2], second)) {
    node[0].type = O_FLIP;
    node[1].type &= static_cast<uint16_t>(~DONT_EVAL);
    node[2].type |= DONT_EVAL;
    str_append_text(state, "E0");
  }
  return push_result(f, state);
}

// LOCALTIME and GMTIME: operand 1 (or the current time) broken down. A given moment is a
// 32-bit integer, so a huge or infinite number never reaches the host's conversion.
static int time_list(OpFrame& f, bool universal) {
  bool given = f.n >= 1 && (f.node[1].type & A_KIND_MASK) != A_NULL;
  std::time_t when =
      given ? static_cast<std::time_t>(int32_value(num_of(f.value(1)))) : host_time();
  std::tm parts;
  std::tm* t = universal ? gmtime_r(&when, &parts) : localtime_r(&when, &parts);
  return do_time_list(f.scratch(), t, f.context, f.entry);
}

double variable_length(STAB* s) {
  STRVAL* v = stab_scalar(s);
  uint32_t len = (stab_rec(s)->stab_flags & VMAGIC) ? special_length(v->link) : str_length(v);
  return static_cast<double>(len);
}

// The quick path: the commonest scalar nodes (numeric operators, scalar assignment, a stepped
// variable) whose operands are symbols, constants or sub-expressions skip the general operand
// loop. They give the same values and leave the stack as the general path does.
namespace {

// Not evaluated by the quick path.
constexpr int NOT_QUICK = -3;

inline bool quick_operand(const ARG* a) {
  return a->type == A_STAB || a->type == A_SINGLE || (a->type == A_EXPR && !(a->flags & LIST_OK));
}

// The value of a quick operand fetched at sp; none when a jump is pending. A sub-expression is
// where quick nodes nest, so the native stack is checked here (evaluate itself does not).
inline STRVAL* quick_fetch(const ARG* a, int sp) {
  if (a->type == A_STAB) return stab_value(a->ptr.stab);
  if (a->type == A_SINGLE) return a->ptr.str;
  check_native_stack();
  ARG* child = a->ptr.arg;
  int top;
  if (child[0].type == O_SUBR && is_direct_call(child)) {
    // A named call (an operand of `&f($n - 1) + &f($n - 2)`) needs no dispatch of its own.
    stack_extend(sp, 2);
    top = call_direct_operand(child, sp);
  } else {
    top = evaluate(child, SCALAR_CONTEXT, sp);
  }
  if (jump_pending()) return nullptr;
  return top > sp ? stack_base()[sp + 1] : &str_undef;
}

// str := x with store-back, pushed above sp.
inline int quick_number(STRVAL* str, double x, int sp) {
  set_number(str, x);
  if (str->link) str_set_magic(str);
  stack_base()[sp + 1] = str;
  return sp + 1;
}

// The height of a numeric tree is kept in the high bits of its header flags: trees are only
// taken up to MAX_TREE_HEIGHT levels, so that computing one needs no native stack check below
// its root (the check of the evaluation that reaches the root covers the few frames).
constexpr int TREE_HEIGHT_SHIFT = 10;
constexpr uint16_t TREE_HEIGHT_MASK = 0xFC00;
constexpr int MAX_TREE_HEIGHT = 48;

inline int tree_height(const ARG* node) {
  return (node[0].flags & TREE_HEIGHT_MASK) >> TREE_HEIGHT_SHIFT;
}

int numeric_tree_height(ARG* node);

// The height of a numeric operand: 0 for a leaf, the subtree's for a tree, -1 for neither.
inline int numeric_operand_height(const ARG* a) {
  if (a->type == A_STAB || a->type == A_SINGLE) return 0;
  if (a->type != A_EXPR || (a->flags & LIST_OK)) return -1;
  if (length_item(a->ptr.arg)) return 0;
  return numeric_tree_height(a->ptr.arg);
}

// Whether node is a numeric operator over symbols, constants, lengths and such nodes (at most
// MAX_TREE_HEIGHT deep), with its height; decided once and kept in the header's flags (-1 when
// it is no tree). The inner nodes of such a tree are computed as bare numbers: nothing reads
// their scratch values.
[[gnu::noinline]] int numeric_tree_height(ARG* node) {
  uint16_t flags = node[0].flags;
  if (flags & NUMERIC_TREE) return tree_height(node);
  if (flags & OTHER_TREE) return -1;
  check_native_stack();
  int height = -1;
  if (tree_op(node[0].type) && node[0].len == 2) {
    int left = numeric_operand_height(&node[1]);
    int right = left < 0 ? -1 : numeric_operand_height(&node[2]);
    if (right >= 0) height = 1 + (left > right ? left : right);
    if (height > MAX_TREE_HEIGHT) height = -1;
  }
  if (height < 0) {
    node[0].flags |= OTHER_TREE;
  } else {
    node[0].flags = static_cast<uint16_t>((flags & ~TREE_HEIGHT_MASK) | NUMERIC_TREE |
                                          (height << TREE_HEIGHT_SHIFT));
  }
  return height;
}

inline bool numeric_tree(ARG* node) {
  if (node[0].flags & NUMERIC_TREE) return true;
  if (node[0].flags & OTHER_TREE) return false;
  return numeric_tree_height(node) >= 0;
}

double tree_number(const ARG* node);

inline double operand_number(const ARG* a) {
  if (a->type == A_STAB) return num_of(stab_value(a->ptr.stab));
  if (a->type == A_SINGLE) return num_of(a->ptr.str);
  const ARG* child = a->ptr.arg;
  if (child[0].type == O_ITEM) return variable_length(child[1].ptr.stab);
  return tree_number(child);
}

// The number a numeric tree gives, left operand first.
double tree_number(const ARG* node) {
  double l = operand_number(&node[1]);
  double r = operand_number(&node[2]);
  return apply_numeric(node[0].type, l, r);
}

// The number of a quick operand fetched at sp; false when a jump is pending.
inline bool quick_operand_number(const ARG* a, int sp, double* x) {
  if (a->type == A_EXPR && !(a->flags & LIST_OK)) {
    ARG* child = a->ptr.arg;
    if (numeric_tree(child)) {
      *x = tree_number(child);
      return true;
    }
    if (length_item(child)) {
      *x = variable_length(child[1].ptr.stab);
      return true;
    }
  }
  STRVAL* v = quick_fetch(a, sp);
  if (!v) return false;
  *x = num_of(v);
  return true;
}

// An arithmetic assignment ($x += ...) to a plain variable: the variable is read after the
// right side, as the general path reads it.
int quick_update(ARG* node, uint16_t op, int sp) {
  if (!tree_op(op) || op >= O_LT) return NOT_QUICK;
  STRVAL* target = stab_scalar(node[1].ptr.stab);
  if (!target) fatal("panic: A_LVAL");
  stack_base()[sp + 1] = target;
  double r;
  if (!quick_operand_number(&node[2], sp + 1, &r)) return sp;
  return quick_number(target, apply_numeric(op, num_of(target), r), sp);
}

// A binary numeric operator on two quick operands.
int quick_binary(ARG* node, uint16_t op, int sp) {
  if (node[0].len != 2 || !quick_operand(&node[2])) return NOT_QUICK;
  if (node[1].type == A_LVAL && !(node[1].flags & (PRE | POST))) return quick_update(node, op, sp);
  if (!quick_operand(&node[1])) return NOT_QUICK;
  if (op == O_EQ && interp.settings.warnings) return NOT_QUICK;
  double l, r;
  if (!quick_operand_number(&node[1], sp, &l)) return sp;
  if (!quick_operand_number(&node[2], sp + 1, &r)) return sp;
  return quick_number(node[0].ptr.str, apply_numeric(op, l, r), sp);
}

// A scalar assignment of a quick operand to a plain variable.
int quick_assign(ARG* node, int sp) {
  ARG* to = &node[1];
  if (node[0].len != 2 || to->type != A_LVAL || (to->flags & (PRE | POST)) ||
      !quick_operand(&node[2])) {
    return NOT_QUICK;
  }
  STRVAL* target = stab_scalar(to->ptr.stab);
  if (!target) fatal("panic: A_LVAL");
  stack_base()[sp + 1] = target;
  ARG* from = &node[2];
  if (from->type == A_EXPR && numeric_tree(from->ptr.arg)) {
    set_number(target, tree_number(from->ptr.arg));
    if (target->link) str_set_magic(target);
    return sp + 1;
  }
  STRVAL* v = quick_fetch(from, sp + 1);
  if (!v) return sp;
  if (target != v) assign_value(target, v);
  if (target->link) str_set_magic(target);
  stack_base()[sp + 1] = target;
  return sp + 1;
}

// ITEM of a stepped variable in scalar context ($i++ or ++$i): the value goes to the scratch
// value directly, with no temporary for the old one.
int quick_step(ARG* node, int context, int sp) {
  ARG* a = &node[1];
  if (context != SCALAR_CONTEXT || node[0].len != 1 || a->type != A_LVAL ||
      !(a->flags & (PRE | POST))) {
    return NOT_QUICK;
  }
  STRVAL* target = stab_scalar(a->ptr.stab);
  if (!target) fatal("panic: A_LVAL");
  STRVAL* str = node[0].ptr.str;
  if (a->flags & POST) assign_value(str, target);
  step_target(target, a->flags);
  if (a->flags & PRE) assign_value(str, target);
  if (str->link) str_set_magic(str);
  stack_base()[sp + 1] = str;
  return sp + 1;
}

// An unlabelled last, next or redo: the innermost loop takes the jump, with no operands to
// fetch.
int quick_loop_control(ARG* node, uint16_t op, int sp) {
  if (node[0].len != 0) return NOT_QUICK;
  start_loop_jump(nullptr, op);
  stack_base()[sp + 1] = &str_undef;
  return sp + 1;
}

// Calls: a named subroutine, a plain return, `local(scalars) = @_` go to their direct routines
// (subcall, listops). Out of line, so that the numeric quick paths stay as compact as they were.
[[gnu::noinline]] int quick_call_op(ARG* node, uint16_t op, int context, int sp) {
  // Their operands are evaluated from here, so evaluations nest through these routines too.
  check_native_stack();
  if (op == O_SUBR && is_direct_call(node)) return call_direct(node, context, sp);
  if (op == O_RETURN && is_direct_return(node)) return return_direct(node, sp);
  if (op == O_AASSIGN && is_local_scalars(node)) return assign_local_scalars(node, context, sp);
  return NOT_QUICK;
}

// The quick path for node, or NOT_QUICK.
inline int evaluate_quick(ARG* node, int context, int sp) {
  uint16_t op = node[0].type;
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
    case O_EQ:
    case O_NE: return quick_binary(node, op, sp);
    case O_SASSIGN: return quick_assign(node, sp);
    case O_ITEM: return quick_step(node, context, sp);
    case O_LAST:
    case O_NEXT:
    case O_REDO: return quick_loop_control(node, op, sp);
    case O_SUBR:
    case O_RETURN:
    case O_AASSIGN: return quick_call_op(node, op, context, sp);
    default: return NOT_QUICK;
  }
}

}  // namespace

// The general evaluation: every operand by its kind, then the dispatch.
// The operators whose assigning form (`op=`) computes the target's new value from its old one.
static bool changes_its_target(uint16_t op) {
  switch (op) {
    case O_CONCAT:
    case O_REPEAT:
    case O_POW:
    case O_MULTIPLY:
    case O_DIVIDE:
    case O_MODULO:
    case O_ADD:
    case O_SUBTRACT:
    case O_LEFT_SHIFT:
    case O_RIGHT_SHIFT:
    case O_BIT_AND:
    case O_BIT_OR:
    case O_XOR: return true;
    default: return false;
  }
}

[[gnu::noinline]] static int evaluate_general(ARG* node, int context, int sp) {
  check_native_stack();
  int ends[OPERAND_ENDS];
  ARG chosen[3];
  OpFrame f;
  f.node = node;
  f.str = node[0].ptr.str;
  f.context = context;
  f.entry = sp;
  f.ends = ends;
  f.n = node[0].len;
  f.assigning = false;
  ends[0] = sp;
  uint16_t op = node[0].type;
  ARG* ops = node;
  int count = f.n;
  stack_extend(sp, count > 0 ? count : 1);

fetch:
  for (int k = 1; k <= count; ++k) {
    ARG* a = &ops[k];
    STRVAL** base = stack_base();
    STRVAL* target;
    switch (a->type) {
      case A_EXPR:
        sp = evaluate(a->ptr.arg, (a->flags & LIST_OK) ? LIST_CONTEXT : SCALAR_CONTEXT, sp);
        if (jump_pending()) return sp;
        stack_extend(sp, count - k);
        break;
      case A_CMD:
        sp = run_commands(a->ptr.cmd, f.context, sp);
        if (jump_pending()) return sp;
        stack_extend(sp, count - k);
        break;
      case A_STAB: base[++sp] = stab_value(a->ptr.stab); break;
      case A_SINGLE: base[++sp] = a->ptr.str; break;
      case A_LVAL:
        target = stab_scalar(a->ptr.stab);
        if (!target) fatal("panic: A_LVAL");
        goto is_target;
      case A_DOUBLE:
        interp_string(node[0].ptr.str, a->ptr.str, sp,
                      a->len == DOUBLE_IS_PATTERN ? PATTERN_EXCLUSIONS : "");
        if (jump_pending()) return sp;
        stack_base()[++sp] = node[0].ptr.str;
        break;
      case A_BACKTICK: not_available("running a command (back-quotes)");
      case A_READ:
      case A_INDREAD:
      case A_GLOB:
        // A read after the first operand yields one line: the node becomes scalar.
        if (k > 1) f.context = SCALAR_CONTEXT;
        sp = read_line(f.str, ops, k, f.context, sp);
        break;
      case A_LEXPR:
        if (a->flags & LIST_OK) {
          sp = evaluate(a->ptr.arg, LIST_CONTEXT, sp);
          if (jump_pending()) return sp;
          stack_extend(sp, count - k);
          break;
        }
        sp = evaluate(a->ptr.arg, SCALAR_CONTEXT, sp);
        if (jump_pending()) return sp;
        stack_extend(sp, count - k);
        target = stack_base()[sp--];
        goto is_target;
      case A_ARYLEN: base[++sp] = array_length_value(a->ptr.stab); break;
      case A_ARYSTAB:
        base[++sp] = array_fetch(stab_array(a->ptr.stab), constant_subscript(a), false);
        break;
      case A_LARYLEN: {
        ARRAY* ar = stab_array(a->ptr.stab);
        target = ar->len_key;
        if (!target) fatal("panic: A_LEXPR");
        if (op != O_SASSIGN || (a->flags & (PRE | POST))) array_length_value(a->ptr.stab);
        goto is_target;
      }
      case A_LARYSTAB:
        target = array_fetch(stab_array(a->ptr.stab), constant_subscript(a), true);
        goto is_target;
      case A_STAR:
        stab_array(a->ptr.stab);
        stab_hash(a->ptr.stab);
        handle_fileio(a->ptr.stab);
        base[++sp] = a->ptr.stab;
        break;
      case A_LSTAR:
        target = a->ptr.stab;
        // `*x = ...` rebuilds the entry; an operator that would change its record as a value
        // (`*x .= "a"`, `++*x`, `*x += 1`) would lose what the entry holds.
        if ((a->flags & (PRE | POST)) || changes_its_target(op)) refuse_entry_edit(target);
        goto is_target;
      case A_WANTARRAY:
        base[++sp] = interp.exec.wantarray == LIST_CONTEXT ? &str_yes : &str_no;
        break;
      case A_LENSTAB: {
        STRVAL* v = stab_scalar(a->ptr.stab);
        uint32_t len =
            (stab_rec(a->ptr.stab)->stab_flags & VMAGIC) ? special_length(v->link) : str_length(v);
        str_set_num(node[0].ptr.str, static_cast<double>(len));
        base[++sp] = node[0].ptr.str;
        break;
      }
      default:  // A_NULL, SPAT, WORD, and every operand marked not to be evaluated
        base[++sp] = &str_undef;
        break;
    }
    if (k < OPERAND_ENDS) ends[k] = sp;
    continue;

  is_target:
    f.assigning = true;
    if (a->flags & PRE) {
      step_target(target, a->flags);
      stack_base()[++sp] = target;
      f.str = node[0].ptr.str;
    } else if (a->flags & POST) {
      STRVAL* old = str_temp_copy(target);
      step_target(target, a->flags);
      stack_base()[++sp] = old;
      f.str = node[0].ptr.str;
    } else {
      stack_base()[++sp] = target;
      f.str = target;
    }
    if (k < OPERAND_ENDS) ends[k] = sp;
  }
  f.sp = sp;

dispatch:
  switch (op) {
    case O_ITEM:
      if (f.context == LIST_CONTEXT) return sp;
      return copy_first_value(f);
    case O_LIST:
      if (f.context == LIST_CONTEXT) return sp;
      return push_result(f, sp > f.entry ? stack_base()[sp] : &str_undef);
    case O_SCALAR: return copy_first_value(f);
    case O_ITEM2:
    case O_ITEM3:
      if (f.context == LIST_CONTEXT) return sp;
      return copy_last_value(f);
    case O_COMMA:
      if (f.context == LIST_CONTEXT) return sp;
      return push_result(f, f.value(2));
    case O_RCAT:
      if (f.str->link) str_set_magic(f.str);
      return push_result(f, f.str);
    case O_ASSIGN: op = assignment_kind(node); goto dispatch;
    case O_SASSIGN:
      if (f.str != f.value(2)) assign_value(f.str, f.value(2));
      if (f.str->link) str_set_magic(f.str);
      return push_result(f, f.str);
    case O_LOCAL: ends[2] = ends[1]; return do_assign(node, f.context, ends);
    case O_AASSIGN: return do_assign(node, f.context, ends);
    case O_AND:
    case O_OR: {
      bool truth = truth_of(f.value(1));
      if (truth == (op == O_OR)) return short_circuit_result(f);
      chosen[1] = node[2];
      op = O_ITEM2;
      goto refetch;
    }
    case O_COND_EXPR:
      chosen[1] = truth_of(f.value(1)) ? node[2] : node[3];
      op = truth_of(f.value(1)) ? O_ITEM2 : O_ITEM3;
      goto refetch;
    case O_FLIP_OR_RANGE:
      if (f.context == LIST_CONTEXT) return expand_range_node(node, ends);
      op = range_kind(node);
      goto dispatch;
    case O_FLIP:
      if (!range_end_matches(&node[1], f.value(1))) {
        str_set_text(f.scratch(), "");
        return push_result(f, f.scratch());
      }
      str_set_num(f.scratch(), 0);
      flip_to_flop(node);
      // The second end is fetched at once and the FLOP step runs in this evaluation.
      chosen[0] = node[0];
      chosen[1].type = A_NULL;
      chosen[1].flags = 0;
      chosen[2] = node[2];
      ops = chosen;
      count = 2;
      op = O_FLOP;
      sp = f.entry;
      goto fetch;
    case O_FLOP: return flop_step(f, f.value(2));

    case O_POW: return number_result(f, std::pow(num_of(f.value(1)), num_of(f.value(2))));
    case O_MULTIPLY: return number_result(f, num_of(f.value(1)) * num_of(f.value(2)));
    case O_DIVIDE: return divide(f);
    case O_MODULO: return modulo(f);
    case O_ADD: return number_result(f, num_of(f.value(1)) + num_of(f.value(2)));
    case O_SUBTRACT: return number_result(f, num_of(f.value(1)) - num_of(f.value(2)));
    case O_LEFT_SHIFT:
      return number_result(f, shift_left_of(num_of(f.value(1)), num_of(f.value(2))));
    case O_RIGHT_SHIFT:
      return number_result(f, shift_right_of(num_of(f.value(1)), num_of(f.value(2))));
    case O_LT:
    case O_GT:
    case O_LE:
    case O_GE:
    case O_EQ:
    case O_NE: return compare_numbers(f, op);
    case O_NCMP: return number_result(f, ncmp_of(num_of(f.value(1)), num_of(f.value(2))));
    case O_BIT_AND:
    case O_XOR:
    case O_BIT_OR: return op_bit(f, op);
    case O_NEGATE: return number_result(f, -num_of(f.value(1)));
    case O_NOT: return number_result(f, truth_of(f.value(1)) ? 0.0 : 1.0);
    case O_COMPLEMENT: return op_complement(f);

    case O_SLT:
    case O_SGT:
    case O_SLE:
    case O_SGE:
    case O_SEQ:
    case O_SNE:
    case O_SCMP: return compare_strings(f, op);
    case O_CONCAT: return op_concat(f);
    case O_REPEAT:
      if (f.context == LIST_CONTEXT && (node[1].flags & LIST_OK)) return do_repeat_list(ends);
      return op_repeat(f);
    case O_LENGTH: return op_length(f);
    case O_SUBSTR: return op_substr(f);
    case O_INDEX: return op_index(f, false);
    case O_RINDEX: return op_index(f, true);
    case O_ORD: return op_ord(f);
    case O_HEX: return op_hex(f, false);
    case O_OCT: return op_hex(f, true);
    case O_JOIN: return op_join(f);
    case O_CHOP: return op_chop(f);

    case O_ARRAY: return op_array(f);
    case O_LARRAY: return op_marker(f, STATE_ARRAY_MARK);
    case O_LHASH: return op_marker(f, STATE_HASH_MARK);
    case O_AELEM: return op_aelem(f, false);
    case O_LAELEM: return op_aelem(f, true);
    case O_PUSH: return op_push(f, false);
    case O_UNSHIFT: return op_push(f, true);
    case O_POP: return op_pop(f, false);
    case O_SHIFT: return op_pop(f, true);
    case O_HASH:
      if (f.context == LIST_CONTEXT)
        return do_keys(stab_hash(node[1].ptr.stab), HASH_BOTH, LIST_CONTEXT, f.entry);
      return op_hash(f);
    case O_HELEM: return op_helem(f, false);
    case O_LHELEM: return op_helem(f, true);
    case O_DELETE: return op_delete(f);

    case O_RETURN: return op_return(f);
    case O_REDO:
    case O_NEXT:
    case O_LAST: return op_loop_control(f, op);
    case O_GOTO: return op_goto(f);
    case O_DUMP: op_dump(f);
    case O_DIE: return op_die_warn(f, true);
    case O_WARN: return op_die_warn(f, false);
    case O_EXIT: op_exit(f);
    case O_DEFINED:
      if (f.n >= 1 && (node[1].type & DONT_EVAL))
        return push_result(f, do_defined(&node[1]) ? &str_yes : &str_no);
      return op_defined(f);
    case O_UNDEF:
      if (f.n >= 1 && (node[1].type & DONT_EVAL)) {
        do_undef(&node[1]);
        return push_result(f, &str_undef);
      }
      return op_undef(f);
    case O_RESET: return op_reset(f);
    case O_SPRINTF:
      do_sprintf(f.str, f.ends[1] - f.ends[0], stack_base() + f.ends[0] + 1);
      return push_result(f, f.str);
    case O_PACK:
      do_pack(f.str, f.ends);
      if (f.str->link) str_set_magic(f.str);
      return push_result(f, f.str);
    case O_UNPACK: return do_unpack(f.context, f.ends);
    case O_VEC: return do_vec(f.assigning, f.scratch(), f.ends);

    // Run-time compilation: eval of strings and blocks, require, do FILE.
    case O_EVAL: return do_eval(node, f.context, f.ends);
    case O_EVALONCE: return do_evalonce(node, f.context, f.ends);
    case O_TRY: return do_try(node, f.context, f.ends);
    case O_REQUIRE:
    case O_DOFILE: return do_require(node, f.context, f.ends);

    // File handles and I/O: printing goes straight to its routine, the rest through do_io_op.
    case O_PRINT:
    case O_PRINTF: return do_print(f.scratch(), node, f.context, f.ends);
    case O_OPEN:
    case O_CLOSE:
    case O_EOF:
    case O_GETC:
    case O_TELL:
    case O_SEEK:
    case O_READ:
    case O_SYSREAD:
    case O_SYSWRITE:
    case O_RECV:
    case O_SEND:
    case O_SELECT:
    case O_BINMODE:
    case O_FILENO:
    case O_TRUNCATE:
    case O_FCNTL:
    case O_SYSIOCTL:
    case O_STAT:
    case O_LSTAT:
    case O_OPENDIR:
    case O_READDIR:
    case O_TELLDIR:
    case O_SEEKDIR:
    case O_REWINDDIR:
    case O_CLOSEDIR:
    case O_UNLINK:
    case O_CHMOD:
    case O_UTIME: return do_io_op(f.scratch(), node, f.context, f.ends);
    // File tests: the stat cache answers them.
    case O_FTRREAD:
    case O_FTRWRITE:
    case O_FTREXEC:
    case O_FTEREAD:
    case O_FTEWRITE:
    case O_FTEEXEC:
    case O_FTIS:
    case O_FTEOWNED:
    case O_FTROWNED:
    case O_FTZERO:
    case O_FTSIZE:
    case O_FTMTIME:
    case O_FTATIME:
    case O_FTCTIME:
    case O_FTSOCK:
    case O_FTCHR:
    case O_FTBLK:
    case O_FTFILE:
    case O_FTDIR:
    case O_FTPIPE:
    case O_FTLINK:
    case O_FTSUID:
    case O_FTSGID:
    case O_FTSVTX:
    case O_FTTTY:
    case O_FTTEXT:
    case O_FTBINARY: return do_file_test(op, f.scratch(), node, f.ends);

    // Pattern operators: matching, substitution, transliteration, split and study.
    case O_MATCH: return op_match(f, false);
    case O_NMATCH: return op_match(f, true);
    case O_SUBST: return op_subst(f, false);
    case O_NSUBST: return op_subst(f, true);
    case O_TRANS: return op_trans(f, false);
    case O_NTRANS: return op_trans(f, true);
    case O_SPLIT: return op_split(f);
    case O_STUDY: return op_study(f);

    // Subroutine calls, sort, and the operators that take or build lists.
    case O_SUBR:
    case O_DBSUBR: return do_subr(node, f.context, ends);
    case O_CALLER:
      return do_caller(f.scratch(), f.n >= 1 && (node[1].type & A_KIND_MASK) != A_NULL, f.context,
                       ends);
    case O_SORT: return do_sort(f.scratch(), node, f.context, ends);
    case O_ASLICE: return do_slice(node[1].ptr.stab, SLICE_ARRAY, false, f.context, ends);
    case O_LASLICE: return do_slice(node[1].ptr.stab, SLICE_ARRAY, true, f.context, ends);
    case O_HSLICE: return do_slice(node[1].ptr.stab, SLICE_HASH, false, f.context, ends);
    case O_LHSLICE: return do_slice(node[1].ptr.stab, SLICE_HASH, true, f.context, ends);
    case O_LSLICE: return do_slice(nullptr, SLICE_LIST, false, f.context, ends);
    case O_SPLICE: return do_splice(stab_array(node[1].ptr.stab), f.context, ends);
    case O_GREP: return do_grep(f.scratch(), node, f.context, ends);
    case O_REVERSE: return do_reverse(f.scratch(), f.context, ends);
    case O_RANGE: return do_range(f.context, ends);
    case O_KEYS: return do_keys(stab_hash(node[1].ptr.stab), HASH_KEYS, f.context, f.entry);
    case O_VALUES: return do_keys(stab_hash(node[1].ptr.stab), HASH_VALUES, f.context, f.entry);
    case O_EACH: return do_each(f.scratch(), stab_hash(node[1].ptr.stab), f.context, f.entry);
    case O_LOCALTIME:
    case O_GMTIME: return time_list(f, op == O_GMTIME);
    case O_SYSCALL: do_syscall();

    // Host operations: mathematics, the random generator, the clock, directories and names.
    case O_ATAN2:
    case O_SIN:
    case O_COS:
    case O_EXP:
    case O_LOG:
    case O_SQRT:
    case O_INT: return op_math(f, op);
    case O_RAND: return op_rand(f);
    case O_SRAND: return op_srand(f);
    case O_TIME: return op_time(f);
    case O_SLEEP: return op_sleep(f);
    case O_CHDIR: return op_chdir(f);
    case O_RENAME: return op_rename(f);
    case O_MKDIR: return op_mkdir(f);
    case O_RMDIR: return op_rmdir(f);
    case O_READLINK: return op_readlink(f);

    // dbm databases bound to hashes.
    case O_DBMOPEN: return op_dbmopen(f);
    case O_DBMCLOSE: return op_dbmclose(f);

    // Formats: write fills a report record and prints it with the page logic.
    case O_WRITE: return do_write(f.scratch(), node, f.ends);

    case O_NULL: return push_result(f, f.str);
    default:
      if (op >= MAX_OP) return push_result(f, f.str);
      if (is_unsupported(op)) op_unsupported(op);
      not_available_op(op);
  }

refetch:
  // The chosen operand is fetched alone at the entry position, in the caller's context.
  chosen[0] = node[0];
  chosen[1].type &= static_cast<uint16_t>(~DONT_EVAL);
  if (f.context == LIST_CONTEXT) chosen[1].flags |= LIST_OK;
  ops = chosen;
  count = 1;
  sp = f.entry;
  goto fetch;
}

int evaluate(ARG* node, int context, int sp) {
  if (!node) return stack_push(sp, &str_undef);
  // The native stack is checked where evaluations nest (the general path and the sub-expression
  // of a quick node), not on every quick node.
  stack_extend(sp, 2);
  int quick = evaluate_quick(node, context, sp);
  if (quick != NOT_QUICK) return quick;
  return evaluate_general(node, context, sp);
}

int evaluate_number(ARG* node, int sp, double* x) {
  uint16_t op = node[0].type;
  if ((!tree_op(op) && op != O_EQ) || node[0].len != 2 || node[0].ptr.str->link) return -1;
  if (!quick_operand(&node[1]) || !quick_operand(&node[2])) return -1;
  if (op == O_EQ && interp.settings.warnings) return -1;
  stack_extend(sp, 2);
  double l, r;
  if (!quick_operand_number(&node[1], sp, &l)) return 0;
  if (!quick_operand_number(&node[2], sp + 1, &r)) return 0;
  *x = op == O_ADD ? l + r : apply_numeric(op, l, r);
  return 1;
}

bool argument_number(ARG* node, double* x) {
  if (!numeric_tree(node)) return false;
  if (node[1].type == A_STAB && node[2].type == A_SINGLE && node[2].ptr.str->num_ok) {
    // A variable and a number (`$n - 1`), the commonest argument a recursion computes.
    double l = num_of(stab_value(node[1].ptr.stab));
    double r = node[2].ptr.str->u.num;
    *x = node[0].type == O_SUBTRACT ? l - r : apply_numeric(node[0].type, l, r);
  } else {
    *x = tree_number(node);
  }
  return true;
}

bool is_numeric_tree(ARG* node) {
  return numeric_tree(node);
}

int push_argument_number(ARG* node, double x, int sp) {
  stack_extend(sp, 1);
  return quick_number(node[0].ptr.str, x, sp);
}

int evaluate_arguments(ARG* node, int context, int sp) {
  double x;
  if (!argument_number(node, &x)) return evaluate(node, context, sp);
  return push_argument_number(node, x, sp);
}

}  // namespace vesk
