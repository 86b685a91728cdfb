// The list operators: list assignment, slices, splice, grep, reverse, list ranges and
// repetition, keys/values/each, defined and undef of whole variables, time lists, syscall.
#include "builtins/listops.h"

#include <cstring>

#include "builtins/subcall.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/search.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "host/host.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Set while a `local(...)` list assignment runs.
bool localizing = false;

// A constant being looked for among the values to alias carries this state for a moment.
constexpr uint8_t STATE_LOOKED_FOR = 0xFC;

bool is_shared_value(const STRVAL* v) {
  return v == &str_undef || v == &str_yes || v == &str_no;
}

// The value becomes undefined (its buffer is kept for reuse).
void make_undefined(STRVAL* v) {
  if (v == &str_undef) return;
  str_normalise(v);
  v->flags = static_cast<uint8_t>(v->flags & ~(TEXT_OK | TEMP));
  v->num_ok = 0;
}

// A new value holding a copy of v (an empty value for a missing one); the caller owns it.
STRVAL* new_copy(STRVAL* v) {
  STRVAL* copy = str_new(0);
  if (v) str_assign(copy, v);
  return copy;
}

// A new value holding a copy of v that leaves v whole (a temporary's buffer is not taken over).
STRVAL* new_copy_keeping(STRVAL* v) {
  uint8_t flags = v->flags;
  v->flags = static_cast<uint8_t>(flags & ~TEMP);
  STRVAL* copy = new_copy(v);
  v->flags = flags;
  return copy;
}

// Takes every element out of the array: an owning array releases them, except those a foreach
// variable is still aliased to (kept until the alias moves on). The array ends up empty.
void release_elements(ARRAY* a) {
  if (!a->base) {
    a->fill = -1;
    return;
  }
  bool owner = a->flags & OWNER;
  for (int j = 0; j <= a->max; j++) {
    STRVAL* v = a->items[j];
    if (!v) continue;
    a->items[j] = nullptr;
    if (owner && !defer_if_aliased(v)) str_release(v);
  }
  a->fill = -1;
}

// The magic kind the elements of the symbol's hash get ("E" environment, "S" signals, "D" a
// dbm file), or 0.
int hash_magic_kind(STAB* s, HASH* h) {
  if (s == interp.sym.env) return 'E';
  if (s == interp.sym.sig) return 'S';
  if (h && h->dbm) return 'D';
  return 0;
}

// Every signal of the table back to the system's default action.
void reset_signals() {
  for (int i = 1; i <= 22; i++) {
    int sig = host_signal(i);
    if (sig > 0) host_signal_default(sig);
  }
}

// The remaining right-hand values go into the symbol's array, each as a new copy that also
// takes the right-hand slot.
void assign_array(STAB* s, STRVAL** base, int from, int to) {
  ARRAY* a;
  if (localizing) {
    a = save_array(s);
  } else {
    a = stab_array(s);
    release_elements(a);
  }
  if (to >= from) array_set_last_index(a, to - from);
  for (int i = from; i <= to; i++) {
    STRVAL* copy = new_copy(base[i]);
    array_store(a, i - from, copy);
    base[i] = copy;
  }
}

// The remaining right-hand values go into the symbol's hash as key/value pairs; each value
// (a new copy) takes its right-hand slot. An odd last value is ignored.
void assign_hash(STAB* s, STRVAL** base, int from, int to) {
  HASH* h;
  int kind = 0;
  if (localizing) {
    h = save_hash(s);
  } else {
    h = stab_hash(s);
    kind = hash_magic_kind(s, h);
    if (kind == 'E') clear_environment();
    if (kind == 'S') reset_signals();
    hash_clear(h, kind == 'D');
  }
  for (int i = from; i + 1 <= to; i += 2) {
    STRVAL* key = base[i];
    const char* k = key ? str_text(key) : "";
    uint32_t len = key ? key->length : 0;
    // A key given twice keeps its first value object, so no slot points at a released one.
    STRVAL* value = hash_fetch(h, k, len, false);
    if (value == &str_undef || !value) {
      value = new_copy(base[i + 1]);
      hash_store(h, k, len, value, 0);
    } else if (base[i + 1]) {
      str_assign(value, base[i + 1]);
    } else {
      make_undefined(value);
    }
    base[i + 1] = value;
    if (kind) {
      str_attach_magic(value, s, kind, k, len);
      str_set_magic(value);
    }
  }
}

