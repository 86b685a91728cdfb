// Statement plans: a command's shape decided once, and numeric trees compiled into nodes whose
// routines are chosen by operator and operand kinds.
#include "exec/statement_plan.h"

#include <array>
#include <iterator>
#include <utility>

#include "builtins/listops.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/op_routines.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// A tree with more nodes (or deeper) is left to the evaluator; the bound also keeps the
// routines' recursion shallow, so they need no native stack check.
constexpr int MAX_NODES = 32;

// The flags of a plain statement: a condition without a fast test, not repeated, never entered.
constexpr uint16_t PLAIN_MASK = TEST_KIND_MASK | HAS_COND | RETEST | FLIPFLOP | ENTERED;
constexpr uint16_t PLAIN_STATEMENT = static_cast<uint16_t>(TEST_NONE) | HAS_COND;

// The kinds of a node's operands. OPERAND_PRODUCT and OPERAND_REMAINDER are right operands of
// a sum or difference that are nodes multiplying a variable by a constant (`$f + $i * 0.5`) or
// taking its remainder by a constant divisor (`$k + $i % 3`), computed in their parent without
// a call.
enum OperandKind {
  OPERAND_VAR = 0,
  OPERAND_CONST = 1,
  OPERAND_NODE = 2,
  OPERAND_PRODUCT = 3,
  OPERAND_REMAINDER = 4,
};

// Whether l is a number of 31 bits, whose remainder reciprocal_remainder gives.
inline bool remainder_operand(double l) {
  return l >= 0.0 && l < 2147483648.0;
}

// The remainder of l (of 31 bits) by a node's constant divisor (n->divisor, of 31 bits): the
// low bits of l's product with the divisor's rounded-up reciprocal, multiplied by the divisor
// (exact for all 32-bit numbers), without a division.
inline double reciprocal_remainder(const PlanNode* n, double l) {
  uint64_t fraction = n->reciprocal * static_cast<uint32_t>(l);
  auto remainder =
      static_cast<uint32_t>((static_cast<unsigned __int128>(fraction) * n->divisor) >> 64);
  return static_cast<double>(remainder);
}

// The remainder of l by a node's constant divisor.
inline double divisor_remainder(const PlanNode* n, double l) {
  if (remainder_operand(l)) return reciprocal_remainder(n, l);
  return apply_numeric(O_MODULO, l, n->right.num);
}

// The kind of a node as the right operand of a sum or difference: OPERAND_PRODUCT for a
// variable times a constant, OPERAND_REMAINDER for a variable modulo a constant divisor, else
// OPERAND_NODE.
int folded_kind(const PlanNode* n) {
  if (n->left_kind != OPERAND_VAR || n->right_kind != OPERAND_CONST) return OPERAND_NODE;
  if (n->op == O_MULTIPLY) return OPERAND_PRODUCT;
  if (n->op == O_MODULO && n->divisor) return OPERAND_REMAINDER;
  return OPERAND_NODE;
}


template <int KIND>
inline double operand_number(const PlanOperand& a) {
  if constexpr (KIND == OPERAND_VAR) return variable_number(a.stab);
  if constexpr (KIND == OPERAND_CONST) return a.num;
  if constexpr (KIND == OPERAND_PRODUCT)
    return variable_number(a.node->left.stab) * a.node->right.num;
  if constexpr (KIND == OPERAND_REMAINDER) {
    return divisor_remainder(a.node, variable_number(a.node->left.stab));
  }
  return a.node->routine(a.node);
}

// The modulus; two integers of 31 bits (the common case) skip the conversions of modulo_of,
// which give the same answer for them.
inline double modulo_numbers(double l, double r) {
  if (l >= 0.0 && l < 2147483648.0 && r >= 1.0 && r < 2147483648.0) {
    return static_cast<double>(static_cast<uint32_t>(l) % static_cast<uint32_t>(r));
  }
  return apply_numeric(O_MODULO, l, r);
}

template <uint16_t OP>
inline double apply_op(double l, double r) {
  if constexpr (OP == O_ADD) return l + r;
  if constexpr (OP == O_SUBTRACT) return l - r;
  if constexpr (OP == O_MULTIPLY) return l * r;
  if constexpr (OP == O_MODULO) return modulo_numbers(l, r);
  return apply_numeric(OP, l, r);
}

// The number of a variable that holds one without magic, in *out; false for any other.
inline bool plain_variable(STAB* s, double* out) {
  const StabRecord* r = stab_rec(s);
  const STRVAL* v = r->scalar;
  if ((r->stab_flags & VMAGIC) || !v->num_ok) return false;
  *out = v->u.num;
  return true;
}

