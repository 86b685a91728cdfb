// One input of the regex fuzzer: an options byte, a pattern length byte, the pattern and the
// subject. Compiles, dumps and matches (twice, as a /g loop would), with every fatal error
// caught as inside an eval; group positions must lie inside the subject or the saved copy.
// Shared by the fuzz target and the regression test of the inputs it once broke.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "driver/diag.h"
#include "driver/state.h"
#include "regex/regexp.h"
#include "values/strval.h"

namespace vesk::regex_fuzz {

inline void check_groups(const REGEXP* rx, const char* begin, const char* end) {
  for (int n = 0; n <= rx->group_count; ++n) {
    char* b;
    char* e;
    if (!pattern_group(rx, n, &b, &e)) continue;
    bool in_subject = b >= begin && e <= end;
    bool in_copy = rx->saved_subject && b >= rx->subject_begin && e <= rx->subject_end;
    if (b > e || !(in_subject || in_copy)) __builtin_trap();
  }
}

inline void match_twice(REGEXP* rx, const std::string& text, size_t offset, uint8_t options) {
  std::string subject = text;
  char* begin = subject.data();
  char* end = begin + subject.size();
  interp.values.multiline = options & 0x04;
  interp.values.saw_match_vars = options & 0x08;
  bool safe = options & 0x10;
  if (!match_pattern(rx, begin + offset, end, begin, options & 0x20 ? 1 : 0, nullptr, safe)) return;
  check_groups(rx, begin, end);
  // The next match of a /g loop starts where this one ended.
  char* from = rx->group_end[0];
  if (rx->saved_subject && from >= rx->subject_begin && from <= rx->subject_end) {
    begin = rx->subject_begin;
    end = rx->subject_end;
  }
  if (match_pattern(rx, from, end, begin, 1, nullptr, safe)) check_groups(rx, begin, end);
}

inline void run_input(const uint8_t* data, size_t size) {
  if (size < 2) return;
  int saved_eval = interp.settings.eval_count;
  interp.settings.eval_count = 1;  // fatal errors throw
  uint8_t options = data[0];
  size_t pattern_len = data[1];
  data += 2;
  size -= 2;
  if (pattern_len > size) pattern_len = size;
  std::string pattern(reinterpret_cast<const char*>(data), pattern_len);
  std::string subject(reinterpret_cast<const char*>(data + pattern_len), size - pattern_len);
  unsigned flags = (options & 0x01 ? COMPILE_FOLD : 0u) | (options & 0x02 ? COMPILE_STUDIED : 0u);
  REGEXP* rx = nullptr;
  try {
    rx = compile_pattern(pattern.data(), pattern.data() + pattern.size(), flags);
  } catch (const FatalError&) {
  }
  if (rx) {
    str_release(dump_program(rx));
    str_release(dump_literal_data(rx));
    size_t offset = subject.empty() ? 0 : (options >> 6) % (subject.size() + 1);
    try {
      match_twice(rx, subject, offset, options);
    } catch (const FatalError&) {
    }
    release_pattern(rx);
  }
  interp.settings.eval_count = saved_eval;
  interp.values.multiline = false;
  interp.values.saw_match_vars = false;
}

}  // namespace vesk::regex_fuzz
