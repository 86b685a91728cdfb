// The scalar value STRVAL: allocation through the free list, the temporaries list, conversions,
// assignment, appending, range replacement, comparison, magic increment and the record reader.
#include "values/strval.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "io/stream.h"
#include "values/buffered_line.h"
#include "values/stab.h"

namespace vesk {

namespace {

char yes_text[2] = "1";
char no_text[1] = "";
char empty_text[1] = "";

// Buffers at least this large go back to the allocator on release; smaller ones stay with
// the shell, so the next value of that size needs no allocation.
constexpr uint16_t KEEP_BUFFER_BELOW = 128;
// A number's text needs at most this much room ("%.20g").
constexpr uint32_t NUMBER_TEXT_ROOM = 30;
constexpr uint32_t TEMPS_STEP = 128;

bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
bool is_letter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The start of the allocation when the text has been advanced.
char* real_start(const STRVAL* v) {
  return v->state == STATE_ADVANCED ? v->text - v->u.offset : v->text;
}
uint32_t real_capacity(const STRVAL* v) {
  return v->state == STATE_ADVANCED ? v->capacity + static_cast<uint32_t>(v->u.offset)
                                    : v->capacity;
}

// Gives the buffer back (only one the value allocated: the shared yes/no texts have capacity 0).
void drop_buffer(STRVAL* v) {
  if (v->text && real_capacity(v) > 0) mem_free(real_start(v));
  v->text = nullptr;
  v->capacity = 0;
  if (v->state == STATE_ADVANCED) {
    v->state = STATE_NORMAL;
    v->u.offset = 0;
  }
}

// A pointer into v's own text, kept as an offset across a call that may move the buffer.
struct TextAnchor {
  bool inside;
  uint32_t offset;
};
TextAnchor anchor(const STRVAL* v, const char* p) {
  if (p && v->text && p >= v->text && p <= v->text + v->length)
    return {true, static_cast<uint32_t>(p - v->text)};
  return {false, 0};
}

// Symbol entries are bigger on this host than the 38 bytes their value reports: the whole
// record is copied so that the copy shares every field of the entry.
uint32_t copy_length(STRVAL* src, bool symbol_entry) {
  uint32_t n = src->length;
  if (symbol_entry && n < sizeof(StabRecord)) n = sizeof(StabRecord);
  return n;
}

bool is_symbol_entry(STRVAL* v) {
  return symbol_entry_test && symbol_entry_test(v);
}

// The destination of a copied symbol entry gets its own copy of the entry's key, of kind "X".
void copy_entry_key(STRVAL* dest, STRVAL* src) {
  if (!src->link) return;
  if (dest->link) {
    // A key of its own (a special variable's, a bound hash value's) stays; the key of an
    // earlier copy names the entry copied then, and gives way to the new one.
    if (dest->link->kind != 'X') return;
    str_release(dest->link);
    dest->link = nullptr;
  }
  STRVAL* key = str_dup(src->link);
  if (!key) return;
  key->kind = 'X';
  dest->link = key;
}

}  // namespace

STRVAL str_undef{};
STRVAL str_yes{yes_text, {}, nullptr, 0, 1, TEXT_OK, 0, 0, 0, 0, 0, 0};
STRVAL str_no{no_text, {}, nullptr, 0, 0, TEXT_OK, 0, 0, 0, 0, 0, 0};

bool (*symbol_entry_test)(STRVAL* v) = nullptr;
void (*magic_set_hook)(STRVAL* key, STRVAL* value) = nullptr;
void (*entry_overwrite_hook)(STRVAL* v) = nullptr;
void (*interp_parts_release)(void* parts) = nullptr;
void (*saved_value_release)(STRVAL* v) = nullptr;

// ---- allocation ----

namespace {

// Values are never given back to the allocator, so they are made a batch at a time: one zeroed
// block whose values but the first go on the free list, marked free.
constexpr uint32_t VALUE_BATCH = 32;

// Puts v, its text already dropped or emptied, on the free list as an empty free value.
inline void push_free(STRVAL* v) {
  v->length = 0;
  v->num_ok = 0;
  v->flags = 0;
  v->state = STATE_FREE;
  v->link = interp.values.free_list;
  interp.values.free_list = v;
}

[[gnu::noinline]] STRVAL* new_value_batch() {
  auto* batch = static_cast<STRVAL*>(mem_alloc_zeroed(VALUE_BATCH * sizeof(STRVAL)));
  for (uint32_t i = VALUE_BATCH - 1; i > 0; i--) {
    batch[i].state = STATE_FREE;
    batch[i].link = interp.values.free_list;
    interp.values.free_list = &batch[i];
  }
  return &batch[0];
}

}  // namespace

STRVAL* str_new(uint32_t n) {
  STRVAL* v = interp.values.free_list;
  if (v) {
    interp.values.free_list = v->link;
    v->link = nullptr;
    v->state = STATE_NORMAL;
    // A store into a released place may have left a number or a length behind.
    v->length = 0;
    v->flags = 0;
    v->num_ok = 0;
    v->u.num = 0;
    v->kind = 0;
    v->rare_offset = v->range_offset = v->range_length = 0;
  } else {
    v = new_value_batch();
  }
  if (n > 0) str_grow(v, n + 1);
  return v;
}

STRVAL* str_make(const char* text, uint32_t n) {
  if (n == 0 && text) n = static_cast<uint32_t>(std::strlen(text));
  STRVAL* v = str_new(n);
  str_set_bytes(v, text ? text : empty_text, n);
  return v;
}

STRVAL* str_make_num(double x) {
  STRVAL* v = str_new(0);
  str_set_num(v, x);
  return v;
}

STRVAL* str_dup(STRVAL* v) {
  if (!v) return nullptr;
  if (v->state == STATE_FREE) {
    warn("semi-panic: attempt to dup freed string");
    return nullptr;
  }
  str_normalise(v);
  STRVAL* copy = str_new(0);
  // All capacity bytes are copied (a skip table follows the text); a symbol entry's whole
  // record, whatever capacity it reports.
  uint32_t size = v->capacity;
  uint32_t room = size;
  if (v->text && (v->flags & TEXT_OK) && size < v->length + 1u) size = room = v->length + 1u;
  if (v->text && is_symbol_entry(v)) {
    size = copy_length(v, true);
    room = size + 1;
  }
  if (v->text && room) {
    if (copy->capacity < room) {
      drop_buffer(copy);
      copy->text = static_cast<char*>(mem_alloc(room));
      copy->capacity = static_cast<uint16_t>(room);
    }
    std::memcpy(copy->text, v->text, size);
    if (room > size) copy->text[size] = '\0';
  } else {
    drop_buffer(copy);
  }
  copy->u = v->u;
  copy->length = v->length;
  copy->flags = static_cast<uint8_t>(v->flags & ~TEMP);
  copy->num_ok = v->num_ok;
  copy->kind = v->kind;
  copy->state = v->state;
  copy->rare_offset = v->rare_offset;
  copy->range_offset = v->range_offset;
  copy->range_length = v->range_length;
  if (v->link) copy->link = str_owns_link(v) ? str_dup(v->link) : v->link;
  return copy;
}

STRVAL* str_temp_copy(STRVAL* v) {
  STRVAL* copy = str_new(0);
  if (v && v->num_ok && !(v->flags & TEXT_OK)) {
    // A number alone (a computed result, a return value): the fresh value just takes it.
    copy->u.num = v->u.num;
    copy->num_ok = 1;
    copy->flags = 0;
  } else {
    str_assign(copy, v);
  }
  temps_push(copy);
  if (copy->flags & TEXT_OK) copy->flags |= TEMP;
  return copy;
}

STRVAL* str_make_temp(STRVAL* v) {
  if (!v || v == &str_undef) return v;
  temps_push(v);
  if (v->flags & TEXT_OK) v->flags |= TEMP;
  return v;
}

void str_release(STRVAL* v) {
  if (!v || v == &str_undef || v->state == STATE_FREE) return;
  if (interp.exec.saved_scalars && (interp.exec.saved_mask & saved_value_bit(v)) &&
      saved_value_release) {
    saved_value_release(v);
  }
  if (v->state == STATE_ADVANCED) {
    // Only the start moves back; the bytes need not, the text is being dropped.
    v->text -= v->u.offset;
    v->capacity = static_cast<uint16_t>(v->capacity + v->u.offset);
    v->state = STATE_NORMAL;
  }
  if (v->link) {
    if (str_owns_link(v)) str_release(v->link);
    v->link = nullptr;
  }
  if (v->capacity >= KEEP_BUFFER_BELOW || (v->text && v->capacity == 0)) {
    if (v->capacity) mem_free(v->text);
    v->text = nullptr;
    v->capacity = 0;
  } else if (v->text) {
    v->text[0] = '\0';
  }
  if ((v->flags & INTERP) && interp_parts_release) interp_parts_release(v->u.parts);
  push_free(v);
}

// ---- the buffer ----

void str_normalise(STRVAL* v) {
  if (v->state != STATE_ADVANCED) return;
  uint32_t offset = static_cast<uint32_t>(v->u.offset);
  char* start = v->text - offset;
  uint32_t move = v->length;
  if ((v->flags & TEXT_OK) && move < v->capacity) move++;  // the NUL too
  if (offset) std::memmove(start, v->text, move);
  v->text = start;
  v->capacity = static_cast<uint16_t>(v->capacity + offset);
  v->u.offset = 0;
  v->state = STATE_NORMAL;
}

char* str_grow(STRVAL* v, uint32_t n) {
  if (v == &str_undef) return empty_text;
  if (n > BLOCK_LIMIT) mem_alloc(n);  // ends the process with the allocator's message
  if (v->state == STATE_ADVANCED) {
    str_normalise(v);
    if (n > v->capacity) {
      // Room to avoid moving again, counted in 32 bits and kept within the block limit.
      uint32_t roomy = 11 * n > 10u * v->length ? 11 * n - 10u * v->length : n;
      if (roomy > BLOCK_LIMIT) roomy = BLOCK_LIMIT;
      if (roomy > n) n = roomy;
    }
  }
  if (n > v->capacity) {
    if (v->capacity && v->text) {
      v->text = static_cast<char*>(mem_realloc(v->text, n));
    } else {
      // A shared constant text (capacity 0) is left where it is, and copied.
      char* fresh = static_cast<char*>(mem_alloc(n));
      fresh[0] = '\0';
      if (v->text && (v->flags & TEXT_OK) && v->length < n)
        std::memcpy(fresh, v->text, v->length + 1u);
      v->text = fresh;
    }
    v->capacity = static_cast<uint16_t>(n);
  }
  return v->text;
}

void str_set_bytes(STRVAL* v, const char* p, uint32_t n) {
  if (v == &str_undef) return;
  TextAnchor at = anchor(v, p);
  bool keep = !p;
  str_grow(v, n + 1);
  if (at.inside) p = v->text + at.offset;
  if (!keep && n) std::memmove(v->text, p, n);
  v->text[n] = '\0';
  v->length = static_cast<uint16_t>(n);
  v->flags = TEXT_OK;
  v->num_ok = 0;
}

void str_set_text(STRVAL* v, const char* p) {
  if (!p) p = empty_text;
  str_set_bytes(v, p, static_cast<uint32_t>(std::strlen(p)));
}

void str_set_num(STRVAL* v, double x) {
  if (v == &str_undef) return;
  str_normalise(v);
  v->u.num = x;
  v->num_ok = 1;
  v->flags = 0;
}

void str_assign(STRVAL* dest, STRVAL* src) {
  // A released place (an element whose array or hash was emptied while the statement ran,
  // as in `$h{k} = %h = ()`) takes nothing: it is on the free list.
  if (dest == src || dest == &str_undef || dest->state == STATE_FREE) return;
  if (!src) {
    dest->flags = 0;
    dest->num_ok = 0;
    return;
  }
  if (src->flags & TEXT_OK) {
    if (dest->link && entry_overwrite_hook) entry_overwrite_hook(dest);
    bool entry = !src->num_ok && is_symbol_entry(src);
    if ((src->flags & TEMP) && src != &str_undef) {
      drop_buffer(dest);
      dest->text = src->text;
      dest->capacity = src->capacity;
      dest->length = src->length;
      dest->state = src->state;
      dest->flags = static_cast<uint8_t>(src->flags & ~TEMP);
      dest->u = src->u;
      src->text = nullptr;
      src->capacity = 0;
      src->length = 0;
      src->flags = 0;
      src->state = STATE_NORMAL;
    } else {
      str_normalise(dest);
      uint32_t n = copy_length(src, entry);
      str_grow(dest, n + 1);
      std::memmove(dest->text, src->text, n);
      dest->text[n] = '\0';
      dest->length = src->length;
      dest->flags = TEXT_OK;
      dest->u = src->u;
    }
    dest->num_ok = src->num_ok;
    if (entry) copy_entry_key(dest, src);
    return;
  }
  if (src->num_ok) {
    str_set_num(dest, src->u.num);
    return;
  }
  str_normalise(dest);
  dest->flags = 0;
  dest->num_ok = 0;
}

void str_take_over(STRVAL* dest, STRVAL* src) {
  if (dest == &str_undef || dest == src) return;
  str_normalise(dest);
  str_normalise(src);
  drop_buffer(dest);
  dest->text = src->text;
  dest->capacity = src->capacity;
  dest->length = src->length;
  dest->flags = src->flags;
  dest->num_ok = src->num_ok;
  dest->u = src->u;
  if (str_owns_link(src)) str_release(src->link);
  // The emptied record goes back to the free list (records come in batches, never freed).
  str_recycle_empty(src);
}

void str_recycle_empty(STRVAL* v) {
  v->text = nullptr;
  v->capacity = 0;
  push_free(v);
}

// ---- appending and changing ranges ----

void str_append_bytes(STRVAL* v, const char* p, uint32_t n) {
  if (!p || v == &str_undef) return;
  if (!(v->flags & TEXT_OK)) str_text(v);
  TextAnchor at = anchor(v, p);
  str_grow(v, static_cast<uint32_t>(v->length) + n + 1);
  if (at.inside) p = v->text + at.offset;
  if (n) std::memmove(v->text + v->length, p, n);
  v->length = static_cast<uint16_t>(v->length + n);
  v->text[v->length] = '\0';
  v->flags = TEXT_OK;
  v->num_ok = 0;
}

void str_append_text(STRVAL* v, const char* p) {
  if (p) str_append_bytes(v, p, static_cast<uint32_t>(std::strlen(p)));
}

void str_append_value(STRVAL* v, STRVAL* other) {
  if (!other) return;
  const char* text = str_text(other);
  str_append_bytes(v, text, other == &str_undef ? 0 : other->length);
}

const char* str_append_until(STRVAL* v, const char* from, const char* end, int delim,
                             const char* keep) {
  if (v == &str_undef) return from;
  if (!(v->flags & TEXT_OK)) str_text(v);
  uint32_t most = end > from ? static_cast<uint32_t>(end - from) : 0;
  char* out = str_grow(v, static_cast<uint32_t>(v->length) + most + 1) + v->length;
  char* out_start = out;
  for (; from < end; from++) {
    int c = static_cast<unsigned char>(*from);
    if (c == delim) break;
    if (c == '\\' && from + 1 < end) {
      int next = static_cast<unsigned char>(from[1]);
      bool drop = keep ? (next == 0 || !std::strchr(keep, next)) : (next == delim || next == '\\');
      if (!drop) *out++ = '\\';
      *out++ = static_cast<char>(next);
      from++;
      continue;
    }
    *out++ = static_cast<char>(c);
  }
  v->length = static_cast<uint16_t>(v->length + (out - out_start));
  v->text[v->length] = '\0';
  v->flags = TEXT_OK;
  v->num_ok = 0;
  return from;
}

void str_chop_front(STRVAL* v, char* p) {
  if (!(v->flags & TEXT_OK) || !v->text || v == &str_undef) return;
  if (p < v->text || p > v->text + v->length) return;
  uint32_t delta = static_cast<uint32_t>(p - v->text);
  if (v->state != STATE_ADVANCED) {
    v->u.offset = 0;
    v->state = STATE_ADVANCED;
  }
  v->text = p;
  v->capacity = static_cast<uint16_t>(v->capacity - delta);
  v->length = static_cast<uint16_t>(v->length - delta);
  v->u.offset += static_cast<int32_t>(delta);
  v->flags = TEXT_OK;
  v->num_ok = 0;
}

void str_replace_range(STRVAL* v, uint32_t offset, uint32_t n, const char* p, uint32_t m) {
  if (v == &str_undef) return;
  if (!(v->flags & TEXT_OK)) str_set_bytes(v, empty_text, 0);
  v->num_ok = 0;
  v->flags = TEXT_OK;
  // A range past the end would move bytes outside the buffer, whichever way it changes.
  if (static_cast<uint64_t>(offset) + n > v->length) fatal("panic: str_insert");
  uint32_t tail = v->length - offset - n;
  if (m > n) {
    uint32_t d = m - n;
    TextAnchor at = anchor(v, p);
    str_grow(v, static_cast<uint32_t>(v->length) + d + 1);
    if (at.inside) p = v->text + at.offset;
    std::memmove(v->text + offset + m, v->text + offset + n, tail + 1);
    std::memmove(v->text + offset, p, m);
    v->length = static_cast<uint16_t>(v->length + d);
  } else if (m == n) {
    if (m) std::memmove(v->text + offset, p, m);
  } else if (tail < offset) {
    if (m) std::memmove(v->text + offset, p, m);
    std::memmove(v->text + offset + m, v->text + offset + n, tail + 1);
    v->length = static_cast<uint16_t>(v->length - (n - m));
  } else {
    // The head is the shorter part: move it up and drop the front instead of the tail.
    uint32_t d = n - m;
    std::memmove(v->text + d, v->text, offset);
    str_chop_front(v, v->text + d);
    if (m) std::memmove(v->text + offset, p, m);
  }
  if (v->link && v->state != STATE_FREE && magic_set_hook) magic_set_hook(v->link, v);
}

void upper_range(char* p, char* end) {
  for (; p < end; p++)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

void lower_range(char* p, char* end) {
  for (; p < end; p++)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
}

void str_attach_magic(STRVAL* v, STRVAL* owner, int kind, const char* name, uint32_t n) {
  if (v == &str_undef || v->link) return;
  STRVAL* key = name ? str_make(name, n) : str_new(0);
  key->u.owner = owner;
  key->kind = static_cast<uint8_t>(kind);
  v->link = key;
}

// ---- conversions ----

double text_to_number(const char* p) {
  const char* s = p;
  while (is_space(static_cast<unsigned char>(*s))) s++;
  const char* number = s;
  if (*s == '+' || *s == '-') s++;
  bool negative = *number == '-';
  // The library's conversion would also take hexadecimal, "inf" and "nan": only a decimal
  // prefix counts here, so those cases are settled first.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) return negative ? -0.0 : 0.0;
  const char* digits = s;
  while (is_digit(*s)) s++;
  bool any = s > digits;
  if (*s == '.') {
    s++;
    const char* fraction = s;
    while (is_digit(*s)) s++;
    any = any || s > fraction;
  }
  if (!any) return 0.0;
  return std::strtod(number, nullptr);
}

bool looks_like_number(STRVAL* v) {
  if (!v) return false;
  if (!(v->flags & TEXT_OK)) return v->num_ok != 0;
  const char* s = v->text;
  const char* end = s + v->length;
  while (s < end && is_space(static_cast<unsigned char>(*s))) s++;
  if (s < end && (*s == '+' || *s == '-')) s++;
  const char* digits = s;
  while (s < end && is_digit(*s)) s++;
  bool any = s > digits;
  if (s < end && *s == '.') {
    s++;
    const char* fraction = s;
    while (s < end && is_digit(*s)) s++;
    any = any || s > fraction;
  }
  if (!any) return false;
  if (s < end && (*s == 'e' || *s == 'E')) {
    s++;
    if (s < end && (*s == '+' || *s == '-')) s++;
    const char* exponent = s;
    while (s < end && is_digit(*s)) s++;
    if (s == exponent) return false;
  }
  while (s < end && is_space(static_cast<unsigned char>(*s))) s++;
  return s == end;
}

// The "%.20g" text of x into out (NUMBER_TEXT_ROOM bytes); returns its length. A whole number
// of up to 15 digits is written directly: the format gives exactly its digits, and the libc
// route costs more than the rest of a concatenation.
static int number_text(char* out, double x) {
  if (x > -1e15 && x < 1e15 && x == static_cast<double>(static_cast<int64_t>(x)) &&
      !(x == 0.0 && std::signbit(x))) {
    int64_t n = static_cast<int64_t>(x);
    char digits[20];
    int d = 0;
    uint64_t u = n < 0 ? static_cast<uint64_t>(-n) : static_cast<uint64_t>(n);
    do {
      digits[d++] = static_cast<char>('0' + u % 10);
      u /= 10;
    } while (u);
    int len = 0;
    if (n < 0) out[len++] = '-';
    while (d) out[len++] = digits[--d];
    out[len] = '\0';
    return len;
  }
  int saved_errno = errno;
  int n = std::snprintf(out, NUMBER_TEXT_ROOM, "%.20g", x);
  errno = saved_errno;
  return n > 0 ? n : 0;
}

char* str_text(STRVAL* v) {
  if (!v) return empty_text;
  if (v->flags & TEXT_OK) return v->text ? v->text : empty_text;
  if (v == &str_undef) return no_text;
  if (v->num_ok) {
    str_grow(v, NUMBER_TEXT_ROOM);
    v->length = static_cast<uint16_t>(number_text(v->text, v->u.num));
    v->flags |= TEXT_OK;
    return v->text;
  }
  if (interp.settings.warnings) warn("Use of uninitialized variable");
  str_grow(v, NUMBER_TEXT_ROOM);
  v->text[0] = '\0';
  v->length = 0;
  v->flags |= TEXT_OK;
  return v->text;
}

double str_num(STRVAL* v) {
  if (!v) return 0.0;
  if (v->num_ok) return v->u.num;
  str_normalise(v);
  if (v->text && (v->flags & TEXT_OK)) {
    v->u.num = text_to_number(v->text);
    v->num_ok = 1;
    return v->u.num;
  }
  if (v == &str_undef) return 0.0;
  if (interp.settings.warnings) warn("Use of uninitialized variable");
  v->u.num = 0.0;
  v->num_ok = 1;
  return 0.0;
}

bool str_true(STRVAL* v) {
  if (!v) return false;
  if (v->flags & TEXT_OK) {
    if (v->length == 0) return false;
    return !(v->length == 1 && v->text[0] == '0');
  }
  if (v->num_ok) return v->u.num != 0.0;
  return false;
}

uint32_t str_length(STRVAL* v) {
  if (!v || v == &str_undef) return 0;
  if (!(v->flags & TEXT_OK)) str_text(v);
  return v->text ? v->length : 0;
}

// ---- comparisons ----

bool str_equal(STRVAL* a, STRVAL* b) {
  // A defined value without text is measured by its converted text, never by a stale length.
  if (!str_defined(a)) return !str_defined(b) || str_length(b) == 0;
  if (!str_defined(b)) return str_length(a) == 0;
  str_text(a);
  str_text(b);
  return a->length == b->length && std::memcmp(a->text, b->text, a->length) == 0;
}

int str_compare(STRVAL* a, STRVAL* b) {
  if (!str_defined(a)) return !str_defined(b) || str_length(b) == 0 ? 0 : -1;
  if (!str_defined(b)) return str_length(a) != 0 ? 1 : 0;
  str_text(a);
  str_text(b);
  uint32_t shorter = a->length < b->length ? a->length : b->length;
  int diff = std::memcmp(a->text, b->text, shorter);
  if (diff) return diff < 0 ? -1 : 1;
  if (a->length == b->length) return 0;
  return a->length < b->length ? -1 : 1;
}

// ---- increment and decrement ----

namespace {

// Letters then digits, nothing else ("az", "a9", "99"; not "9z", not "").
bool is_magic_text(const char* p, uint32_t n) {
  uint32_t i = 0;
  while (i < n && is_letter(static_cast<unsigned char>(p[i]))) i++;
  while (i < n && is_digit(static_cast<unsigned char>(p[i]))) i++;
  return n > 0 && i == n;
}

}  // namespace

void str_increment(STRVAL* v) {
  if (!v || v == &str_undef) return;
  if (v->num_ok) {
    str_set_num(v, v->u.num + 1.0);
    return;
  }
  if (!(v->flags & TEXT_OK) || v->length == 0) {
    str_set_num(v, 1.0);
    return;
  }
  if (!is_magic_text(v->text, v->length)) {
    str_set_num(v, text_to_number(v->text) + 1.0);
    return;
  }
  char* text = v->text;
  int i = v->length - 1;
  for (; i >= 0; i--) {
    char& c = text[i];
    if (is_digit(c)) {
      if (c < '9') {
        c++;
        break;
      }
      c = '0';
    } else {
      if (c != 'z' && c != 'Z') {
        c++;
        break;
      }
      c = static_cast<char>(c - 25);
    }
  }
  if (i < 0) {
    // The carry passed the first character: the text grows by one at the front.
    uint32_t n = v->length;
    text = str_grow(v, n + 2);
    std::memmove(text + 1, text, n + 1);
    text[0] = is_digit(text[1]) ? '1' : text[1];
    v->length = static_cast<uint16_t>(n + 1);
  }
  v->flags = TEXT_OK;
  v->num_ok = 0;
}

void str_decrement(STRVAL* v) {
  if (!v || v == &str_undef) return;
  if (v->num_ok)
    str_set_num(v, v->u.num - 1.0);
  else if (v->flags & TEXT_OK)
    str_set_num(v, text_to_number(v->text) - 1.0);
  else
    str_set_num(v, -1.0);
}

// ---- the record reader ----

namespace {

// The separator in force: $/ as the symbol code keeps it, "\n" until it is set.
struct Separator {
  const char* text;
  uint32_t len;
  int last;  // a byte value, or -1 when no byte ends a record
};

Separator current_separator() {
  const ValueState& values = interp.values;
  if (!values.rs) return {"\n", 1, '\n'};
  if (values.rs_len == 0) return {values.rs, 0, -1};
  // The last character is the text's own, so the two can never disagree.
  return {values.rs, values.rs_len, static_cast<unsigned char>(values.rs[values.rs_len - 1])};
}

}  // namespace

[[gnu::noinline]] bool read_buffered_long_line(STRVAL* v, STREAM* stream, uint32_t n) {
  const char* from = stream->ptr;
  uint32_t avail = static_cast<uint32_t>(stream->cnt);
  if (n > STREAM_SLACK || n > avail) {
    if (avail <= STREAM_SLACK) return false;
    // The next block starts within the buffered bytes, so it ends within their slack.
    uint32_t second = find_in_block(from + STREAM_SLACK);
    if (second < STREAM_SLACK) {
      n = STREAM_SLACK + second + 1;
    } else {
      if (avail <= 2 * STREAM_SLACK) return false;
      const void* hit =
          std::memchr(from + 2 * STREAM_SLACK, interp.values.rs_byte, avail - 2 * STREAM_SLACK);
      if (!hit) return false;
      n = static_cast<uint32_t>(static_cast<const char*>(hit) - from) + 1;
    }
    if (n > avail) return false;
  }
  if (n >= v->capacity) return false;
  // A line ending in the second block goes as two fixed-size blocks when the value holds them.
  if (n <= 2 * STREAM_SLACK && v->capacity > 2 * STREAM_SLACK && avail > STREAM_SLACK)
    std::memcpy(v->text, from, 2 * STREAM_SLACK);
  else
    std::memcpy(v->text, from, n);
  take_line(v, stream, n);
  return true;
}

bool str_read_buffered_line(STRVAL* v, STREAM* stream) {
  return read_buffered_line(v, stream);
}

char* str_read_record(STRVAL* v, STREAM* stream, uint32_t keep) {
  if (!v || v == &str_undef) return nullptr;
  if (keep == 0 && str_read_buffered_line(v, stream)) return v->text;
  Separator sep = current_separator();
  if (!(v->flags & TEXT_OK)) keep = 0;
  if (keep > v->length) keep = v->length;
  // The usual case, a value already holding a line, needs no call to grow.
  if (v->state == STATE_ADVANCED || keep + 1 > v->capacity || !v->text) str_grow(v, keep + 1);
  uint32_t len = keep;
  for (;;) {
    if (stream->cnt <= 0) {
      int c = stream_fill(stream);
      if (c < 0) break;
      stream_ungetc(c, stream);  // back into the buffer, which is scanned below
    }
    uint32_t avail = static_cast<uint32_t>(stream->cnt);
    const char* from = stream->ptr;
    const char* hit =
        sep.last >= 0 ? static_cast<const char*>(std::memchr(from, sep.last, avail)) : nullptr;
    uint32_t chunk = hit ? static_cast<uint32_t>(hit - from) + 1 : avail;
    if (len + chunk + 1 > v->capacity) {
      // One growth for everything buffered when it fits in a block, else just this piece.
      uint32_t wanted = len + avail + 2;
      if (wanted > BLOCK_LIMIT) wanted = len + chunk + 1;
      str_grow(v, wanted);
    }
    std::memcpy(v->text + len, from, chunk);
    stream->ptr += chunk;
    stream->cnt -= static_cast<int32_t>(chunk);
    len += chunk;
    if (!hit) continue;
    if (sep.len <= 1) break;
    if (len - keep >= sep.len && std::memcmp(v->text + len - sep.len, sep.text, sep.len) == 0)
      break;
  }
  v->text[len] = '\0';
  v->length = static_cast<uint16_t>(len);
  v->flags = TEXT_OK;
  v->num_ok = 0;
  return len > keep ? v->text : nullptr;
}

// ---- the temporaries list ----

void temps_push(STRVAL* v) {
  ValueState& values = interp.values;
  if (values.temps_top + 1 >= values.temps_max) {
    uint32_t wanted = static_cast<uint32_t>(values.temps_max) + TEMPS_STEP;
    values.temps =
        values.temps ? resize_slots<STRVAL>(values.temps, wanted) : new_slots<STRVAL>(wanted);
    values.temps_max = static_cast<int32_t>(wanted);
  }
  values.temps[++values.temps_top] = v;
}

void temps_free_to(int32_t floor) {
  ValueState& values = interp.values;
  while (values.temps_top > floor) {
    STRVAL* v = values.temps[values.temps_top];
    values.temps[values.temps_top--] = nullptr;
    str_release(v);
  }
}

}  // namespace vesk
