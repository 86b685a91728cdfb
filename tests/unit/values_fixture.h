// Shared set-up for the unit tests of the value layer: a clean interpreter state per test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "values/strval.h"

namespace vesk {

class ValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temps_free_to(-1);
    interp.values.temps_floor = -1;
    interp.settings.eval_count = 0;
    interp.settings.warnings = false;
    interp.exec.cur_cmd = nullptr;
    interp.io.last_read = nullptr;
    interp.sym.eval_error = nullptr;
    mem_free(interp.values.rs);  // an earlier test's separator, the interpreter's own copy
    interp.values.rs = nullptr;
    interp.values.rs_len = 0;
    interp.values.multiline = false;
    interp.values.child_status = 0;
    handle_line_count = nullptr;
    symbol_entry_test = nullptr;
    magic_set_hook = nullptr;
  }
  void TearDown() override { temps_free_to(-1); }
};

// The value's text as a string (bytes, NULs included).
inline std::string text_of(STRVAL* v) {
  const char* t = str_text(v);
  return std::string(t, str_length(v));
}

}  // namespace vesk
