// Arrays: growth figures, cheap shift and unshift, fetch, last index, non-owning vectors.
#include "values/array.h"

#include "driver/memory.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// Each test starts from an empty array that owns its elements, so a value pushed or stored must
// not be released by the test unless it is popped or shifted out again.
class ArrayTest : public ValuesTest {
 protected:
  // The array goes before the base teardown, the reverse of the order in which the two were set
  // up.
  void TearDown() override {
    array_free(array);
    ValuesTest::TearDown();
  }
  // The initialiser runs while the fixture is constructed, which googletest does before it calls
  // SetUp.
  ARRAY* array = array_new(nullptr);
};

// Returns a fresh value that nobody else holds; the array it is put into takes it over.
STRVAL* number(int n) {
  return str_make_num(n);
}

TEST_F(ArrayTest, GrowthAddsAFifth) {
  // max and fill are highest indexes, not counts, so an empty array has -1 in both.
  EXPECT_EQ(array->max, -1);
  EXPECT_EQ(array->fill, -1);
  EXPECT_EQ(array->len_key->link->kind, '#');
  // Slot count after each push: 5 slots first, then index + max / 5.
  const int max_after_push[] = {4, 4, 4, 4, 4, 5, 7, 7, 9, 9, 11, 11, 14};
  // The table holds max, the highest slot index. Pushing index 5 with max 4 gives 5 + 4/5 = 5,
  // index 6 gives 6 + 5/5 = 7, and index 12 gives 12 + 11/5 = 14; the divisions drop the
  // remainder.
  for (int i = 0; i < 13; i++) {
    array_push(array, number(i));
    EXPECT_EQ(array->max, max_after_push[i]) << "push " << i + 1;
    EXPECT_EQ(array->fill, i);
  }
  ARRAY* far = array_new(nullptr);
  // A store far past the end of an empty array allocates just up to that index, and the skipped
  // slots must read as null.
  array_store(far, 100, number(1));
  EXPECT_EQ(far->max, 100);
  EXPECT_EQ(far->fill, 100);
  EXPECT_EQ(far->items[50], nullptr);
  array_free(far);
}

TEST_F(ArrayTest, ShiftAdvancesAndUnshiftReusesTheFront) {
  for (int i = 0; i < 10; i++) array_push(array, number(i));
  // base is the start of the allocation; items may point further in after a shift.
  STRVAL** base = array->base;
  STRVAL* elements[10];
  for (int i = 0; i < 10; i++) elements[i] = array->items[i];
  for (int i = 0; i < 3; i++) {
    STRVAL* first = array_shift(array);
    EXPECT_EQ(first, elements[i]);
    // A shifted element belongs to the caller.
    str_release(first);
  }
  // Three shifts only advance items, so fill and max, counted from items, both drop from 9 to 6.
  EXPECT_EQ(array->items, base + 3);
  EXPECT_EQ(array->fill, 6);
  EXPECT_EQ(array->max, 6);
  // Two of the three free front slots are taken back: items moves from base + 3 to base + 1 and
  // both indexes rise by 2.
  array_unshift(array, 2);
  EXPECT_EQ(array->items, base + 1) << "the front space is reused";
  EXPECT_EQ(array->items[2], elements[3]) << "elements did not move";
  EXPECT_EQ(array->items[0], nullptr);
  EXPECT_EQ(array->fill, 8);
  EXPECT_EQ(array->max, 8);
  // More than the front space: elements move up.
  array_unshift(array, 3);
  // One front slot is left for three new ones. The old index 2 becomes 5 and the old index 8
  // becomes 11.
  EXPECT_EQ(array->items[5], elements[3]);
  EXPECT_EQ(array->items[11], elements[9]);
  EXPECT_EQ(array->fill, 11);
  for (int i = 0; i < 3; i++) EXPECT_EQ(array->items[i], nullptr);
  array_unshift(array, 0);
  EXPECT_EQ(array->fill, 11);
}

