// The save stack: each record is a STRVAL whose state byte says what it restores.
#include "exec/savestack.h"

#include <cstdint>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/op_routines.h"
#include "front/cmd.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

ARRAY* stack() {
  if (!interp.exec.save_stack) save_stack_init();
  return interp.exec.save_stack;
}

STRVAL* new_record_value(uint8_t kind) {
  STRVAL* r = str_new(0);
  // A value from the free list may keep a buffer; a record's text field points elsewhere.
  if (r->capacity) mem_free(r->text);
  r->text = nullptr;
  r->capacity = 0;
  r->state = kind;
  return r;
}

}  // namespace

CallFrame* free_frames = nullptr;

namespace {

// Argument arrays of ended calls, kept for the next calls.
constexpr int KEPT_ARGUMENT_ARRAYS = 32;
ARRAY* free_argument_arrays[KEPT_ARGUMENT_ARRAYS];
int free_argument_count = 0;

// A new call frame (none is kept), its record made.
CallFrame* new_call_frame() {
  auto* frame = static_cast<CallFrame*>(mem_alloc_zeroed(sizeof(CallFrame)));
  frame->record.state = SAVE_FRAME;
  frame->record.text = reinterpret_cast<char*>(frame);
  return frame;
}

void release_argument_array(CallFrame* frame) {
  // The values the call stored into its @_ go now; the array itself waits for the next call,
  // in the frame when it is the frame's own.
  ARRAY* a = frame->args;
  if (a->kept) {
    array_free(a->kept);
    a->kept = nullptr;
  }
  if (a == frame->own_args) return;
  if (free_argument_count < KEPT_ARGUMENT_ARRAYS) {
    free_argument_arrays[free_argument_count++] = a;
  } else {
    array_free(a);
  }
}

// Slots above the fill are always empty (pops clear them), so a push within the vector is a
// store; only a full vector goes through the array's growth.
[[gnu::always_inline]] inline void push(STRVAL* r) {
  ARRAY* s = interp.exec.save_stack;
  if (s && s->fill < s->max) {
    s->items[++s->fill] = r;
    return;
  }
  array_push(stack(), r);
}

// push for a scalar record's two entries, the value object and its copy.
[[gnu::always_inline]] inline void push_pair(STRVAL* value, STRVAL* copy) {
  ARRAY* s = interp.exec.save_stack;
  if (s && s->fill + 2 <= s->max) {
    int fill = s->fill;
    s->items[fill + 1] = value;
    s->items[fill + 2] = copy;
    s->fill = static_cast<int16_t>(fill + 2);
    return;
  }
  push(value);
  push(copy);
}

// A record giving back the integer of the given width at the address.
void save_integer(uint8_t kind, void* address, int64_t old, uint16_t width) {
  STRVAL* r = new_record_value(kind);
  r->text = static_cast<char*>(address);
  r->u.parts = reinterpret_cast<void*>(static_cast<intptr_t>(old));
  r->range_length = width;  // the width in bytes; the record has no text of its own
  push(r);
}

void restore_integer(STRVAL* r) {
  int64_t value = static_cast<int64_t>(reinterpret_cast<intptr_t>(r->u.parts));
  switch (r->range_length) {
    case 1: *reinterpret_cast<bool*>(r->text) = value != 0; break;
    case 2: *reinterpret_cast<int16_t*>(r->text) = static_cast<int16_t>(value); break;
    case 4: *reinterpret_cast<int32_t*>(r->text) = static_cast<int32_t>(value); break;
    default: *reinterpret_cast<long*>(r->text) = static_cast<long>(value); break;
  }
}

// Frees a record that carries no buffer of its own (its text field is an address).
void drop_record(STRVAL* r) {
  r->text = nullptr;
  r->capacity = 0;
  r->length = 0;
  r->link = nullptr;
  r->state = STATE_NORMAL;
  str_release(r);
}

// The start of the value's buffer (an advanced text has given up its first bytes).
char* buffer_of(STRVAL* v) {
  if (!v->text) return nullptr;
  return v->state == STATE_ADVANCED ? v->text - v->u.offset : v->text;
}

// Moves the saved copy's contents back into the value object.
[[gnu::always_inline]] inline void restore_scalar(STRVAL* copy, STRVAL* value) {
  if (value->capacity) mem_free(buffer_of(value));
  value->text = copy->text;
  value->capacity = copy->capacity;
  value->length = copy->length;
  value->flags = copy->flags;
  value->num_ok = copy->num_ok;
  value->u = copy->u;
  value->state = STATE_NORMAL;
  // Its contents moved out: it holds nothing a release would undo.
  str_recycle_empty(copy);
  if (value->link) str_set_magic(value);
}

// Pops the value object saved below a scalar record and puts the record's contents back into
// it (a value forgotten on release left an empty slot: the record just goes). Inline in the
// restore loop, where most records are scalars.
[[gnu::always_inline]] inline void restore_scalar_record(ARRAY* s, STRVAL* r) {
  STRVAL* value = s->fill >= 0 ? s->items[s->fill] : nullptr;
  if (s->fill >= 0) s->items[s->fill--] = nullptr;
  r->state = STATE_NORMAL;
  if (--interp.exec.saved_scalars == 0) interp.exec.saved_mask = 0;
  if (value)
    restore_scalar(r, value);
  else
    str_release(r);
}

}  // namespace

