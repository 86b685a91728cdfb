// Number bodies: a subroutine whose body computes a number, run without the command loop.
//
// The body is `local($x) = @_;` (or nothing) followed by returns, each but the last guarded by
// a numeric condition, of a variable, a constant or a numeric expression whose operands may be
// calls given one computed number (`return &fib($n - 1) + &fib($n - 2);`). Once a call has run
// every command of such a body the general way, a call of it in scalar context that hands over
// one number, its value read at once, runs here: the frame, @_ and the local are made as a call
// makes them, but the conditions and the returned expression are computed as numbers, and a
// call such a body makes of a number body takes and gives a number with no value between them.
// Nothing a script can see differs from the general way.
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct STRVAL;
struct SUBR;
struct NumberBody;

// SUBR::number_state.
enum NumberState : uint8_t { NUMBER_UNDECIDED = 0, NUMBER_BODY, NOT_NUMBER_BODY };

// Decides whether sub's body is a number body once its commands have all run (called after a
// general call of it): sets sub->number_state, and sub->number_body when it is one. While a
// command has not run yet nothing is decided, for at most 200 calls.
void decide_number_body(SUBR* sub);

// What try_number_call gives when the call cannot run as a number body's.
constexpr int NOT_NUMBER_CALL = -2;

// The direct call node (its argument a numeric tree whose number is x) of sub at sp in scalar
// context, its value going into into (not null): run as a number body's call when sub has one and
// nothing asks for the general way (a signal waiting, a goto searching, a local's variable with
// magic); returns sp + 1 (into above sp), or sp with a jump pending. NOT_NUMBER_CALL when it
// cannot run so (nothing was done).
int try_number_call(ARG* node, SUBR* sub, double x, int sp, STRVAL* into);

// Frees a number body (null is ignored).
void free_number_body(NumberBody* body);

}  // namespace vesk
