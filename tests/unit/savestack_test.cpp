// The save stack: every record kind puts back what it saved, in reverse order.
#include <cstring>

#include "build_fixture.h"
#include "driver/diag.h"
#include "exec/savestack.h"
#include "values/array.h"
#include "values/hash.h"

namespace vesk {
namespace {

// Exercises the save stack by one routine: note the fill level, save something, overwrite it,
// restore down to the noted level and compare. Restoring pops records newest first, so a level
// taken between two saves undoes only the later ones. SetUp prepares the stack after the base
// fixture, and the tests share it and the interpreter state through interp. The last test feeds in
// a bad depth and an unknown record kind and expects panics.
class SaveStackTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    save_stack_init();
  }
};

TEST_F(SaveStackTest, ScalarsComeBackWithTheirTextAndNumberState) {
  STRVAL* x = stab_scalar(sym("x"));
  str_set_num(x, 42);
  int base = save_stack_fill();
  save_scalar(x);
  // Setting text changes the flags as well as the value. The checks after the restore therefore
  // look at num_ok and TEXT_OK, which must return to the number-only state left by str_set_num.
  str_set_text(x, "inner");
  restore_saved_state(base);
  EXPECT_EQ(save_stack_fill(), base);
  EXPECT_TRUE(x->num_ok);
  EXPECT_FALSE(x->flags & TEXT_OK);
  EXPECT_EQ(str_num(x), 42);
  // local($x) without a value: undefined inside, back afterwards.
  str_set_text(x, "outer");
  save_scalar(x);
  str_set_bytes(x, nullptr, 0);
  x->flags = 0;
  EXPECT_FALSE(str_defined(x));
  restore_saved_state(base);
  EXPECT_EQ(value_text(x), "outer");
}

TEST_F(SaveStackTest, SeveralSavesOfOneVariableUnwindToTheOldest) {
  STRVAL* x = stab_scalar(sym("x"));
  str_set_text(x, "one");
  int base = save_stack_fill();
  save_scalar(x);
  str_set_text(x, "two");
  save_scalar(x);
  str_set_text(x, "three");
  // Two records lie below this level, holding "one" and "two". Restoring to it pops only the third
  // and gives "three"; going on to base applies "two" and then "one", so the oldest value wins.
  int middle = save_stack_fill();
  save_scalar(x);
  str_set_text(x, "four");
  restore_saved_state(middle);
  EXPECT_EQ(value_text(x), "three");
  restore_saved_state(base);
  EXPECT_EQ(value_text(x), "one");
}

TEST_F(SaveStackTest, ArraysAndHashesGetTheirOldObjectsBack) {
  STAB* a = sym("a");
  ARRAY* old_array = stab_array(a);
  array_push(old_array, str_make("kept", 0));
  HASH* old_hash = stab_hash(a);
  hash_store(old_hash, "k", 1, str_make("v", 0), 0);
  int base = save_stack_fill();
  ARRAY* inner = save_array(a);
  HASH* inner_hash = save_hash(a);
  // The save installs a new empty array in the symbol and returns it, while the old object is set
  // aside untouched. Comparing pointers after the restore proves that the same object came back,
  // not a copy.
  EXPECT_EQ(stab_rec(a)->array, inner);
  EXPECT_EQ(array_last_index(inner), -1);
  EXPECT_EQ(stab_rec(a)->hash, inner_hash);
  array_push(inner, str_make("gone", 0));
  restore_saved_state(base);
  EXPECT_EQ(stab_rec(a)->array, old_array);
  EXPECT_EQ(value_text(array_fetch(old_array, 0, false)), "kept");
  EXPECT_EQ(stab_rec(a)->hash, old_hash);
  EXPECT_EQ(value_text(hash_fetch(old_hash, "k", 1, false)), "v");
}

TEST_F(SaveStackTest, IntegersAndPointersAreStoredBack) {
  bool flag = true;
  int16_t small = -7;
  int number = 100000;
  // The values are picked to expose a save of the wrong width: 1L << 40 has only zero bits in its
  // low 32, and 100000 does not fit in 16 bits.
  long big = 1L << 40;
  int special = 3;
  void* pointer = &flag;
  HASH* package = interp.values.cur_package;
  int base = save_stack_fill();
  save_int(&flag);
  save_int(&small);
  save_int(&number);
  save_long(&big);
  save_special_long(&special);
  save_pointer(&pointer);
  save_package(&interp.values.cur_package);
  flag = false;
  small = 1;
  number = 2;
  big = 3;
  special = 4;
  pointer = nullptr;
  interp.values.cur_package = nullptr;
  restore_saved_state(base);
  EXPECT_TRUE(flag);
  EXPECT_EQ(small, -7);
  EXPECT_EQ(number, 100000);
  EXPECT_EQ(big, 1L << 40);
  EXPECT_EQ(special, 3);
  EXPECT_EQ(pointer, &flag);
  EXPECT_EQ(interp.values.cur_package, package);
}

