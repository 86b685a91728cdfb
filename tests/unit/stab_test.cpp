// Symbol entries: the package rules of lookup, file entries, generated names, typeglob
// assignment, reset and the used-once check.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/search.h"
#include "exec/savestack.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "symbols_fixture.h"

namespace vesk {
namespace {

// Tests symbol entries against the shared interpreter state that the fixture prepares. stab_lookup
// turns a name into an entry: it picks a table from the name, the current package or the running
// command, and creates the entry when the second argument asks for it. stab_rec reaches the
// entry's record, which holds its scalar, array, hash and table, and this helper reads the table
// from it. Assignment, clearing and reset are then checked by comparing those parts, often as
// pointers. Tests that point cur_cmd at a local command set it back to null before that command
// goes away.
HASH* table_of(STAB* s) {
  return stab_rec(s)->symtab;
}

TEST_F(SymbolsTest, PackagesNestTheirTablesUnderUnderscoreEntries) {
  HASH* main = interp.values.main_table;
  STAB* x = stab_lookup("foo'x", 1);
  ASSERT_NE(x, nullptr);
  // A package is an entry of main whose name has a leading underscore and whose hash is the
  // package's table. The table's own name has no underscore.
  STAB* pkg = stab_lookup("_foo", 0);
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(table_of(pkg), main);
  HASH* foo = stab_rec(pkg)->hash;
  EXPECT_EQ(table_of(x), foo);
  EXPECT_STREQ(foo->name, "foo");
  EXPECT_STREQ(stab_name(x), "x");

  STAB* c = stab_lookup("a'b'c", 1);
  HASH* a = stab_rec(stab_lookup("_a", 0))->hash;
  // Nested packages repeat the scheme: table a holds "_b", and the hash of "_b" holds c. That
  // inner table carries the full name "a'b".
  STAB* b_entry = stab_lookup("a'_b", 0);
  ASSERT_NE(b_entry, nullptr);
  EXPECT_EQ(table_of(b_entry), a);
  EXPECT_EQ(table_of(c), stab_rec(b_entry)->hash);
  EXPECT_STREQ(table_of(c)->name, "a'b");
  // "main'" reaches main through its own "_main" entry.
  STAB* y = stab_lookup("main'y", 1);
  EXPECT_EQ(stab_lookup("y", 0), y);
}

TEST_F(SymbolsTest, WhichTableANameGoesTo) {
  HASH* main = interp.values.main_table;
  STAB* foo_x = stab_lookup("foo'x", 1);
  interp.values.cur_package = table_of(foo_x);
  EXPECT_EQ(stab_lookup("x", 1), foo_x);
  // A leading quote means main, whatever the current package is, so this is a different entry from
  // foo's x.
  EXPECT_EQ(table_of(stab_lookup("'x", 1)), main);
  EXPECT_NE(stab_lookup("'x", 0), foo_x);
  // These names go to main even while foo is current: the fixed words, and names that do not start
  // with a letter, the empty one included. The match is exact, so STDINX stays in foo, and an
  // explicit package wins even for STDIN.
  for (const char* name : {"_x", "1", "STDIN", "ARGV", "ENV", "SIG", "INC", "ARGVOUT", "&", ""}) {
    EXPECT_EQ(table_of(stab_lookup(name, 1)), main) << name;
  }
  EXPECT_EQ(table_of(stab_lookup("STDINX", 1)), table_of(foo_x));
  EXPECT_EQ(table_of(stab_lookup("foo'STDIN", 1)), table_of(foo_x));
}

TEST_F(SymbolsTest, AtRunTimeTheExecutingCommandsPackageDecides) {
  HASH* foo = table_of(stab_lookup("foo'x", 1));
  CMD compiling{};
  CMD running{};
  running.symtab = foo;
  // While cur_cmd is the compiling command, cur_package decides. With another command running,
  // that command's own symtab does.
  interp.settings.compile_cmd = &compiling;
  interp.exec.cur_cmd = &running;
  EXPECT_EQ(table_of(stab_lookup("y", 1)), foo);
  interp.exec.cur_cmd = &compiling;
  EXPECT_EQ(table_of(stab_lookup("y", 1)), interp.values.main_table);
  interp.exec.cur_cmd = nullptr;
}

TEST_F(SymbolsTest, CreateBitsAndMulti) {
  EXPECT_EQ(stab_lookup("q", 0), nullptr);
  STAB* q = stab_lookup("q", 1);
  EXPECT_FALSE(q->flags & MULTI);
  // Finding an entry again sets MULTI, even without the create bit, so this lookup itself causes
  // the flag tested next.
  EXPECT_EQ(stab_lookup("q", 0), q);
  EXPECT_TRUE(q->flags & MULTI);
  // 3 is the create bit 1 plus bit 2, which sets MULTI at once.
  EXPECT_TRUE(stab_lookup("r", 3)->flags & MULTI);
  EXPECT_EQ(stab_lookup("nopkg'z", 0), nullptr);
  // A lookup without the create bit must not leave the package behind either.
  EXPECT_EQ(stab_lookup("_nopkg", 0), nullptr);
}

TEST_F(SymbolsTest, ANewEntryHasItsRecordAndKey) {
  CMD cmd{};
  cmd.line = 7;
  interp.exec.cur_cmd = &cmd;
  STAB* s = stab_lookup("abc", 1);
  interp.exec.cur_cmd = nullptr;
  // Four bytes, so the NUL after "StB" is compared too.
  EXPECT_EQ(std::memcmp(s->text, "StB", 4), 0);
  EXPECT_EQ(s->length, STAB_MODEL_SIZE);
  EXPECT_EQ(s->flags, TEXT_OK);
  EXPECT_EQ(s->link->kind, '*');
  // The key points back to its entry. This link, not the text, separates an entry from data with
  // the same bytes.
  EXPECT_EQ(s->link->u.owner, s);
  EXPECT_EQ(stab_rec(s)->line, 7);
  EXPECT_NE(stab_scalar(s), nullptr);
  EXPECT_FALSE(str_defined(stab_scalar(s)));
  EXPECT_TRUE(is_stab(s));
}

TEST_F(SymbolsTest, DigitNamesOtherThanZeroAreSpecial) {
  for (const char* name : {"1", "9", "10", "123"}) {
    STAB* s = stab_lookup(name, 1);
    EXPECT_TRUE(stab_rec(s)->stab_flags & VMAGIC) << name;
    // The scalar gets a key of kind 0 owned by the entry, as other special variables do; "0" gets
    // neither the key nor the flag here.
    ASSERT_NE(stab_scalar(s)->link, nullptr) << name;
    EXPECT_EQ(stab_scalar(s)->link->kind, 0) << name;
    EXPECT_EQ(stab_scalar(s)->link->u.owner, s) << name;
  }
  EXPECT_FALSE(stab_rec(stab_lookup("0", 1))->stab_flags & VMAGIC);
  EXPECT_EQ(stab_scalar(stab_lookup("0", 1))->link, nullptr);
}

TEST_F(SymbolsTest, GeneratedFileAndFullNames) {
  EXPECT_STREQ(stab_name(stab_generated()), "_GEN_0");
  EXPECT_STREQ(stab_name(stab_generated()), "_GEN_1");
  // The leading quote of "'_<%s" forces main, even for a name with a quote of its own.
  STAB* file = stab_file_entry("it's.vk");
  EXPECT_EQ(table_of(file), interp.values.main_table);
  EXPECT_STREQ(stab_name(file), "_<it's.vk");
  EXPECT_EQ(text_of(stab_scalar(file)), "it's.vk");
  // The array for a file is made only when the debugger is on, as the end of this test shows.
  EXPECT_EQ(stab_rec(file)->array, nullptr);
  STRVAL* name = str_new(0);
  stab_full_name(name, file);
  EXPECT_EQ(text_of(name), "main'_<it's.vk");
  stab_full_name(name, stab_lookup("foo'bar", 1));
  EXPECT_EQ(text_of(name), "foo'bar");
  str_release(name);
  interp.settings.debugger = true;
  STAB* debugged = stab_file_entry("d.vk");
  EXPECT_NE(stab_rec(debugged)->array, nullptr);
  EXPECT_NE(stab_rec(debugged)->hash, nullptr);
}

TEST_F(SymbolsTest, OnlyRealEntriesAreEntries) {
  STAB* b = stab_lookup("b", 1);
  // Bytes that look like a record, from data, are text.
  STRVAL* data = str_make(b->text, STAB_MODEL_SIZE);
  EXPECT_FALSE(is_stab(data));
  // A copy made by assignment carries an "X" key owned by the entry.
  STRVAL* copy = str_new(0);
  str_assign(copy, b);
  ASSERT_NE(copy->link, nullptr);
  EXPECT_EQ(copy->link->kind, 'X');
  EXPECT_TRUE(is_stab(copy));
  STRVAL* short_text = str_make("StB", 0);
  EXPECT_FALSE(is_stab(short_text));
  EXPECT_FALSE(is_stab(nullptr));
  str_release(short_text);
  str_release(copy);
  str_release(data);
}

TEST_F(SymbolsTest, TypeglobAssignmentMakesAliases) {
  STAB* a = stab_lookup("a", 1);
  STAB* b = stab_lookup("b", 1);
  str_set_text(stab_scalar(b), "bee");
  stab_assign(a, b);
  // Compares pointers: the two names share one scalar, not just equal text. The name stays with
  // each entry.
  EXPECT_EQ(stab_scalar(a), stab_scalar(b));
  EXPECT_STREQ(stab_name(a), "a");

  // *a = "c": @a is @c, and c has an array and a hash now.
  STAB* a2 = stab_lookup("a2", 1);
  STRVAL* c_name = str_make("c", 0);
  stab_assign(a2, c_name);
  // The name can go at once, because a2 now holds c's parts and not this string.
  str_release(c_name);
  STAB* c = stab_lookup("c", 0);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(stab_rec(c)->array, nullptr);
  EXPECT_NE(stab_rec(c)->hash, nullptr);
  EXPECT_EQ(stab_rec(a2)->array, stab_rec(c)->array);

  // Through a copied value: *a3 = $x where $x = *b.
  STRVAL* x = str_new(0);
  str_assign(x, b);
  STAB* a3 = stab_lookup("a3", 1);
  stab_assign(a3, x);
  EXPECT_EQ(stab_scalar(a3), stab_scalar(b));
  str_release(x);

  // 38 record-like bytes from data are a name ("StB", up to the NUL), never a record.
  STAB* a4 = stab_lookup("a4", 1);
  STRVAL* bytes = str_make(b->text, STAB_MODEL_SIZE);
  stab_assign(a4, bytes);
  str_release(bytes);
  STAB* named = stab_lookup("StB", 0);
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(stab_scalar(a4), stab_scalar(named));
  EXPECT_NE(stab_scalar(a4), stab_scalar(b));
}

TEST_F(SymbolsTest, APlainAssignmentToAnEntryIsRepairedBySetter) {
  // The evaluator's plain assignment writes the name into the record's buffer first.
  STAB* cherry = stab_lookup("cherry", 1);
  // Gives cherry an array, so that the comparison below cannot pass with two null pointers.
  array_push(stab_array(cherry), str_make("7", 0));
  STAB* a = stab_lookup("a", 1);
  STRVAL* cherry_name = str_make("cherry", 0);
  str_assign(a, cherry_name);
  str_release(cherry_name);
  // Until this runs, the buffer of a holds the word "cherry" and not a record. The setter finds
  // that entry, puts the record form back and shares its parts.
  str_set_magic(a);
  EXPECT_EQ(stab_rec(a)->array, stab_rec(cherry)->array);
  EXPECT_EQ(std::memcmp(a->text, "StB", 4), 0);
  EXPECT_EQ(a->length, STAB_MODEL_SIZE);
  // ... and an entry assigned that way is an alias.
  STAB* b = stab_lookup("b", 1);
  STAB* c = stab_lookup("c", 1);
  str_assign(b, c);
  str_set_magic(b);
  EXPECT_EQ(stab_scalar(b), stab_scalar(c));
  STAB* self = stab_lookup("self", 1);
  STRVAL* self_name = str_make("self", 0);
  // Assigning an entry its own name is the awkward case, since the text overwrites the very record
  // that the name refers to. It must end up as a valid entry with a scalar.
  str_assign(self, self_name);
  str_release(self_name);
  str_set_magic(self);
  EXPECT_TRUE(is_stab(self));
  EXPECT_NE(stab_scalar(self), nullptr);
}

TEST_F(SymbolsTest, AnEmptyGlobValueGivesAFreshRecordUntilTheScopeEnds) {
  STAB* a = stab_lookup("a", 1);
  STRVAL* old_scalar = stab_scalar(a);
  // The fill is the index of the last item, so the first record that the assignment saves lands at
  // depth + 1.
  int depth = save_stack_fill();
  STRVAL* empty = str_make("", 0);
  stab_assign(a, empty);
  str_release(empty);
  EXPECT_NE(stab_scalar(a), old_scalar);
  EXPECT_TRUE(is_stab(a));
  EXPECT_FALSE(str_defined(stab_scalar(a)));
  // The setter run after an assignment to the entry itself changes nothing.
  STRVAL* fresh = stab_scalar(a);
  magic_set(a->link, a);
  EXPECT_EQ(stab_scalar(a), fresh);
  // The fresh record is scheduled for clearing when the scope ends.
  ASSERT_NE(interp.exec.save_stack, nullptr);
  STRVAL* record = interp.exec.save_stack->items[depth + 1];
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->state, SAVE_CLEAR_SYMBOL);
  EXPECT_EQ(record->link, a);
}

TEST_F(SymbolsTest, AClearedEntryComesBackOnLookup) {
  STAB* a = stab_lookup("gone", 1);
  stab_array(a);
  stab_hash(a);
  // The parts of an entry's own record are not the clearing's to release (a `local` copy may
  // hold them): this test releases them itself.
  StabRecord parts = *stab_rec(a);
  stab_clear(a);
  EXPECT_EQ(a->text, nullptr);
  EXPECT_EQ(stab_lookup("gone", 0), nullptr);
  // The cleared entry is revived in place, so pointers to it held elsewhere still name the same
  // symbol.
  EXPECT_EQ(stab_lookup("gone", 1), a);
  EXPECT_TRUE(is_stab(a));
  EXPECT_STREQ(stab_name(a), "gone");
  str_release(parts.scalar);
  array_free(parts.array);
  hash_free(parts.hash, false);
}

STAB* filled(const char* name) {
  STAB* s = stab_lookup(name, 1);
  str_set_text(stab_scalar(s), "v");
  array_push(stab_array(s), str_make("e", 0));
  hash_store(stab_hash(s), "k", 1, str_make("v", 0), 0);
  return s;
}

TEST_F(SymbolsTest, ResetEmptiesTheLettersBuckets) {
  STAB* apple = filled("apple");
  STAB* cherry = filled("cherry");
  STAB* dog = filled("dog");
  STAB* number = stab_lookup("bnum", 1);
  str_set_num(stab_scalar(number), 5);
  // The range goes by first letter, so it takes in apple, bnum and cherry but not dog.
  stab_reset("a-c", interp.values.main_table);
  for (STAB* s : {apple, cherry}) {
    EXPECT_EQ(str_length(stab_scalar(s)), 0u);
    EXPECT_EQ(stab_scalar(s)->text[0], '\0');
    EXPECT_EQ(array_last_index(stab_rec(s)->array), -1);
    EXPECT_EQ(stab_rec(s)->hash->fill, 0);
  }
  // A scalar that never had text becomes undefined, whereas the text scalars above keep their
  // buffer and become empty strings.
  EXPECT_FALSE(str_defined(stab_scalar(number)));
  EXPECT_EQ(stab_scalar(number)->text, nullptr);
  EXPECT_EQ(text_of(stab_scalar(dog)), "v");
  EXPECT_EQ(array_last_index(stab_rec(dog)->array), 0);
}

TEST_F(SymbolsTest, ResetNeverEmptiesAPackageTable) {
  filled("zebra");
  stab_lookup("foo'x", 1);
  // In ASCII the underscore lies between Z and a, so this range also reaches "_main" and "_foo".
  // Emptying their hashes would wipe out whole symbol tables.
  stab_reset("A-z", interp.values.main_table);
  EXPECT_EQ(stab_rec(stab_lookup("_main", 0))->hash, interp.values.main_table);
  EXPECT_NE(stab_lookup("zebra", 0), nullptr);
  EXPECT_NE(stab_lookup("foo'x", 0), nullptr);
  EXPECT_EQ(str_length(stab_scalar(stab_lookup("zebra", 0))), 0u);
}

TEST_F(SymbolsTest, ResetWithoutLettersRearmsOnceOnlyPatterns) {
  SPAT first{};
  SPAT second{};
  first.flags = SPAT_USED | SPAT_ONCE;
  second.flags = SPAT_USED;
  first.next = &second;
  interp.values.main_table->patterns = &first;
  stab_reset("", interp.values.main_table);
  // Reset takes away the used mark from every pattern on the list but leaves the once mark, so the
  // pattern may match again.
  EXPECT_EQ(first.flags, SPAT_ONCE);
  EXPECT_EQ(second.flags, 0);
  // The patterns are locals, so the table must let go of them before the test returns.
  interp.values.main_table->patterns = nullptr;
}

TEST_F(SymbolsTest, ResetOfEnvEmptiesTheEnvironment) {
  // Emptying %ENV also empties the real process environment, so this runs in a child process and
  // gives its verdict as an exit code.
  EXPECT_EXIT(
      {
        set_environment("VESK_RESET_TEST", "1");
        interp.sym.env = stab_lookup("ENV", 3);
        hash_store(stab_hash(interp.sym.env), "X", 1, str_make("1", 0), 0);
        stab_reset("E", interp.values.main_table);
        bool empty =
            environment_vector()[0] == nullptr && stab_rec(interp.sym.env)->hash->fill == 0;
        std::_Exit(empty ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(SymbolsTest, UsedOnceNamesAreReportedAtTheirLine) {
  CMD cmd{};
  interp.exec.cur_cmd = &cmd;
  cmd.file_sym = stab_file_entry("t.vk");
  cmd.line = 3;
  stab_lookup("Once", 1);
  cmd.line = 4;
  stab_lookup("twice", 1);
  stab_lookup("twice", 1);
  stab_lookup("alone", 1);
  cmd.line = 5;
  stab_lookup("also", 1);
  ::testing::internal::CaptureStderr();
  // Each call covers a range of first letters, which is why the capital name comes first in the
  // output.
  check_names('A', 'Z');
  check_names('a', 'z');
  std::string out = ::testing::internal::GetCapturedStderr();
  interp.exec.cur_cmd = nullptr;
  // "twice" is left out because its second lookup set MULTI. Within the letter a, the name made
  // later is reported first.
  EXPECT_EQ(out,
            "Possible typo: \"Once\" at t.vk line 3.\n"
            "Possible typo: \"also\" at t.vk line 5.\n"
            "Possible typo: \"alone\" at t.vk line 4.\n");
}

TEST_F(SymbolsTest, MakeSpecialTouchesOnlyExistingNamesUnlessAllAreWanted) {
  stab_lookup("/", 1);
  // Each character of the argument is a name of its own. "/" exists and becomes special, while ","
  // is not created.
  make_special("/,");
  EXPECT_TRUE(stab_rec(stab_lookup("/", 0))->stab_flags & VMAGIC);
  EXPECT_EQ(stab_lookup(",", 0), nullptr);
  interp.front.all_symbols = true;
  make_special(",");
  STAB* comma = stab_lookup(",", 0);
  ASSERT_NE(comma, nullptr);
  EXPECT_TRUE(stab_rec(comma)->stab_flags & VMAGIC);
  EXPECT_EQ(stab_scalar(comma)->link->kind, 0);
}

}  // namespace
}  // namespace vesk
