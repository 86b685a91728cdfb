// Substring searches: plain, bounded, reverse, skip table (fold, TAIL, long texts), studied.
#include "driver/search.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/memory.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// Checks the search routines from plain scans to compiled and studied ones, then the text, number
// and environment helpers that go with them. A compiled value carries its skip table behind its
// text, and the fixture keeps such values in a list that TearDown releases. Studied searches also
// depend on the global study_tables, which study() must fill for the subject beforehand. Matches
// are compared as offsets, with -1 for none.
class SearchTest : public ValuesTest {
 protected:
  // The fixture owns the result, so callers must not release it. TAIL is added after compiling
  // because it only restricts where a match may end and leaves the table as it is.
  STRVAL* compiled(const std::string& text, bool fold, bool tail = false) {
    STRVAL* v = str_make(text.data(), static_cast<uint32_t>(text.size()));
    compile_for_search(v, fold);
    if (tail) v->flags |= TAIL;
    made.push_back(v);
    return v;
  }
  // Offset of the skip-table match in subject, or -1.
  long find(const std::string& subject, STRVAL* v) {
    const char* at = skip_search(subject.data(), subject.data() + subject.size(), v);
    return at ? at - subject.data() : -1;
  }
  void TearDown() override {
    for (STRVAL* v : made) str_release(v);
    ValuesTest::TearDown();
  }
  std::vector<STRVAL*> made;
};

// The table begins after the text and its closing NUL: for "abca" the NUL is at offset 4 and the
// table starts at 5. Index it with unsigned bytes, since a negative char would read in front of
// it.
const unsigned char* table_of(STRVAL* v) {
  return reinterpret_cast<const unsigned char*>(v->text) + v->length + 1;
}

TEST_F(SearchTest, PlainSearches) {
  EXPECT_STREQ(find_text("hello", "ll"), "llo");
  EXPECT_STREQ(find_text("hello", ""), "hello");
  EXPECT_STREQ(find_text("hello", nullptr), "hello");
  EXPECT_EQ(find_text("hello", "lo!"), nullptr);

  // The NUL bytes inside subject and word show that the range searches go by their end pointers.
  // "b\0c" stands at offsets 1 and 5, so the forward and the backward search give different
  // answers.
  const char subject[] = "ab\0cab\0c";
  const char* end = subject + 8;
  const char word[] = "b\0c";
  EXPECT_EQ(find_in_range(subject, end, word, word + 3), subject + 1);
  EXPECT_EQ(find_last_in_range(subject, end, word, word + 3), subject + 5);
  EXPECT_EQ(find_in_range(subject, subject + 2, word, word + 3), nullptr) << "subject shorter";
  EXPECT_EQ(find_last_in_range(subject, subject + 2, word, word + 3), nullptr);
  EXPECT_EQ(find_in_range(subject, end, word, word), subject);
  const char x[] = "x";
  EXPECT_EQ(find_last_in_range(subject, end, x, x + 1), nullptr);
  EXPECT_EQ(find_last_in_range(subject, end, word, word), end) << "an empty word at the end";
}

TEST_F(SearchTest, SkipTableEntries) {
  // An entry is the distance from a byte's last occurrence to the end of the text. In "abca" the
  // final 'a' gives 0, 'c' gives 1 and 'b' gives 2; absent bytes get the full length, 4.
  STRVAL* v = compiled("abca", false);
  const unsigned char* t = table_of(v);
  EXPECT_EQ(t['a'], 0);
  EXPECT_EQ(t['c'], 1);
  EXPECT_EQ(t['b'], 2);
  EXPECT_EQ(t['x'], 4);
  EXPECT_EQ(t[0], 4);
  EXPECT_EQ(t['A'], 4) << "no fold";
  EXPECT_TRUE(v->flags & SKIPTAB);
  EXPECT_FALSE(v->flags & FOLD);
  EXPECT_EQ(v->text[4], '\0');

  // With fold, both cases of a letter share one entry, whichever case the text uses.
  STRVAL* folded = compiled("aBcA", true);
  const unsigned char* f = table_of(folded);
  EXPECT_EQ(f['a'], 0);
  EXPECT_EQ(f['A'], 0);
  EXPECT_EQ(f['b'], 2);
  EXPECT_EQ(f['B'], 2);
  EXPECT_TRUE(folded->flags & FOLD);

  // Entries are single bytes, so distances wrap: 'z' is 299 away and is stored as 43, and the
  // length 300 is stored as 44.
  std::string long_text(300, 'x');
  long_text[299] = 'y';
  long_text[0] = 'z';
  STRVAL* longer = compiled(long_text, false);
  const unsigned char* l = table_of(longer);
  EXPECT_EQ(l['z'], 299 % 256);
  EXPECT_EQ(l['q'], 300 % 256) << "absent bytes hold the length modulo 256";
}