TEST_F(SaveStackTest, SpecialVariablesRunTheirSetterOnRestore) {
  interp.sym.all_symbols = true;
  make_special(",");
  STRVAL* ofs = stab_scalar(sym(","));
  str_set_text(ofs, "-");
  str_set_magic(ofs);
  int base = save_stack_fill();
  save_scalar(ofs);
  str_set_text(ofs, "+");
  str_set_magic(ofs);
  ASSERT_NE(interp.values.ofs, nullptr);
  EXPECT_STREQ(interp.values.ofs, "+");
  // No str_set_magic call follows the restore, so interp.values.ofs can return to "-" only if the
  // restore runs the setter itself. Putting back the text alone would leave "+" in use.
  restore_saved_state(base);
  EXPECT_STREQ(interp.values.ofs, "-");
}

TEST_F(SaveStackTest, FramesPutBackTheCallState) {
  SUBR sub{};
  sub.depth = 5;
  CMD* caller = interp.exec.cur_cmd;
  ARRAY* outer_args = stab_array(interp.sym.underscore);
  int base = save_stack_fill();
  CallFrame* frame = save_call_frame(&sub, nullptr, 0);
  EXPECT_EQ(frame->prev, interp.exec.cur_frame);
  EXPECT_EQ(frame->caller, caller);
  EXPECT_EQ(frame->depth, 5);
  // From here the test does by hand what a call does: it swaps in a new argument array, makes the
  // frame current and raises the depth from 5 to 6. The single restore has to undo all of it.
  frame->has_args = 1;
  frame->saved_args = outer_args;
  frame->args = array_new(interp.sym.underscore);
  stab_rec(interp.sym.underscore)->array = frame->args;
  interp.exec.cur_frame = frame;
  sub.depth++;
  interp.exec.cur_cmd = nullptr;
  restore_saved_state(base);
  EXPECT_EQ(interp.exec.cur_frame, nullptr);
  EXPECT_EQ(interp.exec.cur_cmd, caller);
  EXPECT_EQ(sub.depth, 5);
  EXPECT_EQ(stab_rec(interp.sym.underscore)->array, outer_args);
}

TEST_F(SaveStackTest, SymbolEntriesGetTheirWholeRecordBack) {
  // The entry reports the 16-bit record's length; the host record behind it is longer and
  // all of it must come back.
  STAB* s = sym("whole");
  stab_array(s);
  stab_hash(s);
  // This also guards the memset below, whose size is an unsigned difference: a length above the
  // record size would wrap to a huge count.
  ASSERT_GT(sizeof(StabRecord), static_cast<size_t>(s->length));
  StabRecord before = *stab_rec(s);
  int base = save_stack_fill();
  save_scalar(s);
  std::memset(s->text + s->length, 0x5a, sizeof(StabRecord) - s->length);
  restore_saved_state(base);
  EXPECT_EQ(std::memcmp(stab_rec(s), &before, sizeof(StabRecord)), 0);
  EXPECT_EQ(stab_rec(s)->array, before.array);
  EXPECT_EQ(stab_rec(s)->hash, before.hash);
}

TEST_F(SaveStackTest, ScheduledSymbolsAreEmptied) {
  STAB* s = sym("gone");
  str_set_text(stab_scalar(s), "x");
  // As for `*gone = ""`: a fresh record of the scope's own, whose parts go with it.
  stab_rec(s)->stab_flags |= LOCAL_FRESH;
  int base = save_stack_fill();
  schedule_symbol_clearing(s);
  restore_saved_state(base);
  EXPECT_EQ(s->length, 0);
  EXPECT_EQ(s->text, nullptr);
}

TEST_F(SaveStackTest, BadDepthsAndRecordsArePanics) {
  // While this count is raised, the panics are expected as FatalError exceptions that the test can
  // catch. It goes back to zero before the last check.
  interp.settings.eval_count = 1;
  std::string message;
  try {
    // A depth of -1 stands for an empty stack and is accepted further down, so -2 is the first
    // value out of range.
    restore_saved_state(-2);
  } catch (FatalError&) {
    message = errors();
  }
  EXPECT_EQ(message.rfind("panic: corrupt saved stack index", 0), 0u) << message;
  str_set_text(stab_scalar(interp.sym.eval_error), "");
  STRVAL* odd = str_new(0);
  // No record kind has this state, so the restore must panic when it pops the value.
  odd->state = 11;
  array_push(interp.exec.save_stack, odd);
  message.clear();
  try {
    restore_saved_state(-1);
  } catch (FatalError&) {
    message = errors();
  }
  interp.settings.eval_count = 0;
  EXPECT_EQ(message.rfind("panic: restorelist inconsistency", 0), 0u) << message;
  str_release(odd);  // popped before the panic
}

}  // namespace
}  // namespace vesk
