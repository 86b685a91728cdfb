// The scalar value: conversions, truth, assignment, appending, ranges, comparison, increment.
#include "values/strval.h"

#include <cstring>

#include "driver/memory.h"
#include "driver/search.h"
#include "values/stab.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// Exercises scalar values that can hold a text and a number at once, with TEXT_OK in flags and
// num_ok telling which of the two is current. Most tests make a value, apply one operation and
// check both marks along with the result, since a change to one form must invalidate the other.
// Released values go to interp.values.free_list and come back newest first, while temporaries sit
// on a stack indexed by temps_top until temps_free_to releases them. A test therefore releases by
// hand the plain values it made, but not those it turned into temporaries.
class StrvalTest : public ValuesTest {};

// Leading white space and one sign are accepted, then digits with an optional point. An exponent
// counts only if digits follow it, so "1e" is 1 and "1e3" is 1000. Hexadecimal, "inf" and "nan"
// are not understood: "0x1A" stops at the x and gives 0.
TEST_F(StrvalTest, TextToNumberTakesTheLeadingDecimalPrefix) {
  struct Case {
    const char* text;
    double number;
  } cases[] = {
      {"abc", 0}, {"12abc", 12},     {" 3", 3},          {"\t\n-4.5x", -4.5},
      {"+7", 7},  {".5", 0.5},       {"5.", 5},          {"1e3", 1000},
      {"1e", 1},  {"2E-1", 0.2},     {"-2.5e-1", -0.25}, {"0x1A", 0},
      {"inf", 0}, {"nan", 0},        {".", 0},           {"", 0},
      {"- 3", 0}, {"0 but true", 0},
  };
  for (const Case& c : cases) {
    STRVAL* v = str_make(c.text, 0);
    EXPECT_DOUBLE_EQ(str_num(v), c.number) << '"' << c.text << '"';
    EXPECT_EQ(v->num_ok, 1);
    EXPECT_EQ(text_of(v), c.text) << "the text stays valid";
    str_release(v);
  }
}

// Trailing zeros are dropped, and a number that needs more than twenty digits before the point
// switches to an exponent, as 1e21 does. The digits are those of the stored double:
// 9007199254740993 has no double of its own and has already become ...992 before it is printed.
TEST_F(StrvalTest, NumbersPrintWithTwentySignificantDigits) {
  struct Case {
    double number;
    const char* text;
  } cases[] = {
      {3, "3"},
      {0.5, "0.5"},
      {-0.25, "-0.25"},
      {1e100, "1.0000000000000000159e+100"},
      {0.1, "0.10000000000000000555"},
      {1e21, "1e+21"},
      {0, "0"},
      {-0.0, "-0"},
      {-7, "-7"},
      {999999999999999, "999999999999999"},
      {-999999999999999, "-999999999999999"},
      {1e15, "1000000000000000"},
      {9007199254740993.0, "9007199254740992"},
      {4294967296.5, "4294967296.5"},
  };
  for (const Case& c : cases) {
    STRVAL* v = str_make_num(c.number);
    EXPECT_EQ(text_of(v), c.text);
    EXPECT_TRUE(v->flags & TEXT_OK);
    EXPECT_EQ(v->num_ok, 1) << "text and number are both valid";
    str_release(v);
  }
}

// For a text only "" and exactly "0" are false, so "0.0" and "00" are true although their number
// is 0. A value that holds just a number is tested by that number, and 0.5 must not be truncated
// to 0.
TEST_F(StrvalTest, Truth) {
  struct Case {
    const char* text;
    bool truth;
  } cases[] = {{"", false},  {"0", false},         {"0.0", true}, {"00", true},
               {" 0", true}, {"0 but true", true}, {"a", true},   {"0\n", true}};
  for (const Case& c : cases) {
    STRVAL* v = str_make(c.text, 0);
    EXPECT_EQ(str_true(v), c.truth) << '"' << c.text << '"';
    str_release(v);
  }
  STRVAL* n = str_make_num(0);
  EXPECT_FALSE(str_true(n));
  str_set_num(n, 0.5);
  EXPECT_TRUE(str_true(n));
  str_release(n);
  STRVAL* undefined = str_new(0);
  EXPECT_FALSE(str_true(undefined));
  EXPECT_FALSE(str_true(&str_undef));
  str_release(undefined);
}

