// The installation's layout below the destination directory.
#include "install_layout.h"

#include <algorithm>
#include <string>

#include "command_line.h"

namespace setup {

// Builds the paths and command lines of an installation by plain concatenation, so the destination
// must already end in a backslash. The length calculation calls the same builder functions, then
// adds the fixed configured paths and the caller's copied files, so a change inside a builder is
// measured without further edits.
const CopySection COPY_SECTIONS[10] = {
    {"BinFiles", "bin\\"},        {"DataFiles", "data\\"},     {"LogFiles", "log\\"},
    {"CgiBinFiles", "cgi-bin\\"}, {"ImagesFiles", "images\\"}, {"PagesFiles", "pages\\"},
    {"AuthFiles", "authent\\"},   {"IconsFiles", "icons\\"},   {"CgiSrcFiles", "cgisrc\\"},
    {"DocsFiles", "docs\\"},
};

namespace {

// Paths the configuration writes below the destination (see the server configuration).
const char* const CONFIGURED_PATHS[] = {
    "log\\access.log", "log\\error.log", "pages\\tavrel.htm", "pages\\", "cgi-bin\\",
    "data\\",          "images\\",       "authent\\",         "icons\\",
};

}  // namespace

std::string interpreter_command(const std::string& destination) {
  std::string program = destination + "bin\\vesk.exe";
  bool blank = program.find_first_of(" \t") != std::string::npos;
  return quote_command_path(program) + (blank ? " \"%1\"" : " %1");
}

std::string program_command(const std::string& destination, const char* program) {
  return quote_command_path(destination + "bin\\" + program);
}

std::string database_path(const std::string& destination) {
  return destination + "data\\corv.mdb";
}

size_t longest_derived_length(const std::string& destination,
                              const std::vector<std::string>& copied) {
  size_t longest = interpreter_command(destination).size();
  longest = std::max(longest, program_command(destination, "tavrel.exe").size());
  longest = std::max(longest, program_command(destination, "tcontrol.exe").size());
  longest = std::max(longest, database_path(destination).size());
  for (const char* path : CONFIGURED_PATHS)
    longest = std::max(longest, destination.size() + std::char_traits<char>::length(path));
  for (const std::string& path : copied)
    longest = std::max(longest, destination.size() + path.size());
  return longest;
}

}  // namespace setup
