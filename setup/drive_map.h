// Windows paths on this host: each drive letter stands for a host folder, as an emulator's drive
// table does. Drive C: is the folder named by SETUP_DRIVE_C (default ~/.tavrel/drive_c), drive Z:
// the host's root; any other letter X: is the folder named by SETUP_DRIVE_X, when that is set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace setup {

// Returns the host folder that drive LETTER stands for, or "" when no folder is mapped to it.
std::string drive_root(char letter);

// Returns the canonical form of the absolute Windows path WIN: drive letter in upper case, one
// backslash between names, "." and ".." resolved (never above the root), a trailing backslash
// only for the root ("C:\"). nullopt when WIN is not of the form "X:" or "X:\...".
std::optional<std::string> canonical_windows_path(std::string_view win);

// True when the absolute Windows paths A and B name the same place, compared as canonical paths
// without regard to case.
bool same_windows_path(std::string_view a, std::string_view b);

// True when the absolute Windows path INNER lies strictly inside the folder OUTER (canonical,
// without regard to case).
bool windows_path_inside(std::string_view inner, std::string_view outer);

// Returns the host path of the absolute Windows path WIN ("C:\TAVREL\log" -> ".../TAVREL/log").
// Each name that already exists on the host under another case is matched to it. nullopt when
// WIN is not absolute or its drive is not mapped.
std::optional<std::string> host_path(std::string_view win);

// Returns the Windows path of the absolute host path HOST through drive Z: ("/a/b" -> "Z:\a\b").
std::string windows_path_of(std::string_view host);

}  // namespace setup
