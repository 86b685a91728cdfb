// Subroutine calls: the call frame, @_ aliasing the arguments, the recursion bookkeeping and
// its limits, the debugger's hook, caller, and the lifetime of subroutine records.
#pragma once

#include <cstdint>

#include "driver/model.h"
#include "driver/state.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/cmd.h"

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct SUBR;

// SUBR and DBSUBR (also `do SUBNAME(...)`, the old call form): calls the subroutine the node names
// (operand 1: a bare name, or a variable holding the name) with the arguments of operand 2
// (ends[1]+1..ends[2]; none when operand 2 is empty, which keeps the caller's @_). The results
// (temporary copies) lie from ends[0] + 1 to the returned position. Fatal: "Undefined subroutine
// called", "Undefined subroutine \"%s\" called", "No DBsub routine", and "Recursion too deep in
// subroutine \"%s\"" when the native stack or the fixed-size stacks have no room for another call.
int do_subr(ARG* node, int context, int* ends);

// Whether the SUBR node calls a subroutine by its bare name with an argument expression or
// none, the shape call_direct runs without the evaluator's operand loop.
inline bool is_direct_call(const ARG* node) {
  return node[0].len == 2 && (node[1].type & A_KIND_MASK) == A_WORD && node[1].ptr.stab &&
         (node[2].type == A_EXPR || (node[2].type & A_KIND_MASK) == A_NULL);
}
// A SUBR node of that shape at sp, in the context: the arguments are evaluated straight above
// the name's slot and the call runs as do_subr runs it (same results, same errors). Kept out
// of line, so that the evaluation that hands the node over needs no frame of its own.
[[gnu::noinline]] int call_direct(ARG* node, int context, int sp);
// call_direct in scalar context for an operand whose value is read at once (by a numeric
// operator or a scalar assignment): a return may give its value in the node's scratch value
// instead of a temporary copy.
[[gnu::noinline]] int call_direct_operand(ARG* node, int sp);

// One call as call_sub makes it: the arguments lie in first..first+count-1 of the value stack,
// the results go above sp. literals is the operand the arguments came from (its constants are
// copied before @_ aliases them; may be null); scratch is the value a native routine receives
// just below the arguments. debug runs the debugger's hook instead of a script subroutine.
struct SubCall {
  STAB* stab;
  SUBR* sub;
  int context;
  int sp;
  int first;
  int count;
  bool has_args;
  bool debug;
  const ARG* literals;
  STRVAL* scratch;
  STRVAL* result_value;  // the value a scalar return may copy its value into, or null
  bool lone_number;      // the one argument is number, not yet in any value (a script's call)
  double number;
};

// Native stack kept in reserve below the point where a new call is refused, so the fatal
// error and the unwinding to an eval have room.
constexpr unsigned long CALL_STACK_RESERVE = 96 * 1024;

// Room a call needs on the fixed-size stacks (value stack, temporaries, save stack: at most
// MAX_SLOTS entries each; the loop stack: one block of the allocator's limit).
constexpr int CALL_SLOT_RESERVE = 64;
constexpr int LOOP_ENTRY_LIMIT = static_cast<int>(BLOCK_LIMIT / sizeof(LoopEntry)) - 128;

// check_call_room for a call that may not fit, the native stack's start perhaps not recorded:
// "Recursion too deep in subroutine \"%s\"" when it does not.
[[gnu::noinline]] void check_call_room_closely(STAB* stab, int sp, int saves, uintptr_t here);

// A new call with the value stack at sp, pushing saves records besides its frame, must fit: the
// native stack below the reserve, and the fixed-size stacks. The usual call, far from every
// limit, passes one test of each (a native stack with no start yet, or a frame above it, wraps
// the difference and goes the close way).
[[gnu::always_inline]] inline void check_room(STAB* stab, int sp, int saves) {
  ExecState& e = interp.exec;
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  constexpr int most = static_cast<int>(MAX_SLOTS) - CALL_SLOT_RESERVE;
  if (e.native_stack_origin - here + CALL_STACK_RESERVE > e.native_stack_room || sp > most ||
      interp.values.temps_top > most || save_stack_fill() + saves > most ||
      e.loop_top + 2 > LOOP_ENTRY_LIMIT) {
    check_call_room_closely(stab, sp, saves, here);
  }
}

// check_room for a call of sub, which saves its node values when it recurses.
[[gnu::always_inline]] inline void check_call_room(STAB* stab, SUBR* sub, int sp) {
  check_room(stab, sp, sub->save_list ? 2 * (sub->save_list->fill + 1) : 0);
}

// The warning a call gives when its subroutine's depth reaches 100 under -w.
[[gnu::noinline, gnu::cold]] void warn_deep_recursion(STAB* stab);

// Subroutine records replaced while a call of theirs runs, waiting for release_retired_subs.
extern int retired_sub_count;

// The SUBR node (call_direct's shape, its argument a numeric tree) called the general way with
// that tree's number x in scalar context at sp, its value read at once (as
// call_direct_operand calls it). Returns the top.
int call_direct_number(ARG* node, double x, int sp);

// Runs a subroutine as a call does: the frame on the save stack, @_ over the arguments, the
// depth and recursion saves, the body, and the unwinding on every way out. Returns the top.
int call_sub(const SubCall& call);

// Runs the script's signal subroutine in scalar context with the signal's name as its only
// argument, on a value stack of its own; the interrupted state comes back afterwards.
void call_signal_sub(STAB* stab, SUBR* sub, const char* name);

// CALLER: with has_arg the frame operand 1 counts back to. Scalar context: the calling package's
// name; list context: package, file, line, and with an argument also the subroutine's full name,
// whether it had arguments and its context (@DB'args gets copies of its arguments). Nothing
// (undefined in scalar context) beyond the outermost frame; "There is no caller" outside any.
int do_caller(STRVAL* result, bool has_arg, int context, int* ends);

// Replaces the subroutine of the symbol by nothing (for redefinition): a record whose body is
// running is released only once its depth is back to 0.
void retire_sub(STAB* stab);

// undef &name: "Can't undef active subroutine" while it runs, otherwise its body, save list and
// record are released and the symbol has no subroutine.
void remove_sub(STAB* stab);

// Releases the retired subroutine records that no call runs any more (the scope owners call it
// after unwinding).
void release_retired_subs();

// Whether the subroutine record has a call running (its depth is above 0).
inline bool sub_is_active(const SUBR* sub) {
  return sub && sub->depth > 0;
}

}  // namespace vesk
