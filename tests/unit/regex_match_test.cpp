// Matching: pattern, options, subject and the expected match with its groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/search.h"
#include "regex/regexp.h"
#include "regex_harness.h"
#include "values/strval.h"

using namespace std::string_literals;

namespace vesk {
namespace {

using regex_test::CatchFatal;
using regex_test::compile_or_error;
using regex_test::describe_match;
using regex_test::last_message;

struct MatchCase {
  std::string pattern;
  // i: fold; m: $* on; e: minimum end 1; s: study seen; b: safe base; a digit: the search
  // starts that many bytes into the subject.
  const char* options;
  std::string subject;
  const char* expected;  // describe_match's text, "no", or "error: MESSAGE"
};

std::string run_case(const MatchCase& c) {
  std::string opts = c.options;
  unsigned flags = (opts.find('i') != std::string::npos ? COMPILE_FOLD : 0u) |
                   (opts.find('s') != std::string::npos ? COMPILE_STUDIED : 0u);
  REGEXP* rx;
  std::string error = compile_or_error(c.pattern, flags, &rx);
  if (!rx) return error;
  CatchFatal guard;
  interp.values.multiline = opts.find('m') != std::string::npos;
  std::string subject = c.subject;
  char* begin = subject.data();
  size_t offset = 0;
  for (char ch : opts) {
    if (ch >= '0' && ch <= '9') offset = static_cast<size_t>(ch - '0');
  }
  std::string result;
  try {
    int r = match_pattern(rx, begin + offset, begin + subject.size(), begin,
                          opts.find('e') != std::string::npos, nullptr,
                          opts.find('b') != std::string::npos);
    result = describe_match(rx, begin, r);
  } catch (const FatalError&) {
    result = "error: " + last_message();
  }
  release_pattern(rx);
  return result;
}

const MatchCase match_cases[] = {
    // Literals and the literal start.
    {"abc", "", "xxabcxx", "2|abc"},
    {"abc", "", "xxabxabx", "no"},
    {"b", "", "aaab", "3|b"},
    {"abc*", "", "xab", "1|ab"},
    {"abc*", "", "abccc", "0|abccc"},
    {"a\\12b", "", "a\nb", "0|a\\nb"},
    {"a\\101", "", "aA", "0|aA"},
    {"\\x41\\x4a", "", "AJ", "0|AJ"},
    {"a\\x", "", "a\0"s, "0|a\\0"},
    {"\\0a", "", "\0a"s, "0|\\0a"},
    {"\\89", "",
     "\0"s
     "89",
     "0|\\089"},
    {"a\\0", "", "xa\0"s, "1|a\\0"},
    {"a\\x4", "", "a\x04"s, "0|a\\x04"},
    {"(a)\\99999", "",
     "a\0"s
     "99999",
     "0|a\\099999|a"},
    {"\\cA\\e\\t", "", "\x01\x1b\t", "0|\\x01\\x1B\\x09"},
    {"a\\.b", "", "axb a.b", "4|a.b"},
    {"x\\1", "", "x\x01", "no"},
    {"a{b", "", "a{b", "0|a{b"},
    {"a{,2}", "", "a{,2}", "0|a{,2}"},

    // Any character, classes and escapes.
    {"a.c", "", "a\nc", "no"},
    {"a.c", "", "a\0c"s, "0|a\\0c"},
    {"[abc]+", "", "xxcabz", "2|cab"},
    {"[^abc]+", "", "abxy\nc", "2|xy\\n"},
    {"[]a]+", "", "x]a]", "1|]a]"},
    {"[-a]+", "", "x-a", "1|-a"},
    {"[a-]+", "", "x-a", "1|-a"},
    {"[\\w-z]+", "", "..q-z", "2|q-z"},
    {"[a-\\d]+", "", "..a-5", "2|a-5"},
    {"[a-c]+", "", "dabcd", "1|abc"},
    {"[\\s]", "", "\v", "no"},
    {"[\\s]+", "", "x \t\r\f\n", "1| \\x09\\x0D\\x0C\\n"},
    {"[\\n\\t]+", "", "a\n\t", "1|\\n\\x09"},
    {"[\\8]+", "", "x8\0"s, "1|8\\0"},
    {"[\\x41]", "", "A", "0|A"},
    {"\\s", "", "\v", "0|\\x0B"},
    {"\\S", "", "\0"s, "no"},
    {"\\S+", "", "a\0b"s, "0|a\\0b"},
    {"\\w+", "", "  ab_9\xe9", "2|ab_9"},
    {"\\W+", "", "ab \xe9-c", "2| \\xE9-"},
    {"\\d+", "", "ab123c", "2|123"},
    {"\\D+", "", "12ab3", "2|ab"},
    {"\\d", "", "\xb2", "no"},

    // Anchors and line ends. A leading ^ tries later lines only under $*.
    {"^b", "", "a\nb", "no"},
    {"^b", "m", "a\nb", "2|b"},
    {"^b", "", "b\na", "0|b"},
    {"^$", "", "a\n", "no"},
    {"^$", "m", "a\n", "no"},
    {"^$", "m", "a\n\n", "2|"},
    {"x^b", "", "x\nb", "no"},
    {"\\n^b", "", "x\nb", "1|\\nb"},
    {"b$", "", "ab\n", "1|b"},
    {"b$", "", "b\nc", "no"},
    {"b$", "m", "b\nc", "0|b"},
    {"a$", "", "a\n\n", "no"},
    {"a*$", "", "aa\n", "0|aa"},
    {".*foo", "", "x\nbarfoo", "2|barfoo"},
    {".*foo", "", "foo", "0|foo"},
    {"^.*foo", "", "x\nbarfoo", "no"},
    {"^a", "2", "xxa", "no"},
    {"^a", "m2", "x\na", "2|a"},
    {"^a", "m2", "xxa", "no"},
    {"\\bfoo\\b", "", "a foo b", "2|foo"},
    {"\\bfoo", "", "afoo", "no"},
    {"\\Bo", "", "foo", "1|o"},
    {"\\b", "", "   ", "no"},
    {"x\\b", "", "ax", "1|x"},
    {"\\B", "", "ab", "1|"},
    {"\\bb", "1", "ab", "no"},

    // Alternation, groups and back-references.
    {"foo|bar", "", "xxbarfoo", "2|bar"},
    {"a|ab|abc", "", "abc", "0|a"},
    {"(a)|b\\1", "", "ba", "1|a|a"},
    {"(a)c|ab\\1", "", "aba", "no"},
    {"(a)b|ac", "", "ac", "0|ac|~"},
    {"(a|b)*c", "", "abbac", "0|abbac|a"},
    {"(a)(b)?(c)", "", "ac", "0|ac|a|~|c"},
    {"((a)|b)+", "", "ab", "0|ab|b|a"},
    {"(a*)?", "", "aaa", "0|aaa|aaa"},
    {"(a)\\1", "", "xaab", "1|aa|a"},
    {"(a+)b\\1", "", "aaabaa", "1|aabaa|aa"},
    {"(a)|\\1x", "", "x", "no"},
    {"()\\1x", "", "x", "0|x|"},
    {"(a|b\\1)+", "", "aba", "0|aba|a"},
    {"((a|b\\2)z)+", "", "azbz", "0|az|az|a"},
    {"(x+x+)+y", "", "xxxxy", "0|xxxxy|xxxx"},
    {"(x+x+)+y", "", "xxxxx", "no"},

    // Repeats and counted forms.
    {"x+y", "", "xxxy", "0|xxxy"},
    {"x+y", "", "axxzxy", "4|xy"},
    {"\\d+x", "", "12a34x", "3|34x"},
    {"a{2,0}", "", "a", "no"},
    {"a{2,0}", "", "aaaa", "0|aaaa"},
    {"a{0}", "", "aaa", "0|aaa"},
    {"a{0,0}", "", "aaa", "0|aaa"},
    {"a{2,3}", "", "aaaa", "0|aaa"},
    {"a{2}", "", "aba", "no"},
    {"a{1}b", "", "aab", "1|ab"},
    {"[ab]{2,3}", "", "xabab", "1|aba"},
    {"(ab){2,3}", "", "abababab", "0|ababab|ab"},
    {"(ab){2}", "", "ab", "no"},
    {"(ab){2,2}", "", "ababab", "0|abab|ab"},
    {"(ab){1,1}", "", "abab", "0|ab|ab"},
    {"(ab){0,2}x", "", "ababx", "0|ababx|ab"},
    {"(ab){0,1}x", "", "x", "0|x|~"},
    {"(ab){2,}", "", "abababab", "0|abababab|ab"},
    {"((ab){2}){2}", "", "abababab", "0|abababab|abab|ab"},
    {"((ab){2}){0,2}c", "", "ababababc", "0|ababababc|abab|ab"},
    {"^{2}a", "", "a", "0|a"},
    {"(a|b){3}c", "", "abbac", "1|bbac|a"},
    {".*bar", "", "foobarbaz", "0|foobar"},
    {"a.*b", "", "a\nb", "no"},
    {"a?b", "", "b", "0|b"},

    // Case folding: the groups read the subject as it was.
    {"AB", "i", "xaBy", "1|aB"},
    {"ab", "i", "xABy", "1|AB"},
    {"[A-C]+", "i", "xbCa", "1|bCa"},
    {"(A)\\1", "i", "aA", "0|aA|a"},
    {"word", "is", "a WORD", "2|WORD"},

    // The minimum end: no match may end where the search starts.
    {"x*", "e", "abc", "1|"},
    {"b*|a", "e", "a", "0|a"},
    {"a*", "e", "aab", "0|aa"},
    {"", "", "abc", "0|"},
    {"", "e", "abc", "1|"},

    // A counted repeat of a width-less atom cannot be counted.
    {"(a)\\1{2}", "", "xa", "error: /(a)\\1{2}/: internal regexp foulup"},
    {"(a)\\1{2}", "", "xb", "no"},
    {"\\b{2}", "", "a", "error: /\\b{2}/: internal regexp foulup"},
};

TEST(RegexMatch, Table) {
  for (const MatchCase& c : match_cases) {
    EXPECT_EQ(run_case(c), c.expected)
        << "pattern /" << c.pattern << "/ options \"" << c.options << "\" subject \""
        << regex_test::shown(c.subject.data(), c.subject.size()) << "\"";
  }
}

// The whole subject is copied when groups are read later; the copy keeps the letter case.
TEST(RegexMatch, SavedCopyOutlivesTheSubject) {
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("(b+)", 0, &rx), "");
  std::string subject = "abbc";
  ASSERT_EQ(
      match_pattern(rx, subject.data(), subject.data() + 4, subject.data(), 0, nullptr, false), 1);
  subject = "zzzz";
  ASSERT_NE(rx->saved_subject, nullptr);
  EXPECT_EQ(std::string(rx->group_start[1], rx->group_end[1]), "bb");
  EXPECT_EQ(rx->subject_end - rx->subject_begin, 4);
  // Matching in the saved copy itself reuses it.
  char* saved = rx->saved_subject;
  ASSERT_EQ(match_pattern(rx, saved + 3, saved + 4, saved, 0, nullptr, false), 0);
  ASSERT_EQ(match_pattern(rx, saved, saved + 4, saved, 0, nullptr, false), 1);
  EXPECT_EQ(rx->saved_subject, saved);
  release_pattern(rx);
}

TEST(RegexMatch, SafeBaseLeavesPositionsInTheSubject) {
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("(b+)", 0, &rx), "");
  std::string subject = "abbc";
  ASSERT_EQ(match_pattern(rx, subject.data(), subject.data() + 4, subject.data(), 0, nullptr, true),
            1);
  EXPECT_EQ(rx->saved_subject, nullptr);
  EXPECT_EQ(rx->group_start[1], subject.data() + 1);
  EXPECT_EQ(rx->last_group, 1);
  release_pattern(rx);
}

