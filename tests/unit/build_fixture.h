// A compile-time interpreter state for the tree-builder tests, and small builders of operands.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/memory.h"
#include "driver/state.h"
#include "fresh_state.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/dump.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

class BuildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_interpreter();
    create_main_table();
    interp.front.lowest_line = -1;
    interp.sym.underscore = stab_lookup("_", 1);
    interp.sym.eval_error = stab_lookup("@", 1);
    interp.io.argv_stab = stab_lookup("ARGV", 1);
    CMD* here = new_record<CMD>();
    here->line = 1;
    here->file_sym = stab_file_entry("t.vk");
    interp.settings.compile_cmd = here;
    interp.exec.cur_cmd = here;
    // Compile errors go to $@ so that the tests can read them.
    interp.front.compiling_string = true;
  }
  void TearDown() override;
};

// Builders of operands and statements, and the dump as a string.
namespace build_helpers {

// The trees a test built, freed when it ends.
inline std::vector<ARG*> owned_nodes;
inline std::vector<CMD*> owned_lists;

// Hands the finished tree (a root no other tree holds) to the test's end, and returns it.
inline ARG* owned(ARG* node) {
  owned_nodes.push_back(node);
  return node;
}
// Hands the command list (any command of it) to the test's end, and returns it.
inline CMD* owned(CMD* cmd) {
  owned_lists.push_back(cmd);
  return cmd;
}

inline void at_line(int line) {
  interp.exec.cur_cmd->line = static_cast<uint16_t>(line);
}

inline STAB* sym(const char* name) {
  return stab_lookup(name, 1);
}
inline ARG* var(const char* name) {
  return symbol_operand(A_STAB, sym(name));
}
inline ARG* num(double x) {
  return constant_item(str_make_num(x));
}
inline ARG* text(const char* s) {
  return constant_item(str_make(s, 0));
}

inline std::string value_text(STRVAL* v) {
  return std::string(str_text(v), str_length(v));
}

// The messages reported so far (compile errors collect in $@).
inline std::string errors() {
  return value_text(stab_scalar(interp.sym.eval_error));
}

inline std::string dump(ARG* node) {
  STRVAL* out = str_make("", 0);
  dump_node(out, node);
  std::string s = value_text(out);
  str_release(out);
  return s;
}

inline std::string dump(CMD* cmd) {
  STRVAL* out = str_make("", 0);
  dump_commands(out, cmd);
  std::string s = value_text(out);
  str_release(out);
  return s;
}

// A plain statement: its expression is its condition.
inline CMD* statement(ARG* expr) {
  return expr_command(C_EXPR, nullptr, expr, nullptr);
}
// `body if cond;`
inline CMD* guarded(ARG* body, ARG* cond) {
  return add_condition(expr_command(C_EXPR, nullptr, nullptr, body), cond);
}
// A block of statements (already finished), as the grammar's block rule gives it.
inline CMD* block(std::initializer_list<CMD*> cmds) {
  CMD* last = nullptr;
  for (CMD* c : cmds) last = append_command(last, c);
  return finish_list(last);
}

}  // namespace build_helpers

using namespace build_helpers;

inline void BuildTest::TearDown() {
  for (ARG* node : owned_nodes) free_node(node);
  for (CMD* cmd : owned_lists) free_parsed_commands(cmd);
  owned_nodes.clear();
  owned_lists.clear();
}

}  // namespace vesk
