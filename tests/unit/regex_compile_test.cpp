// Compiling: the error messages, the program layout (through the dump) and the literal data.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "regex/regexp.h"
#include "regex_harness.h"
#include "values/strval.h"

namespace vesk {
namespace {

using regex_test::compile_or_error;
using regex_test::take_text;

// expected is the message without the "error: " that compile_or_error puts in front.
struct ErrorCase {
  std::string pattern;
  const char* expected;
};

// The messages about {n,m}, {0} and {n,0} stand alone, while the others quote the pattern between
// slashes. A repeat after a repeat is refused even for {1}, and an unbounded repeat is refused
// when its operand can match nothing, since it could loop without advancing. Ten nested {9} ask
// for 9^10 = 3486784401 copies, so the size limit has to stop the expansion long before it is
// complete.
const ErrorCase error_cases[] = {
    {"a{3,2}", "Can't do {n,m} with n > m"},
    {"(ab){2,0}", "Can't do {n,m} with n > m"},
    {"(ab){3,2}", "Can't do {n,m} with n > m"},
    {"(ab){0}", "Can't do {0}"},
    {"(ab){0,0}", "Can't do {n,0}"},
    {"a{2}*", "/a{2}*/: nested *?+ in regexp"},
    {"a**", "/a**/: nested *?+ in regexp"},
    {"(ab){1}+", "/(ab){1}+/: nested *?+ in regexp"},
    {"a+{2}", "/a+{2}/: nested *?+ in regexp"},
    {"*a", "/*a/: ?+* follows nothing in regexp"},
    {"a|?", "/a|?/: ?+* follows nothing in regexp"},
    {"(+)", "/(+)/: ?+* follows nothing in regexp"},
    {"a\\", "/a\\/: trailing \\ in regexp"},
    {"\\", "/\\/: trailing \\ in regexp"},
    {"a\\c", "/a\\c/: trailing \\ in regexp"},
    {"[\\c", "/[\\c/: trailing \\ in regexp"},
    {"(a", "/(a/: unmatched () in regexp"},
    {"a)", "/a)/: unmatched () in regexp"},
    {"(a))", "/(a))/: unmatched () in regexp"},
    {"[a", "/[a/: unmatched [] in regexp"},
    {"[", "/[/: unmatched [] in regexp"},
    {"[]", "/[]/: unmatched [] in regexp"},
    {"[a\\", "/[a\\/: unmatched [] in regexp"},
    {"[z-a]", "/[z-a]/: invalid [] range in regexp"},
    {"(a*)*", "/(a*)*/: regexp *+ operand could be empty"},
    {"((a)*)*", "/((a)*)*/: regexp *+ operand could be empty"},
    {"(a|)+", "/(a|)+/: regexp *+ operand could be empty"},
    {"(a?b?){0,}", "/(a?b?){0,}/: regexp *+ operand could be empty"},
    {"^*", "/^*/: regexp *+ operand could be empty"},
    {"\\b+", "/\\b+/: regexp *+ operand could be empty"},
    {"\\1*", "/\\1*/: regexp *+ operand could be empty"},
    {"a{32768}", "/a{32768}/: count too big in regexp"},
    {"(a){1,40000}", "/(a){1,40000}/: count too big in regexp"},
    {"((((((((((a){9}){9}){9}){9}){9}){9}){9}){9}){9}){9}",
     "/((((((((((a){9}){9}){9}){9}){9}){9}){9}){9}){9}){9}/: regexp too big"},
};

TEST(RegexCompile, Errors) {
  for (const ErrorCase& c : error_cases) {
    REGEXP* rx;
    std::string got = compile_or_error(c.pattern, 0, &rx);
    // Released before the check, so a pattern that compiles against expectation is not leaked.
    // After an error rx is null, which release_pattern accepts.
    release_pattern(rx);
    EXPECT_EQ(got, std::string("error: ") + c.expected) << "pattern /" << c.pattern << "/";
  }
}

std::string repeated(const std::string& text, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += text;
  return out;
}

// Limits from the pattern text: too many groups, a program too big for 16-bit links. A long
// pattern's message is cut to the message buffer.
TEST(RegexCompile, OverTheLimits) {
  // The first two cases lie one past what AtTheLimits accepts: 128 groups and 8190 dots. In the
  // third, the size is reported although the text also ends in an unmatched parenthesis. The
  // fourth is short and has just 40 groups, but its nested {99} multiply the copies beyond the
  // limit.
  const std::pair<std::string, const char*> cases[] = {
      {std::string(128, '(') + std::string(128, ')'), "too many groups in regexp"},
      {std::string(8190, '.'), "regexp too big"},
      {"x" + std::string(16400, '.') + "(", "regexp too big"},
      {std::string(40, '(') + "a{1,2}" + repeated("){99}", 40), "regexp too big"},
  };
  for (const auto& [pattern, message] : cases) {
    REGEXP* rx;
    std::string got = compile_or_error(pattern, 0, &rx);
    std::string whole = "error: /" + pattern + "/: " + message;
    // Short messages are compared whole. For the patterns of thousands of characters only the
    // first 100 are compared, and the length shows that the message was cut near the buffer's end
    // rather than early.
    if (whole.size() < 900) {
      EXPECT_EQ(got, whole);
    } else {
      EXPECT_EQ(got.substr(0, 100), whole.substr(0, 100));
      EXPECT_GT(got.size(), 900u);
    }
    EXPECT_EQ(rx, nullptr);
  }
}

// Patterns at a limit that still compile.
TEST(RegexCompile, AtTheLimits) {
  const std::string ok[] = {
      std::string(127, '(') + "a" + std::string(127, ')'),
      "a{32767}",
      "(a)\\127",
      std::string(8189, '.'),
  };
  for (const std::string& pattern : ok) {
    REGEXP* rx;
    // An empty result means success. The failure output shows 40 characters because one pattern
    // here has 8189.
    EXPECT_EQ(compile_or_error(pattern, 0, &rx), "") << pattern.substr(0, 40);
    release_pattern(rx);
  }
}

// program is the expected dump, one node a line: its position, its kind, its operand and, after
// the arrow, the position of the node that its link leads to.
struct LayoutCase {
  const char* pattern;
  unsigned flags;
  const char* program;
};

// Positions follow from node sizes. ALT takes 4 bytes, so the first TEXT is at 5; a TEXT takes 4
// bytes, its letters and one more, rounded up to even, so "abc" ends at 13 and "a" at 11. An ALT
// links to the next alternative, or past the group if it is the last. A one-character operand gets
// STAR or COUNT, while a group is written out in copies: in (ab){2,3} two are required and the
// third is an alternative to EMPTY. LOOP is the link that leads backwards.
const LayoutCase layout_cases[] = {
    {"abc", 0,
     "1 ALT ->13\n"
     "5 TEXT \"abc\" ->13\n"
     "13 END\n"},
    {"a|b", 0,
     "1 ALT ->11\n"
     "5 TEXT \"a\" ->21\n"
     "11 ALT ->21\n"
     "15 TEXT \"b\" ->21\n"
     "21 END\n"},
    {"AbC", COMPILE_FOLD,
     "1 ALT ->13\n"
     "5 TEXT \"abc\" ->13\n"
     "13 END\n"},
    {"x*y", 0,
     "1 ALT ->21\n"
     "5 STAR ->15\n"
     "9 TEXT \"x\"\n"
     "15 TEXT \"y\" ->21\n"
     "21 END\n"},
    {"a{2,3}", 0,
     "1 ALT ->19\n"
     "5 COUNT {2,3} ->19\n"
     "13 TEXT \"a\"\n"
     "19 END\n"},
    {"[ab]{2,3}", 0,
     "1 ALT ->49\n"
     "5 COUNT {2,3} ->49\n"
     "13 CLASS [ab]\n"
     "49 END\n"},
    // Each copy of a group keeps its number: (ab)(ab)(ab|) .
    {"(ab){2,3}", 0,
     "1 ALT ->89\n"
     "5 OPEN 1 ->11\n"
     "11 ALT ->23\n"
     "15 TEXT \"ab\" ->23\n"
     "23 CLOSE 1 ->29\n"
     "29 OPEN 1 ->35\n"
     "35 ALT ->47\n"
     "39 TEXT \"ab\" ->47\n"
     "47 CLOSE 1 ->53\n"
     "53 ALT ->81\n"
     "57 OPEN 1 ->63\n"
     "63 ALT ->75\n"
     "67 TEXT \"ab\" ->75\n"
     "75 CLOSE 1 ->85\n"
     "81 ALT ->85\n"
     "85 EMPTY ->89\n"
     "89 END\n"},
    {"(a)*b", 0,
     "1 ALT ->49\n"
     "5 ALT ->35\n"
     "9 OPEN 1 ->15\n"
     "15 ALT ->25\n"
     "19 TEXT \"a\" ->25\n"
     "25 CLOSE 1 ->31\n"
     "31 LOOP ->5\n"
     "35 ALT ->39\n"
     "39 EMPTY ->43\n"
     "43 TEXT \"b\" ->49\n"
     "49 END\n"},
    {"(a)+", 0,
     "1 ALT ->43\n"
     "5 OPEN 1 ->11\n"
     "11 ALT ->21\n"
     "15 TEXT \"a\" ->21\n"
     "21 CLOSE 1 ->27\n"
     "27 ALT ->35\n"
     "31 LOOP ->5\n"
     "35 ALT ->39\n"
     "39 EMPTY ->43\n"
     "43 END\n"},
    {"[^\\n]\\1\\w\\b$", 0,
     "1 ALT ->59\n"
     "5 CLASS [^\\x0A] ->41\n"
     "41 BACKREF 1 ->47\n"
     "47 WORD ->51\n"
     "51 BOUNDARY ->55\n"
     "55 LINE_END ->59\n"
     "59 END\n"},
};

TEST(RegexCompile, ProgramLayout) {
  for (const LayoutCase& c : layout_cases) {
    REGEXP* rx;
    ASSERT_EQ(compile_or_error(c.pattern, c.flags, &rx), "") << c.pattern;
    EXPECT_EQ(take_text(dump_program(rx)), c.program) << "pattern /" << c.pattern << "/";
    // Byte 0 holds the magic number, which is why the first node is at position 1.
    EXPECT_EQ(rx->program[0], RX_MAGIC);
    release_pattern(rx);
  }
}

// Every node sits at an odd position (so its link and 16-bit operands are at even ones), and a
// 200-character literal takes two nodes.
TEST(RegexCompile, NodesAtOddPositions) {
  std::string literal(200, 'q');
  REGEXP* rx;
  ASSERT_EQ(compile_or_error(literal, 0, &rx), "");
  std::string dump = take_text(dump_program(rx));
  // The closing quote is part of the search, so the node must hold exactly 127 letters. The second
  // node takes the other 73.
  EXPECT_NE(dump.find("5 TEXT \"" + std::string(127, 'q') + "\""), std::string::npos);
  EXPECT_NE(dump.find(" TEXT \"" + std::string(73, 'q') + "\""), std::string::npos);
  // The starting literal is the first node's text alone, while the required literal is joined
  // across both nodes and has all 200 letters.
  EXPECT_EQ(take_text(dump_literal_data(rx)), "anchor 0 literal \"" + std::string(127, 'q') +
                                                  "\" skip must \"" + literal +
                                                  "\" offset 0 skip min 200 groups 0");
  release_pattern(rx);
}

// data is the expected summary used to reject subjects early: the anchor kind, how a match starts,
// the text it must contain with its offset, the least length and the number of groups.
struct LiteralCase {
  const char* pattern;
  unsigned flags;
  const char* data;
};

// A start that is not literal text is given as a node position, as for [ab]cde: node 5, then "cde"
// at offset 1. Offset -1 means that the distance from the start varies, as after x+. min is a
// lower bound and may be below the true minimum: x+y gives 1, and the back reference in (a)(b)\2
// adds nothing to 2. Alternatives at the top level leave no literal at all. A single letter gets
// skip only when studied or folded, and tail appears where the required text stands right before
// $.
const LiteralCase literal_cases[] = {
    {"^foo", 0, "anchor 1 literal \"foo\" skip min 3 groups 0"},
    {".*foo", 0, "anchor 5 must \"foo\" offset -1 skip min 3 groups 0"},
    {"^.*foo", 0, "anchor 1 must \"foo\" offset -1 skip min 3 groups 0"},
    {"x+y", 0, "anchor 2 literal \"x\" must \"y\" offset -1 min 1 groups 0"},
    {"\\d+x", 0, "anchor 2 node 9 must \"x\" offset -1 min 2 groups 0"},
    {"foo|bar", 0, "anchor 0 min 0 groups 0"},
    {"ab[xy]cd", 0, "anchor 0 literal \"ab\" skip min 5 groups 0"},
    {"a.*bcd$", 0, "anchor 0 literal \"a\" must \"bcd\" offset -1 skip tail min 4 groups 0"},
    {"a", 0, "anchor 0 literal \"a\" min 1 groups 0"},
    {"a", COMPILE_STUDIED, "anchor 0 literal \"a\" skip min 1 groups 0"},
    {"a", COMPILE_FOLD, "anchor 0 literal \"a\" skip min 1 groups 0"},
    {"[ab]cde", 0, "anchor 0 node 5 must \"cde\" offset 1 skip min 4 groups 0"},
    {"(\\d+)-(\\d+)", 0, "anchor 2 node 19 must \"-\" offset -1 min 3 groups 2"},
    {"\\bfoo", 0, "anchor 0 node 5 must \"foo\" offset 0 skip min 3 groups 0"},
    {"(a)(b)\\2", 0, "anchor 0 literal \"a\" must \"ab\" offset 0 skip min 2 groups 2"},
    {"(a+)\\1", 0, "anchor 0 literal \"a\" min 0 groups 1"},
    {"(a+)x", 0, "anchor 2 literal \"a\" must \"x\" offset -1 min 1 groups 1"},
    {"a(b|c)d", 0, "anchor 0 literal \"a\" must \"d\" offset -1 min 2 groups 1"},
    {"(foo)$", 0, "anchor 0 literal \"foo\" skip min 3 groups 1"},
    {"x(foo)$", 0, "anchor 0 literal \"x\" must \"xfoo\" offset 0 skip tail min 4 groups 1"},
    {"a{3}[bc]{2,}", 0, "anchor 0 literal \"a\" min 2 groups 0"},
};

TEST(RegexCompile, LiteralData) {
  for (const LiteralCase& c : literal_cases) {
    REGEXP* rx;
    ASSERT_EQ(compile_or_error(c.pattern, c.flags, &rx), "") << c.pattern;
    EXPECT_EQ(take_text(dump_literal_data(rx)), c.data) << "pattern /" << c.pattern << "/";
    release_pattern(rx);
  }
}

// The pattern text handed in is not changed by the expansion of counted repeats.
TEST(RegexCompile, TextLeftAsGiven) {
  // A counted group is compiled by repeating its text, here up to five times, so the caller's
  // string and rx->source are both checked for the original form.
  std::string pattern = "(ab){3,5}c";
  std::string copy = pattern;
  REGEXP* rx;
  ASSERT_EQ(compile_or_error(pattern, 0, &rx), "");
  EXPECT_EQ(pattern, copy);
  EXPECT_EQ(std::string(rx->source), copy);
  EXPECT_EQ(rx->source_length, copy.size());
  // The copies share one number, so the expansion does not raise the group count.
  EXPECT_EQ(rx->group_count, 1);
  release_pattern(rx);
}

}  // namespace
}  // namespace vesk