// A typeglob target: `local(*name)` saves the entry (its whole record) first; then the entry
// becomes an alias of the value, or gets a fresh record for the scope when no value is left.
void assign_entry(STAB* target, STRVAL* value) {
  if (localizing) {
    save_scalar(target);
    stab_assign(target, value ? value : &str_undef);
    return;
  }
  if (value) stab_assign(target, value);
}

// Step 4: the ids recorded while the list was assigned are set now, real and effective at once.
void apply_delayed_ids() {
  int bits = interp.sym.id_delay;
  interp.sym.id_delay = 0;
  Symbols& s = interp.sym;
  if (bits & 2) {
    if (s.uid != s.euid || host_set_user_id(s.uid) != 0) fatal("No setreuid available");
  }
  if (bits & 4) {
    if (s.gid != s.egid || host_set_group_id(s.gid) != 0) fatal("No setregid available");
  }
}

// Clears the flags of list assignment on every way out of it.
struct AssignScope {
  AssignScope(bool local) {
    localizing = local;
    interp.sym.id_delay = 1;
  }
  ~AssignScope() { reset_assign_flags(); }
};

// Whether the places are one scalar variable assigned outside list context (`local($n) = @_`
// in a scalar statement). It takes its one value before anything is stored, and the other
// values are not returned: sides that share values cannot disturb each other, so the values
// need no copies first.
bool lone_scalar_place(STRVAL** base, int left, int left_end, int context) {
  if (left != left_end || context == LIST_CONTEXT) return false;
  STRVAL* target = base[left];
  return target && target->state != STATE_ARRAY_MARK && target->state != STATE_HASH_MARK &&
         target->state < 0x80 && !is_stab(target);
}

}  // namespace

void reset_assign_flags() {
  localizing = false;
  interp.sym.id_delay = 0;
}

STRVAL* aliasable(STRVAL* v) {
  if (!v) return str_make_temp(str_new(0));
  if (is_shared_value(v)) return str_temp_copy(v);
  return v;
}

void copy_shared_values(STRVAL** slots, int n) {
  for (int j = 0; j < n; j++) {
    STRVAL* v = slots[j];
    if (!v || is_shared_value(v)) slots[j] = aliasable(v);
  }
}

void copy_constants(const ARG* operand, STRVAL** slots, int n) {
  // The constants are marked for the scan and unmarked after it; nothing runs in between.
  STRVAL* marked[16];
  int count = 0;
  const ARG* list = nullptr;
  int kind = operand ? operand->type & A_KIND_MASK : A_NULL;
  if (kind == A_SINGLE) {
    if (operand->ptr.str && operand->ptr.str->state == STATE_NORMAL)
      marked[count++] = operand->ptr.str;
  } else if (kind == A_EXPR) {
    list = operand->ptr.arg;
  }
  bool more = false;
  if (list && (arg_op(list) == O_LIST || arg_op(list) == O_ITEM)) {
    for (int i = 1; i <= arg_count(list); i++) {
      STRVAL* c = list[i].ptr.str;
      if ((list[i].type & A_KIND_MASK) != A_SINGLE || !c || c->state != STATE_NORMAL) continue;
      if (count == 16) {
        more = true;
        break;
      }
      marked[count++] = c;
    }
  }
  for (int i = 0; i < count; i++) marked[i]->state = STATE_LOOKED_FOR;
  for (int j = 0; j < n; j++) {
    STRVAL* v = slots[j];
    if (v && v->state == STATE_LOOKED_FOR) {
      slots[j] = str_temp_copy(v);  // the copy gets a state of its own
    } else if (!v || is_shared_value(v)) {
      slots[j] = aliasable(v);
    }
  }
  for (int i = 0; i < count; i++) marked[i]->state = STATE_NORMAL;
  if (!more) return;
  // A long literal list: the constants past the first sixteen are matched one by one.
  for (int i = 1; i <= arg_count(list); i++) {
    STRVAL* c = list[i].ptr.str;
    if ((list[i].type & A_KIND_MASK) != A_SINGLE || !c) continue;
    for (int j = 0; j < n; j++) {
      if (slots[j] == c) slots[j] = str_temp_copy(c);
    }
  }
}