TEST(RegexMatch, LastGroupIsTheHighestThatClosed) {
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("(a)|(b)(c)?", 0, &rx), "");
  std::string subject = "b";
  ASSERT_EQ(match_pattern(rx, subject.data(), subject.data() + 1, subject.data(), 0, nullptr, true),
            1);
  EXPECT_EQ(rx->last_group, 2);
  release_pattern(rx);
}

// A variable-offset must string that is found 100 times without the score going up is retired
// on the next check.
TEST(RegexMatch, MustStringRetires) {
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("a.*bc", 0, &rx), "");
  ASSERT_NE(rx->must_string, nullptr);
  EXPECT_EQ(rx->must_offset, -1);
  std::string subject = "abc";
  char* s = subject.data();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(match_pattern(rx, s, s + 3, s, 0, nullptr, true), 1);
  ASSERT_NE(rx->must_string, nullptr);
  EXPECT_EQ(rx->must_string->u.score, 0);
  ASSERT_EQ(match_pattern(rx, s, s + 3, s, 0, nullptr, true), 1);
  EXPECT_EQ(rx->must_string, nullptr);
  // Each failed check raises the score again.
  REGEXP* other;
  ASSERT_EQ(compile_or_error("a.*bc", 0, &other), "");
  std::string miss = "axx";
  ASSERT_EQ(match_pattern(other, miss.data(), miss.data() + 3, miss.data(), 0, nullptr, true), 0);
  EXPECT_EQ(other->must_string->u.score, 101);
  release_pattern(other);
  release_pattern(rx);
}

