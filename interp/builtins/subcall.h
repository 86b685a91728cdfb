// Subroutine calls: the call frame, @_ aliasing the arguments, the recursion bookkeeping and
// its limits, the debugger's hook, caller, and the lifetime of subroutine records.
#pragma once

#include <cstdint>

#include "front/cmd.h"

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARG;
struct SUBR;

// SUBR and DBSUBR (also `do SUBNAME(...)`, the old call form): calls the subroutine the node names (operand 1: a bare name, or a variable
// holding the name) with the arguments of operand 2 (ends[1]+1..ends[2]; none when operand 2 is
// empty, which keeps the caller's @_). The results (temporary copies) lie from ends[0] + 1 to
// the returned position. Fatal: "Undefined subroutine called", "Undefined subroutine \"%s\"
// called", "No DBsub routine", and "Recursion too deep in subroutine \"%s\"" when the native
// stack or the fixed-size stacks have no room for another call.
int do_subr(ARG* node, int context, int* ends);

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
inline bool sub_is_active(const SUBR* sub) { return sub && sub->depth > 0; }

}  // namespace vesk