namespace {

int copy_tree_results(const ARG* node, STRVAL** slots, int n);

// copy_tree_results for the expressions of a command list (a `do` block's value is one of its
// nodes' result values).
int copy_command_results(const CMD* list, STRVAL** slots, int n) {
  int copied = 0;
  for (const CMD* c = list; c;) {
    if (c->cond_expr && !c->shares_parts) copied += copy_tree_results(c->cond_expr, slots, n);
    switch (c->type) {
      case C_WHILE:
      case C_IF:
      case C_ELSE:
      case C_BLOCK: copied += copy_command_results(c->body.c.then_cmd, slots, n); break;
      case C_EXPR:
        if (c->body.e.expr) copied += copy_tree_results(c->body.e.expr, slots, n);
        break;
      default: break;
    }
    c = c->next;
    if (c == list) break;  // back at the start of a loop's ring
  }
  return copied;
}

int copy_tree_results(const ARG* node, STRVAL** slots, int n) {
  int copied = 0;
  STRVAL* own = node[0].ptr.str;
  for (int j = 0; own && j < n; j++) {
    if (slots[j] == own) {
      slots[j] = str_temp_copy(own);
      copied++;
    }
  }
  for (int i = arg_count(node); i >= 1; i--) {
    switch (arg_kind(node, i)) {
      case A_EXPR:
      case A_LEXPR: copied += copy_tree_results(node[i].ptr.arg, slots, n); break;
      case A_CMD: copied += copy_command_results(node[i].ptr.cmd, slots, n); break;
      default: break;
    }
  }
  return copied;
}

}  // namespace

int copy_node_results(const ARG* operand, STRVAL** slots, int n) {
  int kind = operand ? operand->type & A_KIND_MASK : A_NULL;
  if (kind == A_EXPR || kind == A_LEXPR) return copy_tree_results(operand->ptr.arg, slots, n);
  if (kind == A_CMD) return copy_command_results(operand->ptr.cmd, slots, n);
  return 0;
}

// ---- list assignment --------------------------------------------------------------------------

int do_assign(ARG* node, int context, int* ends) {
  AssignScope scope((node[0].flags & LOCAL) != 0);
  int left = ends[0] + 1;
  int left_end = ends[1];
  int right = ends[1] + 1;
  int right_end = ends[2];
  int given = right_end - ends[1];
  STRVAL** base = stack_base();
  if ((node[0].flags & SHARED) && !lone_scalar_place(base, left, left_end, context)) {
    for (int i = right; i <= right_end; i++)
      base[i] = str_temp_copy(base[i] ? base[i] : &str_undef);
  }
  int cursor = right;
  int top = right_end;
  for (int i = left; i <= left_end; i++) {
    STRVAL* target = base[i];
    if (!target) continue;
    if (target->state == STATE_ARRAY_MARK) {
      assign_array(target->u.owner, base, cursor, right_end);
      cursor = right_end + 1;
      continue;
    }
    if (target->state == STATE_HASH_MARK) {
      assign_hash(target->u.owner, base, cursor, right_end);
      cursor = right_end + 1;
      continue;
    }
    if (target->state >= 0x80) fatal("panic: do_assign");
    if (is_stab(target)) {
      assign_entry(target, cursor <= right_end ? base[cursor] : nullptr);
      if (cursor <= right_end) base[cursor++] = target;
      continue;
    }
    if (localizing) save_scalar(target);
    if (cursor <= right_end) {
      STRVAL* v = base[cursor];
      if (v != target) {
        if (v)
          str_assign(target, v);
        else
          make_undefined(target);
      }
      base[cursor++] = target;
    } else {
      make_undefined(target);
      if (context == LIST_CONTEXT) {
        top = stack_push(top, target);
        base = stack_base();
      }
    }
    if (target->link) str_set_magic(target);
  }
  if (interp.sym.id_delay > 1) apply_delayed_ids();
  if (context != LIST_CONTEXT) {
    STRVAL* result = node[0].ptr.str;
    str_set_num(result, given);
    return stack_push(ends[0], result);
  }
  int sp = ends[0];
  for (int i = right; i <= top; i++) base[++sp] = base[i];
  return sp;
}

// ---- `local(scalars) = @array` -------------------------------------------------------------

