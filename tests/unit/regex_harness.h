// Helpers shared by the regular-expression tests: compile and match with fatal errors caught
// (as inside an eval), and results described as short texts.
#pragma once

#include <string>

#include "driver/diag.h"
#include "driver/state.h"
#include "regex/regexp.h"
#include "values/strval.h"

namespace vesk::regex_test {

// Fatal errors throw (as inside an eval) while one of these lives. No command is current, so
// messages carry no script position whatever an earlier test left behind.
struct CatchFatal {
  int saved_eval = interp.settings.eval_count;
  bool saved_multiline = interp.values.multiline;
  CMD* saved_cmd = interp.exec.cur_cmd;
  CatchFatal() {
    interp.settings.eval_count = 1;
    interp.exec.cur_cmd = nullptr;
  }
  ~CatchFatal() {
    interp.settings.eval_count = saved_eval;
    interp.values.multiline = saved_multiline;
    interp.exec.cur_cmd = saved_cmd;
  }
};

// The last fatal message without its ".\n" ending.
inline std::string last_message() {
  std::string text = message_buffer;
  if (text.size() >= 2 && text.compare(text.size() - 2, 2, ".\n") == 0)
    text.resize(text.size() - 2);
  return text;
}

// Bytes as they read in expectations: \0, \n, \t and other control bytes escaped.
inline std::string shown(const char* p, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == 0) {
      out += "\\0";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

inline std::string take_text(STRVAL* v) {
  std::string text(v->text, v->length);
  str_release(v);
  return text;
}

// Compiles, or gives "error: MESSAGE"; *rx receives the pattern (null on error).
inline std::string compile_or_error(const std::string& pattern, unsigned flags, REGEXP** rx) {
  CatchFatal guard;
  *rx = nullptr;
  try {
    *rx = compile_pattern(pattern.data(), pattern.data() + pattern.size(), flags);
  } catch (const FatalError&) {
    return "error: " + last_message();
  }
  return "";
}

// "OFFSET|GROUP0|GROUP1..." with "~" for a group that took part in nothing; "no" without a
// match. Offsets count from the subject's start.
inline std::string describe_match(const REGEXP* rx, const char* subject_start, int result) {
  if (!result) return "no";
  char* b;
  char* e;
  pattern_group(rx, 0, &b, &e);
  const char* base = rx->saved_subject && b >= rx->saved_subject &&
                             b <= rx->saved_subject + (rx->subject_end - rx->subject_begin)
                         ? rx->subject_begin
                         : subject_start;
  std::string out = std::to_string(b - base);
  for (int n = 0; n <= rx->group_count; ++n) {
    out += "|";
    if (pattern_group(rx, n, &b, &e)) {
      out += shown(b, static_cast<size_t>(e - b));
    } else {
      out += "~";
    }
  }
  return out;
}

}  // namespace vesk::regex_test