TEST_F(ArrayTest, GrowingTakesBackTheFrontSpace) {
  for (int i = 0; i < 5; i++) array_push(array, number(i));
  str_release(array_shift(array));
  str_release(array_shift(array));
  // After two shifts max is 2, so the next push, at index 3, does not fit.
  STRVAL* third = array->items[0];
  array_push(array, number(5));  // above max: the two front slots come back first
  EXPECT_EQ(array->items, array->base);
  // Taking back two slots makes max 4 again, and index 3 plus that 4 gives 7.
  EXPECT_EQ(array->max, 7) << "within 10 of the end it also grows by the index";
  EXPECT_EQ(array->items[0], third);
  EXPECT_EQ(array->fill, 3);
  // This slot held the last element before the move down; a pointer left here would be a second
  // reference to it.
  EXPECT_EQ(array->base[4], nullptr);
}

TEST_F(ArrayTest, FetchWithAndWithoutCreate) {
  array_push(array, number(7));
  // A missing element is the shared str_undef itself, so the comparison is by address.
  EXPECT_EQ(array_fetch(array, 5, false), &str_undef);
  EXPECT_EQ(array->fill, 0) << "fetch without create does not extend";
  // A negative index creates nothing, even when creation is asked for.
  EXPECT_EQ(array_fetch(array, -1, true), &str_undef);
  STRVAL* made = array_fetch(array, 5, true);
  EXPECT_NE(made, &str_undef);
  EXPECT_FALSE(str_defined(made));
  EXPECT_EQ(array->fill, 5);
  EXPECT_EQ(array_fetch(array, 3, false), &str_undef) << "an empty slot inside";
  STRVAL* filled = array_fetch(array, 3, true);
  EXPECT_EQ(array->items[3], filled);
  EXPECT_EQ(array_fetch(array, 3, false), filled);
}

// The result is true only when a different, existing element gives way to the new one.
TEST_F(ArrayTest, StoreReportsReplacement) {
  EXPECT_FALSE(array_store(array, 0, number(1)));
  EXPECT_TRUE(array_store(array, 0, number(2)));
  EXPECT_FALSE(array_store(array, -1, nullptr));
  STRVAL* same = array->items[0];
  // Releasing the old element here would free the value that has just been stored.
  EXPECT_FALSE(array_store(array, 0, same)) << "storing the element again keeps it";
  EXPECT_EQ(text_of(array->items[0]), "2");
}

TEST_F(ArrayTest, LastIndex) {
  for (int i = 0; i < 6; i++) array_push(array, number(i));
  STRVAL* kept = array->items[4];
  // Lowering the index only moves fill. Fetch goes by fill, so the pointer left in slot 4 is not
  // seen.
  array_set_last_index(array, 2);
  EXPECT_EQ(array->fill, 2);
  EXPECT_EQ(array->items[4], kept) << "cut-off elements stay until overwritten";
  EXPECT_EQ(array_fetch(array, 4, false), &str_undef);
  array_set_last_index(array, 5);
  EXPECT_EQ(array->fill, 5);
  EXPECT_EQ(array->items[4], nullptr) << "raising the last index brings nothing back";
  EXPECT_EQ(array_fetch(array, 4, false), &str_undef);
  // An index below -1 is taken as -1, the empty array.
  array_set_last_index(array, -5);
  EXPECT_EQ(array->fill, -1);
  array_set_last_index(array, 40);
  EXPECT_EQ(array->fill, 40);
  EXPECT_GE(array->max, 40);
  EXPECT_EQ(array_last_index(array), 40);
}

TEST_F(ArrayTest, PopAndClear) {
  // On an empty array both give null, not str_undef.
  EXPECT_EQ(array_pop(array), nullptr);
  EXPECT_EQ(array_shift(array), nullptr);
  for (int i = 0; i < 4; i++) array_push(array, number(i));
  STRVAL* last = array_pop(array);
  EXPECT_EQ(text_of(last), "3");
  // The slot is cleared because the caller now owns the value.
  EXPECT_EQ(array->items[3], nullptr);
  str_release(last);
  // The shift leaves front space, which the clear has to give back.
  str_release(array_shift(array));
  array_clear(array);
  EXPECT_EQ(array->fill, -1);
  EXPECT_EQ(array->items, array->base);
  for (int i = 0; i <= array->max; i++) EXPECT_EQ(array->items[i], nullptr);
}

