// Deciding a command's condition: the fast tests the compiler attached, the flip-flop halves, and
// the default evaluation; also the statement boundary where temporaries are released.
#pragma once

#include <cstdint>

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

// Decides cmd's condition with its fast test, or by evaluating it; flags are the working flags
// (a flip-flop may swap in the other half's test). Sets f.result. Returns the answer, inversion
// included; false with a jump pending when the evaluation started one.
bool decide_condition(ExecFrame& f, CMD* cmd, uint16_t& flags);

// A statement boundary: records the previous statement's value as `last result` and releases
// the temporaries above the floor (keeping that value alive when it is one).
void statement_boundary(ExecFrame& f);

// Releases the values kept for foreach aliases whose loop entry is above top.
void release_deferred_above(int top);

}  // namespace vesk