// An operand of kind KIND read without any call, in *out: false when it needs one (a variable
// with magic or without a number, a remainder of a number beyond 31 bits, another node).
template <int KIND>
inline bool quick_operand(const PlanOperand& a, double* out) {
  double x;
  if constexpr (KIND == OPERAND_CONST) {
    *out = a.num;
    return true;
  } else if constexpr (KIND == OPERAND_VAR) {
    return plain_variable(a.stab, out);
  } else if constexpr (KIND == OPERAND_PRODUCT) {
    if (!plain_variable(a.node->left.stab, &x)) return false;
    *out = x * a.node->right.num;
    return true;
  } else if constexpr (KIND == OPERAND_REMAINDER) {
    if (!plain_variable(a.node->left.stab, &x) || !remainder_operand(x)) return false;
    *out = reciprocal_remainder(a.node, x);
    return true;
  } else {
    return false;
  }
}

// Whether a node of OP over operands of kinds LEFT and RIGHT may take its operands by
// quick_operand: neither is a node (whose call needs a frame), and OP never fails.
template <uint16_t OP, int LEFT, int RIGHT>
constexpr bool QUICK_NODE =
    LEFT != OPERAND_NODE&& RIGHT != OPERAND_NODE&& OP != O_DIVIDE&& OP != O_MODULO;

// An operand of any kind, read as operand_number reads it.
double any_operand_number(const PlanOperand& a, int kind) {
  switch (kind) {
    case OPERAND_VAR: return operand_number<OPERAND_VAR>(a);
    case OPERAND_CONST: return operand_number<OPERAND_CONST>(a);
    case OPERAND_PRODUCT: return operand_number<OPERAND_PRODUCT>(a);
    case OPERAND_REMAINDER: return operand_number<OPERAND_REMAINDER>(a);
    default: return operand_number<OPERAND_NODE>(a);
  }
}

// A node whose operands quick_operand could not read, the left one first (one routine for
// all, out of line).
[[gnu::noinline, gnu::cold]] double slow_node_number(const PlanNode* n) {
  double l = any_operand_number(n->left, n->left_kind);
  double r = any_operand_number(n->right, n->right_kind);
  return apply_numeric(n->op, l, r);
}

// A node of OP over operands of kinds LEFT and RIGHT, the left one first.
template <uint16_t OP, int LEFT, int RIGHT>
double node_number(const PlanNode* n) {
  if constexpr (QUICK_NODE<OP, LEFT, RIGHT>) {
    // Operands that need no call make a routine without a frame; the others (read again from
    // the left, which has nothing to redo) go the general way.
    double l, r;
    if (quick_operand<LEFT>(n->left, &l) && quick_operand<RIGHT>(n->right, &r)) [[likely]]
      return apply_op<OP>(l, r);
    return slow_node_number(n);
  } else {
    double l = operand_number<LEFT>(n->left);
    double r = operand_number<RIGHT>(n->right);
    return apply_op<OP>(l, r);
  }
}

// `%` by a constant divisor of 31 bits (n->divisor), over a left operand of kind LEFT.
template <int LEFT>
double modulo_by_divisor(const PlanNode* n) {
  return divisor_remainder(n, operand_number<LEFT>(n->left));
}

constexpr NodeRoutine MODULO_BY_DIVISOR[3] = {
    modulo_by_divisor<OPERAND_VAR>,
    modulo_by_divisor<OPERAND_CONST>,
    modulo_by_divisor<OPERAND_NODE>,
};

// A constant converted on each use, and `length $x`.
double text_number(const PlanNode* n) {
  return num_of(n->left.str);
}
double length_number(const PlanNode* n) {
  // The usual variable holds its text already: its length is read without a call.
  STAB* s = n->left.stab;
  STRVAL* v = stab_scalar(s);
  if (v != &str_undef && (v->flags & TEXT_OK) && v->text && !(stab_rec(s)->stab_flags & VMAGIC))
    return static_cast<double>(v->length);
  return variable_length(s);
}

// The scratch value of a planned condition takes its number.
inline void set_condition_value(const StatementPlan* plan, double x) {
  STRVAL* str = plan->node[0].ptr.str;
  set_number(str, x);
  if (str->link) str_set_magic(str);
}

// The truth of a root comparison OP over operands of kinds LEFT and RIGHT.
template <uint16_t OP, int LEFT, int RIGHT>
bool comparison_truth(const StatementPlan* plan) {
  return node_number<OP, LEFT, RIGHT>(plan->root) != 0.0;
}

