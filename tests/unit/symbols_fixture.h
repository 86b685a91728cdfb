// A fresh interpreter state with its main symbol table, for the symbol and start-up tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/diag.h"
#include "driver/state.h"
#include "fresh_state.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Forgets the whole interpreter state (values made before are simply left behind) and makes
// the main table; lookups then run as at compile time.
inline void fresh_interpreter() {
  reset_interpreter();
  create_main_table();
}

class SymbolsTest : public ::testing::Test {
 protected:
  void SetUp() override { fresh_interpreter(); }
};

inline std::string text_of(STRVAL* v) {
  return std::string(str_text(v), str_length(v));
}

inline std::vector<std::string> array_texts(ARRAY* a) {
  std::vector<std::string> out;
  for (int i = 0; i <= array_last_index(a); i++) out.push_back(text_of(array_fetch(a, i, false)));
  return out;
}

// A fatal error inside a (pretend) eval: returns the message left in $@, "" when none came.
template <class F>
std::string fatal_message(F body) {
  interp.sym.eval_error = stab_lookup("@", 1);
  interp.settings.eval_count = 1;
  std::string message;
  try {
    body();
  } catch (FatalError&) {
    message = text_of(stab_scalar(interp.sym.eval_error));
  }
  interp.settings.eval_count = 0;
  return message;
}

}  // namespace vesk
