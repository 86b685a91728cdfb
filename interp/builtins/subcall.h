// Subroutine calls: the call frame, @_ aliasing the arguments, the recursion bookkeeping and
// its limits, the debugger's hook, caller, and the lifetime of subroutine records.
#pragma once

#include <cstdint>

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