namespace {


// Whether the targets at base[first..first+n-1] are plain scalars (no magic, no symbol entry,
// no marker) that no element of the array is: each is saved and assigned in turn with no
// copies first.
bool plain_targets(STRVAL** base, int first, int n, const ARRAY* a) {
  for (int i = first; i < first + n; i++) {
    STRVAL* t = base[i];
    if (!plain_target(t)) return false;
    if (n == 1) continue;  // a lone target takes its value before anything is stored
    for (int j = 0; j <= a->fill; j++) {
      if (a->items[j] == t) return false;
    }
  }
  return true;
}

// `local($x) = @array` in scalar context with a plain target, the usual first statement of a
// subroutine: saved and assigned without the loops of the general case; false when the target
// is not plain.
bool assign_one_local(ARG* node, int sp) {
  STRVAL* target = stab_scalar(node[1].ptr.arg[1].ptr.stab);
  if (!target) fatal("panic: A_LVAL");
  if (!plain_target(target)) return false;
  STAB* source = node[2].ptr.arg[1].ptr.stab;
  ARRAY* a = stab_rec(source)->array ? stab_rec(source)->array : stab_array(source);
  if (target->flags & TEXT_OK)
    save_scalar(target);
  else
    save_unlinked_number(target);  // the usual $n of a recursive call
  STRVAL* v = a->fill < 0 ? nullptr : a->items[0] ? a->items[0] : &str_undef;
  if (!v) {
    make_undefined(target);
  } else if (v->num_ok && !(v->flags & TEXT_OK) && target->state == STATE_NORMAL) {
    // A number (the usual argument of a recursive call): as assign_value, without its call.
    target->u.num = v->u.num;
    target->num_ok = 1;
    target->flags = 0;
  } else if (v != target) {
    assign_value(target, v);
  }
  STRVAL* result = node[0].ptr.str;
  set_number(result, a->fill + 1);
  stack_base()[sp + 1] = result;
  return true;
}

// The general list assignment of the places above sp: the elements go on the stack after them.
int assign_from_elements(ARG* node, int context, int sp, int n, const ARRAY* a) {
  int count = a->fill + 1;
  int top = sp + n;
  stack_extend(top, count);
  STRVAL** base = stack_base();
  for (int i = 0; i < count; i++) base[++top] = a->items[i] ? a->items[i] : &str_undef;
  int ends[3] = {sp, sp + n, top};
  return do_assign(node, context, ends);
}

// assign_local_scalars for any number of places in either context. Out of line, so that the
// one-place case needs no frame of its size.
[[gnu::noinline]] int assign_local_list(ARG* node, int context, int sp) {
  // The places lie as the operand loop leaves them; the elements are read from the array.
  const ARG* list = node[1].ptr.arg;
  int n = arg_count(list);
  stack_extend(sp, n + 1);
  STRVAL** base = stack_base();
  for (int i = 1; i <= n; i++) {
    STRVAL* target = stab_scalar(list[i].ptr.stab);
    if (!target) fatal("panic: A_LVAL");
    base[sp + i] = target;
  }
  STAB* source = node[2].ptr.arg[1].ptr.stab;
  ARRAY* a = stab_rec(source)->array ? stab_rec(source)->array : stab_array(source);
  if (context == LIST_CONTEXT || !plain_targets(base, sp + 1, n, a)) {
    return assign_from_elements(node, context, sp, n, a);
  }
  for (int i = 0; i < n; i++) {
    STRVAL* target = base[sp + 1 + i];
    save_scalar(target);
    if (i > a->fill) {
      make_undefined(target);
      continue;
    }
    STRVAL* v = a->items[i] ? a->items[i] : &str_undef;
    if (v != target) assign_value(target, v);
  }
  STRVAL* result = node[0].ptr.str;
  set_number(result, a->fill + 1);
  base[sp + 1] = result;
  return sp + 1;
}

}  // namespace

int assign_local_scalars(ARG* node, int context, int sp) {
  if (context != LIST_CONTEXT && arg_count(node[1].ptr.arg) == 1) {
    stack_extend(sp, 2);
    if (assign_one_local(node, sp)) return sp + 1;
  }
  return assign_local_list(node, context, sp);
}

// ---- slices -----------------------------------------------------------------------------------