// A condition whose root compares with OP operands of kinds LEFT and RIGHT.
template <uint16_t OP, int LEFT, int RIGHT>
bool comparison_condition(const StatementPlan* plan) {
  bool yes = comparison_truth<OP, LEFT, RIGHT>(plan);
  set_condition_value(plan, yes ? 1.0 : 0.0);
  return yes;
}

// A condition whose root is any other node: the truth of its number.
bool number_condition(const StatementPlan* plan) {
  double x = plan_number(plan->root);
  set_condition_value(plan, x);
  return x != 0.0;
}

template <uint16_t OP>
constexpr ConditionRoutine COMPARISON_CONDITIONS[9] = {
    comparison_condition<OP, OPERAND_VAR, OPERAND_VAR>,
    comparison_condition<OP, OPERAND_VAR, OPERAND_CONST>,
    comparison_condition<OP, OPERAND_VAR, OPERAND_NODE>,
    comparison_condition<OP, OPERAND_CONST, OPERAND_VAR>,
    comparison_condition<OP, OPERAND_CONST, OPERAND_CONST>,
    comparison_condition<OP, OPERAND_CONST, OPERAND_NODE>,
    comparison_condition<OP, OPERAND_NODE, OPERAND_VAR>,
    comparison_condition<OP, OPERAND_NODE, OPERAND_CONST>,
    comparison_condition<OP, OPERAND_NODE, OPERAND_NODE>,
};

// The truth routine of a guarded comparison of a variable with a constant number (TEST_NUMCMP
// whose fast test always decides), or null.
ConditionRoutine truth_routine(const CMD* cmd, const PlanNode* root) {
  constexpr uint16_t BOTH = PASS_DECIDES | FAIL_DECIDES;
  if ((cmd->flags & TEST_KIND_MASK) != TEST_NUMCMP || (cmd->flags & BOTH) != BOTH ||
      root->left_kind != OPERAND_VAR || root->right_kind != OPERAND_CONST) {
    return nullptr;
  }
  switch (root->op) {
    case O_LT: return comparison_truth<O_LT, OPERAND_VAR, OPERAND_CONST>;
    case O_GT: return comparison_truth<O_GT, OPERAND_VAR, OPERAND_CONST>;
    case O_LE: return comparison_truth<O_LE, OPERAND_VAR, OPERAND_CONST>;
    case O_GE: return comparison_truth<O_GE, OPERAND_VAR, OPERAND_CONST>;
    case O_NE: return comparison_truth<O_NE, OPERAND_VAR, OPERAND_CONST>;
    default: return nullptr;  // `==` may warn under -w
  }
}

// The condition routine of a compiled tree.
ConditionRoutine condition_routine(const PlanNode* root) {
  if (root->left_kind == OPERAND_NODE && root->right_kind == OPERAND_CONST &&
      folded_kind(root->left.node) == OPERAND_REMAINDER) {
    // `$i % 5 == 0`: the remainder is computed here too.
    switch (root->op) {
      case O_LT: return comparison_condition<O_LT, OPERAND_REMAINDER, OPERAND_CONST>;
      case O_GT: return comparison_condition<O_GT, OPERAND_REMAINDER, OPERAND_CONST>;
      case O_LE: return comparison_condition<O_LE, OPERAND_REMAINDER, OPERAND_CONST>;
      case O_GE: return comparison_condition<O_GE, OPERAND_REMAINDER, OPERAND_CONST>;
      case O_EQ: return comparison_condition<O_EQ, OPERAND_REMAINDER, OPERAND_CONST>;
      case O_NE: return comparison_condition<O_NE, OPERAND_REMAINDER, OPERAND_CONST>;
      default: break;
    }
  }
  int i = root->routine == length_number || root->routine == text_number
              ? -1
              : root->left_kind * 3 + root->right_kind;
  switch (i < 0 ? 0 : root->op) {
    case O_LT: return COMPARISON_CONDITIONS<O_LT>[i];
    case O_GT: return COMPARISON_CONDITIONS<O_GT>[i];
    case O_LE: return COMPARISON_CONDITIONS<O_LE>[i];
    case O_GE: return COMPARISON_CONDITIONS<O_GE>[i];
    case O_EQ: return COMPARISON_CONDITIONS<O_EQ>[i];
    case O_NE: return COMPARISON_CONDITIONS<O_NE>[i];
    default: return number_condition;
  }
}

