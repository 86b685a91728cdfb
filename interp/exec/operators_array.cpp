// Element access to arrays and hashes, the list-assignment markers, and the stack-like array
// operators push, pop, shift and unshift.
#include <cstdio>

#include "driver/diag.h"
#include "driver/search.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "values/hash.h"
#include "values/stab.h"

namespace vesk {

namespace {

STAB* operand_symbol(OpFrame& f) {
  return f.node[1].ptr.stab;
}

int subscript(OpFrame& f) {
  return int32_value_of(f.value(2)) - interp.values.array_base;
}

// The magic kind an element of the symbol's hash gets when it is assigned to: the environment,
// the signal table, a bound dbm file, or the debugger's line table; 0 for none.
int element_magic(STAB* s, HASH* h) {
  if (s == interp.sym.env) return 'E';
  if (s == interp.sym.sig) return 'S';
  if (h->dbm) return 'D';
  if (interp.settings.debugger && s == stab_lookup("DB'dbline", 0)) return 'L';
  return 0;
}

}  // namespace

int op_array(OpFrame& f) {
  ARRAY* a = stab_array(operand_symbol(f));
  if (f.context != LIST_CONTEXT) return number_result(f, a->fill + 1);
  int count = a->fill + 1;
  int sp = f.entry;
  stack_extend(sp, count);
  STRVAL** base = stack_base();
  for (int i = 0; i < count; i++) base[++sp] = a->items[i] ? a->items[i] : &str_undef;
  return sp;
}

int op_marker(OpFrame& f, uint8_t state) {
  STRVAL* marker = f.scratch();
  marker->num_ok = 1;
  marker->u.owner = operand_symbol(f);
  marker->state = state;
  return push_result(f, marker);
}

int op_aelem(OpFrame& f, bool create) {
  ARRAY* a = stab_array(operand_symbol(f));
  int i = subscript(f);
  STRVAL* v = array_fetch(a, i, create);
  if (create && (!v || v == &str_undef)) {
    fatal("Assignment to non-creatable value, subscript %d", i);
  }
  return push_result(f, v ? v : &str_undef);
}

int op_push(OpFrame& f, bool front) {
  ARRAY* a = stab_array(operand_symbol(f));
  STRVAL** base = stack_base();
  int first = f.ends[1] + 1;
  int count = f.ends[2] - f.ends[1];
  STRVAL* last = &str_undef;
  if (front) {
    array_unshift(a, count);
    for (int i = 0; i < count; i++) {
      STRVAL* v = str_new(0);
      str_assign(v, base[first + i]);
      array_store(a, i, v);
    }
    return number_result(f, a->fill + 1);
  }
  for (int i = 0; i < count; i++) {
    last = str_new(0);
    str_assign(last, base[first + i]);
    array_push(a, last);
  }
  return push_result(f, last);
}

int op_pop(OpFrame& f, bool front) {
  ARRAY* a = stab_array(operand_symbol(f));
  STRVAL* v = front ? array_shift(a) : array_pop(a);
  if (!v) return push_result(f, &str_undef);
  // The removed value is released at the end of the statement, unless a foreach variable is
  // still aliased to it (then when the alias moves on).
  if ((a->flags & OWNER) && !defer_if_aliased(v)) str_make_temp(v);
  return push_result(f, v);
}

int op_hash(OpFrame& f) {
  if (f.context == LIST_CONTEXT) not_available("listing a whole hash");
  HASH* h = stab_hash(operand_symbol(f));
  if (h->fill == 0) return number_result(f, 0);
  char text[32];
  std::snprintf(text, sizeof text, "%d/%d", h->fill, h->max + 1);
  str_set_text(f.str, text);
  if (f.str->link) str_set_magic(f.str);
  return push_result(f, f.str);
}

int op_helem(OpFrame& f, bool create) {
  STAB* s = operand_symbol(f);
  HASH* h = stab_hash(s);
  STRVAL* key = f.value(2);
  const char* k = str_text(key);
  uint32_t len = key->length;
  STRVAL* v = hash_fetch(h, k, len, create);
  if (!create) return push_result(f, v ? v : &str_undef);
  if (!v || v == &str_undef) fatal("Assignment to non-creatable value, subscript \"%s\"", k);
  if (int kind = element_magic(s, h)) str_attach_magic(v, s, kind, k, len);
  return push_result(f, v);
}

int op_delete(OpFrame& f) {
  STAB* s = operand_symbol(f);
  HASH* h = stab_hash(s);
  STRVAL* key = f.value(2);
  const char* k = str_text(key);
  uint32_t len = key->length;
  STRVAL* v = hash_delete(h, k, len);
  if (s == interp.sym.env) set_environment(k, nullptr);
  return push_result(f, v ? v : &str_undef);
}

}  // namespace vesk
