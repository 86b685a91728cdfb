// Command building: fast-test choice, jump tables, if-chains, loop rings, definitions and the
// compile-error routine.
#include <functional>

#include "build_fixture.h"
#include "driver/diag.h"
#include "front/formline.h"
#include "front/spat.h"
#include "values/array.h"
#include "values/hash.h"

namespace vesk {
namespace {

ARG* binary(int op, ARG* l, ARG* r) {
  return new_node(op, 2, l, r);
}

// A pattern record as the scanner leaves it: its constant and flags.
SPAT* pattern(const char* constant, uint16_t flags) {
  // With a null constant the record has no text that could be searched for first.
  SPAT* spat = new_spat();
  if (constant) {
    spat->const_str = str_make(constant, 0);
    // This length leaves out the terminating zero, while the lengths of eq tests in the dumps
    // count it: 3 for "abc" here, 3 for 'ab' there.
    spat->const_len = static_cast<uint16_t>(std::strlen(constant));
  }
  spat->flags = flags;
  return spat;
}

// The symbol is created when it does not exist yet, so a case needs no setup of its own.
ARG* match_on(int op, const char* subject, SPAT* spat) {
  return match_node(op, symbol_operand(A_STAB, stab_lookup(subject, 1)), spat);
}

ARG* call(const char* name) {
  return new_node(O_SUBR, 2, symbol_operand(A_WORD, stab_lookup(name, 1)), make_list(nullptr));
}

// The condition is a function so that its tree is built only when the loop reaches the case; the
// command then takes the tree over.
struct TestCase {
  const char* what;
  std::function<ARG*()> cond;
  const char* line;  // the command's dump line, without the body
};

// A condition is reduced to a cheap test stored in the command itself: its kind and flags, a
// symbol, a constant and a length. FAIL and PASS say which outcome of that test settles the whole
// condition; for an outcome without its flag the expression still has to run.
class FastTestChoice : public BuildTest {};

TEST_F(FastTestChoice, ConditionsGetTheirFastTest) {
  // PASS and FAIL mean the raw comparison, before NEGATED flips the answer. For `$x lt 'a'` the
  // raw test is equality: equal strings settle it as false, hence PASS with NEGATED, while unequal
  // ones say nothing about order. For `$x == 3 && $y` a failed comparison settles it and a passed
  // one leaves $y to run.
  const TestCase cases[] = {
      {"$x", [] { return var("x"); }, "EXPR TEST_VAR{FAIL,PASS,COND} stab=x"},
      {"1", [] { return num(1); }, "EXPR TEST_TRUE{FAIL,PASS,COND} const=1"},
      {"''", [] { return text(""); }, "EXPR TEST_FALSE{FAIL,PASS,COND} const=\"\""},
      {"!$x", [] { return new_node(O_NOT, 1, var("x")); },
       "EXPR TEST_VAR{FAIL,PASS,COND,INVERTED} stab=x"},
      {"$x eq 'ab'", [] { return binary(O_SEQ, var("x"), text("ab")); },
       "EXPR TEST_STRCMP{FAIL,PASS,COND} stab=x const=\"ab\" len=3"},
      {"$x ne 'a'", [] { return binary(O_SNE, var("x"), text("a")); },
       "EXPR TEST_STRCMP{NEGATED,FAIL,PASS,COND} stab=x const=\"a\" len=2"},
      {"$x lt 'a'", [] { return binary(O_SLT, var("x"), text("a")); },
       "EXPR TEST_STRCMP{NEGATED,PASS,COND} stab=x const=\"a\" len=2"},
      {"$x == 3", [] { return binary(O_EQ, var("x"), num(3)); },
       "EXPR TEST_NUMCMP{FAIL,PASS,COND} stab=x const=3 len=32"},
      {"$x == 3 && $y", [] { return binary(O_AND, binary(O_EQ, var("x"), num(3)), var("y")); },
       "EXPR TEST_NUMCMP{FAIL,COND} stab=x const=3 len=32"},
      {"$x eq 'a' || $y", [] { return binary(O_OR, binary(O_SEQ, var("x"), text("a")), var("y")); },
       "EXPR TEST_STRCMP{PASS,COND} stab=x const=\"a\" len=2"},
      {"$x ne 'a' && $y",
       [] { return binary(O_AND, binary(O_SNE, var("x"), text("a")), var("y")); },
       "EXPR TEST_STRCMP{NEGATED,PASS,COND} stab=x const=\"a\" len=2"},
      {"$x && $y", [] { return binary(O_AND, var("x"), var("y")); },
       "EXPR TEST_VAR{FAIL,COND} stab=x"},
      {"($x eq 'a' && $y) || $z",
       [] {
         // Neither outcome of the comparison settles this one: a pass leaves $y and a failure
         // leaves $z, so no fast test is chosen.
         return binary(O_OR, binary(O_AND, binary(O_SEQ, var("x"), text("a")), var("y")), var("z"));
       },
       "EXPR TEST_NONE{COND}"},
      {"/abc/", [] { return match_on(O_MATCH, "_", pattern("abc", SPAT_WHOLE | SPAT_FLOATING)); },
       "EXPR TEST_SEARCH{FAIL,PASS,COND} stab=_ const=\"abc\" len=3"},
      {"$x =~ /^abc/", [] { return match_on(O_MATCH, "x", pattern("abc", SPAT_WHOLE)); },
       "EXPR TEST_PREFIX{FAIL,PASS,COND} stab=x const=\"abc\" len=3"},
      {"?abc?",
       [] {
         // The constant is the whole pattern, yet only a miss decides; after a hit a match-once
         // pattern still has to go through the real match.
         return match_on(O_MATCH, "_", pattern("abc", SPAT_WHOLE | SPAT_FLOATING | SPAT_ONCE));
       },
       "EXPR TEST_SEARCH{FAIL,COND} stab=_ const=\"abc\" len=3"},
      {"$x !~ /ab*c/", [] { return match_on(O_NMATCH, "x", pattern("a", SPAT_FLOATING)); },
       "EXPR TEST_SEARCH{NEGATED,FAIL,COND} stab=x const=\"a\" len=1"},
      {"/abc/g",
       [] {
         // A /g match gets no fast test at all, even for a whole constant.
         return match_on(O_MATCH, "_", pattern("abc", SPAT_WHOLE | SPAT_FLOATING | SPAT_GLOBAL));
       },
       "EXPR TEST_NONE{COND}"},
      {"/a|b/", [] { return match_on(O_MATCH, "_", pattern(nullptr, 0)); }, "EXPR TEST_NONE{COND}"},
      {"chop($x)", [] { return lvalue(new_node(O_CHOP, 1, var("x"))); },
       "EXPR TEST_CHOP{COND} stab=x"},
      {"($_ = <FH>)",
       [] {
         // The plain read into $_ is recognised by its shape, an assignment of a handle read to
         // that variable, and the command keeps only the handle.
         return lvalue(binary(O_ASSIGN, var("_"), symbol_operand(A_READ, stab_lookup("FH", 1))));
       },
       "EXPR TEST_READ{COND} stab=FH"},
      {"$x .. $y", [] { return new_node(O_FLIP_OR_RANGE, 4, var("x"), var("y")); },
       "EXPR TEST_NONE{COND}"},
      {"f()", [] { return call("f"); }, "EXPR TEST_NONE{COND}"},
  };
  for (const TestCase& c : cases) {
    // Not the list's last statement, whose value would be wanted.
    CMD* cmd =
        owned(finish_list(append_command(guarded(call("print"), c.cond()), statement(var("z")))));
    std::string line = dump(cmd);
    // Only the command's own line is compared, without its trailing expressions. Where a marker is
    // absent, find gives npos and substr keeps the whole text.
    line = line.substr(0, line.find("\n"));
    line = line.substr(0, line.find(" cond="));
    line = line.substr(0, line.find(" expr="));
    EXPECT_EQ(line, c.line) << c.what << "\n" << dump(cmd);
  }
}

TEST_F(FastTestChoice, DecidedTestsReleaseTheCondition) {
  CMD* var_test = owned(finish_list(guarded(call("print"), var("x"))));
  // Both outcomes of a variable test decide, so nothing would ever run the expression again and it
  // is released.
  EXPECT_EQ(var_test->cond_expr, nullptr);
  CMD* read = owned(finish_list(
      guarded(call("print"),
              lvalue(binary(O_ASSIGN, var("_"), symbol_operand(A_READ, stab_lookup("FH", 1)))))));
  // TEST_READ does the assignment to $_ itself, which makes the tree unnecessary.
  EXPECT_EQ(read->cond_expr, nullptr);
  // The argument files need the assignment that opens the next one.
  CMD* argv = owned(finish_list(
      guarded(call("print"),
              lvalue(binary(O_ASSIGN, var("_"), symbol_operand(A_READ, interp.io.argv_stab))))));
  EXPECT_NE(argv->cond_expr, nullptr);
  // Below && the rest of the condition still runs.
  CMD* both = owned(finish_list(guarded(call("print"), binary(O_AND, var("x"), var("y")))));
  EXPECT_NE(both->cond_expr, nullptr);
}

TEST_F(FastTestChoice, MatchConstantsAreTestedOnce) {
  SPAT* match = pattern("abc", SPAT_WHOLE | SPAT_FLOATING);
  owned(finish_list(guarded(call("print"), match_on(O_MATCH, "_", match))));
  // The command takes the constant out of the pattern record, since finding it already proves a
  // whole-constant match.
  EXPECT_EQ(match->const_str, nullptr);
  SPAT* subst = pattern("abc", SPAT_WHOLE | SPAT_FLOATING);
  CMD* cmd = owned(finish_list(guarded(call("print"), match_on(O_SUBST, "x", subst))));
  // A substitution needs more than a yes or no, so its record keeps the constant. The fast test
  // can only rule it out, and a hit goes on to the full operation.
  EXPECT_NE(subst->const_str, nullptr);
  EXPECT_EQ(cmd->spat, subst);
  EXPECT_EQ(cmd_test_kind(cmd), TEST_SEARCH);
  EXPECT_EQ(cmd->flags & (PASS_DECIDES | FAIL_DECIDES), FAIL_DECIDES);
}

TEST_F(FastTestChoice, PlainStatementsAreRewritten) {
  ARG* open = new_node(O_OPEN, 2, symbol_operand(A_WORD, sym("F")), var("f"));
  ARG* die = new_node(O_DIE, 1, make_list(var("msg")));
  // A bare `open(F, $f) || die $msg` becomes a command with the open as condition and the die as
  // body. INVERTED makes the body run when the open fails. The statement appended after it keeps
  // this one from being the last, whose value is wanted.
  CMD* cmd =
      owned(finish_list(append_command(statement(binary(O_OR, open, die)), statement(var("z")))));
  EXPECT_EQ(arg_op(cmd->cond_expr), O_OPEN);
  ASSERT_NE(cmd->body.e.expr, nullptr);
  EXPECT_EQ(arg_op(cmd->body.e.expr), O_DIE);
  EXPECT_TRUE(cmd->flags & INVERTED);
  // $i++ alone needs no copy of the old value.
  CMD* incr = statement(add_flags(1, POST | UP, lvalue(new_node(O_ITEM, 1, var("i")))));
  CMD* list = owned(finish_list(append_command(incr, statement(var("y")))));
  // With the value unused, POST turns into PRE, and the variable is stepped either way.
  EXPECT_EQ(dump(list->cond_expr), "ITEM{SHARED}(LVAL{PRE,UP}:i)");
  // The last statement's value is wanted: it stays as written.
  CMD* last =
      owned(finish_list(statement(add_flags(1, POST | UP, lvalue(new_node(O_ITEM, 1, var("i")))))));
  EXPECT_EQ(dump(last->cond_expr), "ITEM{SHARED}(LVAL{POST,UP}:i)");
}

TEST_F(FastTestChoice, AssigningOrAndStatementsKeepTheirAssignment) {
  // $a ||= 2;  $a &&= 3;
  for (int op : {O_OR, O_AND}) {
    // The lvalue marking makes this an assigning operator. Splitting it into a condition and a
    // body, as for a plain ||, would evaluate the 2 without storing it, so the body must stay
    // empty.
    CMD* cmd = statement(lvalue(binary(op, var("a"), num(2))));
    CMD* list = owned(finish_list(append_command(cmd, statement(var("z")))));
    EXPECT_EQ(list->body.e.expr, nullptr) << dump(list);
    ASSERT_NE(list->cond_expr, nullptr);
    EXPECT_EQ(arg_op(list->cond_expr), op);
  }
}

// Three tests in a row on one variable are enough for a jump table, two are not. The table entries
// point at the commands of the chain, or at the one to run when no test can pass.
class SwitchTest : public BuildTest {};

CMD* if_eq(const char* value, int line) {
  // The line is set before anything is built, so the command carries it and a table entry can be
  // recognised by its line.
  at_line(line);
  return if_command(C_IF, binary(O_SEQ, var("x"), text(value)), block({statement(num(line))}),
                    nullptr);
}

TEST_F(SwitchTest, StringTestsOnOneVariableBecomeACharSwitch) {
  // if ($x eq 'apple') {...} elsif ($x eq 'banana') {...} elsif ($x eq 'cherry') {...}
  at_line(3);
  // The chain is built from its end, because each part takes the following one as its else branch.
  CMD* e3 = compound_command(C_ELSIF, binary(O_SEQ, var("x"), text("cherry")),
                             block({statement(num(3))}), nullptr);
  at_line(2);
  CMD* e2 = compound_command(C_ELSIF, binary(O_SEQ, var("x"), text("banana")),
                             block({statement(num(2))}), e3);
  at_line(1);
  CMD* chain =
      if_command(C_IF, binary(O_SEQ, var("x"), text("apple")), block({statement(num(1))}), e2);
  at_line(9);
  CMD* first = owned(finish_list(append_command(chain, statement(var("after")))));
  ASSERT_EQ(first->type, C_CHAR_SWITCH) << dump(first);
  EXPECT_EQ(first->stab, sym("x"));
  // One entry is added on each side of the range. The offset is 'a' - 1 = 96 and max is 'c' + 1 -
  // 96 = 4, so 'a' to 'c' use entries 1 to 3, and entries 0 and 4 stand for characters below and
  // above.
  EXPECT_EQ(first->body.s.offset, 'a' - 1);
  EXPECT_EQ(first->body.s.max, 'c' + 1 - ('a' - 1));
  CMD** table = first->body.s.table;
  // The switch comes first in the list and the first IF follows it, so the tests remain for
  // strings that share only the first character.
  CMD* moved = first->next;
  EXPECT_EQ(moved->type, C_IF);
  EXPECT_EQ(table[1], moved);
  EXPECT_EQ(table[2], moved->next);
  EXPECT_EQ(table[3], moved->next->next);
  CMD* after = moved->next->next->next;
  EXPECT_EQ(after->line, 9);
  // No test can pass for a first character outside the range, so control skips the whole chain.
  EXPECT_EQ(table[0], after);
  EXPECT_EQ(table[4], after);
  // Each IF leaves to the command after the chain.
  EXPECT_EQ(moved->body.c.else_cmd, after);
}

TEST_F(SwitchTest, AtTheEndOfAListTheLastTestStillRuns) {
  CMD* list = append_command(append_command(if_eq("a", 1), if_eq("b", 2)), if_eq("c", 3));
  CMD* first = owned(finish_list(list));
  ASSERT_EQ(first->type, C_CHAR_SWITCH);
  CMD* last = first->next->next->next;
  EXPECT_EQ(last->next, nullptr);
  // There is no command after the chain to jump to, so the default entry is the last IF. It then
  // fails by its own test and still supplies the value of the list.
  EXPECT_EQ(first->body.s.table[0], last);
}

TEST_F(SwitchTest, ShortRunsNegatedOrMixedVariablesStayTests) {
  CMD* two = owned(finish_list(append_command(if_eq("a", 1), if_eq("b", 2))));
  EXPECT_EQ(two->type, C_IF);
  // A table can look at one variable only, so the $y test ends the run after two.
  CMD* mixed = append_command(
      append_command(if_eq("a", 1), if_eq("b", 2)),
      if_command(C_IF, binary(O_SEQ, var("y"), text("c")), block({statement(num(3))}), nullptr));
  EXPECT_EQ(owned(finish_list(mixed))->type, C_IF);
  // An inverted equality passes for nearly all strings and cannot be tied to one first character.
  CMD* negated =
      append_command(append_command(if_eq("a", 1), invert(if_eq("b", 2))), if_eq("c", 3));
  EXPECT_EQ(owned(finish_list(negated))->type, C_IF);
}

CMD* if_num(int op, double value, int line) {
  at_line(line);
  return if_command(C_IF, binary(op, var("n"), num(value)), block({statement(num(line))}), nullptr);
}

TEST_F(SwitchTest, NumericTestsClaimTheValuesTheyCanPass) {
  // if ($n < 2) ... if ($n == 3) ... if ($n > 5) ... then a statement at line 9.
  CMD* list =
      append_command(append_command(if_num(O_LT, 2, 1), if_num(O_EQ, 3, 2)), if_num(O_GT, 5, 3));
  at_line(9);
  CMD* first = owned(finish_list(append_command(list, statement(var("after")))));
  ASSERT_EQ(first->type, C_NUM_SWITCH) << dump(first);
  // Entry 0 stands for the value 1, so a number is found at its floor less the offset: 3 is at
  // index 2 and 5.5 at index 4. The range runs from 1, the highest floor that can pass `< 2`, to
  // 6, the lowest value for which `> 5` holds for the entire entry.
  EXPECT_EQ(first->body.s.offset, 1);
  EXPECT_EQ(first->body.s.max, 5);  // values 1..6
  CMD** t = first->body.s.table;
  int lines[6];
  for (int i = 0; i < 6; i++) lines[i] = t[i]->line;
  // 1: < 2; 2: none; 3: == 3; 4: none; 5: > 5 (5.5 has the floor 5); 6: > 5.
  EXPECT_EQ(lines[0], 1);
  EXPECT_EQ(lines[1], 9);
  EXPECT_EQ(lines[2], 2);
  EXPECT_EQ(lines[3], 9);
  EXPECT_EQ(lines[4], 3);
  EXPECT_EQ(lines[5], 3);
}

TEST_F(SwitchTest, SparseOrFractionalNumbersStayTests) {
  // Three values spread over 1 to 100 would leave nearly all of the table empty.
  CMD* sparse =
      append_command(append_command(if_num(O_EQ, 1, 1), if_num(O_EQ, 100, 2)), if_num(O_EQ, 3, 3));
  EXPECT_EQ(owned(finish_list(sparse))->type, C_IF);
  // 2.5 shares its floor with 2 and with other numbers, so it cannot claim an entry as a whole
  // number does.
  CMD* fraction =
      append_command(append_command(if_num(O_EQ, 1, 1), if_num(O_EQ, 2.5, 2)), if_num(O_EQ, 3, 3));
  EXPECT_EQ(owned(finish_list(fraction))->type, C_IF);
  // An inequality passes for almost everything and claims no entry either.
  CMD* not_equal =
      append_command(append_command(if_num(O_EQ, 1, 1), if_num(O_NE, 2, 2)), if_num(O_EQ, 3, 3));
  EXPECT_EQ(owned(finish_list(not_equal))->type, C_IF);
}

class ChainTest : public BuildTest {};

// After a failed test control goes on to the next command, the following elsif or the else. After
// a block has run it leaves through else_cmd, which has to skip all that is left of the chain.
TEST_F(ChainTest, ElsifAndElseResolveIntoOneLinkedChain) {
  // if ($a) {A} elsif ($b) {B} else {C} $after;
  CMD* elsif = compound_command(C_ELSIF, var("b"), block({statement(text("B"))}),
                                block({statement(text("C"))}));
  CMD* end = if_command(C_IF, var("a"), block({statement(text("A"))}), elsif);
  // if_command returns the end of the chain, so that append_command can go on from there;
  // finish_list returns its first command.
  EXPECT_EQ(end->type, C_ELSE);
  CMD* first = owned(finish_list(append_command(end, statement(var("after")))));
  EXPECT_EQ(first->type, C_IF);
  EXPECT_EQ(first->next->type, C_IF);
  EXPECT_EQ(first->next->next, end);
  CMD* after = end->next;
  EXPECT_EQ(first->body.c.else_cmd, after);
  EXPECT_EQ(first->next->body.c.else_cmd, after);
  EXPECT_EQ(first->next->head, first);
  // The label is given through the last command but must land on the first, which is where the
  // statement begins. The head links lead back to it.
  add_label(mem_save_text("L"), end);
  EXPECT_STREQ(first->label, "L");
}

// optimise_loop picks the loop's fast test and closes the body into a ring: the body's commands,
// the continue block if there is one, then an exit command that leads back to the body.
class LoopTest : public BuildTest {};

TEST_F(LoopTest, ReadingAHandleIsTheFastTest) {
  CMD* loop = owned(optimise_loop(compound_command(C_WHILE, symbol_operand(A_READ, sym("STDIN")),
                                                   block({statement(call("f"))}), nullptr)));
  EXPECT_EQ(cmd_test_kind(loop), TEST_READ);
  EXPECT_EQ(loop->stab, sym("STDIN"));
  // The test reads into $_ itself, so the condition is not kept.
  EXPECT_EQ(loop->cond_expr, nullptr);
  CMD* argv =
      owned(optimise_loop(compound_command(C_WHILE, symbol_operand(A_READ, interp.io.argv_stab),
                                           block({statement(call("f"))}), nullptr)));
  EXPECT_EQ(cmd_test_kind(argv), TEST_READ);
  // For ARGV the assignment stays beside the fast test, as it is what opens the next file.
  EXPECT_EQ(dump(argv->cond_expr), "ASSIGN{SHARED}(LVAL:_, READ:ARGV)");
  // Here the handle is found through the variable $fh, so the command stores that variable's
  // symbol.
  CMD* indirect = owned(optimise_loop(compound_command(
      C_WHILE, symbol_operand(A_INDREAD, sym("fh")), block({statement(call("f"))}), nullptr)));
  EXPECT_EQ(cmd_test_kind(indirect), TEST_INDREAD);
  EXPECT_EQ(indirect->stab, sym("fh"));
}

TEST_F(LoopTest, NameExpansionLoopsAssignToTheDefaultVariable) {
  CMD* loop = owned(optimise_loop(compound_command(
      C_WHILE, symbol_operand(A_GLOB, stab_generated()), block({statement(call("f"))}), nullptr)));
  EXPECT_EQ(cmd_test_kind(loop), TEST_NONE);
  // Only the start is compared, because the rest of the generated name is not fixed. rfind with
  // position 0 matches at the beginning only.
  EXPECT_EQ(dump(loop->cond_expr).rfind("ASSIGN{SHARED}(LVAL:_, GLOB:_GEN_", 0), 0u);
  CMD* exit = loop->body.c.else_cmd;
  // The exit command tests the same condition again, so it must have the same kind of test as the
  // loop.
  EXPECT_EQ(cmd_test_kind(exit), TEST_NONE);
}

TEST_F(LoopTest, ForLoopStepsAreAnalysed) {
  // for (;; $i++) { f(); }
  CMD* step = expr_command(C_EXPR, nullptr,
                           add_flags(1, POST | UP, lvalue(new_node(O_ITEM, 1, var("i")))), nullptr);
  owned(optimise_loop(compound_command(C_WHILE, num(1), block({statement(call("f"))}), step)));
  // Nobody uses the value of the step, so it is rewritten like a plain `$i++` statement.
  EXPECT_EQ(dump(step->cond_expr), "ITEM{SHARED}(LVAL{PRE,UP}:i)");
}

TEST_F(LoopTest, BodiesBecomeARingThroughTheExitCommand) {
  // while ($x) { f(); next if $y; g(); }
  CMD* body =
      block({statement(call("f")), guarded(new_node(O_NEXT, 0), var("y")), statement(call("g"))});
  // This loop is not handed to owned(), since the test frees it itself at the end.
  CMD* loop = optimise_loop(compound_command(C_WHILE, var("x"), body, nullptr));
  CMD* exit = loop->body.c.else_cmd;
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->type, C_EXPR);
  // The exit command is an `unless` around `last`: while the condition holds, its body is skipped
  // and control goes on to next, the start of the loop body.
  EXPECT_TRUE(exit->flags & INVERTED);
  EXPECT_EQ(dump(exit->body.e.expr), "LAST()");
  EXPECT_EQ(exit->next, body);
  CMD* next_cmd = body->next;
  EXPECT_EQ(next_cmd->type, C_NEXT);
  // The `next` becomes a jump straight to the exit command, where the condition is tested again,
  // and needs no search for its loop.
  EXPECT_EQ(next_cmd->body.c.else_cmd, exit);
  EXPECT_EQ(body->next->next->next, exit);
  free_command_list(loop);  // the ring and the shared parts are freed once
}

TEST_F(LoopTest, NextJumpsToTheContinueBlock) {
  // LOOP: while ($x) { next LOOP if $y; next OTHER if $z; } continue { h(); }
  CMD* body = block({guarded(new_node(O_NEXT, 1, name_item(mem_save_text("LOOP"))), var("y")),
                     guarded(new_node(O_NEXT, 1, name_item(mem_save_text("OTHER"))), var("z"))});
  CMD* cont = block({statement(call("h"))});
  CMD* loop = owned(optimise_loop(
      add_label(mem_save_text("LOOP"), compound_command(C_WHILE, var("x"), body, cont))));
  EXPECT_EQ(body->type, C_NEXT);
  // The label is that of the loop itself, so the jump target is known now. It is the continue
  // block, which has to run before the next test.
  EXPECT_EQ(body->body.c.else_cmd, cont);
  EXPECT_EQ(body->next->type, C_EXPR);  // an outer loop's next is left to run time
  EXPECT_EQ(body->next->next, cont);
  // With a continue block, else_cmd of the loop points there and the exit command follows it.
  CMD* exit = cont->next;
  EXPECT_EQ(exit->next, body);
  EXPECT_EQ(loop->body.c.else_cmd, cont);
}

TEST_F(LoopTest, DoBlocksRunBeforeTheFirstTest) {
  // do { f(); } until $done: the inversion is applied first and must survive the change into a
  // loop.
  CMD* until = owned(add_loop(
      invert(expr_command(C_EXPR, nullptr, nullptr, command_item(block({statement(call("f"))})))),
      var("done")));
  // Without HAS_COND the first pass runs untested, and RETEST asks for the test from then on.
  EXPECT_FALSE(until->flags & HAS_COND);
  EXPECT_TRUE(until->flags & RETEST);
  EXPECT_TRUE(until->flags & INVERTED);
  CMD* plain = owned(add_loop(expr_command(C_EXPR, nullptr, nullptr, call("f")), var("more")));
  // Only a do block runs before its test; a plain expression with a while modifier is tested
  // first.
  EXPECT_TRUE(plain->flags & HAS_COND);
  CMD* read = owned(add_loop(expr_command(C_EXPR, nullptr, nullptr, call("f")),
                             symbol_operand(A_READ, sym("FH"))));
  EXPECT_EQ(cmd_test_kind(read), TEST_READ);
}

TEST_F(LoopTest, ForeachKeepsItsIndexHolder) {
  CMD* loop = foreach (sym("i"), compound_command(C_WHILE, new_node(O_ARRAY, 1, var("a")),
                                                  block({statement(call("f"))}), nullptr));
  loop = owned(optimise_loop(loop));
  EXPECT_EQ(cmd_test_kind(loop), TEST_FOREACH);
  EXPECT_EQ(loop->stab, sym("i"));
  // The index starts one before the first element, so that the first step arrives at 0.
  EXPECT_EQ(loop->const_str->u.score, -1);
  // The loop and its exit command share one holder, otherwise each pass round the ring would count
  // on its own.
  EXPECT_EQ(loop->body.c.else_cmd->const_str, loop->const_str);
}

class DefinitionTest : public BuildTest {};

TEST_F(DefinitionTest, ReturnWrapsTheBodyInASubBlock) {
  CMD* body =
      block({guarded(new_node(O_RETURN, 1, make_list(num(1))), var("x")), statement(num(2))});
  // The body contains a return, so define_sub puts a labelled block around it that the return can
  // leave.
  define_sub(mem_save_text("f"), body);
  SUBR* sub = stab_rec(sym("f"))->sub;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->cmd->type, C_BLOCK);
  EXPECT_STREQ(sub->cmd->label, "_SUB_");
  EXPECT_TRUE(sub->cmd->flags & LAST_VALUE);
  EXPECT_EQ(sub->cmd->body.c.then_cmd, body);
  define_sub(mem_save_text("g"), block({statement(num(2))}));
  // A body without return is installed as it is.
  EXPECT_EQ(stab_rec(sym("g"))->sub->cmd->type, C_EXPR);
}