// The routines of one operator, by left kind * 3 + right kind.
template <uint16_t OP>
constexpr NodeRoutine OPERATOR_ROUTINES[9] = {
    node_number<OP, OPERAND_VAR, OPERAND_VAR>,     node_number<OP, OPERAND_VAR, OPERAND_CONST>,
    node_number<OP, OPERAND_VAR, OPERAND_NODE>,    node_number<OP, OPERAND_CONST, OPERAND_VAR>,
    node_number<OP, OPERAND_CONST, OPERAND_CONST>, node_number<OP, OPERAND_CONST, OPERAND_NODE>,
    node_number<OP, OPERAND_NODE, OPERAND_VAR>,    node_number<OP, OPERAND_NODE, OPERAND_CONST>,
    node_number<OP, OPERAND_NODE, OPERAND_NODE>,
};

// The sums and differences with an OPERAND_PRODUCT or OPERAND_REMAINDER right operand, by
// (right kind - OPERAND_PRODUCT) * 3 + left kind.
template <uint16_t OP>
constexpr NodeRoutine FOLDED_ROUTINES[6] = {
    node_number<OP, OPERAND_VAR, OPERAND_PRODUCT>,
    node_number<OP, OPERAND_CONST, OPERAND_PRODUCT>,
    node_number<OP, OPERAND_NODE, OPERAND_PRODUCT>,
    node_number<OP, OPERAND_VAR, OPERAND_REMAINDER>,
    node_number<OP, OPERAND_CONST, OPERAND_REMAINDER>,
    node_number<OP, OPERAND_NODE, OPERAND_REMAINDER>,
};

// The routine of a node, or null when the op is not compiled.
NodeRoutine node_routine(uint16_t op, int left, int right) {
  if (right >= OPERAND_PRODUCT) {
    int folded = (right - OPERAND_PRODUCT) * 3 + left;
    return op == O_ADD ? FOLDED_ROUTINES<O_ADD>[folded] : FOLDED_ROUTINES<O_SUBTRACT>[folded];
  }
  int i = left * 3 + right;
  switch (op) {
    case O_ADD: return OPERATOR_ROUTINES<O_ADD>[i];
    case O_SUBTRACT: return OPERATOR_ROUTINES<O_SUBTRACT>[i];
    case O_MULTIPLY: return OPERATOR_ROUTINES<O_MULTIPLY>[i];
    case O_DIVIDE: return OPERATOR_ROUTINES<O_DIVIDE>[i];
    case O_MODULO: return OPERATOR_ROUTINES<O_MODULO>[i];
    case O_LT: return OPERATOR_ROUTINES<O_LT>[i];
    case O_GT: return OPERATOR_ROUTINES<O_GT>[i];
    case O_LE: return OPERATOR_ROUTINES<O_LE>[i];
    case O_GE: return OPERATOR_ROUTINES<O_GE>[i];
    case O_EQ: return OPERATOR_ROUTINES<O_EQ>[i];
    case O_NE: return OPERATOR_ROUTINES<O_NE>[i];
    default: return nullptr;
  }
}

// The target of a planned statement.
inline STRVAL* plan_target(const StatementPlan* plan) {
  STRVAL* target = stab_scalar(plan->target);
  if (!target) [[unlikely]]
    fatal("panic: A_LVAL");
  return target;
}

// The variable a planned statement assigned, after its store-back: the statement's value.
inline STRVAL* stored(STRVAL* target) {
  if (target->link) str_set_magic(target);
  return target;
}

}  // namespace

// RUN_STEP: the statement's value is the scratch value, which is left as it was when nothing
// can read the value.
STRVAL* step_statement(CMD* cmd) {
  StatementPlan* plan = cmd->plan;
  STRVAL* target = stab_scalar(plan->target);
  if (!target) fatal("panic: A_LVAL");
  if (plan->value_use == VALUE_UNREAD && plain_step_target(target)) {
    // The common case of step_target, without its call; the value, which nothing reads, is
    // the variable.
    target->u.num += plan->step_delta;
    target->flags = 0;
    return target;
  }
  STRVAL* str = plan->node[0].ptr.str;
  bool read =
      plan->value_use == VALUE_UNKNOWN ? statement_value_read(cmd) : plan->value_use == VALUE_READ;
  if (!read && plain_step_target(target)) {
    target->u.num += plan->step_delta;
    target->flags = 0;
    return str;
  }
  if (read && (plan->step_flags & POST)) assign_value(str, target);
  step_target(target, plan->step_flags);
  if (!read) return str;
  if (plan->step_flags & PRE) assign_value(str, target);
  if (str->link) str_set_magic(str);
  return str;
}

