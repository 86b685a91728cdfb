// Deciding a command's condition: the fast tests the compiler attached, the flip-flop halves, and
// the default evaluation; also the statement boundary where temporaries are released.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/op_routines.h"
#include "exec/statement_plan.h"
#include "front/cmd.h"

namespace vesk {

struct CMD;
struct SPAT;
struct STRVAL;

// The state of one run of a command list.
struct ExecFrame {
  int context;            // the caller's context
  int sp;                 // the stack position at entry; results go above it
  int entry_mark;         // save-stack fill at entry
  SPAT* entry_pattern;    // current pattern at entry
  STRVAL* result;         // the value of the list so far
  int result_pos;         // list context: the top of the list's values; -2 none
  const char* goto_copy;  // the goto label this run is searching for, or null
  int loop_entry;         // loop-stack index of the entered loop command, -1 none
  int pass_fill;          // save-stack fill at the start of the loop pass
  SPAT* pass_pattern;     // current pattern at the start of the loop pass
  int foreach_mark;       // save-stack fill before a foreach saved its variable
};

// A TEST_NUMCMP condition's comparison as its fast test makes it: the variable's number against
// the constant's by the op in const_len (under -w, `==` of a text that is no number warns),
// inversion not included.
bool numeric_comparison(const CMD* cmd);

// Decides cmd's condition with its fast test, or by evaluating it; flags are the working flags
// (a flip-flop may swap in the other half's test). Sets f.result. Returns the answer, inversion
// included; false with a jump pending when the evaluation started one.
bool decide_condition(ExecFrame& f, CMD* cmd, uint16_t& flags);
// decide_condition for a TEST_READ condition without flip-flop (the loops `while (<HANDLE>)`
// and `while ($l = <HANDLE>)`), by a shorter way.
bool decide_line_read(ExecFrame& f, CMD* cmd, uint16_t& flags);

// The release half of statement_boundary in a frame of the context, once `last result` is
// recorded and temporaries exist above the floor.
void release_statement_temps(int context);

// A statement boundary: records the previous statement's value as `last result` and releases
// the temporaries above the floor (keeping that value alive when it is one).
[[gnu::always_inline]] inline void statement_boundary(ExecFrame& f) {
  ExecState& e = interp.exec;
  if (f.context == LIST_CONTEXT) {
    e.last_result = nullptr;
    e.last_result_base = f.sp;
    e.last_result_count = f.result_pos > f.sp ? f.result_pos - f.sp : 0;
  } else {
    e.last_result = f.result;
  }
  if (interp.values.temps_top > interp.values.temps_floor) release_statement_temps(f.context);
}

// The condition of a RUN_GUARDED command (a numeric comparison with a constant, a constant, or a
// compiled tree): 1 true, 0 false (inversion included, f.result set as decide_condition sets
// it), or -1 when decide_condition must decide it (the answer is not final, or -w must warn).
// In a ring (in_ring) a compiled condition needs no statement boundary before it: the ring makes
// no temporaries and its `last` records the value it carries.
[[gnu::always_inline]] inline int quick_condition_inline(ExecFrame& f, CMD* cmd,
                                                         bool in_ring = false) {
  uint16_t flags = cmd->flags;
  uint16_t kind = flags & TEST_KIND_MASK;
  bool yes;
  STRVAL* value;
  if (kind == TEST_NUMCMP) {
    const StatementPlan* plan = cmd->plan;
    if (plan && plan->truth) {
      yes = plan->truth(plan);
      f.result = yes ? &str_yes : &str_no;
      f.result_pos = -2;
      return (flags & INVERTED) ? !yes : yes;
    }
    if (cmd->const_len == O_EQ && interp.settings.warnings) return -1;
    yes = numeric_compare(cmd->const_len, num_of(stab_value(cmd->stab)), num_of(cmd->const_str));
    if (!(yes ? (flags & PASS_DECIDES) : (flags & FAIL_DECIDES))) return -1;
    value = yes ? &str_yes : &str_no;
  } else if (cmd->constant_answer) {  // TEST_TRUE, TEST_FALSE
    f.result = cmd->const_str ? cmd->const_str : kind == TEST_TRUE ? &str_yes : &str_no;
    f.result_pos = -2;
    return cmd->constant_answer - 1;
  } else if (kind != TEST_NONE) {  // a constant its fast test leaves open
    return -1;
  } else {
    const StatementPlan* plan = cmd->plan;
    if (plan->compares_equal && interp.settings.warnings) return -1;
    if (!in_ring) statement_boundary(f);
    yes = plan->condition(plan);
    value = plan->node[0].ptr.str;
  }
  f.result = value;
  f.result_pos = -2;
  return (flags & INVERTED) ? !yes : yes;
}

// quick_condition_inline where the compiler sees fit (the executor's rings inline it always).
inline int quick_condition(ExecFrame& f, CMD* cmd) {
  return quick_condition_inline(f, cmd);
}

// Releases the values kept for foreach aliases whose loop entry is above top.
void release_deferred_above(int top);

}  // namespace vesk
