// ARRAY: a growable vector of STRVAL pointers with a cheap shift from the front.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;

enum : uint8_t {
  OWNER = 0x01,    // the array owns and releases its elements
  ALIASES = 0x02,  // a non-OWNER array over a call's arguments (@_): stores move its fill as
                   // an owner's do, and the values stored into it are kept and released with it
};

struct ARRAY {
  STRVAL** items;   // slot 0 (may lie above base after shifts)
  STRVAL** base;    // start of the allocation (null until the first store)
  STRVAL* len_key;  // magic "#" value standing for $#name
  int16_t max;      // highest slot usable from items (-1 when nothing is allocated)
  int16_t fill;     // index of the last element (-1 when empty)
  uint8_t flags;
  ARRAY* kept;  // ALIASES: the values stored into it (an OWNER array), or null
};

// A new OWNER array with no slots; its len_key is magic "#" for the symbol (may be null).
ARRAY* array_new(STAB* symbol);
// A non-OWNER array whose slots are a copy of the n pointers (TEMP cleared on each value).
ARRAY* array_new_over(STAB* symbol, int n, STRVAL** vector);
// Makes a non-OWNER array refer to the n pointers instead (TEMP cleared on each value), reusing
// its slots when they are enough; its kept values are released and its flags cleared.
void array_refill_over(ARRAY* a, int n, STRVAL** vector);
// An ALIASES array takes v (a value made for it, not one it aliases) into its kept values, which
// are released with the array; any other array ignores the call.
void array_keep(ARRAY* a, STRVAL* v);
// Element i; with create an empty slot or an index past the end gets a new undefined value;
// otherwise the shared undefined value. The array keeps ownership.
STRVAL* array_fetch(ARRAY* a, int i, bool create);
// Puts value in slot i (the array takes it when OWNER); returns whether an element was replaced.
bool array_store(ARRAY* a, int i, STRVAL* value);
void array_push(ARRAY* a, STRVAL* value);
// Removes the last / first element and gives it to the caller; null when empty.
STRVAL* array_pop(ARRAY* a);
STRVAL* array_shift(ARRAY* a);
// Makes n empty slots at the front.
void array_unshift(ARRAY* a, int n);
inline int array_last_index(const ARRAY* a) {
  return a->fill;
}
// Sets fill (growing the array when i is beyond max).
void array_set_last_index(ARRAY* a, int i);
// Releases every element of an OWNER array and empties it.
void array_clear(ARRAY* a);
// Releases the elements (OWNER), the len_key, the slots and the record; null is ignored.
void array_free(ARRAY* a);

}  // namespace vesk
