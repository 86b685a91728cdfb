// The command executor: command lists, fast tests, switch tables, the loop stack with its jumps,
// and the run of the main program with the top-level restart of `goto`.
#pragma once

#include <cstdint>

#include "driver/state.h"

namespace vesk {

struct CMD;
struct SPAT;
struct STRVAL;

// Pending jumps (ExecState::jump_op). REDO, NEXT and LAST use their op codes (112, 113, 114);
// a goto restarts the main program.
constexpr int JUMP_REDO = 112;
constexpr int JUMP_NEXT = 113;
constexpr int JUMP_LAST = 114;
constexpr int JUMP_RESTART = 116;

// Runs first and the commands reached from it in the context (0 scalar, 1 list) with the value
// stack at sp; returns the new position (results in slots sp+1 ..). When it returns with a
// jump pending (jump_pending()), the results mean nothing and the caller must return at once.
int run_commands(CMD* first, int context, int sp);

// Runs a subroutine's body as run_commands does; a body that is only the block labelled
// "_SUB_" (where `return` goes) runs its commands with the block's loop entry and scope, without
// a command list of its own around them. After a scalar return the body's locals are still on
// the save stack: the caller unwinds them (call_sub does, right away).
int run_sub_body(CMD* body, int context, int sp);

// For a subroutine body run outside the command loop (see number_sub.h) whose "_SUB_" block is
// block: the block's loop-stack entry at sp, pushed once the body is about to make a call the
// general way (the entry is the target of a loop jump such a call may leave).
int push_body_entry(CMD* block, int sp);

// How a jump left pending by such a call ends for that body (entry its block's entry).
enum BodyJumpEnd { BODY_JUMP_OUT, BODY_JUMP_REDO, BODY_JUMP_ENDED, BODY_JUMP_RETURNED };
// As run_sub_body ends it: BODY_JUMP_OUT for a jump meant for an outer loop or a restart (still
// pending, nothing done). Any other is taken: the body has ended with *value its value, the
// current pattern back and the entry popped: a scalar return (BODY_JUMP_RETURNED, its copy the
// value, the locals left to the call's unwinding), or a `last` (the value it carries) or `next`
// (BODY_JUMP_ENDED, the locals saved since fill undone). BODY_JUMP_REDO: the locals are undone
// and the body starts again.
BodyJumpEnd end_body_jump(int entry, int fill, int sp, SPAT* pattern, STRVAL** value);

// Runs the main program (interp.exec.main_root) in scalar context at stack position -1, and
// again from its first command after every goto (the top-level restart: loop stack emptied,
// in-eval count 0, save stack back to its start-up depth, temporaries released). A label still
// pending after the run is fatal "Can't find label \"%s\"--aborting". Returns normally when
// the program ends; the caller exits with status 0.
void run_main_program();

// Copies the fast test of source into target: keeps target's HAS_COND, RETEST and ENTERED bits,
// ORs in source's flags, copies const_str, const_len and stab. Stores and returns the flags.
uint16_t copy_fast_test(CMD* target, CMD* source);

// Whether a loop jump or a goto restart is on its way: every caller of run_commands and
// evaluate checks this after the call and returns at once (the jump is a branch, not an
// exception; every frame it crosses runs its normal way out).
inline bool jump_pending() {
  return interp.exec.jump_op != 0;
}

// Pushes a loop-stack entry (the vector grows by 128 entries); returns its index. The label is
// borrowed and must outlive the entry. "_EVAL_" entries are marks of eval and are skipped by
// unlabelled loop control.
int loop_push(const char* label, int sp);

// Pops entries until loop_top is top (the recovery points call this with the index below their
// own entry). Values kept alive for foreach aliases of the popped loops are released.
void loop_pop_to(int top);

// Index of the loop-stack entry that last/next/redo with this label (null: the innermost entry
// that is not an "_EVAL_" mark) would reach, or -1. Nothing is discarded.
int loop_find(const char* label);
// The innermost entry labelled "_SUB_" (where `return` goes), or -1; the same entry
// loop_find("_SUB_") gives, without comparing labels.
int loop_find_sub();

// Starts a jump to the entry (found by loop_find) with JUMP_REDO, JUMP_NEXT or JUMP_LAST: a
// LAST with a recorded list result first moves those values (as temporary copies) to the
// slots just above the entry's stack position.
void loop_jump(int entry, int op);

// Keeps a value that was removed from an array alive while a foreach variable is aliased to it
// (it is released when the alias moves on) or while a running call has it in its @_ (released
// when the outermost such call ends). Returns false when nothing aliases it (the caller then
// releases it as usual).
bool defer_if_aliased(STRVAL* value);

// Raises the fatal error "Recursion too deep" when here lies too far below the recorded start
// of the native stack; a frame above the start (or no start yet) becomes the start instead.
void native_stack_exhausted(uintptr_t here);

// Raises the fatal error "Recursion too deep" when the native stack is nearly used up
// (deeply nested expressions, blocks or calls in a script). One subtraction and compare.
inline void check_native_stack() {
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  if (interp.exec.native_stack_origin - here > interp.exec.native_stack_room) {
    native_stack_exhausted(here);
  }
}

// Records where the native stack starts and how much of it scripts may use (called once
// before the main program runs; run_main_program calls it when nobody has).
void note_native_stack_origin();

}  // namespace vesk
