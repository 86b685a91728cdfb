// split: the run-time pattern, the destination (the stack or the target array), the field
// cutters (white space, lines, a constant separator, the matcher) and the trailing-field rule.
#include "builtins/split.h"

#include <cstring>

#include "builtins/match.h"
#include "driver/diag.h"
#include "driver/search.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "front/build_expr.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/array.h"
#include "values/interp_string.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// White space for split: space, tab, newline, vertical tab, form feed, carriage return (bytes
// above 127 never count).
constexpr uint64_t SPLIT_SPACE_BITS = (1ull << ' ') | (1ull << '\t') | (1ull << '\n') |
                                      (1ull << '\v') | (1ull << '\f') | (1ull << '\r');
inline bool is_split_space(unsigned char c) {
  return c < 64 && ((SPLIT_SPACE_BITS >> c) & 1);
}

inline unsigned char lower_ascii(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

// Where the fields go: the target array (filled directly) or the value stack above top.
struct Fields {
  ARRAY* array;
  int top;
  int32_t count;
  int old_fill;  // the array's elements before the split, re-used for the new fields
};

STRVAL* new_field(const char* begin, uint32_t n) {
  STRVAL* v = str_make(n ? begin : "", n);
  if (!n) str_set_bytes(v, "", 0);
  return v;
}

// An old element that can take a field's text in place: a plain value.
inline bool reusable(const STRVAL* v) {
  return v && v != &str_undef && v->state == STATE_NORMAL && !v->link && !(v->flags & INTERP);
}

void store_field(Fields& f, const char* begin, uint32_t n) {
  ARRAY* a = f.array;
  int i = a->fill + 1;
  if (i <= f.old_fill) {
    STRVAL* old = a->items[i];
    if (reusable(old)) {
      if (old->text && old->capacity > n) {
        // The usual case: the old buffer holds the field (the subject is never inside it).
        if (n) std::memcpy(old->text, begin, n);
        old->text[n] = '\0';
        old->length = static_cast<uint16_t>(n);
        old->flags = TEXT_OK;
        old->num_ok = 0;
      } else {
        str_set_bytes(old, n ? begin : "", n);
      }
      a->fill = static_cast<int16_t>(i);
      return;
    }
    a->items[i] = nullptr;
    str_release(old);
  }
  array_store(a, i, new_field(begin, n));
}

void add_field(Fields& f, const char* begin, uint32_t n) {
  f.count++;
  if (f.array) {
    store_field(f, begin, n);
  } else {
    f.top = stack_push(f.top, str_make_temp(new_field(begin, n)));
  }
}

// Releases the old elements no field re-used.
void release_unused(Fields& f) {
  ARRAY* a = f.array;
  for (int i = a->fill + 1; i <= f.old_fill; i++) {
    str_release(a->items[i]);
    a->items[i] = nullptr;
  }
}

// The length of the last field, for the trailing-field rule.
uint32_t last_field_length(const Fields& f) {
  STRVAL* v = f.array ? f.array->items[f.array->fill] : stack_base()[f.top];
  return v->length;
}

void drop_last_field(Fields& f) {
  f.count--;
  if (f.array) {
    str_release(array_pop(f.array));
  } else {
    f.top--;
  }
}

// The subject and the limit of one split, as the cutters advance through it.
struct Cut {
  char* base;  // the true beginning of every match
  char* start;
  char* end;
  int32_t limit;
};

inline bool another_field(Cut& c) {
  return c.start < c.end && --c.limit != 0;
}

void cut_at_spaces(Cut& c, Fields& f) {
  while (another_field(c)) {
    char* m = c.start;
    while (m < c.end && !is_split_space(static_cast<unsigned char>(*m))) m++;
    if (m >= c.end) break;
    add_field(f, c.start, static_cast<uint32_t>(m - c.start));
    while (m < c.end && is_split_space(static_cast<unsigned char>(*m))) m++;
    c.start = m;
  }
}

void cut_lines(Cut& c, Fields& f) {
  while (another_field(c)) {
    char* nl = static_cast<char*>(std::memchr(c.start, '\n', static_cast<size_t>(c.end - c.start)));
    if (!nl || nl + 1 >= c.end) break;
    add_field(f, c.start, static_cast<uint32_t>(nl + 1 - c.start));
    c.start = nl + 1;
  }
}

char* find_byte(char* p, char* end, unsigned char b, bool fold) {
  if (!fold) return static_cast<char*>(std::memchr(p, b, static_cast<size_t>(end - p)));
  unsigned char want = lower_ascii(b);
  for (; p < end; p++) {
    if (lower_ascii(static_cast<unsigned char>(*p)) == want) return p;
  }
  return nullptr;
}

void cut_at_constant(Cut& c, Fields& f, STRVAL* sep, bool fold) {
  uint32_t n = sep->length;
  if (n == 1) {
    unsigned char b = static_cast<unsigned char>(sep->text[0]);
    while (another_field(c)) {
      char* m = find_byte(c.start, c.end, b, fold);
      if (!m) break;
      add_field(f, c.start, static_cast<uint32_t>(m - c.start));
      c.start = m + 1;
    }
    return;
  }
  if (!(sep->flags & SKIPTAB)) compile_for_search(sep, fold);
  while (another_field(c)) {
    char* m = const_cast<char*>(skip_search(c.start, c.end, sep));
    if (!m) break;
    add_field(f, c.start, static_cast<uint32_t>(m - c.start));
    c.start = m + n;
  }
}

void cut_with_matcher(Cut& c, Fields& f, REGEXP* rx) {
  while (another_field(c) && match_pattern(rx, c.start, c.end, c.base, 1, nullptr, true)) {
    if (rx->subject_begin && rx->subject_begin == rx->saved_subject &&
        rx->subject_begin != c.base) {
      // A folded match works on a copy of the subject: the walk moves into it.
      char* copy = rx->subject_begin;
      c.start = copy + (c.start - c.base);
      c.end = copy + (c.end - c.base);
      c.base = copy;
    }
    char* m_start = rx->group_start[0];
    char* m_end = rx->group_end[0];
    add_field(f, c.start, static_cast<uint32_t>(m_start - c.start));
    for (int n = 1; n <= rx->group_count; n++) {
      char* b = nullptr;
      char* e = nullptr;
      if (pattern_group(rx, n, &b, &e) && e > b) {
        add_field(f, b, static_cast<uint32_t>(e - b));
      } else {
        add_field(f, "", 0);
      }
    }
    c.start = m_end;
  }
}

// The run-time pattern of split: " " stands for white-space runs with leading blanks skipped;
// a single-quoted constant or /o is compiled only once. False when a loop jump is pending.
bool split_runtime_pattern(SPAT* spat, int sp) {
  STRVAL* value = runtime_pattern_text(spat, sp);
  if (!value) return false;
  const char* text = str_text(value);
  uint32_t length = value->length;
  if (length == 1 && text[0] == ' ') {
    text = "\\s+";
    length = 3;
    spat->flags |= SPAT_SKIP_SPACE;
  } else {
    spat->flags = static_cast<uint16_t>(spat->flags & ~SPAT_SKIP_SPACE);
  }
  compile_if_changed(spat, text, length);
  ARG* expr = spat->runtime;
  bool single = arg_op(expr) == O_ITEM && arg_count(expr) >= 1 && arg_kind(expr, 1) == A_SINGLE;
  if ((spat->flags & SPAT_KEEP) || single) {
    free_node(expr);
    spat->runtime = nullptr;
  }
  return true;
}

// The array the fields go to directly; null when they go onto the stack.
ARRAY* destination(SPAT* spat, int context) {
  ARG* target = spat->replacement;
  if (!target || (context == LIST_CONTEXT && !(spat->flags & SPAT_ONCE))) return nullptr;
  return stab_array(target[1].ptr.stab);
}

// Prepares the destination array: its old elements are re-used for the fields (or, when it
// does not own them, forgotten); returns the last old element's index.
int empty_array(ARRAY* a) {
  if (!(a->flags & OWNER)) {
    // The old elements belong to someone else: forget them.
    a->flags |= OWNER;
    for (int i = 0; a->items && i <= a->max; i++) a->items[i] = nullptr;
    a->fill = -1;
    return -1;
  }
  int old_fill = a->fill;
  a->fill = -1;
  return old_fill;
}

// Whether v is one of the array's elements (it is about to be overwritten).
bool element_of(ARRAY* a, STRVAL* v) {
  if (!(a->flags & OWNER)) return false;
  for (int i = 0; a->items && i <= a->fill; i++) {
    if (a->items[i] == v) return true;
  }
  return false;
}

int results(STRVAL* result, Fields& f, int sp, int context) {
  if (context == LIST_CONTEXT) {
    if (!f.array) return f.top;
    stack_extend(sp, f.count);
    STRVAL** stack = stack_base();
    for (int i = 0; i < f.count; i++) stack[sp + 1 + i] = f.array->items[i];
    return sp + f.count;
  }
  str_set_num(result, f.count);
  if (result->link) str_set_magic(result);
  stack_extend(sp, 1);
  stack_base()[sp + 1] = result;
  return sp + 1;
}

}  // namespace

