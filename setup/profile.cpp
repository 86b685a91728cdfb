// Profile (INI) files: line-keeping reads and writes of section entries.
#include "profile.h"

#include <cerrno>
#include <vector>

#include "drive_map.h"
#include "file_util.h"
#include "text_util.h"

namespace setup {

namespace {

// Edits profile text as a list of lines, each holding its own line ending, so that splitting and
// joining give back untouched lines byte for byte. Reads and writes both split the text, locate
// the section as a range of line indexes and search for the key within it. The text functions
// touch no files; the file functions wrap them, reading the old content and replacing the file
// with the result.
struct Line {
  std::string text;    // without its line ending
  std::string ending;  // "\r\n", "\n" or "" for a last line without one
};

// "a\r\nb" becomes {"a", "\r\n"} and {"b", ""}. A final line end produces no extra empty line, and
// empty text gives an empty list.
std::vector<Line> split_lines(std::string_view text) {
  std::vector<Line> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    Line line;
    if (end == std::string_view::npos) {
      line.text = std::string(text.substr(start));
      start = text.size();
    } else {
      size_t stop = end;
      line.ending = "\n";
      if (stop > start && text[stop - 1] == '\r') {
        --stop;
        line.ending = "\r\n";
      }
      line.text = std::string(text.substr(start, stop - start));
      start = end + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

std::string join_lines(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) out += line.text + line.ending;
  return out;
}

// The first ending found decides for new lines; in a file with mixed endings the existing lines
// keep theirs.
std::string line_ending_of(const std::vector<Line>& lines) {
  for (const Line& line : lines) {
    if (!line.ending.empty()) return line.ending;
  }
  return "\r\n";
}

// The name of a "[name]" line, or nullopt for any other line.
std::optional<std::string_view> header_name(std::string_view line) {
  line = trim(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  // Text after the "]" is ignored. "[]" yields an empty name rather than nullopt, so it still ends
  // the section before it.
  return trim(line.substr(1, close - 1));
}

// The key of a "key=value" line, or nullopt for any other line (comments included).
std::optional<std::string_view> key_of(std::string_view line) {
  std::string_view t = trim(line);
  if (t.empty() || t.front() == ';' || t.front() == '[') return std::nullopt;
  size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // "=x" yields an empty key, not nullopt.
  return trim(line.substr(0, equals));
}

bool is_blank(const Line& line) {
  return trim(line.text).empty();
}

// The range [first, end) of SECTION's lines after its header; first == npos when missing.
void find_section(const std::vector<Line>& lines, std::string_view section, size_t& header,
                  size_t& end) {
  // Only the first section of a given name is found, and the next header of any name ends it. For
  // "[A]", "x=1", "[B]" a search for A gives header 0 and end 2.
  header = std::string::npos;
  for (size_t i = 0; i < lines.size(); ++i) {
    auto name = header_name(lines[i].text);
    if (!name) continue;
    if (header != std::string::npos) {
      end = i;
      return;
    }
    if (equal_nocase(*name, section)) header = i;
  }
  end = lines.size();
}

void insert_line(std::vector<Line>& lines, size_t at, std::string text, const std::string& eol) {
  // Without this, a new line after an unterminated last line would run into it: "x=1" and "y=2"
  // would join as "x=1y=2".
  if (at > 0 && lines[at - 1].ending.empty()) lines[at - 1].ending = eol;
  lines.insert(lines.begin() + static_cast<long>(at), Line{std::move(text), eol});
}

void set_in_section(std::vector<Line>& lines, size_t header, size_t end, const char* key,
                    const char* value, const std::string& eol) {
  for (size_t i = header + 1; i < end; ++i) {
    auto found = key_of(lines[i].text);
    if (!found || !equal_nocase(*found, key)) continue;
    if (!value) {
      // This leaves the found view dangling and the end index stale, which is harmless only
      // because the function returns straight after.
      lines.erase(lines.begin() + static_cast<long>(i));
    } else {
      // The view points into the text being replaced, but the new string is complete before the
      // assignment. The key keeps the file's spelling and the line its ending; blanks around "="
      // go.
      lines[i].text = std::string(*found) + "=" + value;
    }
    return;
  }
  if (!value) return;
  // A new key goes ahead of the section's trailing blank lines, which keeps the gap before the
  // next header. With the header at 0, "x=1" at 1, a blank at 2 and end 3, it is inserted at 2.
  size_t last = end;
  while (last > header + 1 && is_blank(lines[last - 1])) --last;
  insert_line(lines, last, std::string(key) + "=" + value, eol);
}

}  // namespace

std::string profile_set(std::string_view text, const char* section, const char* key,
                        const char* value) {
  std::vector<Line> lines = split_lines(text);
  std::string eol = line_ending_of(lines);
  size_t header, end;
  find_section(lines, section, header, end);
  if (header == std::string::npos) {
    // Removing something from a section that does not exist leaves the text unchanged.
    if (!key || !value) return std::string(text);
    // Sets the new section apart with an empty line, unless the text is empty or already ends in a
    // blank one.
    if (!lines.empty() && !is_blank(lines.back())) insert_line(lines, lines.size(), "", eol);
    insert_line(lines, lines.size(), "[" + std::string(section) + "]", eol);
    insert_line(lines, lines.size(), std::string(key) + "=" + value, eol);
    return join_lines(lines);
  }
  if (!key) {
    // Takes the header and everything up to the next header, comments and blank lines included.
    lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
  } else {
    set_in_section(lines, header, end, key, value, eol);
  }
  return join_lines(lines);
}

std::optional<std::string> profile_get(std::string_view text, std::string_view section,
                                       std::string_view key) {
  std::vector<Line> lines = split_lines(text);
  size_t header, end;
  find_section(lines, section, header, end);
  if (header == std::string::npos) return std::nullopt;
  for (size_t i = header + 1; i < end; ++i) {
    auto found = key_of(lines[i].text);
    if (!found || !equal_nocase(*found, key)) continue;
    // key_of has already found an "=" in this line, so the search cannot fail here.
    std::string_view value =
        trim(std::string_view(lines[i].text).substr(lines[i].text.find('=') + 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    return std::string(value);
  }
  return std::nullopt;
}

bool write_profile_string(const std::string& path, const char* section, const char* key,
                          const char* value, std::string& error) {
  std::string text;
  if (path_exists(path)) {
    // Going on after a failed read would replace the existing file with just the new entry.
    if (!read_file(path, text, error)) return false;
  }
  return replace_file(path, profile_set(text, section, key, value), 0666, FileMode::KEEP_EXISTING,
                      error);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file) {
  if (!section || !file) return FALSE_;
  auto host = host_path(file);
  if (!host) return FALSE_;
  std::string error;
  // Null key and value pass through as removals; the error text is dropped, as the caller gets
  // only the result.
  return write_profile_string(*host, section, key, value, error) ? TRUE_ : FALSE_;
}

}  // namespace setup
