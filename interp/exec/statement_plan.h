// Statement plans: the shape of a command decided on its first run (a plain statement, a
// numeric assignment or update, a stepped variable, a numeric condition), and numeric trees
// compiled into nodes with a routine each, so the executor runs them without the general
// evaluation.
#pragma once

#include <cstdint>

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
  RUN_STATEMENT,      // a plain statement evaluated by evaluate
  RUN_ASSIGN_NUMBER,  // `$x = tree`: the tree's number stored in the variable
  RUN_ASSIGN_VALUE,   // `$x = $y` or `$x = constant`
  RUN_UPDATE_NUMBER,  // `$x op= tree` (or a leaf) for + - * / %
  RUN_STEP,           // `$x++`, `++$x`, `$x--`, `--$x`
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
  uint16_t op;          // the operator's op code
  uint8_t left_kind;    // what the operands hold: a variable, a constant or a node
  uint8_t right_kind;
};

// Whether something may read a planned statement's value (StatementPlan::value_use): the value
// of its list, or a `last` in the command after it. A planned statement or a guarded condition
// that comes next replaces the value before anyone can read it.
enum ValueUse : uint8_t { VALUE_UNKNOWN = 0, VALUE_READ, VALUE_UNREAD };

// A command's plan: what its kind needs, owned by the command (CMD::plan).
struct StatementPlan {
  STAB* target;           // the assigned, updated or stepped variable
  ARG* node;              // the statement's (or condition's) root node
  const ARG* value;       // RUN_ASSIGN_VALUE: the source operand
  const PlanNode* root;   // the compiled number: the source, the right side or the condition
  uint16_t op;            // RUN_UPDATE_NUMBER: the arithmetic op
  uint16_t step_flags;    // RUN_STEP: the operand's PRE, POST and UP flags
  bool compares_equal;    // the tree has an `==` (it must warn about text under -w)
  uint8_t value_use;      // RUN_STEP: VALUE_UNKNOWN, VALUE_READ or VALUE_UNREAD
  uint16_t node_count;
  PlanNode nodes[1];      // node_count entries (at least one), the root first
};

// Decides how cmd runs (sets cmd->run_kind, and cmd->plan when it has one). A statement whose
// assignment has not yet taken its final op stays undecided: RUN_STATEMENT is returned for
// this run.
RunKind decide_run_kind(CMD* cmd);

// The number of a compiled tree (left operand first, zero divisors fatal).
inline double plan_number(const PlanNode* root) {
  return root->routine(root);
}

// Runs a planned statement of kind RUN_ASSIGN_NUMBER .. RUN_STEP as evaluate would in scalar
// context; returns the statement's value (the variable, or the stepped value's scratch value,
// which is left as it was when nothing can read the value).
STRVAL* run_planned_statement(CMD* cmd);

// The value of a planned numeric condition (cmd->plan with a tree and a scalar condition),
// left in its node's scratch value; null when it must be evaluated (`==` under -w).
STRVAL* planned_condition_value(CMD* cmd);

// Whether cmd->plan is its condition's compiled tree (a command that is no planned statement).
inline bool has_condition_plan(const CMD* cmd, uint8_t run_kind) {
  return cmd->plan && run_kind < RUN_STATEMENT;
}

// Frees a command's plan.
void free_statement_plan(StatementPlan* plan);

}  // namespace vesk