namespace {

STRVAL* list_element(STRVAL** base, int first, int last, STRVAL* subscript) {
  int i = subscript ? int32_value(str_num(subscript)) - interp.values.array_base : -1;
  if (i < 0 || first + i > last) return &str_undef;
  STRVAL* v = base[first + i];
  return v ? v : &str_undef;
}

STRVAL* array_element(ARRAY* a, STRVAL* subscript, bool lvalue) {
  if (!subscript) return &str_undef;
  int i = int32_value(str_num(subscript)) - interp.values.array_base;
  STRVAL* v = array_fetch(a, i, lvalue);
  return v ? v : &str_undef;
}

STRVAL* hash_element(STAB* s, HASH* h, STRVAL* subscript, bool lvalue) {
  if (!subscript) return &str_undef;
  const char* k = str_text(subscript);
  uint32_t len = subscript->length;
  STRVAL* v = hash_fetch(h, k, len, lvalue);
  if (!v) return &str_undef;
  if (lvalue && v != &str_undef) {
    if (int kind = hash_magic_kind(s, h)) str_attach_magic(v, s, kind, k, len);
  }
  return v;
}

}  // namespace

int do_slice(STAB* stab, int kind, bool lvalue, int context, int* ends) {
  STRVAL** base = stack_base();
  int first = ends[1] + 1;
  int last = ends[2];
  int list_first = ends[2] + 1;
  int list_last = kind == SLICE_LIST ? ends[3] : ends[2];
  ARRAY* a = kind == SLICE_ARRAY ? stab_array(stab) : nullptr;
  HASH* h = kind == SLICE_HASH ? stab_hash(stab) : nullptr;
  auto fetch = [&](STRVAL* subscript) {
    if (kind == SLICE_LIST) return list_element(base, list_first, list_last, subscript);
    if (kind == SLICE_ARRAY) return array_element(a, subscript, lvalue);
    return hash_element(stab, h, subscript, lvalue);
  };
  int sp = ends[0];
  if (context != LIST_CONTEXT) {
    STRVAL* v = last >= first ? fetch(base[last]) : &str_undef;
    base[++sp] = v;
    return sp;
  }
  for (int i = first; i <= last; i++) base[++sp] = fetch(base[i]);
  return sp;
}

// ---- splice -----------------------------------------------------------------------------------

int do_splice(ARRAY* a, int context, int* ends) {
  int first = ends[1] + 1;
  int given = ends[2] - ends[1];
  int size = a->fill + 1;
  int offset = 0;
  int length = size;
  STRVAL** base = stack_base();
  if (given >= 1) {
    offset =
        int32_value(str_num(base[first] ? base[first] : &str_undef)) - interp.values.array_base;
    if (offset < 0) offset += size;
    length = a->max + 1;
    if (given >= 2) {
      length = int32_value(str_num(base[first + 1] ? base[first + 1] : &str_undef));
      if (length < 0) length = 0;
    }
  }
  if (offset < 0) {
    length += offset;
    if (length < 0) length = 0;
    offset = 0;
  }
  if (offset > size) offset = size;
  if (length > size - offset) length = size - offset;
  int insert_first = first + 2;
  int inserts = given > 2 ? given - 2 : 0;

  // The removed elements and the new copies are kept above the operands while the array moves.
  int top = ends[2];
  stack_extend(top, length + inserts);
  base = stack_base();
  int removed_at = top + 1;
  for (int i = 0; i < length; i++) base[removed_at + i] = a->items[offset + i];
  int copies_at = removed_at + length;
  for (int i = 0; i < inserts; i++) base[copies_at + i] = new_copy(base[insert_first + i]);

  int new_size = size - length + inserts;
  int tail = size - offset - length;
  if (new_size > size) array_set_last_index(a, new_size - 1);
  STRVAL** items = a->items;
  if (inserts != length && tail > 0) {
    std::memmove(items + offset + inserts, items + offset + length,
                 static_cast<size_t>(tail) * sizeof(STRVAL*));
  }
  for (int i = new_size; i < size; i++) items[i] = nullptr;
  for (int i = 0; i < inserts; i++) {
    items[offset + i] = base[copies_at + i];
    array_keep(a, base[copies_at + i]);  // @_ releases what it was given when its call ends
  }
  a->fill = static_cast<int16_t>(new_size - 1);

  bool owner = a->flags & OWNER;
  for (int i = 0; i < length; i++) {
    STRVAL* v = base[removed_at + i];
    if (owner && v && !defer_if_aliased(v)) str_make_temp(v);
    if (!v) base[removed_at + i] = &str_undef;
  }
  int sp = ends[0];
  if (context != LIST_CONTEXT) {
    base[++sp] = length > 0 ? base[removed_at + length - 1] : &str_undef;
    return sp;
  }
  for (int i = 0; i < length; i++) base[++sp] = base[removed_at + i];
  return sp;
}

