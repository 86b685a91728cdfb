// Statement plans: the shape of a command decided on its first run (a plain statement, a
// numeric assignment or update, a stepped variable, a numeric condition), and numeric trees
// compiled into nodes with a routine each, so the executor runs them without the general
// evaluation.
#pragma once

#include <cstdint>

#include "driver/diag.h"
#include "exec/op_routines.h"
#include "front/cmd.h"

namespace vesk {

struct ARG;
struct CMD;
struct STRVAL;
using STAB = STRVAL;

// How the executor runs a command (CMD::run_kind). RUN_UNDECIDED until its first run.
enum RunKind : uint8_t {
  RUN_UNDECIDED = 0,
  RUN_GENERAL,        // the full command loop: conditions, blocks, loops, switches
  RUN_GUARDED,        // the full loop, after a condition decided by quick_condition
  RUN_SUB_STATEMENT,  // `local(scalars) = @_` or a plain `return LIST`, run by its direct routine
  RUN_STATEMENT,      // a plain statement evaluated by evaluate
  RUN_ASSIGN_NUMBER,  // `$x = tree`: the tree's number stored in the variable
  RUN_ASSIGN_VALUE,   // `$x = $y` or `$x = constant`
  RUN_UPDATE_NUMBER,  // `$x op= tree` (or a leaf) for + - * / %
  RUN_STEP,           // `$x++`, `++$x`, `$x--`, `--$x`
};

// How the executor runs a loop's body (CMD::body_kind).
enum BodyKind : uint8_t {
  BODY_UNKNOWN = 0,  // not decided yet (some command of the body has not run)
  BODY_GENERAL,      // a command list of its own (run_commands)
  BODY_SIMPLE_RING,  // a ring of planned statements and guarded `next` and `last` commands
  BODY_SUB_BLOCK,    // not a loop: the "_SUB_" block a subroutine's body is (run_sub_body)
  BODY_PLANNED_SUB,  // such a block whose commands all run in a planned list of their own
  BODY_GENERAL_SUB,  // such a block whose commands run as a command list
};

// A numeric tree compiled once into nodes, each computed by a routine chosen for its operator
// and the kinds of its two operands (a variable, a cached constant, or another node), so that
// no node tests its shape when it runs. A constant converted on each use and `length $x` are
// nodes of their own.
struct PlanNode;
using NodeRoutine = double (*)(const PlanNode* node);

union PlanOperand {
  STAB* stab;
  STRVAL* str;
  double num;
  const PlanNode* node;
};

struct PlanNode {
  NodeRoutine routine;
  PlanOperand left;
  PlanOperand right;
  uint16_t op;        // the operator's op code
  uint8_t left_kind;  // what the operands hold: a variable, a constant or a node
  uint8_t right_kind;
  uint32_t divisor;     // `%` by a constant of 1 up to 2**31: the constant as an integer,
  uint64_t reciprocal;  // and 2**64 / divisor rounded up, which gives remainders by multiplying
};

// Whether something may read a planned statement's value (StatementPlan::value_use): the value
// of its list (it ends the list), or a `last` in the command after it. A planned statement or
// a guarded condition that comes next replaces the value before anyone can read it.
enum ValueUse : uint8_t { VALUE_UNKNOWN = 0, VALUE_READ, VALUE_UNREAD };

struct StatementPlan;

// A planned condition's truth, its value (the number 1 or 0 of a comparison, else the tree's
// number) left in the root's scratch value.
using ConditionRoutine = bool (*)(const StatementPlan* plan);

// A planned statement's routine (see run_planned_statement).
using StatementRoutine = STRVAL* (*)(CMD* cmd);

// A command's plan: what its kind needs, owned by the command (CMD::plan).
struct StatementPlan {
  STAB* target;                // the assigned, updated or stepped variable
  ARG* node;                   // the statement's (or condition's) root node
  const ARG* value;            // the source operand of a copy, or a leaf right side of an update
  const PlanNode* root;        // the compiled number: the source, the right side or the condition
  ConditionRoutine condition;  // a condition's tree: its truth and value (a comparison at the
                               // root is made here, without a node of its own)
  StatementRoutine run;        // a planned statement's routine
  ConditionRoutine truth;      // a guarded comparison of a variable with a number that its fast
                               // test decides both ways (not `==`): the truth alone, else null
  double step_delta;           // RUN_STEP: 1 or -1
  uint16_t op;                 // RUN_UPDATE_NUMBER: the arithmetic op
  uint16_t step_flags;         // RUN_STEP: the operand's PRE, POST and UP flags
  bool compares_equal;         // the tree has an `==` (it must warn about text under -w)
  bool step_test_inverted;     // RUN_STEP with a step_test_op: the test's INVERTED flag
  uint16_t step_test_op;       // RUN_STEP: when the command after it is a guarded comparison of
                               // the stepped variable with a constant (one with a truth
                               // routine), O_LT, O_LE or O_NE comparing the number times
                               // step_test_sign with step_test_limit, else 0
  double step_test_sign;       // 1, or -1 for `>` and `>=` (which become `<` and `<=`)
  double step_test_limit;      // the constant times step_test_sign
  uint8_t value_use;           // RUN_STEP: VALUE_UNKNOWN, VALUE_READ or VALUE_UNREAD
  uint16_t node_count;         // nodes of the compiled tree (0: none)
  PlanNode nodes[1];           // node_count entries (room for one at least), the root first
};

// Decides how cmd runs (sets cmd->run_kind, and cmd->plan when it has one). A statement whose
// assignment has not yet taken its final op stays undecided: RUN_STATEMENT is returned for
// this run.
RunKind decide_run_kind(CMD* cmd);

// variable_number for a variable with magic or without a number, out of line (so that the
// node routines need no frame for it).
[[gnu::noinline, gnu::cold]] double variable_number_slow(STAB* s);

// The number of a variable, as the evaluator reads a variable operand.
inline double variable_number(STAB* s) {
  const StabRecord* r = stab_rec(s);
  const STRVAL* v = r->scalar;
  if (!(r->stab_flags & VMAGIC) && v->num_ok) [[likely]]
    return v->u.num;
  return variable_number_slow(s);
}

// The compiled tree of a numeric node (no `==`), its root the plan's root; null when it cannot
// be compiled. The caller owns the plan.
StatementPlan* number_node_plan(const ARG* node);

// The number of a compiled tree (left operand first, zero divisors fatal).
inline double plan_number(const PlanNode* root) {
  return root->routine(root);
}

// Whether the value of the planned statement cmd may be read (see ValueUse); keeps the answer
// in its plan once the command after it has its kind.
[[gnu::noinline]] bool statement_value_read(CMD* cmd);

// Whether a stepped variable holds a number and nothing else to take care of (the common case
// of step_target).
inline bool plain_step_target(const STRVAL* target) {
  return target->num_ok && target->state == STATE_NORMAL && !target->link && target != &str_undef;
}

// The RUN_STEP routine: the statement's value is the scratch value, which is left as it was
// when nothing can read the value.
[[gnu::noinline]] STRVAL* step_statement(CMD* cmd);

// The answer of the test after a step (see StatementPlan::step_test_op) for the stepped
// number x, inversion included.
[[gnu::always_inline]] inline bool step_test_answer(const StatementPlan* plan, double x) {
  uint16_t op = plan->step_test_op;
  double y = x * plan->step_test_sign;
  double limit = plan->step_test_limit;
  bool yes = op == O_LT ? y < limit : op == O_LE ? y <= limit : y != limit;
  return yes != plan->step_test_inverted;
}

// The variable of a RUN_UPDATE_NUMBER statement's plan whose right side is `length $x`, x no
// special variable; else null.
STAB* length_update_operand(const CMD* cmd);

// The rest of a RUN_UPDATE_NUMBER statement whose right side gave r: target (its variable, not
// null) takes its new value, which is the statement's.
[[gnu::always_inline]] inline STRVAL* finish_update(const StatementPlan* plan, STRVAL* target,
                                                    double r) {
  double l = num_of(target);
  set_number(target, plan->op == O_ADD ? l + r : apply_numeric(plan->op, l, r));
  if (target->link) str_set_magic(target);
  return target;
}

// Runs a planned statement of kind RUN_ASSIGN_NUMBER .. RUN_STEP as evaluate would in scalar
// context; returns the statement's value (the variable, or the stepped value's scratch value).
// Its routine was chosen when it was planned, for its kind and the root of its tree.
// A step is tested first: its common case runs inline, the rest by step_statement.
[[gnu::always_inline]] inline STRVAL* run_planned_statement(CMD* cmd) {
  StatementPlan* plan = cmd->plan;
  if (cmd->run_kind == RUN_STEP) {
    STRVAL* target = stab_scalar(plan->target);
    if (target && plan->value_use == VALUE_UNREAD && plain_step_target(target)) {
      // The common case of step_target, without its call; the value, which nothing reads, is
      // the variable.
      target->u.num += plan->step_delta;
      target->flags = 0;
      return target;
    }
    return step_statement(cmd);
  }
  return plan->run(cmd);
}

// The value of a planned numeric condition (cmd->plan with a tree and a scalar condition),
// left in its node's scratch value, its truth in *yes; null when it must be evaluated (`==`
// under -w).
STRVAL* planned_condition_value(CMD* cmd, bool* yes);

// Whether cmd->plan is its condition's compiled tree (a command that is no planned statement).
inline bool has_condition_plan(const CMD* cmd, uint8_t run_kind) {
  return cmd->plan && run_kind < RUN_STATEMENT;
}

// Frees a command's plan.
void free_statement_plan(StatementPlan* plan);

}  // namespace vesk