TEST_F(SearchTest, RarestCharacterAndItsOffset) {
  // The rarest byte is the one with the lowest rank in frequency_table. It is kept in kind and its
  // position in rare_offset, which gives a studied search the byte to look up.
  STRVAL* the = compiled("the", false);
  EXPECT_EQ(the->kind, 'h');
  EXPECT_EQ(the->rare_offset, 1);
  STRVAL* queue = compiled("aqq", false);
  EXPECT_EQ(queue->kind, 'q');
  EXPECT_EQ(queue->rare_offset, 1) << "the first of equal ranks";
  STRVAL* fold = compiled("Qa", true);
  EXPECT_EQ(fold->kind, 'Q');
  EXPECT_EQ(fold->rare_offset, 0);
  std::string far(300, 'e');
  far[280] = 'x';
  STRVAL* far_value = compiled(far, false);
  EXPECT_EQ(far_value->kind, 'x');
  EXPECT_EQ(far_value->rare_offset, 280) << "offsets beyond 255 are kept whole";
  EXPECT_EQ(far_value->state, STATE_NORMAL) << "state keeps its own meanings";
}

TEST_F(SearchTest, FrequencyRanks) {
  EXPECT_EQ(frequency_table[' '], 255);
  EXPECT_EQ(frequency_table['e'], 255);
  EXPECT_EQ(frequency_table['t'], 254);
  EXPECT_EQ(frequency_table['r'], 252);
  EXPECT_EQ(frequency_table['s'], 251);
  EXPECT_EQ(frequency_table['a'], 248);
  EXPECT_EQ(frequency_table['q'], 168);
  EXPECT_EQ(frequency_table[0], 1);
  EXPECT_EQ(frequency_table[1], 2);
  EXPECT_EQ(frequency_table[11], 3);
  EXPECT_EQ(frequency_table[127], 4);
  EXPECT_EQ(frequency_table[128], 5);
  EXPECT_EQ(frequency_table[255], 146);
  // The upper half climbs without a step back from 5 at 128 to 146 at 255, which stays below the
  // 168 of 'q'.
  for (int c = 129; c < 256; c++) EXPECT_GE(frequency_table[c], frequency_table[c - 1]);
  int lowest_text = 255, highest_control = 0;
  for (int c = 0; c < 256; c++) {
    bool text = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::strchr(" .,;:'\"-()!?", c);
    // strchr also finds the closing NUL of its string, so byte 0 would count as text without this
    // line.
    if (c == 0) text = false;
    if (text && frequency_table[c] < lowest_text) lowest_text = frequency_table[c];
    if ((c < 32 || c >= 127) && frequency_table[c] > highest_control)
      highest_control = frequency_table[c];
  }
  // Every text character outranks every control or high byte, so a word that holds one of those
  // bytes is looked up by it rather than by a letter.
  EXPECT_GT(lowest_text, highest_control);
  // The table swaps the case of ASCII letters and maps other bytes, such as '@' and 0xe9, to
  // themselves.
  EXPECT_EQ(fold_table['a'], 'A');
  EXPECT_EQ(fold_table['Z'], 'z');
  EXPECT_EQ(fold_table['@'], '@');
  EXPECT_EQ(fold_table[0xe9], 0xe9);
}

TEST_F(SearchTest, SkipSearchWithTail) {
  // A TAIL value matches only at the end of the subject or just before one final newline. So "abc"
  // is found in "xxabc" and "xxabc\n" but not in "xxabcxx".
  EXPECT_EQ(find("xxabcxx", compiled("abc", false)), 2);
  EXPECT_EQ(find("xxabcxx", compiled("abc", false, true)), -1);
  EXPECT_EQ(find("xxabc\n", compiled("abc", false, true)), 2);
  EXPECT_EQ(find("xxabc", compiled("abc", false, true)), 2);
  EXPECT_EQ(find("abc\n", compiled("abc\n", false, true)), 0);
  EXPECT_EQ(find("ab", compiled("abc", false, true)), -1);
  EXPECT_EQ(find("xxABC\n", compiled("abc", true, true)), 2);
  EXPECT_EQ(find("xxABCx", compiled("abc", true, true)), -1);
  interp.values.multiline = true;  // $* lets a TAIL string match anywhere
  EXPECT_EQ(find("xxabcxx", compiled("abc", false, true)), 2);
}