// ---- grep -------------------------------------------------------------------------------------

namespace {

// The test of grep as an expression node: a plain operand is wrapped into a node of its own
// once, so the test can be evaluated on its own.
ARG* grep_test(ARG* node) {
  ARG& operand = node[1];
  int kind = operand.type & A_KIND_MASK;
  if (kind == A_EXPR) return operand.ptr.arg;
  ARG* wrapped = empty_node(1);
  wrapped[0].type = O_ITEM;
  wrapped[1] = operand;
  wrapped[1].type = static_cast<uint16_t>(operand.type & ~DONT_EVAL);
  wrapped[1].flags = static_cast<uint16_t>(operand.flags & ~LIST_OK);
  operand.ptr.arg = wrapped;
  operand.type = A_EXPR | DONT_EVAL;
  operand.len = 0;
  return wrapped;
}

}  // namespace

int do_grep(STRVAL* result, ARG* node, int context, int* ends) {
  ARG* test = grep_test(node);
  int first = ends[1] + 1;
  int last = ends[2];
  int fill = save_stack_fill();
  StabRecord* underscore = stab_rec(interp.sym.underscore);
  save_pointer(&underscore->scalar);
  // The test may run this grep again (through a call): the list's values are the caller's.
  copy_literals(&node[2], stack_base() + first, last - first + 1);
  copy_node_results(&node[2], stack_base() + first, last - first + 1);
  SPAT* pattern = interp.pattern.cur_spat;
  int32_t floor = interp.values.temps_floor;
  interp.values.temps_floor = interp.values.temps_top;
  int kept = ends[0];
  for (int i = first; i <= last; i++) {
    STRVAL* element = stack_base()[i];
    element->flags = static_cast<uint8_t>(element->flags & ~TEMP);
    underscore->scalar = element;
    int top = evaluate(test, SCALAR_CONTEXT, last);
    if (jump_pending()) {
      interp.values.temps_floor = floor;
      restore_saved_state(fill);
      return top;
    }
    STRVAL** base = stack_base();
    bool pass = top > last && str_true(base[top]);
    interp.pattern.cur_spat = pattern;
    // The test's own temporaries are done with; the elements lie below the raised floor.
    temps_free_to(interp.values.temps_floor);
    if (pass) base[++kept] = element;
  }
  restore_saved_state(fill);
  interp.values.temps_floor = floor;
  if (context == LIST_CONTEXT) return kept;
  str_set_num(result, kept - ends[0]);
  return stack_push(ends[0], result);
}

// ---- reverse ----------------------------------------------------------------------------------

int do_reverse(STRVAL* result, int context, int* ends) {
  STRVAL** base = stack_base();
  int first = ends[1] + 1;
  int last = ends[2];
  if (context != LIST_CONTEXT) {
    str_assign(result, last >= first && base[last] ? base[last] : &str_undef);
    char* t = str_text(result);
    for (uint32_t i = 0, j = result->length; j > 1 && i < j - 1; i++, j--) {
      char c = t[i];
      t[i] = t[j - 1];
      t[j - 1] = c;
    }
    result->num_ok = 0;
    if (result->link) str_set_magic(result);
    return stack_push(ends[0], result);
  }
  for (int i = first, j = last; i < j; i++, j--) {
    STRVAL* v = base[i];
    base[i] = base[j];
    base[j] = v;
  }
  int sp = ends[0];
  for (int i = first; i <= last; i++) base[++sp] = base[i] ? base[i] : &str_undef;
  return sp;
}

// ---- ranges and repetition --------------------------------------------------------------------

