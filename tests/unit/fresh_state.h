// Starting a unit test over with an empty interpreter state.
#pragma once

#include <vector>

#include "driver/state.h"
#include "front/lexer.h"

namespace vesk {

// Replaces the interpreter state and the lexer's with empty ones. The states given up stay
// reachable until the program ends, as the interpreter's own state does when a script
// finishes: its tables, values and trees share records, and nothing releases such a state
// piece by piece.
inline void reset_interpreter() {
  static std::vector<Interp>* retired = new std::vector<Interp>;
  static std::vector<Lexer>* retired_lexers = new std::vector<Lexer>;
  retired->push_back(interp);
  retired_lexers->push_back(lex);
  interp = Interp{};
  lex = Lexer{};
}

}  // namespace vesk