// The read both warns and turns the value into a defined "". Warnings are still on when the shared
// value is read, so its empty output is not due to the setting.
TEST_F(StrvalTest, ReadingAnUndefinedVariableDefinesItAndWarnsUnderW) {
  STRVAL* v = str_new(0);
  interp.settings.warnings = true;
  testing::internal::CaptureStderr();
  EXPECT_EQ(text_of(v), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Use of uninitialized variable.\n");
  EXPECT_TRUE(str_defined(v));
  // The shared undefined value reads as "" silently and stays undefined.
  testing::internal::CaptureStderr();
  EXPECT_STREQ(str_text(&str_undef), "");
  EXPECT_EQ(str_num(&str_undef), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(str_defined(&str_undef));
  str_release(v);
}

// Letters followed by digits count up from the right, with z wrapping to a, Z to A and 9 to 0. A
// carry out of the front adds a character of the first one's class: in "zZ9" all three wrap and an
// a goes in front, giving "aaA0". Texts of another shape, and the empty text, are converted to a
// number and get 1 added, so "a-b" becomes 0 + 1.
TEST_F(StrvalTest, MagicIncrement) {
  struct Case {
    const char* before;
    const char* after;  // as text
  } text_cases[] = {{"az", "ba"}, {"zz", "aaa"}, {"Zz", "AAa"}, {"a9", "b0"},    {"99", "100"},
                    {"Az", "Ba"}, {"a", "b"},    {"Z", "AA"},   {"zZ9", "aaA0"}, {"9", "10"}};
  for (const Case& c : text_cases) {
    STRVAL* v = str_make(c.before, 0);
    str_increment(v);
    EXPECT_EQ(text_of(v), c.after) << c.before;
    EXPECT_EQ(v->num_ok, 0) << c.before << " stays text";
    str_release(v);
  }
  struct NumCase {
    const char* before;
    double after;
  } number_cases[] = {{"9z", 10}, {"", 1}, {"1.5", 2.5}, {"-3", -2}, {"a-b", 1}};
  for (const NumCase& c : number_cases) {
    STRVAL* v = str_make(c.before, 0);
    str_increment(v);
    EXPECT_EQ(v->num_ok, 1) << c.before;
    // The old text no longer matches the number and must be marked stale. The number is then read
    // straight from the field, so no conversion can hide a wrong state.
    EXPECT_FALSE(v->flags & TEXT_OK) << c.before;
    EXPECT_DOUBLE_EQ(v->u.num, c.after) << c.before;
    str_release(v);
  }
  STRVAL* undefined = str_new(0);
  str_increment(undefined);
  EXPECT_DOUBLE_EQ(str_num(undefined), 1);
  str_release(undefined);
}

// Merely reading "az" as a number stores 0 and sets num_ok, after which the increment gives 1
// instead of "ba". For "9" both ways lead to 10.
TEST_F(StrvalTest, IncrementOfAValueReadAsNumberIsNumeric) {
  STRVAL* az = str_make("az", 0);
  str_num(az);
  str_increment(az);
  EXPECT_EQ(text_of(az), "1");
  STRVAL* nine = str_make("9", 0);
  str_num(nine);
  str_increment(nine);
  EXPECT_EQ(text_of(nine), "10");
  str_release(az);
  str_release(nine);
}

// A text is converted even where an increment would have treated it as letters: "aa" is 0, less 1.
TEST_F(StrvalTest, DecrementIsNeverMagic) {
  STRVAL* aa = str_make("aa", 0);
  str_decrement(aa);
  EXPECT_DOUBLE_EQ(str_num(aa), -1);
  STRVAL* undefined = str_new(0);
  str_decrement(undefined);
  EXPECT_DOUBLE_EQ(str_num(undefined), -1);
  STRVAL* five = str_make_num(5);
  str_decrement(five);
  EXPECT_EQ(text_of(five), "4");
  str_release(aa);
  str_release(undefined);
  str_release(five);
}

TEST_F(StrvalTest, FreeListReusesShellsAndKeepsSmallBuffers) {
  STRVAL* small = str_make("short", 0);
  char* small_buffer = small->text;
  str_release(small);
  // A released shell is kept for reuse and not returned to the allocator, which is why its fields
  // can still be read here.
  EXPECT_EQ(small->state, STATE_FREE);
  STRVAL* again = str_new(0);
  EXPECT_EQ(again, small) << "newest freed first";
  EXPECT_EQ(again->text, small_buffer) << "a buffer below 128 bytes stays with the shell";
  EXPECT_FALSE(str_defined(again));
  EXPECT_EQ(again->state, STATE_NORMAL);
  str_release(again);

  STRVAL* big = str_new(200);
  // One byte more than requested is reserved, for the closing NUL.
  EXPECT_GE(big->capacity, 201);
  str_release(big);
  EXPECT_EQ(big->text, nullptr) << "a buffer of 128 bytes or more goes back";
  EXPECT_EQ(big->capacity, 0);
  str_release(big);  // releasing a free value again leaves it alone
  // Had the second release put the shell on the list twice, these two calls would both return it.
  STRVAL* first = str_new(0);
  STRVAL* second = str_new(0);
  EXPECT_EQ(first, big);
  EXPECT_NE(second, big);
  str_release(first);
  str_release(second);
}

TEST_F(StrvalTest, AssignmentTakesOverTheBufferOfATemporary) {
  STRVAL* dest = str_make("old", 0);
  STRVAL* temp = str_make_temp(str_make("new text", 0));
  ASSERT_TRUE(temp->flags & TEMP);
  char* buffer = temp->text;
  str_assign(dest, temp);
  EXPECT_EQ(dest->text, buffer);
  EXPECT_EQ(text_of(dest), "new text");
  // A value marked TEMP loses its buffer when it is assigned from, so the mark must not travel
  // with the buffer.
  EXPECT_FALSE(dest->flags & TEMP);
  // The temporary has to let go of the buffer, or two values would own it.
  EXPECT_EQ(temp->text, nullptr);
  EXPECT_EQ(temp->flags, 0);

  STRVAL* plain = str_make("copied", 0);
  str_assign(dest, plain);
  EXPECT_NE(dest->text, plain->text);
  EXPECT_EQ(text_of(dest), "copied");

  // The number is copied as it is; no text is made for it until one is asked for.
  STRVAL* number = str_make_num(2.5);
  str_assign(dest, number);
  EXPECT_FALSE(dest->flags & TEXT_OK);
  EXPECT_DOUBLE_EQ(str_num(dest), 2.5);

  STRVAL* undefined = str_new(0);
  str_assign(dest, undefined);
  EXPECT_FALSE(str_defined(dest));
  // The destination is defined again first, so that the null source has something to undo. A null
  // source acts like an undefined one, and assigning to the shared undefined value changes
  // nothing.
  str_assign(dest, plain);
  str_assign(dest, nullptr);
  EXPECT_FALSE(str_defined(dest));
  str_assign(&str_undef, plain);
  EXPECT_FALSE(str_defined(&str_undef));
  // temp is left out because the stack of temporaries still holds it and will release it.
  for (STRVAL* v : {dest, plain, number, undefined}) str_release(v);
}

// A stand-in for the symbol code's test: an entry is known by its own "*" key, never by bytes.
bool test_is_entry(STRVAL* v) {
  // Kind '*' marks the entry itself and 'X' the key that str_assign gives to a copy, so a copy
  // counts as an entry too.
  return v->link && (v->link->kind == '*' || v->link->kind == 'X') && v->link->u.owner;
}

TEST_F(StrvalTest, AssigningASymbolEntryCopiesTheWholeRecordAndAKey) {
  symbol_entry_test = test_is_entry;
  STRVAL* entry = str_new(0);
  // The text buffer itself serves as storage for the record, so it must have the full size before
  // the cast and the memset.
  str_grow(entry, sizeof(StabRecord));
  StabRecord* record = reinterpret_cast<StabRecord*>(entry->text);
  std::memset(record, 0, sizeof *record);
  std::memcpy(record->tag, "StB", 4);
  // The address is only a marker for the comparison below and is never followed by the test.
  record->array = reinterpret_cast<ARRAY*>(0x1234);
  // The reported length is smaller than the record. A copy that went by length alone would lose
  // the array field.
  entry->length = STAB_MODEL_SIZE;
  entry->flags = TEXT_OK;
  str_attach_magic(entry, entry, '*', "foo", 3);

  STRVAL* alias = str_new(0);
  str_assign(alias, entry);
  ASSERT_NE(alias->link, nullptr);
  EXPECT_EQ(alias->link->kind, 'X');
  EXPECT_EQ(alias->link->u.owner, entry);
  EXPECT_NE(alias->link, entry->link) << "the key is a copy";
  EXPECT_EQ(reinterpret_cast<StabRecord*>(alias->text)->array, record->array)
      << "fields past the 38 bytes the entry reports are copied too";
  EXPECT_EQ(alias->length, STAB_MODEL_SIZE);

  // The same bytes coming from data are only text.
  STRVAL* data = str_make(entry->text, STAB_MODEL_SIZE);
  STRVAL* plain = str_new(0);
  str_assign(plain, data);
  EXPECT_EQ(plain->link, nullptr);
  for (STRVAL* v : {entry, alias, data, plain}) str_release(v);
}

// Unlike assignment, duplication must leave the source's buffer in place even when the source is
// marked TEMP, and the copy must not inherit that mark. The skip table lies behind the text and
// its NUL, so 3 + 1 + 256 bytes have to be copied, not just the length of 3.
TEST_F(StrvalTest, DuplicateHasItsOwnBufferAndKey) {
  STRVAL* v = str_make("abc", 0);
  compile_for_search(v, false);
  // A length of 0 has the name measured up to its NUL, as the "PATH" check below shows.
  str_attach_magic(v, nullptr, 'E', "PATH", 0);
  v->flags |= TEMP;
  STRVAL* copy = str_dup(v);
  EXPECT_NE(copy->text, v->text);
  EXPECT_EQ(text_of(copy), "abc");
  EXPECT_EQ(std::memcmp(copy->text, v->text, 3 + 1 + 256), 0) << "the skip table comes along";
  EXPECT_TRUE(copy->flags & SKIPTAB);
  EXPECT_FALSE(copy->flags & TEMP);
  ASSERT_NE(copy->link, nullptr);
  EXPECT_NE(copy->link, v->link);
  EXPECT_EQ(text_of(copy->link), "PATH");
  str_release(copy);
  str_release(v);  // each key is released once (the sanitizer build checks)

  testing::internal::CaptureStderr();
  EXPECT_EQ(str_dup(v), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "semi-panic: attempt to dup freed string.\n");
  EXPECT_EQ(str_dup(nullptr), nullptr);
}

// The number 3 becomes "3" before "x" is added, and the number is stale afterwards. When a value
// is appended to itself, growing may move the buffer the source bytes come from, so they must be
// located after the growth. A null text adds nothing.
TEST_F(StrvalTest, AppendConvertsFirstAndMayAppendItself) {
  STRVAL* v = str_make_num(3);
  str_append_text(v, "x");
  EXPECT_EQ(text_of(v), "3x");
  EXPECT_EQ(v->num_ok, 0);
  str_append_value(v, v);
  EXPECT_EQ(text_of(v), "3x3x");
  str_append_bytes(v, "\0y", 2);
  EXPECT_EQ(text_of(v), std::string("3x3x\0y", 6));
  str_append_text(v, nullptr);
  EXPECT_EQ(str_length(v), 6u);
  str_release(v);
}

// Copying stops at the first delimiter without a backslash, and its position is returned, or the
// end if there is none. Without a keep list a backslash is dropped before the delimiter or another
// backslash and stays before anything else. In the case with list "n", the one before n stays and
// the one before the slash goes, so the stop is offset 7. A lone backslash at the end is copied.
TEST_F(StrvalTest, AppendUntilDropsBackslashesByTheKeepList) {
  struct Case {
    const char* source;
    const char* keep;
    const char* appended;
    size_t stop;  // offset of the returned position
  } cases[] = {
      {"a\\/b/c", nullptr, "a/b", 4},   {"a\\\\b/c", nullptr, "a\\b", 4},
      {"a\\nb/c", nullptr, "a\\nb", 4}, {"a\\nb\\/c/", "n", "a\\nb/c", 7},
      {"x\\", nullptr, "x\\", 2},       {"plain", nullptr, "plain", 5},
  };
  for (const Case& c : cases) {
    STRVAL* v = str_make(">", 0);
    const char* end = c.source + std::strlen(c.source);
    const char* stop = str_append_until(v, c.source, end, '/', c.keep);
    EXPECT_EQ(text_of(v), std::string(">") + c.appended) << c.source;
    EXPECT_EQ(static_cast<size_t>(stop - c.source), c.stop) << c.source;
    str_release(v);
  }
}

// Chopping moves the text pointer forward and adds up the distance in u.offset: 6, then 7 from the
// true start. Whoever grows or releases the value has to subtract it, since only the true start is
// a valid block.
TEST_F(StrvalTest, ChopFrontAdvancesWithoutCopying) {
  STRVAL* v = str_make("hello world", 0);
  char* start = v->text;
  str_chop_front(v, v->text + 6);
  EXPECT_EQ(v->state, STATE_ADVANCED);
  EXPECT_EQ(v->text, start + 6);
  EXPECT_EQ(v->u.offset, 6);
  EXPECT_EQ(text_of(v), "world");
  str_chop_front(v, v->text + 1);
  EXPECT_EQ(v->u.offset, 7);
  str_append_text(v, "!!");  // growing moves the text back to the start
  EXPECT_EQ(v->state, STATE_NORMAL);
  EXPECT_EQ(v->text, start);
  EXPECT_EQ(text_of(v), "orld!!");
  str_chop_front(v, v->text + 2);
  str_release(v);  // the real start is given back
  STRVAL* reused = str_new(0);
  EXPECT_EQ(reused->text, start);
  str_release(reused);
}

TEST_F(StrvalTest, RegrowingAnAdvancedValueLeavesRoomWithinTheBlockLimit) {
  // Eleven times the wanted size less ten times the length, so that a value eaten from the
  // front and appended to again is not moved on every append.
  STRVAL* v = str_make("abcdefghij", 0);
  str_chop_front(v, v->text + 2);
  str_grow(v, 100);
  EXPECT_EQ(v->state, STATE_NORMAL);
  // The length is 8 after the chop, so the room is 1100 - 80 = 1020 bytes.
  EXPECT_EQ(v->capacity, 11 * 100 - 10 * 8);
  EXPECT_EQ(text_of(v), "cdefghij");
  str_release(v);
  // Counted in 32 bits: 11 x 60000 would wrap in 16 bits; the room stops at the block limit.
  STRVAL* big = str_make("abcdefghij", 0);
  str_chop_front(big, big->text + 2);
  str_grow(big, 60000);
  // The formula gives 660000 - 80 = 659920, well over the limit.
  EXPECT_EQ(big->capacity, 65535);
  EXPECT_EQ(text_of(big), "cdefghij");
  str_release(big);
}

TEST_F(StrvalTest, ReplaceRange) {
  struct Case {
    uint32_t offset, n;
    const char* with;
    const char* result;
  } cases[] = {
      {2, 2, "XY", "abXYefgh"},     // same length
      {2, 1, "XYZ", "abXYZdefgh"},  // longer
      {6, 2, "", "abcdef"},         // shorter, tail moves
      {1, 3, "X", "aXefgh"},        // shorter, the head moves up instead
      {0, 8, "", ""},
      {8, 0, "++", "abcdefgh++"},
  };
  for (const Case& c : cases) {
    STRVAL* v = str_make("abcdefgh", 0);
    // Makes the number valid first, so that the later check proves the replacement invalidated it.
    str_num(v);
    str_replace_range(v, c.offset, c.n, c.with, static_cast<uint32_t>(std::strlen(c.with)));
    EXPECT_EQ(text_of(v), c.result);
    EXPECT_EQ(v->num_ok, 0);
    str_release(v);
  }
  STRVAL* v = str_make("abc", 0);
  // With eval_count at 1 the range error arrives as a FatalError that can be caught. Both ranges
  // end at 4 in a text of 3 bytes, whereas offset 8 with length 0 above ends exactly at the text's
  // end and is allowed. The check must come before any byte moves, because the text has to survive
  // unchanged.
  interp.settings.eval_count = 1;
  EXPECT_THROW(str_replace_range(v, 2, 2, "x", 1), FatalError);
  EXPECT_THROW(str_replace_range(v, 3, 1, "xyz", 3), FatalError);
  EXPECT_EQ(text_of(v), "abc");
  str_release(v);
}

TEST_F(StrvalTest, ReplaceRangeRunsTheSetterOfAMagicValue) {
  // The hook is a lambda without captures, so the counter must be static; it is reset because a
  // static keeps its value if the test is repeated.
  static int calls;
  calls = 0;
  magic_set_hook = [](STRVAL*, STRVAL*) { calls++; };
  STRVAL* v = str_make("abc", 0);
  str_replace_range(v, 0, 1, "z", 1);
  EXPECT_EQ(calls, 0);
  str_attach_magic(v, nullptr, 'E', "X", 1);
  str_replace_range(v, 0, 1, "y", 1);
  EXPECT_EQ(calls, 1);
  str_release(v);
}

// Comparison goes by text and returns exactly -1, 0 or 1, with undefined and null equal to "". A
// prefix sorts before the longer text, and the length decides where a text ends, so bytes after a
// NUL still count.
TEST_F(StrvalTest, EqualityAndComparison) {
  STRVAL* empty = str_make("", 0);
  STRVAL* five = str_make_num(5);
  STRVAL* a = str_make("a", 0);
  STRVAL* abc = str_make("abc", 0);
  STRVAL* high = str_make("\xff", 1);
  STRVAL* undefined = str_new(0);
  EXPECT_TRUE(str_equal(undefined, empty));
  EXPECT_TRUE(str_equal(undefined, nullptr));
  EXPECT_TRUE(str_equal(&str_undef, undefined));
  // A number whose text has not been made yet is measured by its converted text.
  STRVAL* stale = str_make("", 0);
  // The old empty text leaves a length of 0 behind, which must not be used: by it, 5 would equal
  // an undefined value.
  str_set_num(stale, 5);
  EXPECT_FALSE(str_equal(undefined, stale));
  EXPECT_FALSE(str_equal(stale, undefined));
  EXPECT_EQ(str_compare(undefined, stale), -1);
  EXPECT_EQ(str_compare(stale, undefined), 1);
  EXPECT_TRUE(str_equal(five, stale));
  EXPECT_EQ(str_compare(undefined, empty), 0);
  EXPECT_EQ(str_compare(a, abc), -1);
  EXPECT_EQ(str_compare(abc, a), 1);
  EXPECT_EQ(str_compare(high, a), 1) << "bytes compare unsigned";
  EXPECT_EQ(str_compare(abc, abc), 0);
  STRVAL* with_nul = str_make("ab\0c", 4);
  STRVAL* with_nul2 = str_make("ab\0d", 4);
  EXPECT_FALSE(str_equal(with_nul, with_nul2));
  EXPECT_EQ(str_compare(with_nul, with_nul2), -1);
  for (STRVAL* v : {empty, five, a, abc, high, undefined, stale, with_nul, with_nul2})
    str_release(v);
}

// The whole text has to be a number, apart from blanks around it. "1e" fails here although str_num
// takes its prefix as 1.
TEST_F(StrvalTest, LooksLikeNumber) {
  struct Case {
    const char* text;
    bool number;
  } cases[] = {{"12", true},  {" -1.5e3 ", true}, {".5", true},   {"5.", true},   {"abc", false},
               {"1e", false}, {"", false},        {"1 2", false}, {"0x10", false}};
  for (const Case& c : cases) {
    STRVAL* v = str_make(c.text, 0);
    EXPECT_EQ(looks_like_number(v), c.number) << '"' << c.text << '"';
    str_release(v);
  }
}

TEST_F(StrvalTest, TemporariesAreReleasedDownToTheFloor) {
  STRVAL* kept = str_make_temp(str_make("kept", 0));
  // temps_top is the index of the newest temporary and -1 when there are none. Releasing down to a
  // floor keeps the entry at the floor itself, so "kept" survives until the call with -1.
  int32_t floor = interp.values.temps_top;
  STRVAL* source = str_make("source", 0);
  STRVAL* last = nullptr;
  for (int i = 0; i < 300; i++) last = str_temp_copy(source);  // grows past 128 twice
  EXPECT_EQ(interp.values.temps_top, floor + 300);
  EXPECT_GE(interp.values.temps_max, 384);
  EXPECT_TRUE(last->flags & TEMP);
  temps_free_to(floor);
  EXPECT_EQ(last->state, STATE_FREE);
  EXPECT_NE(kept->state, STATE_FREE);
  temps_free_to(-1);
  EXPECT_EQ(kept->state, STATE_FREE);
  EXPECT_EQ(str_make_temp(&str_undef), &str_undef);
  // A copy of a temporary takes its buffer over.
  STRVAL* temp = str_make_temp(str_make("moving", 0));
  STRVAL* copy = str_temp_copy(temp);
  EXPECT_EQ(text_of(copy), "moving");
  EXPECT_FALSE(temp->flags & TEXT_OK);
  str_release(source);
}

// The end pointer is exclusive. Where char is signed the byte 0xe9 is negative, and it must still
// pass through unchanged, as must the digit.
TEST_F(StrvalTest, CaseChangeLeavesHighBytesAlone) {
  char text[] = "aZ\xe9q1";
  upper_range(text, text + 5);
  EXPECT_STREQ(text, "AZ\xe9Q1");
  lower_range(text, text + 5);
  EXPECT_STREQ(text, "az\xe9q1");
}

TEST_F(StrvalTest, GrowBeyondTheBlockLimitEndsTheProcess) {
  STRVAL* v = str_new(0);
  // The failing call runs in a child process, so v is untouched here and can then grow to the
  // largest size allowed. The message gives the size in hexadecimal: 65536 is 10000.
  EXPECT_EXIT(str_grow(v, 65536), testing::ExitedWithCode(1), "^Allocation too large: 10000\n$");
  str_grow(v, 65535);
  EXPECT_EQ(v->capacity, 65535);
  str_release(v);
}

TEST_F(StrvalTest, ValuesMadeWithAnEmptyFreeListComeFreshAndTheRestWaitOnTheList) {
  // Take every value off the free list, so that the next one starts a new batch.
  STRVAL* held = nullptr;
  // The drained values are chained through their own link fields, which are unused in a new value.
  while (interp.values.free_list) {
    STRVAL* v = str_new(0);
    v->link = held;
    held = v;
  }
  // With the list empty this call makes several values at once, returns one and leaves the others
  // on the list, still without buffers.
  STRVAL* first = str_new(0);
  ASSERT_NE(interp.values.free_list, nullptr);
  int waiting = 0;
  for (STRVAL* v = interp.values.free_list; v; v = v->link) {
    EXPECT_EQ(v->state, STATE_FREE);
    EXPECT_EQ(v->text, nullptr);
    waiting++;
  }
  EXPECT_GT(waiting, 0);
  EXPECT_EQ(first->state, STATE_NORMAL);
  EXPECT_FALSE(str_defined(first));
  STRVAL* second = str_make("abc", 3);
  EXPECT_EQ(text_of(second), "abc");
  str_release(second);
  str_release(first);
  while (held) {
    STRVAL* next = held->link;
    // Release treats link as the value's key and releases it too, so the chain must be cut first,
    // after the next value has been saved.
    held->link = nullptr;
    str_release(held);
    held = next;
  }
}

// The source is used up by the call: it is already on the free list, so the caller must not
// release it or go on using it. The next str_new returns the same shell, undefined and without its
// former text.
TEST_F(StrvalTest, TakeOverMovesTheBufferAndPutsTheEmptiedRecordOnTheFreeList) {
  STRVAL* dest = str_make("old", 3);
  STRVAL* src = str_make("new text", 8);
  char* buffer = src->text;
  str_take_over(dest, src);
  EXPECT_EQ(dest->text, buffer);
  EXPECT_EQ(text_of(dest), "new text");
  EXPECT_EQ(interp.values.free_list, src);
  EXPECT_EQ(src->state, STATE_FREE);
  EXPECT_EQ(src->text, nullptr);
  STRVAL* again = str_new(0);
  EXPECT_EQ(again, src);
  EXPECT_FALSE(str_defined(again));
  str_release(again);
  str_release(dest);
}

}  // namespace
}  // namespace vesk