namespace {

// RUN_ASSIGN_VALUE: a copy of a variable or a constant.
STRVAL* assign_value_statement(CMD* cmd) {
  const StatementPlan* plan = cmd->plan;
  STRVAL* target = plan_target(plan);
  const ARG* from = plan->value;
  STRVAL* v = from->type == A_STAB ? stab_value(from->ptr.stab) : from->ptr.str;
  if (target != v) assign_value(target, v);
  return stored(target);
}

// RUN_ASSIGN_NUMBER by the routine of the tree's root, R (plan_number: any root).
// A variable that takes a number by its common case: a value in its normal state without magic.
inline bool plain_number_target(const STRVAL* target) {
  return target && target->state == STATE_NORMAL && target != &str_undef && !target->link;
}

// The rest of an assignment of the number x to a planned statement's variable target (or
// null), out of line, so that the common case needs no frame.
[[gnu::noinline]] STRVAL* assign_number_slow(STRVAL* target, double x) {
  if (!target) fatal("panic: A_LVAL");
  set_number(target, x);
  return stored(target);
}

// The number comes first, so that nothing but the plan is kept across the tree's calls.
template <NodeRoutine R>
STRVAL* assign_number_statement(CMD* cmd) {
  const StatementPlan* plan = cmd->plan;
  double x = R(plan->root);
  STRVAL* target = stab_scalar(plan->target);
  if (!plain_number_target(target)) [[unlikely]]
    return assign_number_slow(target, x);
  target->u.num = x;
  target->num_ok = 1;
  target->flags = 0;
  return target;
}

// The variable updated by OP (0: any, plan->op) with the right side r.
template <uint16_t OP>
inline STRVAL* update_target(const StatementPlan* plan, STRVAL* target, double r) {
  double l = num_of(target);
  uint16_t op = OP ? OP : plan->op;
  set_number(target, op == O_ADD ? l + r : apply_numeric(op, l, r));
  return stored(target);
}

// RUN_UPDATE_NUMBER of OP (0: any) whose right side is a tree whose root R computes
// (plan_number: any root). The variable is read after the right side, as the general path
// reads it.
template <uint16_t OP, NodeRoutine R>
STRVAL* update_number_statement(CMD* cmd) {
  const StatementPlan* plan = cmd->plan;
  STRVAL* target = plan_target(plan);
  return update_target<OP>(plan, target, R(plan->root));
}

// The rest of a `+=` of r to a planned statement's variable target (or null), out of line.
[[gnu::noinline]] STRVAL* add_number_slow(STRVAL* target, double r) {
  if (!target) fatal("panic: A_LVAL");
  return update_target<O_ADD>(nullptr, target, r);
}

// The `+=` of a tree whose root R computes; the common case (a variable holding a number in its
// normal state) needs no frame. The variable is read after the right side.
template <NodeRoutine R>
STRVAL* add_number_statement(CMD* cmd) {
  const StatementPlan* plan = cmd->plan;
  double r = R(plan->root);
  STRVAL* target = stab_scalar(plan->target);
  if (!plain_number_target(target) || !target->num_ok) [[unlikely]]
    return add_number_slow(target, r);
  target->u.num += r;
  target->flags = 0;
  return target;
}

// RUN_UPDATE_NUMBER of OP (0: any) whose right side is a leaf.
template <uint16_t OP>
STRVAL* update_leaf_statement(CMD* cmd) {
  const StatementPlan* plan = cmd->plan;
  STRVAL* target = plan_target(plan);
  const ARG* from = plan->value;
  double r = from->type == A_STAB ? num_of(stab_value(from->ptr.stab)) : num_of(from->ptr.str);
  return update_target<OP>(plan, target, r);
}

// The statement routines of a tree whose root is computed by one node routine, which they
// run inline: its assignment and its `+=`. Only the commonest roots have them (each pair of
// routines is code of its own).
struct RootRoutines {
  NodeRoutine root;
  StatementRoutine assign;
  StatementRoutine add;
};

template <NodeRoutine R>
constexpr RootRoutines ROOT_ROUTINES = {R, assign_number_statement<R>, add_number_statement<R>};

template <const auto& TABLE, size_t... I>
constexpr std::array<RootRoutines, sizeof...(I)> root_routines_of(std::index_sequence<I...>) {
  return {ROOT_ROUTINES<TABLE[I]>...};
}

// The root routines of every node routine of a table.
template <const auto& TABLE>
constexpr auto TABLE_ROOTS = root_routines_of<TABLE>(std::make_index_sequence<std::size(TABLE)>());

// The root routines of a sum, a difference or a product, or of a remainder by a constant
// divisor (any other root takes the routines for any root).
constexpr const RootRoutines* find_root(NodeRoutine r) {
  for (const auto* table : {TABLE_ROOTS<OPERATOR_ROUTINES<O_ADD>>.data(),
                            TABLE_ROOTS<OPERATOR_ROUTINES<O_SUBTRACT>>.data(),
                            TABLE_ROOTS<OPERATOR_ROUTINES<O_MULTIPLY>>.data()}) {
    for (int i = 0; i < 9; i++) {
      if (table[i].root == r) return &table[i];
    }
  }
  for (const auto* table : {TABLE_ROOTS<FOLDED_ROUTINES<O_ADD>>.data(),
                            TABLE_ROOTS<FOLDED_ROUTINES<O_SUBTRACT>>.data()}) {
    for (int i = 0; i < 6; i++) {
      if (table[i].root == r) return &table[i];
    }
  }
  for (const auto& entry : TABLE_ROOTS<MODULO_BY_DIVISOR>) {
    if (entry.root == r) return &entry;
  }
  return nullptr;
}

// The routine of a planned statement of kind RUN_ASSIGN_NUMBER .. RUN_STEP.
StatementRoutine statement_routine(RunKind kind, const StatementPlan* plan) {
  if (kind == RUN_STEP) return step_statement;
  if (kind == RUN_ASSIGN_VALUE) return assign_value_statement;
  if (!plan->root)
    return plan->op == O_ADD ? update_leaf_statement<O_ADD> : update_leaf_statement<0>;
  const RootRoutines* roots = find_root(plan->root->routine);
  if (kind == RUN_ASSIGN_NUMBER)
    return roots ? roots->assign : assign_number_statement<plan_number>;
  if (roots && plan->op == O_ADD) return roots->add;
  return update_number_statement<0, plan_number>;
}

// A scalar sub-expression operand.
const ARG* scalar_child(const ARG* a) {
  return a->type == A_EXPR && !(a->flags & LIST_OK) ? a->ptr.arg : nullptr;
}

// `length $x` as an ITEM node.
bool length_node(const ARG* node) {
  return node[0].type == O_ITEM && node[0].len == 1 && node[1].type == A_LENSTAB;
}

// A binary numeric node (its operands still to be checked).
bool operator_node(const ARG* node) {
  return node[0].len == 2 && node_routine(node[0].type, 0, 0) != nullptr;
}

// The tree's nodes as they are compiled (the root first).
struct NodeBuilder {
  PlanNode nodes[MAX_NODES];
  int count = 0;
  bool allow_equal;  // `==` may be compiled (a condition checks for -w before it runs)
  bool compares_equal = false;

