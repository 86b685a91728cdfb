// ARRAY: a growable vector of STRVAL pointers; shift only advances the start, and the space
// freed at the front is reused by unshift or taken back when the vector grows.
#include "values/array.h"

#include <cstring>

#include "driver/memory.h"
#include "driver/model.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The highest index a slot vector can reach within the block limit.
constexpr int LARGEST_MAX = static_cast<int>(MAX_SLOTS) - 1;

STRVAL* new_length_key(STAB* symbol) {
  STRVAL* key = str_new(0);
  str_attach_magic(key, symbol, '#', nullptr, 0);
  return key;
}

void null_slots(STRVAL** from, int count) {
  if (count > 0) std::memset(from, 0, static_cast<size_t>(count) * sizeof(STRVAL*));
}

// Moves the slots down over the space freed by shifts; max grows by the reclaimed slots.
void reclaim_front(ARRAY* a) {
  int shifted = static_cast<int>(a->items - a->base);
  if (shifted <= 0) return;
  std::memmove(a->base, a->items, static_cast<size_t>(a->max + 1) * sizeof(STRVAL*));
  null_slots(a->base + a->max + 1, shifted);
  a->items = a->base;
  a->max = static_cast<int16_t>(a->max + shifted);
}

// Reallocates the vector to hold new_max + 1 slots, nulling the new ones. A request beyond
// the largest vector is clamped to it; an index that cannot fit at all ends the process with
// the allocator's message.
void resize_to(ARRAY* a, int i, long new_max) {
  if (new_max > LARGEST_MAX) new_max = i > LARGEST_MAX ? i : LARGEST_MAX;
  uint32_t count = static_cast<uint32_t>(new_max + 1);
  if (a->base) {
    a->base = resize_slots<STRVAL>(a->base, count);
    null_slots(a->base + a->max + 1, static_cast<int>(new_max - a->max));
  } else {
    a->base = new_slots<STRVAL>(count);
  }
  a->items = a->base;
  a->max = static_cast<int16_t>(new_max);
}

void grow_to_hold(ARRAY* a, int i) {
  if (a->items > a->base) {
    reclaim_front(a);
    if (i > a->max - 10) resize_to(a, i, static_cast<long>(a->max) + i);
  } else if (a->base) {
    resize_to(a, i, static_cast<long>(i) + a->max / 5);
  } else {
    resize_to(a, i, i < 4 ? 4 : i);
  }
}

// Empties slots from..to of an owning array (releasing what they hold).
void release_slots(ARRAY* a, int from, int to) {
  for (int j = from; j <= to; j++) {
    if (a->items[j]) {
      if (a->flags & OWNER) str_release(a->items[j]);
      a->items[j] = nullptr;
    }
  }
}

}  // namespace

ARRAY* array_new(STAB* symbol) {
  ARRAY* a = new_record<ARRAY>();
  a->max = -1;
  a->fill = -1;
  a->flags = OWNER;
  a->len_key = new_length_key(symbol);
  return a;
}

ARRAY* array_new_over(STAB* symbol, int n, STRVAL** vector) {
  if (n < 0) n = 0;
  ARRAY* a = new_record<ARRAY>();
  a->base = new_slots<STRVAL>(static_cast<uint32_t>(n) + 1);
  a->items = a->base;
  for (int j = 0; j < n; j++) {
    STRVAL* v = vector[j];
    if (v) v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
    a->items[j] = v;
  }
  a->max = static_cast<int16_t>(n - 1);
  a->fill = static_cast<int16_t>(n - 1);
  a->flags = 0;
  a->len_key = new_length_key(symbol);
  return a;
}

void array_keep(ARRAY* a, STRVAL* v) {
  if (!(a->flags & ALIASES) || !v) return;
  if (!a->kept) a->kept = array_new(nullptr);
  array_push(a->kept, v);
}