namespace {

bool numeric_range(STRVAL* left) {
  if (left->num_ok || !(left->flags & TEXT_OK)) return true;
  return looks_like_number(left) && left->text[0] != '0';
}

// The values from left to right pushed above sp (new temporaries); returns the new top.
int range_values(STRVAL* left, STRVAL* right, int sp) {
  if (numeric_range(left)) {
    long from = int32_value(str_num(left));
    long to = int32_value(str_num(right));
    if (from > to) return sp;
    stack_extend(sp, static_cast<int>(to - from + 1));
    STRVAL** base = stack_base();
    for (long i = from; i <= to; i++)
      base[++sp] = str_make_temp(str_make_num(static_cast<double>(i)));
    return sp;
  }
  const char* limit = str_text(right);
  uint32_t limit_len = right->length;
  STRVAL* v = str_temp_copy(left);
  str_text(v);
  while (!v->num_ok && v->length <= limit_len &&
         !(v->length == limit_len && std::memcmp(v->text, limit, limit_len) == 0)) {
    sp = stack_push(sp, v);
    // A copy of its bytes: copying a temporary would take its buffer away.
    STRVAL* next = str_make_temp(str_make(v->text, v->length));
    v = next;
    str_increment(v);
    str_text(v);
  }
  if (!v->num_ok && v->length == limit_len && std::memcmp(v->text, limit, limit_len) == 0) {
    sp = stack_push(sp, v);
  }
  return sp;
}

}  // namespace

int do_range(int context, int* ends) {
  if (context != LIST_CONTEXT) fatal("panic: do_range");
  STRVAL** base = stack_base();
  STRVAL* left = base[ends[0] + 1] ? base[ends[0] + 1] : &str_undef;
  STRVAL* right = base[ends[1] + 1] ? base[ends[1] + 1] : &str_undef;
  return range_values(left, right, ends[0]);
}

int expand_range_node(ARG* node, int* ends) {
  if ((node[1].type & A_KIND_MASK) == A_SINGLE && (node[2].type & A_KIND_MASK) == A_SINGLE) {
    int top = range_values(node[1].ptr.str, node[2].ptr.str, ends[0]);
    STAB* gen = stab_generated();
    ARRAY* a = stab_array(gen);
    STRVAL** base = stack_base();
    for (int i = ends[0] + 1; i <= top; i++) array_push(a, new_copy_keeping(base[i]));
    free_operand(node, 1);
    free_operand(node, 2);
    node[0].type = O_ARRAY;
    node[0].len = 1;
    node[1].type = A_STAB;
    if (!(eval_code(O_ARRAY, 1) & 1)) node[1].type |= DONT_EVAL;
    node[1].flags = 0;
    node[1].ptr.stab = gen;
    return top;
  }
  node[0].type = O_RANGE;
  node[0].len = 2;
  node[2].type = static_cast<uint16_t>(node[2].type & ~DONT_EVAL);
  node[2].flags = static_cast<uint16_t>(node[2].flags & ~LIST_OK);
  // Operand 2 is fetched now, alone, in scalar context.
  ARG view[2];
  view[0] = node[0];
  view[0].type = O_ITEM;
  view[0].len = 1;
  view[1] = node[2];
  int top = evaluate(view, SCALAR_CONTEXT, ends[1]);
  if (jump_pending()) return top;
  int range_ends[3] = {ends[0], ends[1], top};
  return do_range(LIST_CONTEXT, range_ends);
}

int do_repeat_list(int* ends) {
  STRVAL** base = stack_base();
  int first = ends[0] + 1;
  int items = ends[1] - ends[0];
  STRVAL* count_value = ends[2] > ends[1] ? base[ends[2]] : &str_undef;
  int count = int32_value(str_num(count_value));
  if (count < 1 || items == 0) return ends[0];
  // Beyond the largest stack the allocator refuses the request (its message, exit 1).
  long total = static_cast<long>(items) * count;
  if (total > static_cast<long>(MAX_SLOTS)) total = MAX_SLOTS + 1;
  stack_extend(ends[0], static_cast<int>(total));
  base = stack_base();
  for (int i = 0; i < items; i++) {
    STRVAL* v = base[first + i];
    if (!v)
      base[first + i] = &str_undef;
    else
      v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
  }
  int sp = ends[0] + items;
  for (int c = 1; c < count; c++) {
    for (int i = 0; i < items; i++) base[++sp] = base[first + i];
  }
  return sp;
}

// ---- keys, values, each -----------------------------------------------------------------------

int do_keys(HASH* h, int parts, int context, int sp) {
  if (context != LIST_CONTEXT) return stack_push(sp, &str_undef);
  hash_iter_start(h);
  while (HASHENT* e = hash_iter_next(h)) {
    if (parts & HASH_KEYS) {
      uint32_t len = 0;
      const char* k = hash_iter_key(e, &len);
      STRVAL* key = str_new(len);
      str_set_bytes(key, k ? k : "", k ? len : 0);
      sp = stack_push(sp, str_make_temp(key));
    }
    if (parts & HASH_VALUES) sp = stack_push(sp, str_temp_copy(hash_iter_value(h, e)));
  }
  return sp;
}

