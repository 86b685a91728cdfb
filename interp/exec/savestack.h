// The save stack: records of state to put back when a scope ends (dynamic scoping, `local`).
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "front/cmd.h"
#include "values/array.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARRAY;
struct HASH;
struct CMD;
struct SUBR;

// Record kinds, kept in the record's `state` byte.
enum : uint8_t {
  SAVE_SCALAR = 0,      // the value object, then a copy of its contents
  SAVE_SCALAR_ALT = 1,  // as 0 (not made in this build)
  SAVE_ARRAY = 2,
  SAVE_HASH = 3,
  SAVE_INT = 4,
  SAVE_LONG = 5,
  SAVE_POINTER = 6,
  SAVE_PACKAGE = 7,  // the current-package pointer (formats, eval, interpolation)
  SAVE_CLEAR_SYMBOL = 8,
  SAVE_FRAME = 9,  // a subroutine call frame
  SAVE_SPECIAL_LONG = 10,
};

// The call-frame record of an active subroutine call. It lives in the text buffer of a kind-9
// save-stack record; the current one is interp.exec.cur_frame.
struct CallFrame {
  STRVAL record;         // the frame's save-stack record (its text points back at the frame)
  SUBR* sub;             // the subroutine being run (for DBSUBR, the hook's record)
  STAB* stab;            // the symbol that was called
  CallFrame* prev;       // the frame current before this call
  CMD* caller;           // the command that made the call
  ARRAY* saved_args;     // the @_ this call replaced
  ARRAY* args;           // the @_ of this call
  int32_t depth;         // the subroutine's depth before this call
  int16_t context;       // 0 scalar, 1 list
  uint8_t has_args;      // the call was written with an argument list
  STRVAL* own_copy;      // a value of the frame's own for a lone computed argument (kept with
                         // the frame for its next call), or null
  STRVAL* result_value;  // a value of the caller's that a scalar return may copy its value
                         // into, the caller reading it at once (see call_direct_operand), or null
  ARRAY* own_args;       // the frame's own @_ over own_copy alone (kept with the frame), or null
  bool local_saved;      // a number call's `local($x)` is saved in the frame (see
                         // make_number_frame), counted in saved_scalars
  uint8_t local_num_ok;  // the saved number's flag and the saved union
  decltype(STRVAL::u) local_u;
  STRVAL* local;  // the variable that local restores (null once a release made it forget it)
};

// Creates the (empty) save stack in interp.exec.save_stack, pre-extended to 64 slots.
void save_stack_init();
// The current depth: the stack's fill (-1 when empty). Scope owners record it.
inline int save_stack_fill() {
  return interp.exec.save_stack ? interp.exec.save_stack->fill : -1;
}

// Saves the value's contents (text, length, flags, number); they come back on restore.
void save_scalar(STRVAL* value);
// save_scalar for a value with no magic and no text (a number or undefined), leaner.
void save_unlinked_number(STRVAL* value);
// save_scalar for values[1..n], then sets each value's u.score to -1 (loop index holders start
// again). Entry 0 is not used.
void save_scalar_list(STRVAL** values, int n);
// Saves the symbol's array and gives it a new empty one, which is returned.
ARRAY* save_array(STAB* stab);
// Saves the symbol's hash and gives it a new empty one (no dbm binding), which is returned.
HASH* save_hash(STAB* stab);
// Save the variable at the address; it gets its old value back on restore.
void save_int(bool* address);
void save_int(int16_t* address);
void save_int(int* address);
void save_long(int* address);
void save_long(long* address);
void save_special_long(int* address);
void save_special_long(long* address);
void save_pointer(void** address);
// Saves the current-package pointer at the address (kind 7).
void save_package(HASH** address);
template <class T>
void save_pointer(T** address) {
  save_pointer(reinterpret_cast<void**>(address));
}
// On restore the symbol entry is emptied (all its parts and its record freed).
void schedule_symbol_clearing(STAB* stab);
// Pushes the call-frame record of a call of sub through stab in the context, its previous frame
// and calling command the current ones, its depth the subroutine's, with no arguments and no
// result value yet; it does not become current here.
CallFrame* save_call_frame(SUBR* sub, STAB* stab, int context);