TEST_F(DefinitionTest, RedefinitionWarnsAtTheNewBody) {
  interp.settings.warnings = true;
  define_sub(mem_save_text("f"), block({statement(num(1))}));
  at_line(7);
  CMD* body = block({statement(num(2))});
  // Capturing starts after the first definition, so only output of the second is looked at.
  testing::internal::CaptureStderr();
  define_sub(mem_save_text("f"), body);
  std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Subroutine f redefined at t.vk line 7."), std::string::npos) << out;
  EXPECT_EQ(stab_rec(sym("f"))->sub->cmd, body);
}

TEST_F(DefinitionTest, RecursiveCallsSaveScratchValues) {
  // sub f { foreach $i (1, 2) { f(); } } : the generated array is localised, the index saved.
  STAB* gen = stab_generated();
  CMD* fill = statement(
      lvalue(new_node(O_ASSIGN, 2, listish(new_node(O_ARRAY, 1, symbol_operand(A_STAB, gen))),
                      listish(make_list(binary(O_COMMA, num(1), num(2)))))));
  CMD* loop = optimise_loop(foreach (
      sym("i"), compound_command(C_WHILE, new_node(O_ARRAY, 1, symbol_operand(A_STAB, gen)),
                                 block({statement(call("f"))}), nullptr)));
  CMD* body = finish_list(append_command(fill, loop));
  // f calls itself, so an inner call would overwrite both the hidden array and the loop's index
  // while the outer loop is still using them.
  define_sub(mem_save_text("f"), body);
  SUBR* sub = stab_rec(sym("f"))->sub;
  EXPECT_TRUE(body->cond_expr[0].flags & LOCAL) << dump(body);
  ARRAY* saves = sub->save_list;
  bool index_saved = false;
  // The search starts at 1 because slot 0 is left null, as checked below. The holder is compared
  // by address, since the loop's own one must be saved.
  for (int i = 1; i <= array_last_index(saves); i++)
    if (saves->items[i] == loop->const_str) index_saved = true;
  EXPECT_TRUE(index_saved);
  EXPECT_EQ(saves->items[0], nullptr);
}

