// The walk at the longest subjects the 16-bit model allows: its choice points live on the
// matcher's own stack, so deep backtracking cannot overflow the machine stack.
#include <gtest/gtest.h>

#include <string>

#include "regex/regexp.h"
#include "regex_harness.h"

namespace vesk {
namespace {

using regex_test::CatchFatal;
using regex_test::compile_or_error;
using regex_test::last_message;

std::string repeated(const std::string& text, size_t n) {
  std::string out;
  out.reserve(text.size() * n);
  for (size_t i = 0; i < n; ++i) out += text;
  return out;
}

struct LimitCase {
  std::string pattern;
  unsigned flags;
  std::string subject;
  bool safe_base;
  int matched;
  size_t match_length;  // of group 0
  std::string last_group_text;
};

TEST(RegexLimit, LongestSubjects) {
  const LimitCase cases[] = {
      // 65534 bytes: a copy of the subject (with its NUL) is the largest block.
      {"(a|b)*c", 0, repeated("ab", 32766) + "ac", false, 1, 65534, "a"},
      {"(a|b)*c", 0, repeated("ab", 32767) + "c", true, 1, 65535, "b"},
      {"(A|B)*C", COMPILE_FOLD, repeated("ab", 32767) + "c", false, 1, 65535, "b"},
      {"(x+x+)+y", 0, std::string(65534, 'x') + "y", true, 1, 65535, std::string(65534, 'x')},
      {"((a)+)*c", 0, std::string(65534, 'a') + "c", true, 1, 65535, "a"},
      {"((a)|b)*c", 0, repeated("ab", 32767) + "c", true, 1, 65535, "a"},
      {"^(a|b)*c", 0, repeated("ab", 32767) + "d", true, 0, 0, ""},
      {"(.)*$", 0, std::string(65535, 'q'), true, 1, 65535, "q"},
      {"^(a|ab)*$", 0, repeated("ab", 32767) + "a", true, 1, 65535, "a"},
  };
  for (const LimitCase& c : cases) {
    REGEXP* rx;
    ASSERT_EQ(compile_or_error(c.pattern, c.flags, &rx), "") << c.pattern;
    std::string subject = c.subject;
    char* s = subject.data();
    int r = match_pattern(rx, s, s + subject.size(), s, 0, nullptr, c.safe_base);
    EXPECT_EQ(r, c.matched) << c.pattern;
    if (r) {
      EXPECT_EQ(static_cast<size_t>(rx->group_end[0] - rx->group_start[0]), c.match_length);
      int last = rx->group_count;
      ASSERT_NE(rx->group_start[last], nullptr) << c.pattern;
      std::string got(rx->group_start[last], rx->group_end[last]);
      EXPECT_TRUE(got == c.last_group_text) << c.pattern << ": group " << last << " has "
                                            << got.size() << " bytes: " << got.substr(0, 40);
    }
    release_pattern(rx);
  }
}

// 127 nested groups under a star need 255 choice points a byte: over a 65535-byte subject
// that is more than the matcher grants itself, which is a fatal error eval can catch.
TEST(RegexLimit, BacktrackingMemoryRunsOut) {
  std::string pattern = "^" + std::string(127, '(') + "a" + std::string(127, ')') + "*b";
  REGEXP* rx;
  ASSERT_EQ(compile_or_error(pattern, 0, &rx), "");
  std::string subject(65535, 'a');
  char* s = subject.data();
  {
    CatchFatal guard;
    EXPECT_THROW(match_pattern(rx, s, s + subject.size(), s, 0, nullptr, true), FatalError);
    EXPECT_NE(last_message().find(": out of memory for regexp backtracking"), std::string::npos);
  }
  // The matcher recovers for the next match.
  subject.resize(1000);
  subject += "b";
  s = subject.data();
  EXPECT_EQ(match_pattern(rx, s, s + subject.size(), s, 0, nullptr, true), 1);
  release_pattern(rx);
}

}  // namespace
}  // namespace vesk