  explicit NodeBuilder(bool equal) : allow_equal(equal) {}
};

// A fresh node whose operands hold no node, or null when the tree is too big.
PlanNode* new_node(NodeBuilder& b) {
  if (b.count >= MAX_NODES) return nullptr;
  PlanNode* n = &b.nodes[b.count++];
  *n = PlanNode{};
  n->left_kind = OPERAND_VAR;
  n->right_kind = OPERAND_VAR;
  return n;
}

PlanNode* compile_node(NodeBuilder& b, const ARG* node);

// Fills an operand of a node from an ARG operand; its kind, or -1 when it cannot be compiled.
int compile_operand(NodeBuilder& b, const ARG* a, PlanOperand* out) {
  if (a->type == A_STAB) {
    out->stab = a->ptr.stab;
    return OPERAND_VAR;
  }
  PlanNode* n = nullptr;
  if (a->type == A_SINGLE) {
    if (a->ptr.str->num_ok) {
      out->num = a->ptr.str->u.num;
      return OPERAND_CONST;
    }
    if ((n = new_node(b))) {
      n->routine = text_number;
      n->left.str = a->ptr.str;
    }
  } else if (const ARG* child = scalar_child(a)) {
    n = compile_node(b, child);
  }
  out->node = n;
  return n ? OPERAND_NODE : -1;
}

// Compiles a `length $x` or a binary numeric node; null when it cannot be.
PlanNode* compile_node(NodeBuilder& b, const ARG* node) {
  if (length_node(node)) {
    PlanNode* n = new_node(b);
    if (n) {
      n->routine = length_number;
      n->left.stab = node[1].ptr.stab;
    }
    return n;
  }
  if (!operator_node(node)) return nullptr;
  uint16_t op = node[0].type;
  if (op == O_EQ) {
    if (!b.allow_equal) return nullptr;
    b.compares_equal = true;
  }
  PlanNode* n = new_node(b);
  if (!n) return nullptr;
  n->op = op;
  int left = compile_operand(b, &node[1], &n->left);
  int right = left < 0 ? -1 : compile_operand(b, &node[2], &n->right);
  if (right < 0) return nullptr;
  if ((op == O_ADD || op == O_SUBTRACT) && right == OPERAND_NODE)
    right = folded_kind(n->right.node);
  n->routine = node_routine(op, left, right);
  n->left_kind = static_cast<uint8_t>(left);
  n->right_kind = static_cast<uint8_t>(right);
  if (op == O_MODULO && right == OPERAND_CONST && n->right.num >= 1.0 &&
      n->right.num < 2147483648.0) {
    n->divisor = static_cast<uint32_t>(n->right.num);
    n->reciprocal = UINT64_MAX / n->divisor + 1;
    n->routine = MODULO_BY_DIVISOR[left];
  }
  return n;
}

// A plan with room for the builder's nodes, which point into the builder: they are copied and
// their node operands moved to the copies.
StatementPlan* new_plan(const NodeBuilder& b) {
  int extra = b.count > 1 ? b.count - 1 : 0;
  auto* plan = static_cast<StatementPlan*>(
      mem_alloc_zeroed(static_cast<uint32_t>(sizeof(StatementPlan) + extra * sizeof(PlanNode))));
  plan->node_count = static_cast<uint16_t>(b.count);
  plan->compares_equal = b.compares_equal;
  const PlanNode* from = b.nodes;
  for (int i = 0; i < b.count; i++) {
    PlanNode& n = plan->nodes[i];
    n = from[i];
    if (n.left_kind >= OPERAND_NODE) n.left.node = plan->nodes + (n.left.node - from);
    if (n.right_kind >= OPERAND_NODE) n.right.node = plan->nodes + (n.right.node - from);
  }
  if (b.count) plan->root = plan->nodes;
  return plan;
}

// The plan of a number computed by a tree (a sub-expression operand), or null.
StatementPlan* tree_plan(const ARG* a, bool allow_equal) {
  const ARG* child = scalar_child(a);
  if (!child) return nullptr;
  NodeBuilder b(allow_equal);
  if (!compile_node(b, child)) return nullptr;
  return new_plan(b);
}

// A scalar assignment target without a step.
bool plain_target(const ARG* a) {
  return a->type == A_LVAL && !(a->flags & (PRE | POST));
}

// A leaf the general path fetches directly.
bool leaf_operand(const ARG* a) {
  return a->type == A_STAB || a->type == A_SINGLE;
}

// A statement of a subroutine's entry or exit that goes straight to its direct routine.
bool sub_statement(const ARG* node) {
  uint16_t op = node[0].type;
  return (op == O_AASSIGN && is_local_scalars(node)) ||
         (op == O_RETURN && node[0].len == 2 && (node[1].type & A_KIND_MASK) == A_WORD);
}

// The kind of a plain statement, with its plan in cmd->plan.
RunKind statement_kind(CMD* cmd) {
  ARG* node = cmd->cond_expr;
  uint16_t op = node[0].type;
  if (sub_statement(node)) return RUN_SUB_STATEMENT;
  StatementPlan* plan = nullptr;
  RunKind kind = RUN_STATEMENT;
  if (op == O_SASSIGN && node[0].len == 2 && plain_target(&node[1])) {
    if (leaf_operand(&node[2])) {
      plan = new_plan(NodeBuilder(false));
      plan->value = &node[2];
      kind = RUN_ASSIGN_VALUE;
    } else if ((plan = tree_plan(&node[2], false))) {
      kind = RUN_ASSIGN_NUMBER;
    }
  } else if (node_routine(op, 0, 0) && op < O_LT && node[0].len == 2 && plain_target(&node[1])) {
    // The right side: a leaf is kept as the source operand, a tree compiled.
    if (leaf_operand(&node[2])) {
      plan = new_plan(NodeBuilder(false));
      plan->value = &node[2];
    } else {
      plan = tree_plan(&node[2], false);
    }
    if (plan) kind = RUN_UPDATE_NUMBER;
  } else if (op == O_ITEM && node[0].len == 1 && node[1].type == A_LVAL &&
             (node[1].flags & (PRE | POST))) {
    plan = new_plan(NodeBuilder(false));
    plan->step_flags = node[1].flags;
    plan->step_delta = (node[1].flags & UP) ? 1.0 : -1.0;
    kind = RUN_STEP;
  }
  if (!plan) return RUN_STATEMENT;
  plan->node = node;
  plan->op = op;
  plan->target = node[1].ptr.stab;
  plan->run = statement_routine(kind, plan);
  cmd->plan = plan;
  return kind;
}

// Whether a command's condition is one quick_condition decides: tested once per run (not
// repeated, no flip-flop), by a numeric comparison with a constant, a constant, or a compiled
// tree. Such kinds never change once decided.
bool guarded(const CMD* cmd) {
  uint16_t flags = cmd->flags;
  if (!(flags & HAS_COND) || (flags & (RETEST | FLIPFLOP | ENTERED))) return false;
  uint16_t kind = flags & TEST_KIND_MASK;
  return kind == TEST_NUMCMP || kind == TEST_TRUE || kind == TEST_FALSE ||
         (kind == TEST_NONE && cmd->plan);
}

// A guarded command's constant_answer: 1 + the answer of a constant condition whose fast
// test decides it, else 0.
uint8_t constant_answer(const CMD* cmd) {
  uint16_t flags = cmd->flags;
  uint16_t kind = flags & TEST_KIND_MASK;
  if (kind != TEST_TRUE && kind != TEST_FALSE) return 0;
  bool yes = kind == TEST_TRUE;
  if (!(flags & (yes ? PASS_DECIDES : FAIL_DECIDES))) return 0;
  return static_cast<uint8_t>(1 + (yes != ((flags & INVERTED) != 0)));
}

}  // namespace