TEST_F(DefinitionTest, NativeRoutinesBindOnlyToExistingNamesUnlessAllSymbols) {
  // The lambda captures nothing, so it converts to a plain function pointer.
  NativeSub routine = [](int, int sp, int) { return sp; };
  bind_native_sub("absent", 1, routine, "ext.c");
  // The lookup with 0 does not create the symbol, otherwise it would spoil the check.
  EXPECT_EQ(stab_lookup("absent", 0), nullptr);
  // Looking the name up is enough to make it exist, and the binding then takes hold.
  sym("present");
  bind_native_sub("present", 2, routine, "ext.c");
  SUBR* sub = stab_rec(sym("present"))->sub;
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->native_sub, routine);
  EXPECT_EQ(sub->native_index, 2);
  // With all_symbols set the binding creates the missing name itself.
  interp.front.all_symbols = true;
  bind_native_sub("made", 3, routine, "ext.c");
  EXPECT_NE(stab_rec(sym("made"))->sub, nullptr);
}

TEST_F(DefinitionTest, FormatsReplaceTheirOldLines) {
  // Each line owns a text, an expression and a values string, so replacing the format has
  // something of every kind to release.
  auto line = [](const char* literal) {
    FORMLINE* f = new_record<FORMLINE>();
    f->literal = mem_save_text(literal);
    f->value_expr = new_node(O_ITEM, 1, var("v"));
    f->values = str_make("($v,$$);", 0);
    return f;
  };
  FORMLINE* first = line("a");
  // The old format has two lines, so the release has to follow the next links.
  first->next = line("b");
  define_format(sym("STDOUT"), first);
  EXPECT_EQ(stab_rec(sym("STDOUT"))->format, first);
  FORMLINE* second = line("c");
  define_format(sym("STDOUT"), second);  // the old lines are released
  EXPECT_EQ(stab_rec(sym("STDOUT"))->format, second);
}