// A back-reference to a group the pattern lacks never sees the groups of an earlier match.
TEST(RegexMatch, NoGroupsLeftFromAnEarlierPattern) {
  REGEXP* nine;
  REGEXP* ref;
  ASSERT_EQ(compile_or_error("(a)(b)(c)(d)(e)(f)(g)(h)(i)", 0, &nine), "");
  ASSERT_EQ(compile_or_error("x\\9", 0, &ref), "");
  std::string first = "abcdefghi";
  std::string second = "xi";
  ASSERT_EQ(match_pattern(nine, first.data(), first.data() + 9, first.data(), 0, nullptr, true), 1);
  EXPECT_EQ(match_pattern(ref, second.data(), second.data() + 2, second.data(), 0, nullptr, true),
            0);
  release_pattern(nine);
  release_pattern(ref);
}

// A fatal error in the middle of a walk leaves no group behind for the next match.
TEST(RegexMatch, NoGroupsLeftByAFatalWalk) {
  REGEXP* bad;
  REGEXP* ref;
  ASSERT_EQ(compile_or_error("(a)\\1{2}", 0, &bad), "");
  ASSERT_EQ(compile_or_error("x\\1", 0, &ref), "");
  std::string subject = "xa";
  char* s = subject.data();
  {
    CatchFatal guard;
    EXPECT_THROW(match_pattern(bad, s, s + 2, s, 0, nullptr, true), FatalError);
  }
  EXPECT_EQ(match_pattern(ref, s, s + 2, s, 0, nullptr, true), 0);
  release_pattern(bad);
  release_pattern(ref);
}