TEST_F(ArrayTest, VectorOverBorrowedValues) {
  // The first value is marked temporary to show that building the vector removes the mark.
  STRVAL* values[3] = {str_make_temp(str_make("a", 0)), str_make("b", 0), str_make("c", 0)};
  ARRAY* over = array_new_over(nullptr, 3, values);
  EXPECT_FALSE(over->flags & OWNER);
  EXPECT_FALSE(values[0]->flags & TEMP);
  EXPECT_EQ(over->fill, 2);
  EXPECT_EQ(over->max, 2);
  STRVAL* extra = str_make("d", 0);
  array_store(over, 6, extra);
  EXPECT_EQ(over->fill, 2) << "storing above fill of a non-owning vector keeps fill";
  EXPECT_EQ(over->items[6], extra);
  array_store(over, 0, values[1]);  // no release of the element it replaces
  // The replaced value stays alive, since a vector without OWNER releases none of its elements.
  EXPECT_NE(values[0]->state, STATE_FREE);
  array_clear(over);
  EXPECT_EQ(over->fill, 2) << "clear leaves a non-owning vector alone";
  array_free(over);
  for (STRVAL* v : {values[1], values[2], extra}) EXPECT_NE(v->state, STATE_FREE);
  for (STRVAL* v : {values[1], values[2], extra}) str_release(v);
}

TEST_F(ArrayTest, GrowthNearTheLimitClamps) {
  // The first store sets max to 16000, so a fifth more would ask for 16001 + 3200 = 19201 and max
  // stops at 16382 instead.
  array_store(array, 16000, number(1));
  array_push(array, number(2));  // 16001 + 16000 / 5 would pass the largest vector
  EXPECT_EQ(array->max, 16382);
  array_store(array, 16382, number(3));
  EXPECT_EQ(array->fill, 16382);
  // The exit happens in a child process, so the parent's array stays as it was. The size is
  // hexadecimal and fits 4 bytes a slot: 16384 * 4 is 0x10000, and below 20001 * 4 is 0x13884.
  EXPECT_EXIT(array_store(array, 16383, number(4)), testing::ExitedWithCode(1),
              "^Reallocation too large: 10000\n$");
  ARRAY* fresh = array_new(nullptr);
  EXPECT_EXIT(array_store(fresh, 20000, nullptr), testing::ExitedWithCode(1),
              "^Allocation too large: 13884\n$");
  array_free(fresh);
}

}  // namespace
TEST_F(ArrayTest, AnArgumentArrayKeepsWhatIsStoredIntoIt) {
  STRVAL* values[2] = {str_make("a", 0), str_make("b", 0)};
  ARRAY* args = array_new_over(nullptr, 2, values);
  // Without this flag a store above fill would leave fill alone, as in VectorOverBorrowedValues.
  args->flags |= ALIASES;
  STRVAL* pushed = str_make("c", 0);
  array_push(args, pushed);
  EXPECT_EQ(args->fill, 2) << "a push onto @_ is seen";
  STRVAL* made = array_fetch(args, 5, true);
  EXPECT_EQ(args->fill, 5);
  EXPECT_FALSE(made->flags & TEMP) << "a created element lives as long as the array";
  ASSERT_NE(args->kept, nullptr);
  // kept holds the two values added after the start, the pushed one and the created one; the
  // borrowed two are not in it.
  EXPECT_EQ(args->kept->fill, 1);
  // Refilled for the next call: the kept values go, the aliased ones stay.
  array_refill_over(args, 1, values);
  EXPECT_EQ(args->kept, nullptr);
  EXPECT_EQ(args->fill, 0);
  EXPECT_FALSE(args->flags & ALIASES);
  array_free(args);
  for (STRVAL* v : values) EXPECT_NE(v->state, STATE_FREE);
  for (STRVAL* v : values) str_release(v);
}

}  // namespace vesk
