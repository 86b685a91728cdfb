// The evaluator and executor internals no script reaches in this build: the native-stack
// limit on deep trees, loop-stack searches and jumps, the results of native routines, and the
// weighing of a bracketed part after a variable in a pattern.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "symbols_fixture.h"
#include "values/interp_string.h"

namespace vesk {
namespace {

class ExecTest : public SymbolsTest {
 protected:
  void SetUp() override {
    SymbolsTest::SetUp();
    save_stack_init();
    interp.exec.stack = array_new(nullptr);
    interp.exec.stack->flags = 0;
    interp.exec.loop_top = -1;
  }
};

// Keeps a tree too deep for the recursive release routines reachable until the program ends.
void keep_deep_tree(void* tree) {
  static std::vector<void*>* kept = new std::vector<void*>;
  kept->push_back(tree);
}

// A left-deep chain of additions, depth nodes deep, over the variable x.
ARG* deep_sum(STAB* x, int depth) {
  ARG* node = symbol_operand(A_STAB, x);
  for (int i = 0; i < depth; i++) node = new_node(O_ADD, 2, node, symbol_operand(A_STAB, x));
  return node;
}

// A left-deep chain of comparisons (quick nodes that are no numeric tree), depth nodes deep.
ARG* deep_comparison(STAB* x, int depth) {
  ARG* node = symbol_operand(A_STAB, x);
  for (int i = 0; i < depth; i++) node = new_node(O_EQ, 2, node, symbol_operand(A_STAB, x));
  return node;
}

TEST_F(ExecTest, DeeplyNestedQuickNodesEndInAFatalErrorInsteadOfACrash) {
  STAB* x = stab_lookup("x", 1);
  str_set_num(stab_scalar(x), 1);
  interp.settings.warnings = false;
  ARG* shallow = deep_comparison(x, 3);
  int sp = evaluate(shallow, SCALAR_CONTEXT, -1);
  EXPECT_EQ(str_num(stack_base()[sp]), 1);  // ((1 == 1) == 1) == 1
  ARG* deep = deep_comparison(x, 400000);
  // The second run finds the nodes its first run already knew to be no numeric trees.
  for (int run = 0; run < 2; run++) {
    std::string message = fatal_message([&] { evaluate(deep, SCALAR_CONTEXT, -1); });
    EXPECT_EQ(message, "Recursion too deep.\n");
  }
  free_node(shallow);
  keep_deep_tree(deep);
}

TEST_F(ExecTest, ADeepTreeEndsInAFatalErrorInsteadOfACrash) {
  STAB* x = stab_lookup("x", 1);
  str_set_num(stab_scalar(x), 1);
  ARG* shallow = deep_sum(x, 100);
  int sp = evaluate(shallow, SCALAR_CONTEXT, -1);
  EXPECT_EQ(str_num(stack_base()[sp]), 101);
  ARG* deep = deep_sum(x, 400000);
  std::string message = fatal_message([&] { evaluate(deep, SCALAR_CONTEXT, -1); });
  EXPECT_EQ(message, "Recursion too deep.\n");
  // The interpreter goes on afterwards.
  sp = evaluate(shallow, SCALAR_CONTEXT, -1);
  EXPECT_EQ(str_num(stack_base()[sp]), 101);
  free_node(shallow);
  keep_deep_tree(deep);
}

TEST_F(ExecTest, NumericTreesAreDecidedOnceAndMixedTreesStillAddUp) {
  STAB* x = stab_lookup("x", 1);
  STAB* s = stab_lookup("s", 1);
  str_set_num(stab_scalar(x), 2);
  str_set_bytes(stab_scalar(s), "4", 1);
  // The innermost operand is a concatenation ("44"): no node above it is a numeric tree.
  ARG* node = new_node(O_CONCAT, 2, symbol_operand(A_STAB, s), symbol_operand(A_STAB, s));
  for (int i = 0; i < 20000; i++) node = new_node(O_ADD, 2, node, symbol_operand(A_STAB, x));
  ARG* pure = new_node(O_MODULO, 2, deep_sum(x, 10), constant_item(str_make_num(5)));
  for (int pass = 0; pass < 2; pass++) {
    int sp = evaluate(node, SCALAR_CONTEXT, -1);
    EXPECT_EQ(str_num(stack_base()[sp]), 44 + 2 * 20000);
    EXPECT_TRUE(node[1].ptr.arg[0].flags & OTHER_TREE);
    sp = evaluate(pure, SCALAR_CONTEXT, -1);
    EXPECT_EQ(str_num(stack_base()[sp]), 2);  // 22 % 5
    EXPECT_TRUE(pure[1].ptr.arg[0].flags & NUMERIC_TREE);
  }
  free_node(pure);
  free_node(node);
}

// Blocks nested depth deep around one statement that evaluates x.
CMD* deep_blocks(STAB* x, int depth) {
  CMD* inner = finish_list(expr_command(C_EXPR, nullptr, symbol_operand(A_STAB, x), nullptr));
  for (int i = 0; i < depth; i++) {
    inner = finish_list(compound_command(C_BLOCK, nullptr, inner, nullptr));
  }
  return inner;
}

TEST_F(ExecTest, DeeplyNestedBlocksEndWithAMessageInsteadOfACrash) {
  CMD* here = new_record<CMD>();
  here->line = 1;
  here->file_sym = stab_file_entry("t.vk");
  interp.settings.compile_cmd = here;
  interp.exec.cur_cmd = here;
  interp.front.lowest_line = -1;
  STAB* x = stab_lookup("x", 1);
  str_set_num(stab_scalar(x), 7);
  CMD* shallow = deep_blocks(x, 1000);
  int sp = run_commands(shallow, SCALAR_CONTEXT, -1);
  EXPECT_EQ(str_num(stack_base()[sp]), 7);
  EXPECT_EQ(interp.exec.loop_top, -1);
  // Every block holds a loop-stack entry: the stack's block limit ends the process first.
  CMD* deep = deep_blocks(x, 300000);
  EXPECT_EXIT(run_commands(deep, SCALAR_CONTEXT, -1), testing::ExitedWithCode(1), "too large");
  free_command_list(shallow);
  keep_deep_tree(deep);
}

TEST_F(ExecTest, LoopSearchesSkipEvalMarksOnlyWithoutALabel) {
  loop_push("OUTER", 0);
  loop_push(nullptr, 1);
  loop_push("_EVAL_", 2);
  EXPECT_EQ(loop_find(nullptr), 1);
  EXPECT_EQ(loop_find("OUTER"), 0);
  EXPECT_EQ(loop_find("_EVAL_"), 2);
  EXPECT_EQ(loop_find("NONE"), -1);
  // Nothing is discarded by a search.
  EXPECT_EQ(interp.exec.loop_top, 2);
  loop_pop_to(0);
  EXPECT_EQ(loop_find(nullptr), 0);
  loop_pop_to(-1);
  EXPECT_EQ(loop_find(nullptr), -1);
}

TEST_F(ExecTest, TheLoopStackGrowsPastItsFirstBlock) {
  for (int i = 0; i < 300; i++) EXPECT_EQ(loop_push("L", i), i);
  EXPECT_EQ(interp.exec.loops[299].sp, 299);
  EXPECT_EQ(loop_find("L"), 299);
  loop_pop_to(-1);
}

TEST_F(ExecTest, ALastWithAListMovesTheValuesDownToTheLoop) {
  int entry = loop_push(nullptr, 0);
  stack_extend(0, 6);
  STRVAL* a = str_make("a", 0);
  STRVAL* b = str_make("b", 0);
  stack_base()[4] = a;
  stack_base()[5] = b;
  interp.exec.last_result = nullptr;
  interp.exec.last_result_base = 3;
  interp.exec.last_result_count = 2;
  loop_jump(entry, JUMP_LAST);
  EXPECT_TRUE(jump_pending());
  EXPECT_EQ(interp.exec.jump_target, entry);
  // Temporary copies, so that the scopes being left cannot change them.
  EXPECT_NE(stack_base()[1], a);
  EXPECT_EQ(text_of(stack_base()[1]), "a");
  EXPECT_EQ(text_of(stack_base()[2]), "b");
  interp.exec.jump_op = 0;
  loop_pop_to(-1);
  str_release(a);
  str_release(b);
}

// A native routine that leaves the number of its calls in the value it was given.
int native_calls = 0;
int count_calls(int, int sp, int) {
  str_set_num(stack_base()[sp], ++native_calls);
  return sp;
}

TEST_F(ExecTest, ANativeRoutinesResultIsACopyOutOfTheCallsScratchValue) {
  interp.front.all_symbols = true;
  bind_native_sub("counted", 1, count_calls, "ext.c");
  interp.front.all_symbols = false;
  ARG* node =
      new_node(O_SUBR, 2, symbol_operand(A_WORD, stab_lookup("counted", 0)), make_list(nullptr));
  int sp = evaluate(node, SCALAR_CONTEXT, -1);
  ASSERT_EQ(sp, 0);
  STRVAL* first = stack_base()[0];
  EXPECT_NE(first, node[0].ptr.str);
  // The same node run again (as a recursive call would) leaves the first result alone.
  sp = evaluate(node, SCALAR_CONTEXT, 0);
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(str_num(first), 1);
  EXPECT_EQ(str_num(stack_base()[1]), 2);
  free_node(node);
}

// A native routine that gives ten times its one argument (-1 for any other count).
int tenfold(int, int sp, int count) {
  str_set_num(stack_base()[sp], count == 1 ? 10 * str_num(stack_base()[sp + 1]) : -1);
  return sp;
}

TEST_F(ExecTest, ANativeRoutineGetsTheOneNumberItsArgumentsCompute) {
  interp.front.all_symbols = true;
  bind_native_sub("tenfold", 1, tenfold, "ext.c");
  interp.front.all_symbols = false;
  STAB* x = stab_lookup("x", 1);
  str_set_num(stab_scalar(x), 2);
  ARG* sum = new_node(O_ADD, 2, symbol_operand(A_STAB, x), symbol_operand(A_STAB, x));
  ARG* node = new_node(O_SUBR, 2, symbol_operand(A_WORD, stab_lookup("tenfold", 0)), sum);
  int sp = evaluate(node, SCALAR_CONTEXT, -1);
  ASSERT_EQ(sp, 0);
  EXPECT_EQ(str_num(stack_base()[0]), 40);
  str_set_num(stab_scalar(x), 3);
  sp = evaluate(node, SCALAR_CONTEXT, 0);
  ASSERT_EQ(sp, 1);
  EXPECT_EQ(str_num(stack_base()[1]), 60);
  EXPECT_EQ(str_num(stack_base()[0]), 40);
  free_node(node);
}

TEST(BracketWeighing, ClassesAndSubscripts) {
  fresh_interpreter();
  stab_lookup("i", 1);
  struct Case {
    const char* content;
    bool is_class;
  } cases[] = {
      {"abc", true},      {"1", false},  {"$i", false}, {"print", false},
      {"^x", true},       {"a-z", true}, {"\\d", true}, {"12", false},
      {"$nosuch", false}, {"-a", true},  {"0-9", true}, {"$#", false},
      {"\\w\\s", true},   {"", true},    {"ab$", true}, {"A-Z0-9_", true},
  };
  for (const Case& c : cases) {
    const char* p = c.content;
    EXPECT_EQ(bracket_is_class(p, p + std::strlen(p)), c.is_class) << "[" << c.content << "]";
  }
}

}  // namespace
}  // namespace vesk
