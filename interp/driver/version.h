// The interpreter's version: the module revision line, the version number and the -v text.
#pragma once

namespace vesk {

// The patch level, printed into the revision line and the version number.
constexpr int PATCH_LEVEL = 19;

// The module revision line with its last line reading "Patch level: 19" (filled in by
// init_version; static storage). It is printed by -v and is the text of $].
const char* revision_line();
// The version number text "4.019": the revision field's first three characters and the patch
// level with two digits (static storage).
const char* version_number();
// The numeric value of $].
constexpr double VERSION_VALUE = 4.019;

// Fills in the patch level and builds the version number (start-up step A.2).
void init_version();

// Writes the version text to standard output and ends the process with status 0.
[[noreturn]] void print_version_and_exit();

}  // namespace vesk
