// INF reader: sections of key=value and plain lines, comments and quoted values.
#include "inf.h"

#include "file_util.h"
#include "text_util.h"

namespace setup {

namespace {

// Cuts a ";" comment that stands outside quotes; false when a quote is left open.
bool strip_comment(std::string_view& line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"') quoted = !quoted;
    // The quote state is updated first, so a=";" ; note keeps a=";" and loses the rest. Because
    // the scan stops at the cut, an odd quote inside the comment does not count as open.
    if (line[i] == ';' && !quoted) {
      line = line.substr(0, i);
      break;
    }
  }
  return !quoted;
}

// Removes the quotes around a value; a quote inside stays as written.
std::string unquote(std::string_view text) {
  text = trim(text);
  // The length test keeps a lone quote character from matching as both ends.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    text = text.substr(1, text.size() - 2);
  return std::string(text);
}

// Finds the first "=" outside quotes.
size_t find_equals(std::string_view line) {
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    // For "a=b"=c the split falls on the second "=".
    if (line[i] == '"') quoted = !quoted;
    if (line[i] == '=' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Returns the existing section or appends an empty one, so entries under a repeated header join
// the first. The reference points into the vector and is only good until the next section is
// added.
InfSection& section_named(InfFile& inf, std::string_view name) {
  for (InfSection& s : inf.sections) {
    if (equal_nocase(s.name, name)) return s;
  }
  inf.sections.push_back(InfSection{std::string(name), {}});
  return inf.sections.back();
}

bool fail(std::string& error, int line, const char* what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

}  // namespace

bool parse_inf(std::string_view text, InfFile& out, std::string& error) {
  out.sections.clear();
  if (text.find('\0') != std::string_view::npos) return fail(error, 1, "the file holds a NUL byte");
  InfSection* current = nullptr;
  int number = 0;
  for (std::string_view raw : split(text, '\n')) {
    // Counted before blank and comment lines are skipped, so the numbers in errors and entries
    // match the lines of the text.
    ++number;
    std::string_view line = raw;
    if (!strip_comment(line)) return fail(error, number, "a quote is not closed");
    line = trim(line);
    if (line.empty()) continue;
    if (line.front() == '[') {
      // The comment is already cut here, so "[Files] ; note" passes while "[Files] x" is refused.
      size_t close = line.find(']');
      if (close == std::string_view::npos || close + 1 != line.size())
        return fail(error, number, "a section header must be \"[name]\"");
      std::string_view name = trim(line.substr(1, close - 1));
      if (name.empty()) return fail(error, number, "a section needs a name");
      // Adding a section may move the vector's elements; this is the only place that adds one, and
      // it replaces the pointer at once.
      current = &section_named(out, name);
      continue;
    }
    if (!current) return fail(error, number, "text before the first section");
    InfEntry entry;
    entry.line = number;
    size_t equals = find_equals(line);
    if (equals != std::string_view::npos) {
      entry.key = unquote(line.substr(0, equals));
      // Tested after unquoting, so ""=x is refused just like =x. An empty value, as in "key=", is
      // accepted.
      if (entry.key.empty()) return fail(error, number, "a key is missing before \"=\"");
      entry.value = unquote(line.substr(equals + 1));
      entry.has_key = true;
    } else {
      entry.value = unquote(line);
    }
    current->entries.push_back(std::move(entry));
  }
  return true;
}

bool load_inf(const std::string& path, InfFile& out, std::string& error) {
  std::string text;
  if (!read_file(path, text, error)) return false;
  if (!parse_inf(text, out, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

const InfSection* find_section(const InfFile& inf, std::string_view name) {
  for (const InfSection& s : inf.sections) {
    if (equal_nocase(s.name, name)) return &s;
  }
  return nullptr;
}

const InfEntry* find_entry(const InfSection& section, std::string_view key) {
  for (const InfEntry& e : section.entries) {
    // Plain lines have an empty key; has_key keeps a search for "" from matching them.
    if (e.has_key && equal_nocase(e.key, key)) return &e;
  }
  return nullptr;
}

}  // namespace setup