STAB* length_update_operand(const CMD* cmd) {
  const PlanNode* root = cmd->plan->root;
  if (cmd->run_kind != RUN_UPDATE_NUMBER || !root || root->routine != length_number) return nullptr;
  STAB* s = root->left.stab;
  return stab_rec(s)->stab_flags & VMAGIC ? nullptr : s;
}

double variable_number_slow(STAB* s) {
  return num_of(stab_value(s));
}

StatementPlan* number_node_plan(const ARG* node) {
  NodeBuilder b(false);
  if (!compile_node(b, node)) return nullptr;
  return new_plan(b);
}

RunKind decide_run_kind(CMD* cmd) {
  ARG* node = cmd->cond_expr;
  bool plain = node && (cmd->flags & PLAIN_MASK) == PLAIN_STATEMENT && cmd->type == C_EXPR &&
               !cmd->body.e.expr && !cmd->shares_parts;
  if (plain) {
    // ASSIGN takes its final op on its first evaluation.
    if (node[0].type == O_ASSIGN) return RUN_STATEMENT;
    cmd->run_kind = statement_kind(cmd);
    return static_cast<RunKind>(cmd->run_kind);
  }
  // A numeric condition of any other command is computed by its compiled tree.
  if (node && (cmd->flags & HAS_COND) && operator_node(node)) {
    NodeBuilder b(true);
    if (compile_node(b, node)) {
      cmd->plan = new_plan(b);
      cmd->plan->node = node;
      cmd->plan->condition = condition_routine(cmd->plan->root);
      cmd->plan->truth = truth_routine(cmd, cmd->plan->root);
    }
  }
  cmd->run_kind = guarded(cmd) ? RUN_GUARDED : RUN_GENERAL;
  if (cmd->run_kind == RUN_GUARDED) cmd->constant_answer = constant_answer(cmd);
  return static_cast<RunKind>(cmd->run_kind);
}