// The @_ array of a new call frame over the n argument values (a non-OWNER array, reused from
// an ended call when one is kept); the frame's unwinding takes it back.
ARRAY* frame_argument_array(STAB* symbol, int n, STRVAL** values);

// frame_own_arguments when the frame has no array yet or the ended call changed its shape.
ARRAY* make_own_arguments(CallFrame* frame, STAB* symbol);
// The frame's own @_ over its own_copy alone (made at its first use, then refilled), as
// frame_argument_array would give it; the frame's unwinding keeps it for the next call.
inline ARRAY* frame_own_arguments(CallFrame* frame, STAB* symbol) {
  STRVAL* v = frame->own_copy;
  v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
  ARRAY* a = frame->own_args;
  if (a && a->max == 0 && a->items == a->base && !a->kept) {
    // As the ended call left it, or shortened by it.
    a->items[0] = v;
    a->fill = 0;
    a->flags = ALIASES;
    return a;
  }
  return make_own_arguments(frame, symbol);
}

// Pops and restores records while the fill is above base. base < -1 is the fatal error
// "panic: corrupt saved stack index"; an unknown record "panic: restorelist inconsistency".
void restore_saved_state(int base);

// ---- number calls -----------------------------------------------------------------------------

// Call frames of ended calls, kept for the next calls (linked through prev).
extern CallFrame* free_frames;

// The unwinding of the frame's @_ when it is not its own array as the call left it.
void release_frame_arguments(CallFrame* frame);
// A local's value no longer in its normal state loses its buffer before it is put back.
void drop_local_buffer(STRVAL* v);

// The frame of a number body's call (see number_sub.h) made after the call began: the call of
// sub through stab by the command caller, sub's depth before it being depth, in scalar context
// (a scalar return may copy into into), @_ over the frame's own value holding x; pushed and
// made current. local, when not null, is the call's local variable whose saved number or
// nothing (saved_u, saved_num_ok) the frame keeps and puts back when it is unwound.
CallFrame* make_number_frame(SUBR* sub, STAB* stab, CMD* caller, int32_t depth, double x,
                             STRVAL* into, STRVAL* local, decltype(STRVAL::u) saved_u,
                             uint8_t saved_num_ok);

// Puts back the local a number call's frame saved (as the restore of a scalar record puts back
// a saved number): the value holds the saved number, or nothing, and no text.
inline void restore_frame_local(CallFrame* frame) {
  ExecState& e = interp.exec;
  frame->local_saved = false;
  if (--e.saved_scalars == 0) e.saved_mask = 0;
  STRVAL* v = frame->local;
  if (!v) return;
  if (v->state != STATE_NORMAL) [[unlikely]]
    drop_local_buffer(v);
  v->length = 0;
  v->flags = 0;
  v->num_ok = frame->local_num_ok;
  v->u = frame->local_u;
  if (v->link) str_set_magic(v);
}

// Unwinds a number call: the save stack back to fill (its fill before the frame), the frame
// and its local put back without the general loop when the frame is all there is.
inline void pop_number_frame(CallFrame* frame, int fill) {
  ExecState& e = interp.exec;
  ARRAY* s = e.save_stack;
  if (s->fill != fill + 1 || s->items[fill + 1] != &frame->record) [[unlikely]] {
    restore_saved_state(fill);
    return;
  }
  s->items[fill + 1] = nullptr;
  s->fill = static_cast<int16_t>(fill);
  if (frame->local_saved) restore_frame_local(frame);
  e.cur_cmd = frame->caller;
  e.cur_frame = frame->prev;
  e.wantarray = frame->prev ? frame->prev->context : 0;
  frame->sub->depth = frame->depth;
  ARRAY* a = frame->args;
  if (a == frame->own_args && !a->kept) [[likely]]
    stab_rec(interp.sym.underscore)->array = frame->saved_args;
  else
    release_frame_arguments(frame);
  frame->prev = free_frames;
  free_frames = frame;
}

}  // namespace vesk