void array_refill_over(ARRAY* a, int n, STRVAL** vector) {
  if (n < 0) n = 0;
  if (a->kept) {
    array_free(a->kept);
    a->kept = nullptr;
  }
  if (a->items != a->base) reclaim_front(a);
  if (!a->base || a->max + 1 < n) {
    mem_free(a->base);
    a->base = new_slots<STRVAL>(static_cast<uint32_t>(n) + 1);
    a->items = a->base;
    a->max = static_cast<int16_t>(n);
  }
  for (int j = 0; j < n; j++) {
    STRVAL* v = vector[j];
    if (v) v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
    a->items[j] = v;
  }
  null_slots(a->items + n, a->max + 1 - n);
  a->fill = static_cast<int16_t>(n - 1);
  a->flags = 0;
}

STRVAL* array_fetch(ARRAY* a, int i, bool create) {
  if (i >= 0 && i <= a->fill) {
    STRVAL* v = a->items[i];
    if (v) return v;
    if (!create) return &str_undef;
    v = str_new(0);
    array_store(a, i, v);
    return v;
  }
  if (!create || i < 0) return &str_undef;
  STRVAL* v = (a->flags & (OWNER | ALIASES)) ? str_new(0) : str_temp_copy(&str_undef);
  array_store(a, i, v);
  return v;
}

bool array_store(ARRAY* a, int i, STRVAL* value) {
  if (i < 0) return false;
  if (i > a->max) grow_to_hold(a, i);
  bool replaced = false;
  if (a->flags & OWNER) {
    if (i > a->fill) {
      // Slots passed over may still hold elements cut off by a lower last index.
      release_slots(a, a->fill + 1, i);
      a->fill = static_cast<int16_t>(i);
    }
    STRVAL* old = a->items[i];
    if (old && old != value) {
      str_release(old);
      replaced = true;
    }
  } else if (a->flags & ALIASES) {
    if (i > a->fill) a->fill = static_cast<int16_t>(i);
    if (value && value != a->items[i]) array_keep(a, value);
  }
  a->items[i] = value;
  return replaced;
}

void array_push(ARRAY* a, STRVAL* value) {
  array_store(a, a->fill + 1, value);
}

STRVAL* array_pop(ARRAY* a) {
  if (a->fill < 0) return nullptr;
  STRVAL* v = a->items[a->fill];
  a->items[a->fill] = nullptr;
  a->fill--;
  return v;
}

STRVAL* array_shift(ARRAY* a) {
  if (a->fill < 0) return nullptr;
  STRVAL* v = a->items[0];
  a->items[0] = nullptr;
  a->items++;
  a->max--;
  a->fill--;
  return v;
}

void array_unshift(ARRAY* a, int n) {
  if (n < 1) return;
  if (a->items - a->base >= n) {
    a->items -= n;
    null_slots(a->items, n);
    a->max = static_cast<int16_t>(a->max + n);
    a->fill = static_cast<int16_t>(a->fill + n);
    return;
  }
  int old_fill = a->fill;
  array_store(a, old_fill + n, nullptr);
  a->fill = static_cast<int16_t>(old_fill + n);
  for (int j = old_fill; j >= 0; j--) a->items[j + n] = a->items[j];
  null_slots(a->items, n);
}

void array_set_last_index(ARRAY* a, int i) {
  if (i < -1) i = -1;
  if (i > a->fill) {
    // Raising the last index never brings back elements cut off earlier.
    release_slots(a, a->fill + 1, i < a->max ? i : a->max);
  }
  if (i <= a->max) {
    a->fill = static_cast<int16_t>(i);
    return;
  }
  array_store(a, i, nullptr);
  a->fill = static_cast<int16_t>(i);
}

void array_clear(ARRAY* a) {
  if (!(a->flags & OWNER) || !a->base) return;
  reclaim_front(a);
  release_slots(a, 0, a->max);
  a->fill = -1;
}

void array_free(ARRAY* a) {
  if (!a) return;
  if (a->base) {
    reclaim_front(a);
    if (a->flags & OWNER) release_slots(a, 0, a->max);
  }
  str_release(a->len_key);
  array_free(a->kept);
  mem_free(a->base);
  mem_free(a);
}

}  // namespace vesk