void release_frame_arguments(CallFrame* frame) {
  StabRecord* rec = stab_rec(interp.sym.underscore);
  if (rec->array == frame->args) rec->array = nullptr;
  release_argument_array(frame);
  rec->array = frame->saved_args;
}

namespace {

void restore_frame(STRVAL* r) {
  CallFrame* frame = reinterpret_cast<CallFrame*>(r->text);
  if (frame) {
    if (frame->local_saved) restore_frame_local(frame);
    interp.exec.cur_cmd = frame->caller;
    interp.exec.cur_frame = frame->prev;
    interp.exec.wantarray = frame->prev ? frame->prev->context : 0;
    if (frame->sub) frame->sub->depth = frame->depth;
    if (frame->has_args && interp.sym.underscore) release_frame_arguments(frame);
    // The record lives in the frame: it goes back to the kept frames with it.
    frame->prev = free_frames;
    free_frames = frame;
  }
}

// Puts back what the record r, just popped from the save stack s, saved: the kinds other than
// the scalar and the frame, which a call's unwinding restores without this frame.
[[gnu::noinline]] void restore_other(ARRAY* s, STRVAL* r) {
  switch (r->state) {
    case SAVE_SCALAR_ALT: restore_scalar_record(s, r); return;
    case SAVE_ARRAY: {
      STAB* s = static_cast<STAB*>(r->u.parts);
      StabRecord* rec = stab_rec(s);
      array_free(rec->array);
      rec->array = reinterpret_cast<ARRAY*>(r->text);
      break;
    }
    case SAVE_HASH: {
      STAB* s = static_cast<STAB*>(r->u.parts);
      StabRecord* rec = stab_rec(s);
      hash_free(rec->hash, false);
      rec->hash = reinterpret_cast<HASH*>(r->text);
      break;
    }
    case SAVE_INT:
    case SAVE_LONG:
    case SAVE_SPECIAL_LONG: restore_integer(r); break;
    case SAVE_POINTER:
    case SAVE_PACKAGE: *reinterpret_cast<void**>(r->text) = r->link; break;
    case SAVE_CLEAR_SYMBOL: stab_clear(r->link); break;
    default: fatal("panic: restorelist inconsistency");
  }
  drop_record(r);
}

}  // namespace

void save_stack_init() {
  if (interp.exec.save_stack) return;
  // An owning array moves its fill on every push; records are popped before they are freed,
  // so the array never releases what they point to.
  ARRAY* a = array_new(nullptr);
  array_set_last_index(a, 63);
  array_set_last_index(a, -1);
  interp.exec.save_stack = a;
}

namespace {

// Whether the value is the scalar of $. (a kind-0 key whose entry is named ".").
bool is_line_count_variable(const STRVAL* value) {
  const STRVAL* key = value->link;
  if (!key || key->kind != 0 || !key->u.owner || !key->u.owner->text) return false;
  const char* name = stab_name(key->u.owner);
  return name[0] == '.' && name[1] == '\0';
}

}  // namespace

// A saved value released while its scope runs (an element whose array or hash was emptied)
// may be reused by then: its record forgets it, and the scope's end restores nothing into it.
static void forget_saved_value(STRVAL* v) {
  ARRAY* s = interp.exec.save_stack;
  if (!s) return;
  for (int i = s->fill; i >= 0;) {
    STRVAL* r = s->items[i];
    if (r && r->state == SAVE_FRAME) {
      auto* frame = reinterpret_cast<CallFrame*>(r->text);
      if (frame && frame->local == v) frame->local = nullptr;
    }
    if (!r || r->state != SAVE_SCALAR || i == 0) {
      i--;
      continue;
    }
    if (s->items[i - 1] == v) s->items[i - 1] = nullptr;
    i -= 2;
  }
}

