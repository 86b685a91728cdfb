// Windows paths on this host: drive letters mapped to host folders, names matched without regard to
// case.
#include "drive_map.h"

#include <dirent.h>

#include <cstdlib>
#include <vector>

#include "file_util.h"
#include "text_util.h"

namespace setup {

namespace {

bool is_drive_letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits the part after "X:" into names, resolving "." and ".."; false for a relative path.
bool resolve_names(std::string_view win, std::vector<std::string>& names) {
  if (win.size() < 2 || !is_drive_letter(win[0]) || win[1] != ':') return false;
  std::string_view rest = win.substr(2);
  if (!rest.empty() && rest[0] != '\\' && rest[0] != '/') return false;
  std::string normal(rest);
  for (char& c : normal) {
    if (c == '/') c = '\\';
  }
  for (std::string_view name : split(normal, '\\')) {
    if (name.empty() || name == ".") continue;
    if (name == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.emplace_back(name);
  }
  return true;
}

// Finds NAME in host folder FOLDER: the exact name when it exists, else one that differs only
// in case (the first in byte order, so the choice is stable), else NAME itself.
std::string match_name(const std::string& folder, const std::string& name) {
  std::string exact = folder + (folder.back() == '/' ? "" : "/") + name;
  if (path_exists(exact)) return name;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return name;
  std::string best;
  while (struct dirent* entry = readdir(dir)) {
    std::string candidate = entry->d_name;
    if (equal_nocase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best.empty() ? name : best;
}

}  // namespace

std::string drive_root(char letter) {
  if (!is_drive_letter(letter)) return "";
  char upper = to_upper(std::string(1, letter))[0];
  // Z: is always the host's root: the medium is named through it.
  if (upper == 'Z') return "/";
  std::string variable = std::string("SETUP_DRIVE_") + upper;
  const char* value = std::getenv(variable.c_str());
  if (value && *value) return value;
  if (upper == 'C') return home_folder() + "/.tavrel/drive_c";
  return "";
}

std::optional<std::string> canonical_windows_path(std::string_view win) {
  std::vector<std::string> names;
  if (!resolve_names(win, names)) return std::nullopt;
  std::string out = to_upper(win.substr(0, 1)) + ":";
  if (names.empty()) return out + "\\";
  for (const std::string& name : names) out += "\\" + name;
  return out;
}

bool same_windows_path(std::string_view a, std::string_view b) {
  auto ca = canonical_windows_path(a);
  auto cb = canonical_windows_path(b);
  return ca && cb && equal_nocase(*ca, *cb);
}

bool windows_path_inside(std::string_view inner, std::string_view outer) {
  auto ci = canonical_windows_path(inner);
  auto co = canonical_windows_path(outer);
  if (!ci || !co) return false;
  std::string prefix = with_backslash(*co);
  return ci->size() > prefix.size() && starts_with_nocase(*ci, prefix);
}

std::optional<std::string> host_path(std::string_view win) {
  std::vector<std::string> names;
  if (!resolve_names(win, names)) return std::nullopt;
  std::string root = drive_root(win[0]);
  if (root.empty()) return std::nullopt;
  std::string out = root;
  for (const std::string& name : names) {
    std::string found = match_name(out, name);
    if (out.back() != '/') out += '/';
    out += found;
  }
  return out;
}

std::string windows_path_of(std::string_view host) {
  std::string out = "Z:";
  std::string text(host);
  for (std::string_view name : split(text, '/')) {
    if (name.empty()) continue;
    out += "\\";
    out += name;
  }
  if (out.size() == 2) out += "\\";
  return out;
}

}  // namespace setup