TEST_F(SearchTest, SkipSearchCases) {
  // "aaaab" with "aab" needs steps of one byte, since 'a' has entry 1, and a larger step could
  // pass the match at 2. In "abcabd" the 'c' is absent from "abd", so its entry is the full length
  // 3, which leads straight to the match.
  struct Case {
    const char* subject;
    const char* word;
    bool fold;
    long at;
  } cases[] = {
      {"xxabcxx", "abc", false, 2}, {"abc", "abc", false, 0},  {"ab", "abc", false, -1},
      {"aaaab", "aab", false, 2},   {"xAbCx", "abc", true, 1}, {"xAbCx", "abc", false, -1},
      {"abcabd", "abd", false, 3},  {"", "a", false, -1},      {"zzzz", "z", false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(find(c.subject, compiled(c.word, c.fold)), c.at) << c.word;
  // A value without a skip table falls back to the plain search; no text matches at once.
  STRVAL* plain = str_make("cd", 0);
  EXPECT_EQ(find("abcd", plain), 2);
  str_release(plain);
  STRVAL* empty = str_new(0);
  EXPECT_EQ(find("abcd", empty), 0);
  str_release(empty);
}

// Distances of 256 or more wrap to small entries; every occurrence must still be found, and a
// 0 entry from a wrapped distance must not pass a probe byte that differs from the last one.
TEST_F(SearchTest, LongCompiledTextIsFoundWherever) {
  std::string word;
  // 7 and 26 have no common factor, so all 26 letters appear before the pattern repeats. Each
  // letter therefore also stands close to the end and has a small entry that does not wrap.
  for (int i = 0; i < 300; i++) word += static_cast<char>('a' + (i * 7) % 26);
  word[299] = '!';
  word[299 - 256] = '#';  // its distance, 256, is stored as 0
  STRVAL* v = compiled(word, false);
  EXPECT_EQ(table_of(v)['#'], 0);
  // The '.' filler is absent from the word and has entry 300 - 256 = 44, far less than the true
  // length. The larger starting offsets make the search take many of these short steps.
  for (size_t at : {size_t{0}, size_t{1}, size_t{37}, size_t{700}}) {
    std::string subject(at, '.');
    subject += word;
    subject += std::string(50, '.');
    EXPECT_EQ(find(subject, v), static_cast<long>(at));
    EXPECT_EQ(find(subject.substr(0, at + 300), v), static_cast<long>(at)) << "at the very end";
  }
  std::string near_miss = word;
  // '#' has entry 0 just like the real last byte '!', so only a comparison of the bytes themselves
  // can reject this subject.
  near_miss[299] = '#';
  EXPECT_EQ(find(near_miss, v), -1);
  std::string first_differs = word;
  // Only the first byte differs, so the comparison has to run over the whole word before it fails.
  first_differs[0] = 'Z';
  EXPECT_EQ(find(first_differs, v), -1);

  std::string folded_subject = "--" + word + "--";
  // toupper is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char& c : folded_subject) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(find(folded_subject, compiled(word, true)), 2);
}

// Builds the study tables for subject as the study routine does: first offsets per byte, and
// for each offset the distance to the next one of its byte, or back to 0 when none.
void study(const std::string& subject) {
  std::free(study_tables.next);
  // The extra element keeps the table from being empty when the subject is. Offsets are stored as
  // int16_t, so subjects must stay below 32768 bytes.
  study_tables.next_size = static_cast<uint32_t>(subject.size() + 1);
  study_tables.next = static_cast<int16_t*>(std::calloc(study_tables.next_size, sizeof(int16_t)));
  for (int16_t& f : study_tables.first) f = -1;
  // Going from the end to the start means first already holds the nearest later occurrence when an
  // offset is reached.
  for (long p = static_cast<long>(subject.size()) - 1; p >= 0; p--) {
    unsigned char c = static_cast<unsigned char>(subject[p]);
    int16_t following = study_tables.first[c];
    // For "axa" this stores 2 at offset 0, leading to the second 'a', and -2 at offset 2, leading
    // back to 0. A step that does not go forward marks the end of the chain.
    study_tables.next[p] = static_cast<int16_t>(following >= 0 ? following - p : -p);
    study_tables.first[c] = static_cast<int16_t>(p);
  }
}

TEST_F(SearchTest, TheTableOfALongTextIsCountedWithinTheBlockLimit) {
  // The text and its table together must fit one block: 65277 bytes leave room for the 258
  // more, one byte longer is refused instead of wrapping to a small size.
  std::string fits(65277, 'a');
  STRVAL* v = compiled(fits, false);
  EXPECT_EQ(v->capacity, 65535);
  EXPECT_EQ(table_of(v)['a'], 0);
  // 65277 is 254 * 256 + 253, so an absent byte holds 253.
  EXPECT_EQ(table_of(v)['b'], 65277 & 0xFF);
  std::string too_long(65278, 'a');
  // The exit happens in a child process, so the test run survives it. The size asked for is 65278
  // + 258 = 65536, printed in hexadecimal as 10000.
  EXPECT_EXIT(compiled(too_long, false), testing::ExitedWithCode(1),
              "^Allocation too large: 10000\n$");
}

TEST_F(SearchTest, StudiedSearch) {
  struct Case {
    const char* subject;
    const char* word;
    bool fold;
    long at;
  } cases[] = {
      {"the cat sat on the mat", "mat", false, 19},
      {"the cat", "dog", false, -1},
      {"xhxhthe", "the", false, 4},
      {"hat", "that", false, -1},
      {"hhhh", "hh", false, 0},
      {"xxThE", "the", true, 2},
      {"ma", "mat", false, -1},
  };
  for (const Case& c : cases) {
    // The tables describe only the text studied last, so this must come before each search and use
    // the same subject.
    study(c.subject);
    STRVAL* subject = str_make(c.subject, 0);
    const char* at = studied_search(subject, compiled(c.word, c.fold));
    EXPECT_EQ(at ? at - subject->text : -1, c.at) << c.subject << " / " << c.word;
    str_release(subject);
  }
}

TEST_F(SearchTest, StudiedSearchBeyondOffset255AndWithABrokenTable) {
  std::string word(300, 'e');
  word[280] = 'x';
  // The 'x' bytes stand at 0, 1, 382 and 402. The word has its own at 280, so the first two lie
  // too early for a match and the third gives 382 - 280 = 102.
  std::string text = "xx" + std::string(100, 'e') + word + "x";
  study(text);
  STRVAL* subject = str_make(text.data(), static_cast<uint32_t>(text.size()));
  STRVAL* v = compiled(word, false);
  const char* at = studied_search(subject, v);
  EXPECT_EQ(at ? at - subject->text : -1, 102);
  // An entry that does not lead further ends the walk instead of looping.
  study("axa");
  study_tables.next[1] = -1;
  STRVAL* short_subject = str_make("axa", 0);
  EXPECT_EQ(studied_search(short_subject, compiled("zx", false)), nullptr);
  str_release(subject);
  str_release(short_subject);
}

TEST_F(SearchTest, CopyUntil) {
  // A backslash before the delimiter is dropped and the delimiter copied, while any other escape
  // keeps both characters. In a\\/b the first backslash escapes the second, so the slash at offset
  // 3 ends the copy. Without a delimiter the stop is the end of the text.
  struct Case {
    const char* from;
    const char* copied;
    size_t stop;
  } cases[] = {
      {"a\\/b/c", "a/b", 4}, {"a\\\\/b", "a\\\\", 3}, {"a\\nb/", "a\\nb", 4},
      {"abc", "abc", 3},     {"/x", "", 0},           {"x\\", "x\\", 2},
  };
  for (const Case& c : cases) {
    char dest[32];
    // The odd starting value makes the check fail if the call never sets the count.
    uint32_t written = 99;
    const char* end = c.from + std::strlen(c.from);
    const char* stop = copy_until(dest, sizeof dest, c.from, end, '/', &written);
    EXPECT_STREQ(dest, c.copied) << c.from;
    EXPECT_EQ(written, std::strlen(c.copied));
    EXPECT_EQ(static_cast<size_t>(stop - c.from), c.stop) << c.from;
  }
  // Four bytes hold three characters and the closing NUL, which the written count leaves out.
  char small[4];
  uint32_t written = 0;
  const char* text = "abcdefg/h";
  const char* stop = copy_until(small, sizeof small, text, text + 9, '/', &written);
  EXPECT_STREQ(small, "abc") << "cut to the destination";
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(stop, text + 7) << "the delimiter is still found";
}

TEST_F(SearchTest, OctalAndHexadecimal) {
  int used = 0;
  // The second argument limits how many characters are read, and used reports how many were,
  // counting the 0x prefix. Reading also stops at the first invalid digit: "178" gives octal 17,
  // which is 15, after two characters.
  EXPECT_EQ(read_hex("0x1F", 4, &used), 31u);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(read_hex("1g", 4, &used), 1u);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(read_hex("fFz", 8, &used), 255u);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(read_hex("ff", 1, &used), 15u);
  EXPECT_EQ(used, 1);
  EXPECT_EQ(read_hex("", 4, &used), 0u);
  EXPECT_EQ(used, 0);
  EXPECT_EQ(read_octal("0777", 4, &used), 511);
  EXPECT_EQ(used, 4);
  EXPECT_EQ(read_octal("178", 3, &used), 15);
  EXPECT_EQ(used, 2);
  EXPECT_EQ(read_octal("12345", 2, &used), 10);
  EXPECT_EQ(used, 2);
}

TEST_F(SearchTest, RepeatCopyAndByteOrder) {
  // The zero-filled arrays end the compared strings whether or not repeat_copy writes a
  // terminator.
  char out[16] = {};
  repeat_copy(out, "ab", 2, 3);
  EXPECT_STREQ(out, "ababab");
  char fill[8] = {};
  repeat_copy(fill, "z", 1, 5);
  EXPECT_STREQ(fill, "zzzzz");
  repeat_copy(fill, "q", 1, 0);
  EXPECT_STREQ(fill, "zzzzz");
  EXPECT_EQ(swap16(0x1234), 0x3412);
  EXPECT_EQ(swap32(0x12345678u), 0x78563412u);
  EXPECT_EQ(swap32(swap32(0xdeadbeefu)), 0xdeadbeefu);
}

TEST_F(SearchTest, EnvironmentUpdate) {
  char** given = environment_vector();
  std::vector<std::string> before;
  for (char** e = given; *e; e++) before.push_back(*e);

  // Removing an absent name makes the private copy without growing it. When an earlier
  // change already made the copy, `given` is that copy and may move.
  set_environment("VESK_UNIT_ABSENT", nullptr);
  bool copied_here = environment_vector() != given;
  set_environment("VESK_UNIT_Var", "one");
  EXPECT_STREQ(std::getenv("VESK_UNIT_Var"), "one");
  int index = environment_index("VESK_UNIT_Var");
  EXPECT_STREQ(environment_vector()[index], "VESK_UNIT_Var=one");
  set_environment("VESK_UNIT_VAR", "two");  // names are case-sensitive here
  EXPECT_STREQ(std::getenv("VESK_UNIT_Var"), "one");
  EXPECT_STREQ(std::getenv("VESK_UNIT_VAR"), "two");
  set_environment("VESK_UNIT_Var", "three");
  EXPECT_EQ(environment_index("VESK_UNIT_Var"), index) << "replaced in place";
  EXPECT_STREQ(std::getenv("VESK_UNIT_Var"), "three");
  // A name must match in full, so the beginning of an existing name counts as absent. For an
  // absent name the index is the number of entries, which is how the test measures the size below.
  EXPECT_EQ(environment_index("VESK_UNIT_V"), environment_index("NO_SUCH_NAME_AT_ALL"));

  int count = environment_index("NO_SUCH_NAME_AT_ALL");
  set_environment("NO_SUCH_NAME_AT_ALL", nullptr);
  EXPECT_EQ(environment_index("NO_SUCH_NAME_AT_ALL"), count) << "removing an absent name";
  set_environment("VESK_UNIT_Var", nullptr);
  set_environment("VESK_UNIT_VAR", nullptr);
  EXPECT_EQ(std::getenv("VESK_UNIT_Var"), nullptr);
  EXPECT_EQ(environment_index("NO_SUCH_NAME_AT_ALL"), count - 2);

  std::string big(20000, 'v');
  set_environment("VESK_UNIT_BIG", big.c_str());
  EXPECT_EQ(std::strlen(std::getenv("VESK_UNIT_BIG")), big.size());
  set_environment("VESK_UNIT_BIG", nullptr);

  std::vector<std::string> after;
  // Order is compared too, so adding and removing names must leave the remaining entries in their
  // old sequence.
  for (char** e = environment_vector(); *e; e++) after.push_back(*e);
  EXPECT_EQ(before, after) << "every change was undone";
  // The given vector can be read again only if the copy was made in this test; otherwise it was
  // the private copy itself and may have been replaced.
  if (copied_here) {
    std::vector<std::string> kept;
    for (char** e = given; *e; e++) kept.push_back(*e);
    EXPECT_EQ(before, kept) << "the vector the process was given is not modified";
  }
}

}  // namespace
}  // namespace vesk