void save_scalar(STRVAL* value) {
  if (!saved_value_release) saved_value_release = forget_saved_value;
  // $. reads the line count of the handle last read from: saving it saves that handle too,
  // so the count of the enclosing scope comes back with it.
  if (is_line_count_variable(value)) save_pointer(&interp.io.last_read);
  // The copy keeps the buffer a value from the free list brings along.
  STRVAL* copy = str_new(0);
  copy->state = SAVE_SCALAR;
  if (value->flags & TEXT_OK) {
    // A symbol entry reports the 16-bit record's length, but its host record is longer: all
    // of the record is kept. Only the record, not the whole buffer: the copy's buffer (one
    // byte longer, for the NUL) comes back on restore, and would grow on every save.
    uint32_t n = value->length;
    if (is_stab(value)) {
      n = value->capacity < sizeof(StabRecord) ? value->capacity : sizeof(StabRecord);
    }
    str_set_bytes(copy, value->text, n);
    copy->length = value->length;
  }
  if (value->num_ok) {
    copy->u.num = value->u.num;
    copy->num_ok = 1;
  }
  push_pair(value, copy);
  interp.exec.saved_scalars++;
  interp.exec.saved_mask |= saved_value_bit(value);
}

void save_unlinked_number(STRVAL* value) {
  if (!saved_value_release) saved_value_release = forget_saved_value;
  STRVAL* copy = str_new(0);
  copy->state = SAVE_SCALAR;
  if (value->num_ok) {
    copy->u.num = value->u.num;
    copy->num_ok = 1;
  }
  push_pair(value, copy);
  interp.exec.saved_scalars++;
  interp.exec.saved_mask |= saved_value_bit(value);
}

void save_scalar_list(STRVAL** values, int n) {
  for (int i = 1; i <= n; i++) {
    STRVAL* v = values[i];
    if (!v) continue;
    save_scalar(v);
    // A loop index holder keeps its count in the union without a valid number: the copy
    // takes the whole slot along, so the outer pass resumes where it was.
    if (!v->num_ok && v->state == STATE_NORMAL) {
      ARRAY* s = stack();
      s->items[s->fill]->u = v->u;
    }
    v->u.score = -1;
  }
}

ARRAY* save_array(STAB* stab) {
  StabRecord* rec = stab_rec(stab);
  STRVAL* r = new_record_value(SAVE_ARRAY);
  r->u.parts = stab;
  r->text = reinterpret_cast<char*>(rec->array);
  push(r);
  rec->array = array_new(stab);
  return rec->array;
}

HASH* save_hash(STAB* stab) {
  StabRecord* rec = stab_rec(stab);
  STRVAL* r = new_record_value(SAVE_HASH);
  r->u.parts = stab;
  r->text = reinterpret_cast<char*>(rec->hash);
  push(r);
  rec->hash = hash_new(128);
  return rec->hash;
}

void save_int(bool* address) {
  save_integer(SAVE_INT, address, *address, 1);
}
void save_int(int16_t* address) {
  save_integer(SAVE_INT, address, *address, 2);
}
void save_int(int* address) {
  save_integer(SAVE_INT, address, *address, 4);
}
void save_long(int* address) {
  save_integer(SAVE_LONG, address, *address, 4);
}
void save_long(long* address) {
  save_integer(SAVE_LONG, address, *address, sizeof(long));
}
void save_special_long(int* address) {
  save_integer(SAVE_SPECIAL_LONG, address, *address, 4);
}
void save_special_long(long* address) {
  save_integer(SAVE_SPECIAL_LONG, address, *address, sizeof(long));
}

void save_pointer(void** address) {
  STRVAL* r = new_record_value(SAVE_POINTER);
  r->text = reinterpret_cast<char*>(address);
  r->link = static_cast<STRVAL*>(*address);
  push(r);
}

void save_package(HASH** address) {
  STRVAL* r = new_record_value(SAVE_PACKAGE);
  r->text = reinterpret_cast<char*>(address);
  r->link = reinterpret_cast<STRVAL*>(*address);
  push(r);
}

void schedule_symbol_clearing(STAB* stab) {
  STRVAL* r = new_record_value(SAVE_CLEAR_SYMBOL);
  r->link = stab;
  push(r);
}

