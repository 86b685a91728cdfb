// Small text helpers shared by the installer: trimming, case-free comparison, splitting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Returns TEXT without leading and trailing spaces, tabs, CR and LF (a view into TEXT).
std::string_view trim(std::string_view text);

// Returns TEXT with ASCII letters in upper case (a new string).
std::string to_upper(std::string_view text);

// True when A and B are equal ignoring the case of ASCII letters.
bool equal_nocase(std::string_view a, std::string_view b);

// True when TEXT begins with PREFIX ignoring the case of ASCII letters.
bool starts_with_nocase(std::string_view text, std::string_view prefix);

// Splits TEXT at every SEPARATOR; empty pieces are kept (views into TEXT).
std::vector<std::string_view> split(std::string_view text, char separator);

// Returns TEXT with a trailing backslash added when it has none.
std::string with_backslash(std::string_view text);

}  // namespace setup