int do_split(STRVAL* result, SPAT* spat, int limit, int context, int* ends) {
  int sp = ends[0];
  if (!spat) fatal("panic: do_split");
  if (spat->runtime && !split_runtime_pattern(spat, ends[3])) return sp;
  REGEXP* rx = spat->regexp;
  if (!rx) fatal("panic: do_split");
  STRVAL* subject = stack_base()[sp + 1];
  Fields f{nullptr, sp, 0, -1};
  f.array = destination(spat, context);
  if (f.array) {
    if (element_of(f.array, subject)) subject = str_temp_copy(subject);
    f.old_fill = empty_array(f.array);
  }
  char* s = str_text(subject);
  if (!s) fatal("panic: do_split");
  Cut c{s, s, s + subject->length, 0};
  int32_t bound = static_cast<int32_t>(subject->length) + 10;
  if (spat->flags & SPAT_SKIP_SPACE) {
    while (c.start < c.end && is_split_space(static_cast<unsigned char>(*c.start))) c.start++;
  }
  c.base = c.start;
  c.limit = limit == 0 ? bound + 2 : limit;
  const char* source = rx->source;
  if (rx->source_length == 3 && std::memcmp(source, "\\s+", 3) == 0) {
    cut_at_spaces(c, f);
  } else if (rx->source_length == 1 && source[0] == '^') {
    cut_lines(c, f);
  } else if (spat->const_str) {
    cut_at_constant(c, f, spat->const_str, spat->flags & SPAT_FOLD);
  } else {
    bound += static_cast<int32_t>(c.end - c.start) * rx->group_count;
    cut_with_matcher(c, f, rx);
  }
  if (f.count > bound) fatal("Split loop");
  if (c.start < c.end || limit != 0) {
    add_field(f, c.start, static_cast<uint32_t>(c.end > c.start ? c.end - c.start : 0));
  } else {
    while (f.count > 0 && last_field_length(f) == 0) drop_last_field(f);
  }
  if (f.array) release_unused(f);
  return results(result, f, sp, context);
}

}  // namespace vesk