namespace {

// A frame from the kept ones (or a new one), filled for a call of sub through stab in the
// context by the command caller at the subroutine's depth before it, with no arguments and no
// result value yet, and pushed. Inline in both its callers.
[[gnu::always_inline]] inline CallFrame* push_call_frame(SUBR* sub, STAB* stab, int context,
                                                         CMD* caller, int32_t depth) {
  CallFrame* frame = free_frames;
  if (frame) {
    // The record and the own value keep what they were given when the frame was made.
    free_frames = frame->prev;
  } else {
    frame = new_call_frame();
  }
  frame->sub = sub;
  frame->stab = stab;
  frame->prev = interp.exec.cur_frame;
  frame->caller = caller;
  frame->saved_args = nullptr;
  frame->args = nullptr;
  frame->depth = depth;
  frame->context = static_cast<int16_t>(context);
  frame->has_args = 0;
  frame->result_value = nullptr;
  frame->local_saved = false;
  // The record is part of the frame, so a call allocates no value for it.
  frame->record.state = SAVE_FRAME;
  frame->record.text = reinterpret_cast<char*>(frame);
  push(&frame->record);
  return frame;
}

}  // namespace

CallFrame* save_call_frame(SUBR* sub, STAB* stab, int context) {
  return push_call_frame(sub, stab, context, interp.exec.cur_cmd, sub->depth);
}

CallFrame* make_number_frame(SUBR* sub, STAB* stab, CMD* caller, int32_t depth, double x,
                             STRVAL* into, STRVAL* local, decltype(STRVAL::u) saved_u,
                             uint8_t saved_num_ok) {
  // As the call would have pushed it when it began.
  CallFrame* frame = push_call_frame(sub, stab, 0, caller, depth);
  frame->result_value = into;
  ExecState& e = interp.exec;
  e.cur_frame = frame;
  e.wantarray = 0;
  if (!frame->own_copy) frame->own_copy = str_new(0);
  set_number(frame->own_copy, x);
  STAB* underscore = interp.sym.underscore;
  ARRAY* a = frame_own_arguments(frame, underscore);
  StabRecord* rec = stab_rec(underscore);
  frame->saved_args = rec->array;
  frame->args = a;
  frame->has_args = 1;
  rec->array = a;
  frame->local_saved = local != nullptr;
  if (local) {
    if (!saved_value_release) saved_value_release = forget_saved_value;
    frame->local = local;
    frame->local_u = saved_u;
    frame->local_num_ok = saved_num_ok;
    e.saved_scalars++;
    e.saved_mask |= saved_value_bit(local);
  }
  return frame;
}

void drop_local_buffer(STRVAL* v) {
  if (v->capacity) mem_free(buffer_of(v));
  v->text = nullptr;
  v->capacity = 0;
  v->state = STATE_NORMAL;
}

ARRAY* frame_argument_array(STAB* symbol, int n, STRVAL** values) {
  ARRAY* a;
  if (free_argument_count == 0) {
    a = array_new_over(symbol, n, values);
  } else {
    a = free_argument_arrays[--free_argument_count];
    if (n == a->max + 1 && a->items == a->base && !a->kept) {
      // As array_refill_over, for the usual call: as many arguments as the array has room.
      for (int j = 0; j < n; j++) {
        STRVAL* v = values[j];
        if (v) v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
        a->items[j] = v;
      }
      a->fill = static_cast<int16_t>(n - 1);
      a->flags = 0;
    } else {
      array_refill_over(a, n, values);
    }
  }
  a->flags |= ALIASES;
  return a;
}

ARRAY* make_own_arguments(CallFrame* frame, STAB* symbol) {
  STRVAL* v = frame->own_copy;
  ARRAY* a = frame->own_args;
  if (!a)
    a = frame->own_args = array_new_over(symbol, 1, &v);
  else
    array_refill_over(a, 1, &v);
  a->flags |= ALIASES;
  return a;
}

void restore_saved_state(int base) {
  if (base < -1) fatal("panic: corrupt saved stack index");
  ARRAY* s = stack();
  while (s->fill > base) {
    // A pop clears the slot, so pushes above the fill always find it empty.
    STRVAL* r = s->items[s->fill];
    s->items[s->fill--] = nullptr;
    if (!r) continue;
    if (r->state == SAVE_SCALAR)
      restore_scalar_record(s, r);
    else if (r->state == SAVE_FRAME)
      restore_frame(r);
    else
      restore_other(s, r);
  }
}

}  // namespace vesk