// Study tables of a subject: the first offset of each byte and the distance to its next one.
// The tables an earlier study left are put back afterwards.
struct Studied {
  std::vector<int16_t> next;
  int16_t* saved_next = study_tables.next;
  uint32_t saved_size = study_tables.next_size;
  explicit Studied(const std::string& text) : next(text.size() + 1, 0) {
    for (int16_t& f : study_tables.first) f = -1;
    for (int i = static_cast<int>(text.size()) - 1; i >= 0; --i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (study_tables.first[c] >= 0) next[i] = static_cast<int16_t>(study_tables.first[c] - i);
      study_tables.first[c] = static_cast<int16_t>(i);
    }
    study_tables.next = next.data();
    study_tables.next_size = static_cast<uint32_t>(next.size());
  }
  ~Studied() {
    study_tables.next = saved_next;
    study_tables.next_size = saved_size;
  }
};

// The must string of a studied subject is looked up in the study tables.
TEST(RegexMatch, StudiedSubjects) {
  const struct {
    const char* pattern;
    unsigned flags;
    const char* subject;
    const char* expected;
  } cases[] = {
      {"a.*xyz", 0, "qa..xyz", "1|a..xyz"},
      {"a.*xyz", 0, "qa..xy", "no"},
      // One-byte must strings, with and without a skip table.
      {"[ab].*q", COMPILE_STUDIED, "xa..xy", "no"},
      {"[ab].*q", COMPILE_STUDIED, "xa..qy", "1|a..q"},
      {"[ab].*q", 0, "xa..qy", "1|a..q"},
      {"A.*XYZ", COMPILE_FOLD, "qa..xYz", "1|a..xYz"},
  };
  for (const auto& c : cases) {
    REGEXP* rx;
    ASSERT_EQ(compile_or_error(c.pattern, c.flags, &rx), "");
    ASSERT_NE(rx->must_string, nullptr) << c.pattern;
    std::string subject = c.subject;
    Studied tables(subject);
    STRVAL* value = str_make(subject.data(), static_cast<uint32_t>(subject.size()));
    char* s = value->text;
    int r = match_pattern(rx, s, s + value->length, s, 0, value, true);
    EXPECT_EQ(describe_match(rx, s, r), c.expected) << c.pattern << " on " << c.subject;
    str_release(value);
    release_pattern(rx);
  }
}