// Whether the statement's value may be read (see ValueUse), kept in its plan once the command
// after it has its kind. The last statement of a list gives the list its value; the last one
// of a loop's body (a ring) is followed by the loop's exit test.
bool statement_value_read(CMD* cmd) {
  const CMD* next = cmd->next;
  if (next && next->run_kind == RUN_UNDECIDED) return true;
  bool read = !next || (next->run_kind <= RUN_STATEMENT && next->run_kind != RUN_GUARDED);
  StatementPlan* plan = cmd->plan;
  plan->value_use = read ? VALUE_READ : VALUE_UNREAD;
  if (cmd->run_kind == RUN_STEP && next && next->run_kind == RUN_GUARDED && next->plan &&
      next->plan->truth && next->plan->root->left.stab == plan->target) {
    // x > c is -x < -c, and x >= c is -x <= -c (both false for a NaN as well).
    uint16_t op = next->plan->root->op;
    bool flip = op == O_GT || op == O_GE;
    plan->step_test_op = flip ? static_cast<uint16_t>(op == O_GT ? O_LT : O_LE) : op;
    plan->step_test_sign = flip ? -1.0 : 1.0;
    plan->step_test_limit = next->plan->root->right.num * plan->step_test_sign;
    plan->step_test_inverted = (next->flags & INVERTED) != 0;
  }
  return read;
}

STRVAL* planned_condition_value(CMD* cmd, bool* yes) {
  const StatementPlan* plan = cmd->plan;
  if (plan->compares_equal && interp.settings.warnings) return nullptr;
  *yes = plan->condition(plan);
  return plan->node[0].ptr.str;
}

void free_statement_plan(StatementPlan* plan) {
  mem_free(plan);
}

}  // namespace vesk
