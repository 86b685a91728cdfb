// TEMPORARY local stand-in for the lexer pieces this branch needs until the lexer lands. Never committed.
#include <cstring>

#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/strval.h"

namespace vesk {
// Defines the shared lexer state and the two functions that choose a pattern's pre-check string:
// one takes literal characters from the pattern's start, the other runs after compilation and may
// replace them with a string from the program. quote_pattern.cpp defines both functions under the
// same names, so a program can link only one of the two sets.
Lexer lex;
namespace { inline bool is_digit_(int c) { return c >= '0' && c <= '9'; } }
void set_constant_prefix(SPAT* spat, const char* text, uint32_t length) {
  const char* e = text + length;
  if (memchr(text, '|', length)) return;
  const char* p = text;
  bool anchored = p < e && *p == '^';
  if (anchored) p++;
  STRVAL* prefix = str_new(length);
  char* d = str_grow(prefix, length + 1);
  uint32_t n = 0;
  while (p < e) {
    int c = static_cast<unsigned char>(*p);
    if (strchr("$()+.[^|", c) && c) break;
    if (c == '{' && p + 1 < e && is_digit_(p[1])) break;
    const char* next = p + 1;
    if (c == '\\') {
      if (p + 1 >= e) break;
      int x = static_cast<unsigned char>(p[1]);
      // These escapes stand for classes, positions, back references or coded characters rather
      // than themselves, so `ab\d` ends with "ab".
      if (x && strchr("wWbB0123456789sSdDlLuUExc", x)) break;
      switch (x) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'f': c = '\f'; break;
        case 'r': c = '\r'; break;
        case 'e': c = 27; break;
        case 'a': c = 7; break;
        default: c = x; break;
      }
      next = p + 2;
    }
    // Looks one character ahead before storing: in `colou?r` the `u` is optional, which leaves
    // "colo".
    if (next < e && (*next == '*' || *next == '?' || (*next == '{' && next + 1 < e && next[1] == '0'))) break;
    d[n++] = static_cast<char>(c);
    p = next;
  }
  if (n == 0) {
    str_release(prefix);
    return;
  }
  str_set_bytes(prefix, nullptr, n);
  spat->const_str = prefix;
  spat->const_len = static_cast<uint16_t>(n);
  if (p >= e) spat->flags |= SPAT_WHOLE;
  if (!anchored) spat->flags |= SPAT_FLOATING;
}

void promote_must_have(SPAT* spat) {
  REGEXP* rx = spat->regexp;
  if (!rx) return;
  if (!spat->const_str && rx->start_literal && (!rx->must_string || (rx->anchor & ANCHORED))) {
    if (!(rx->anchor & ANCHORED)) spat->flags |= SPAT_FLOATING;
    else if (spat->flags & SPAT_FOLD) return;
    spat->const_str = str_dup(rx->start_literal);  // with its (folded) search table
    return;
  }
  if (!rx->must_string) return;
  // When both strings are "abc", a floating copy is dropped in favour of must_string, while an
  // anchored one makes must_string redundant.
  if (spat->const_str && str_equal(spat->const_str, rx->must_string)) {
    if (spat->flags & SPAT_FLOATING) {
      str_release(spat->const_str);
      spat->const_str = nullptr;
    } else {
      str_release(rx->must_string);
      rx->must_string = nullptr;
      return;
    }
  }
  // Ownership passes to spat here, hence the null left in rx. On equal lengths the existing prefix
  // stays.
  if (!spat->const_str || ((spat->flags & SPAT_FLOATING) && spat->const_str->length < rx->must_string->length)) {
    str_release(spat->const_str);
    spat->const_str = rx->must_string;
    rx->must_string = nullptr;
    spat->flags |= SPAT_FLOATING;
  }
}
}  // namespace vesk
