// Starting a unit test over with an empty interpreter state.
#pragma once

#include <vector>

#include "driver/state.h"

namespace vesk {

// Replaces the interpreter state with an empty one. The state given up stays reachable until
// the program ends, as the interpreter's own state does when a script finishes: its tables,
// values and trees share records, and nothing releases such a state piece by piece.
inline void reset_interpreter() {
  static std::vector<Interp>* retired = new std::vector<Interp>;
  retired->push_back(interp);
  interp = Interp{};
}

}  // namespace vesk
