// Program groups as folders of desktop entries (freedesktop format) under the user's
// applications folder; each item starts the program its Windows command line names.
#include <cstdlib>

#include "command_line.h"
#include "drive_map.h"
#include "file_util.h"
#include "toolkit.h"
#include "toolkit_state.h"

namespace setup {

namespace {

constexpr int CMO_OVERWRITE = 1024;

std::string applications_folder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base = data && *data == '/' ? data : home_folder() + "/.local/share";
  return base + "/applications";
}

// A group or file name with the characters a folder name cannot hold replaced.
std::string folder_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c == '/' || c == '\0') c = '_';
  }
  return out.empty() || out == "." || out == ".." ? "_" : out;
}

// "Tavrel Control Panel" -> "tavrel-control-panel".
std::string entry_file_name(std::string_view title) {
  std::string out;
  for (char c : title) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
      keep = true;
    }
    if (keep) {
      out += c;
    } else if (!out.empty() && out.back() != '-') {
      out += '-';
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return (out.empty() ? "item" : out) + ".desktop";
}

// A desktop-entry string value: backslash and line ends escaped.
std::string entry_string(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// One word of an Exec line: "%" doubled, and quoted when it holds a reserved character.
std::string exec_word(std::string_view word) {
  std::string text;
  for (char c : word) text += c == '%' ? std::string("%%") : std::string(1, c);
  if (text.find_first_of(" \t\n\"'\\><~|&;$*?#()`") == std::string::npos && !text.empty())
    return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

// The Exec line for a Windows command line: its program as a host path, then its arguments.
bool exec_line(std::string_view command_line, std::string& exec, std::string& folder) {
  std::vector<std::string> words = split_command_line(command_line);
  if (words.empty()) return false;
  auto program = host_path(words[0]);
  if (!program) return false;
  folder = parent_folder(*program);
  exec = exec_word(*program);
  for (size_t i = 1; i < words.size(); ++i) exec += " " + exec_word(words[i]);
  return true;
}

}  // namespace

std::string program_group_folder(const std::string& group) {
  return applications_folder() + "/" + folder_name(group);
}

BOOL FCreateProgManGroup(LPCSTR group, LPCSTR, int) {
  if (!group || !*group) return FALSE_;
  std::string error;
  if (!make_dirs(program_group_folder(group), 0777, error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return FALSE_;
  }
  return TRUE_;
}

BOOL FShowProgManGroup(LPCSTR group, int, int) {
  if (!group || !is_directory(program_group_folder(group))) return FALSE_;
  std::fprintf(toolkit_state().screen, "\n  Program group \"%s\": %s\n", group,
               program_group_folder(group).c_str());
  return TRUE_;
}

BOOL FCreateProgManItem(LPCSTR group, LPCSTR title, LPCSTR command_line, int options) {
  if (!group || !title || !command_line) return FALSE_;
  std::string exec, folder;
  if (!exec_line(command_line, exec, folder)) {
    std::fprintf(stderr, "setup: cannot make a program item for %s\n", command_line);
    return FALSE_;
  }
  std::string path = program_group_folder(group) + "/" + entry_file_name(title);
  if (!(options & CMO_OVERWRITE) && path_exists(path)) return TRUE_;
  std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=" +
      entry_string(title) +
      "\n"
      "Exec=" +
      entry_string(exec) +
      "\n"
      "Path=" +
      entry_string(folder) +
      "\n"
      "Terminal=false\n"
      "Categories=Network;\n"
      "X-Setup-CommandLine=" +
      entry_string(command_line) + "\n";
  std::string error;
  if (!make_dirs(program_group_folder(group), 0777, error) ||
      !replace_file(path, entry, 0666, FileMode::KEEP_EXISTING, error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    return FALSE_;
  }
  return TRUE_;
}

}  // namespace setup
