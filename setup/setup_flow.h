// The installer's run: start-up, the questions, the installation, and the ways it ends.
#pragma once

#include <string>
#include <vector>

namespace setup {

// Exit statuses of the installer.
constexpr int EXIT_DONE = 0;         // installed, or the user chose to quit
constexpr int EXIT_FATAL = 1;        // a toolkit operation failed (the fatal-error path)
constexpr int EXIT_NO_REGISTRY = 2;  // the registry library cannot be used
constexpr int EXIT_NO_FRAME = 3;     // the frame cannot start, or another setup is running

// Runs the installer with the program's ARGUMENTS (handed to the toolkit's frame unchanged)
// in the current directory, the installation medium. Returns the exit status.
int run_setup(const std::vector<std::string>& arguments);

}  // namespace setup
