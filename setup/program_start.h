// Starting a program from a Windows command line, in the background.
#pragma once

#include "win_types.h"

namespace setup {

// Starts the program that COMMAND_LINE names (its first word, a Windows path) with the other
// words as arguments, in its own session with no terminal (SW_HIDE and every other SHOW state
// alike), and does not wait for it. Returns a value above 31 when it started, else 2 (not
// found) or 11 (not a program that can run).
UINT WinExec(LPCSTR command_line, UINT show);

}  // namespace setup
