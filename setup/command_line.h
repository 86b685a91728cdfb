// Windows command lines: splitting one into words and quoting a path that holds a space.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Splits the command line LINE into words at blanks; double quotes group a word with blanks
// and are removed. Backslashes are ordinary characters (they separate path names).
std::vector<std::string> split_command_line(std::string_view line);

// Returns PATH in double quotes when it holds a blank, else PATH unchanged.
std::string quote_command_path(std::string_view path);

}  // namespace setup