// Turns the debugger on and gives the current file the array of source lines that hooks are
// attached to.
class DebuggerTest : public BuildTest {
 protected:
  void SetUp() override {
    BuildTest::SetUp();
    interp.settings.debugger = true;
    STAB* file = interp.exec.cur_cmd->file_sym;
    ARRAY* lines = stab_array(file);
    for (int i = 1; i <= 3; i++) array_store(lines, i, str_make("source line\n", 0));
  }
  static STRVAL* source_line(int i) {
    return array_fetch(stab_rec(interp.exec.cur_cmd->file_sym)->array, i, false);
  }
};

TEST_F(DebuggerTest, EachLineGetsOneDebuggerHook) {
  at_line(2);
  // statement() returns the statement, not the hook. The hook comes first and is reached through
  // head, so callers can go on appending to what they got.
  CMD* first = owned(statement(var("x")));
  CMD* hook = first->head;
  ASSERT_NE(hook, first);
  EXPECT_EQ(hook->next, first);
  EXPECT_EQ(hook->flags, HAS_COND | DEBUG_HOOK | TEST_DEBUG);
  EXPECT_EQ(hook->line, 2);
  EXPECT_EQ(dump(hook->cond_expr), "SUBR(WORD{D}:DB, A_NULL{L})");
  EXPECT_TRUE(source_line(2)->num_ok);
  // The source text also takes the line number as its numeric value, while its string stays
  // unchanged.
  EXPECT_EQ(str_num(source_line(2)), 2);
  // The debugger finds the hook again from the source line alone.
  EXPECT_EQ(debugger_line_command(source_line(2)), hook);
  EXPECT_EQ(value_text(source_line(2)), "source line\n");
  CMD* second = owned(statement(var("y")));
  EXPECT_EQ(second->head, second);  // the line has its hook already
  at_line(9);
  CMD* beyond = owned(statement(var("z")));
  // Without a stored source line there is nothing to attach a hook to, so the statement stands
  // alone.
  EXPECT_EQ(beyond->head, beyond);
  // unless on a hooked statement inverts the statement, not the hook.
  at_line(3);
  CMD* guarded_cmd = owned(invert(guarded(call("print"), var("q"))));
  EXPECT_TRUE(guarded_cmd->flags & INVERTED);
  // An inverted hook would be tested the wrong way round.
  EXPECT_FALSE(guarded_cmd->head->flags & INVERTED);
}

