// Profile (INI) files: reading and writing "key=value" entries of "[section]"s while every other
// line of the file stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "win_types.h"

namespace setup {

// Returns TEXT with KEY of SECTION set to VALUE. The key's line is rewritten in place; a new key
// goes after the last line of its section, a new section at the end. A null VALUE removes the
// key, a null KEY the whole section. Names are matched without regard to case; new lines take
// the file's line ending (CR LF for an empty text).
std::string profile_set(std::string_view text, const char* section, const char* key,
                        const char* value);

// Returns the value of KEY in SECTION of TEXT (first match, trimmed, quotes removed), or nullopt.
std::optional<std::string> profile_get(std::string_view text, std::string_view section,
                                       std::string_view key);

// Sets KEY of SECTION in the host file PATH (created when missing) with profile_set's rules. The
// file is replaced whole through a temporary file, so a failure never truncates it. Returns
// false with ERROR set on failure.
bool write_profile_string(const std::string& path, const char* section, const char* key,
                          const char* value, std::string& error);

// The Windows profile call: write_profile_string on the absolute Windows path FILE. Returns
// FALSE_ when SECTION or FILE is null, FILE cannot be mapped, or the write fails.
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

}  // namespace setup
