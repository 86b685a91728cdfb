// The 32-bit integer rules and the string helpers that the evaluator and constant folding share.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "exec/operators.h"
#include "values/strval.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// The fraction is dropped first, then the low 32 bits are read as signed: -2147483649 wraps to
// 2147483647, and 2^32 + 5 leaves 5. NaN and infinity have no such remainder and give 0.
TEST(IntegerValue, TruncatesAndWrapsModulo32Bits) {
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {3.9, 3},
      {-3.9, -3},
      {4294967295.0, -1},
      {2147483648.0, INT32_MIN},
      {-2147483649.0, INT32_MAX},
      {4294967296.0 + 5, 5},
      {1e20, static_cast<int32_t>(1661992960u)},
      {NAN, 0},
      {INFINITY, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(int32_value(c.in), c.out) << c.in;
  // 70000 - 65536 = 4464.
  EXPECT_EQ(int16_value(70000), 4464);
  EXPECT_EQ(int16_value(-1), -1);
}

// The left side is a signed 32-bit value and the right side an unsigned one. For -7 and 3 the
// result is 3 - 1 - (6 % 3) = 2. A right side of -3 becomes 4294967293, so 7 stays 7. A left side
// of 4294967295 becomes -1, which gives 9 for a right side of 10, where plain unsigned arithmetic
// would give 5.
TEST(Modulo, CountsNegativeLeftDownFromTheUnsignedRight) {
  struct Case {
    double l, r, out;
  } cases[] = {
      {7, 3, 1},
      {-7, 3, 2},
      {7, -3, 7},
      {-1, 4, 3},
      {-4, 4, 0},
      {9.9, 4.2, 1},
      {-2147483648.0, 3, 1},
      {4294967295.0, 10, 9},
  };
  for (const Case& c : cases) {
    // -99 is not an expected result, so it would show if out were never written.
    double out = -99;
    ASSERT_TRUE(modulo_of(c.l, c.r, &out)) << c.l << " % " << c.r;
    EXPECT_EQ(out, c.out) << c.l << " % " << c.r;
  }
  double untouched = 42;
  // The right side is tested after conversion: 0.5 truncates to 0 and 2^32 wraps to 0. Both are
  // refused like a plain 0, and the output is not written.
  EXPECT_FALSE(modulo_of(7, 0, &untouched));
  EXPECT_FALSE(modulo_of(7, 0.5, &untouched));
  EXPECT_FALSE(modulo_of(7, 4294967296.0, &untouched));
  EXPECT_EQ(untouched, 42);
}

TEST(Shifts, AreUnsignedAndStopAt32) {
  EXPECT_EQ(shift_left_of(1, 32), 0);
  EXPECT_EQ(shift_left_of(1, 31), 2147483648.0);
  // -1 is taken as 0xFFFFFFFF, so shifting right by 28 leaves the top four bits, 15, with no sign
  // extension.
  EXPECT_EQ(shift_right_of(-1, 28), 15);
  EXPECT_EQ(shift_right_of(-1, 0), 4294967295.0);
  EXPECT_EQ(shift_left_of(3, 255), 0);
  // The count is the low 8 bits of the 16-bit value: 256 counts as 0, 257 as 1.
  EXPECT_EQ(shift_left_of(3, 256), 3);
  EXPECT_EQ(shift_left_of(3, 257), 6);
  // The low 8 bits of -1 are 255, which is past 31, so the result is 0.
  EXPECT_EQ(shift_left_of(1, -1), 0);
}

TEST(BitOperators, CombineUnsigned32BitValues) {
  EXPECT_EQ(bit_and_of(-1, 255), 255);
  // The left side becomes 0x80000000, and the result stays positive because it is returned as an
  // unsigned value.
  EXPECT_EQ(bit_or_of(-2147483648.0, 1), 2147483649.0);
  EXPECT_EQ(bit_xor_of(5, 3), 6);
  EXPECT_EQ(complement_of(0), 4294967295.0);
  EXPECT_EQ(complement_of(-1), 0);
  EXPECT_EQ(ncmp_of(2, 1), 1);
  EXPECT_EQ(ncmp_of(1, 2), -1);
  // NaN is neither less nor greater, so the comparison falls through to 0.
  EXPECT_EQ(ncmp_of(NAN, 1), 0);
}

class StringHelpers : public ValuesTest {};

TEST_F(StringHelpers, RepeatText) {
  STRVAL* v = str_make("ab", 0);
  STRVAL* r = str_new(0);
  repeat_text(r, v, 3);
  EXPECT_EQ(text_of(r), "ababab");
  // The new text must not keep a number cached from an earlier value.
  EXPECT_FALSE(r->num_ok);
  repeat_text(r, v, 0);
  EXPECT_EQ(text_of(r), "");
  repeat_text(r, v, -5);
  EXPECT_EQ(text_of(r), "");
  // The value repeats itself.
  repeat_text(v, v, 4);
  EXPECT_EQ(text_of(v), "abababab");
  STRVAL* n = str_make_num(12);
  repeat_text(r, n, 2);
  EXPECT_EQ(text_of(r), "1212");
  str_release(v);
  str_release(r);
  str_release(n);
}

TEST_F(StringHelpers, JoinValuesWithTheResultAmongTheInputs) {
  STRVAL* a = str_make("a", 0);
  STRVAL* b = str_make_num(2);
  STRVAL* sep = str_make("--", 0);
  STRVAL* list[] = {a, b, a};
  STRVAL* r = str_new(0);
  join_values(r, sep, list, 3);
  EXPECT_EQ(text_of(r), "a--2--a");
  join_values(r, nullptr, list, 3);
  EXPECT_EQ(text_of(r), "a2a");
  join_values(r, sep, list, 0);
  EXPECT_EQ(text_of(r), "");
  // The result is also the first input and the separator.
  STRVAL* self[] = {a, b};
  // "a", the separator "a" and "2" give "aa2". Writing into the result before the inputs are read
  // would destroy both the first item and the separator.
  join_values(a, a, self, 2);
  EXPECT_EQ(text_of(a), "aa2");
  str_release(a);
  str_release(b);
  str_release(sep);
  str_release(r);
}

TEST_F(StringHelpers, ChopValue) {
  STRVAL* v = str_make("line\n", 0);
  STRVAL* r = str_new(0);
  // The removed character goes to the first argument, and the second is shortened in place.
  chop_value(r, v);
  EXPECT_EQ(text_of(r), "\n");
  EXPECT_EQ(text_of(v), "line");
  STRVAL* n = str_make_num(123);
  // A number is chopped as text, "123" to "12", and its numeric value must follow; a cached 123
  // would be stale.
  chop_value(r, n);
  EXPECT_EQ(text_of(r), "3");
  EXPECT_EQ(text_of(n), "12");
  EXPECT_EQ(str_num(n), 12);
  STRVAL* e = str_make("", 0);
  // Nothing can be removed from empty text, but the result is still overwritten, so the "3" from
  // the call before is gone.
  chop_value(r, e);
  EXPECT_EQ(text_of(r), "");
  EXPECT_EQ(text_of(e), "");
  for (STRVAL* x : {v, r, n, e}) str_release(x);
}

}  // namespace
}  // namespace vesk
