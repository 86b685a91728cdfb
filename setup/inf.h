// INF files: "[section]" headers, "key=value" and plain lines, ";" comments, "..." quoting.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace setup {

// One line of a section: "key = value" (has_key) or a plain "value" (a file name, say).
struct InfEntry {
  std::string key;
  std::string value;
  bool has_key = false;
  int line = 0;
};

struct InfSection {
  std::string name;
  std::vector<InfEntry> entries;
};

// A parsed INF file; sections of the same name (without regard to case) are merged.
struct InfFile {
  std::vector<InfSection> sections;
};

// Parses INF TEXT into OUT. Returns false with ERROR set to "line N: what is wrong" when a line is
// malformed (text before the first section, a bad header, an empty key, an open quote, a NUL).
bool parse_inf(std::string_view text, InfFile& out, std::string& error);

// Reads and parses the host file PATH. Returns false with ERROR naming the file and the fault.
bool load_inf(const std::string& path, InfFile& out, std::string& error);

// Returns the section named NAME (without regard to case), or nullptr; points into INF.
const InfSection* find_section(const InfFile& inf, std::string_view name);

// Returns the first entry of SECTION whose key is KEY (without regard to case), or nullptr.
const InfEntry* find_entry(const InfSection& section, std::string_view key);

}  // namespace setup