TEST_F(DebuggerTest, SubroutinesAreRecordedWithTheirLines) {
  interp.front.sub_line = 1;
  at_line(3);
  CMD* body = block({statement(num(1))});
  define_sub(mem_save_text("f"), body);
  // The key is the qualified name, and its length 6 leaves out the terminating zero.
  STRVAL* range = hash_fetch(stab_hash(sym("DB'sub")), "main'f", 6, false);
  EXPECT_EQ(value_text(range), "t.vk:1-3");
}

class ErrorTest : public BuildTest {};

TEST_F(ErrorTest, MessagesNameThePositionAndTheNextTokens) {
  char source[] = "print $x foo;";
  at_line(3);
  // The starts point at the blanks before `$x` and `foo`, and the position just after `foo`. The
  // message begins at the token itself, so the blanks are skipped.
  interp.front.prev_prev_start = source + 5;
  interp.front.prev_start = source + 8;
  interp.front.position = source + 12;
  report_error("syntax error");
  // With both starts at the same place only one token is left to show.
  interp.front.prev_prev_start = source + 8;
  report_error("syntax error");
  // Without any position the message falls back on the lookahead: 0 is the end of input, 1 is
  // shown as a control character, '}' as itself, and 300 lies beyond the character range and has
  // no text.
  interp.front.position = interp.front.prev_start = interp.front.prev_prev_start = nullptr;
  interp.front.lookahead = 0;
  report_error("syntax error");
  interp.front.lookahead = 1;
  report_error("syntax error");
  interp.front.lookahead = '}';
  report_error("syntax error");
  interp.front.lookahead = 300;
  report_error("syntax error");
  EXPECT_EQ(errors(),
            "syntax error in file t.vk at line 3, next 2 tokens \"$x foo\"\n"
            "syntax error in file t.vk at line 3, next token \"foo\"\n"
            "syntax error in file t.vk at line 3, at EOF\n"
            "syntax error in file t.vk at line 3, next char ^A\n"
            "syntax error in file t.vk at line 3, next char }\n"
            "syntax error in file t.vk at line 3, next token ???\n");
}

TEST_F(ErrorTest, RunawayStringsAreNamed) {
  at_line(12);
  interp.front.multi_start = 4;
  interp.front.multi_end = 12;
  interp.front.multi_open = '"';
  interp.front.multi_close = '"';
  report_error("syntax error");
  EXPECT_NE(errors().find("  (Might be a runaway multi-line \"\" string starting on line 4)\n"),
            std::string::npos)
      << errors();
}

TEST_F(ErrorTest, TheTenthErrorStopsTheCompilation) {
  // Inside an eval a fatal error is thrown and does not end the process, so the test can catch it.
  interp.settings.eval_count = 1;
  int reported = 0;
  bool stopped = false;
  try {
    // The tenth call throws before the increment, so the count stays at 9. The bound of 20 ends
    // the loop if nothing is thrown.
    for (; reported < 20; reported++) report_error("syntax error");
  } catch (FatalError&) {
    stopped = true;
  }
  interp.settings.eval_count = 0;
  EXPECT_TRUE(stopped);
  EXPECT_EQ(reported, 9);
  EXPECT_NE(errors().find("t.vk has too many errors.\n"), std::string::npos) << errors();
}

}  // namespace
}  // namespace vesk