int do_each(STRVAL* result, HASH* h, int context, int sp) {
  HASHENT* e = hash_iter_next(h);
  if (!e) return context == LIST_CONTEXT ? sp : stack_push(sp, &str_undef);
  STRVAL* value = hash_iter_value(h, e);
  str_assign(result, value ? value : &str_undef);
  if (context == LIST_CONTEXT) {
    uint32_t len = 0;
    const char* k = hash_iter_key(e, &len);
    STRVAL* key = str_new(len);
    str_set_bytes(key, k ? k : "", k ? len : 0);
    sp = stack_push(sp, str_make_temp(key));
  }
  return stack_push(sp, result);
}

// ---- defined and undef ------------------------------------------------------------------------

namespace {

// The symbol a SUBR node calls: the word, or the symbol named by the variable's value (created
// when missing); null when the value is undefined.
STAB* called_symbol(ARG* call) {
  if ((call[1].type & A_KIND_MASK) == A_WORD) return call[1].ptr.stab;
  STRVAL* name = stab_value(call[1].ptr.stab);
  if (!str_defined(name)) return nullptr;
  if (is_stab(name)) return name;
  return stab_lookup(str_text(name), 1);
}

ARG* operand_node(const char* message, ARG* operand) {
  int kind = operand->type & A_KIND_MASK;
  if ((kind != A_LEXPR && kind != A_EXPR) || !operand->ptr.arg) fatal("%s", message);
  return operand->ptr.arg;
}

}  // namespace

bool do_defined(ARG* operand) {
  ARG* k = operand_node("Illegal argument to defined()", operand);
  switch (arg_op(k)) {
    case O_SUBR:
    case O_DBSUBR: {
      STAB* s = called_symbol(k);
      return s && stab_rec(s)->sub;
    }
    case O_ARRAY:
    case O_LARRAY:
    case O_ASLICE:
    case O_LASLICE: {
      ARRAY* a = stab_rec(k[1].ptr.stab)->array;
      return a && a->max >= 0;
    }
    case O_HASH:
    case O_LHASH:
    case O_HSLICE:
    case O_LHSLICE: {
      HASH* h = stab_rec(k[1].ptr.stab)->hash;
      return h && h->buckets;
    }
    default: return false;
  }
}

void do_undef(ARG* operand) {
  ARG* k = operand_node("Illegal argument to undef()", operand);
  switch (arg_op(k)) {
    case O_ARRAY:
    case O_LARRAY: {
      // Emptied in place, storage and all (a call frame may still hold this array as its @_),
      // so it is as new: defined(@name) is false afterwards.
      ARRAY* a = stab_array(k[1].ptr.stab);
      release_elements(a);
      mem_free(a->base);
      a->base = nullptr;
      a->items = nullptr;
      a->max = -1;
      return;
    }
    case O_HASH:
    case O_LHASH: {
      STAB* s = k[1].ptr.stab;
      StabRecord* rec = stab_rec(s);
      if (s == interp.sym.env) clear_environment();
      if (s == interp.sym.sig) reset_signals();
      if (rec->hash) hash_free(rec->hash, false);
      rec->hash = nullptr;
      return;
    }
    case O_SUBR:
    case O_DBSUBR: {
      STAB* s = called_symbol(k);
      if (s) remove_sub(s);
      return;
    }
    default: fatal("Can't undefine that kind of object");
  }
}

// ---- time lists and syscall -------------------------------------------------------------------

int do_time_list(STRVAL* result, const std::tm* t, int context, int sp) {
  if (!t || context != LIST_CONTEXT) {
    make_undefined(result);
    return stack_push(sp, result);
  }
  const int fields[9] = {t->tm_sec,  t->tm_min,  t->tm_hour, t->tm_mday, t->tm_mon,
                         t->tm_year, t->tm_wday, t->tm_yday, t->tm_isdst};
  stack_extend(sp, 9);
  STRVAL** base = stack_base();
  for (int field : fields) base[++sp] = str_make_temp(str_make_num(field));
  return sp;
}

void do_syscall() {
  fatal("syscall() unimplemented");
}

}  // namespace vesk
