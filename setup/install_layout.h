// Where the installation puts things below the destination directory, and the command lines and
// paths derived from it.
#pragma once

#include <string>
#include <vector>

namespace setup {

// One INF file section and the sub-directory of the destination its files go to.
struct CopySection {
  const char* section;
  const char* subdirectory;
};

// The file sections in copying order ("BinFiles" -> "bin\", ...).
extern const CopySection COPY_SECTIONS[10];

// The command of the ".VK" association for DESTINATION (which ends in "\"):
// DESTINATION + "bin\vesk.exe %1", both parts quoted when the path holds a blank.
std::string interpreter_command(const std::string& destination);

// The command line of program item PROGRAM ("tavrel.exe") in DESTINATION + "bin\", quoted
// when the path holds a blank.
std::string program_command(const std::string& destination, const char* program);

// The database the ODBC data source names: DESTINATION + "data\corv.mdb".
std::string database_path(const std::string& destination);

// Returns the length of the longest path or command line derived from DESTINATION: those the
// configuration and the program items hold, and DESTINATION + each of COPIED (the
// "subdirectory\name" of every copied file).
size_t longest_derived_length(const std::string& destination,
                              const std::vector<std::string>& copied);

}  // namespace setup