// Top-level alternatives are looked for by their literals first; a branch literal at a known
// offset moves the first candidate on, one at an unknown offset does not.
TEST(RegexMatch, BranchLiterals) {
  const MatchCase cases[] = {
      {"apple|banana|cherry", "", "a fine banana", "7|banana"},
      {"apple|banana|cherry", "", "a fine bananx", "no"},
      {"xa*pple|b.*nana", "", "bnanana xpple", "0|bnanana"},
      {"\\d+-x|ab", "", "12-x ab", "0|12-x"},
      {"(a)(b)|(c)d", "", "xcd", "1|cd|~|~|c"},
      {"A|BC", "i", "xbc", "1|bc"},
      {"a|b|c|d|e", "", "xxe", "2|e"},
  };
  for (const MatchCase& c : cases) EXPECT_EQ(run_case(c), c.expected) << c.pattern;
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("apple|ba+nana|c.*herry", 0, &rx), "");
  EXPECT_EQ(rx->branch_count, 3);
  EXPECT_EQ(rx->branch_offsets[0], 0);
  EXPECT_EQ(rx->branch_offsets[1], -1);
  EXPECT_EQ(std::string(rx->branch_literals[2]->text), "herry");
  release_pattern(rx);
  ASSERT_EQ(compile_or_error("apple|a*|cherry", 0, &rx), "");
  EXPECT_EQ(rx->branch_count, 0);  // a branch without a literal
  release_pattern(rx);
}

TEST(RegexMatch, NullArgumentsAreFatal) {
  CatchFatal guard;
  EXPECT_THROW(match_pattern(nullptr, nullptr, nullptr, nullptr, 0, nullptr, true), FatalError);
  EXPECT_EQ(last_message(), "NULL regexp parameter");
  EXPECT_THROW(compile_pattern(nullptr, nullptr, 0), FatalError);
  EXPECT_EQ(last_message(), "NULL regexp argument");
}

TEST(RegexMatch, DamagedProgramsAreFatal) {
  REGEXP* rx;
  ASSERT_EQ(compile_or_error("ab", 0, &rx), "");
  std::string subject = "ab";
  char* s = subject.data();
  CatchFatal guard;
  rx->program[5] = 99;  // the RX_TEXT node
  EXPECT_THROW(match_pattern(rx, s, s + 2, s, 0, nullptr, true), FatalError);
  EXPECT_EQ(last_message(), "/ab/: regexp memory corruption");
  rx->program[0] = 0;
  EXPECT_THROW(match_pattern(rx, s, s + 2, s, 0, nullptr, true), FatalError);
  EXPECT_EQ(last_message(), "/ab/: corrupted regexp program");
  release_pattern(rx);
}

}  // namespace
}  // namespace vesk
