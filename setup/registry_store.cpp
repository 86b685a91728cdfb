// The registry store: key tree operations and the REGEDIT4 text form.
#include "registry_store.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "file_util.h"
#include "text_util.h"

namespace setup {

namespace {

// Indexed by RegRoot, so the order must match the enumeration; root_named turns an index back into
// a root the same way.
const char* const ROOT_NAMES[REG_ROOT_COUNT] = {
    "HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER",   "HKEY_LOCAL_MACHINE",
    "HKEY_USERS",        "HKEY_CURRENT_CONFIG",
};

// Roots are written in the order the registry editor exports them.
const RegRoot WRITE_ORDER[REG_ROOT_COUNT] = {
    RegRoot::LOCAL_MACHINE, RegRoot::CURRENT_USER,   RegRoot::CLASSES_ROOT,
    RegRoot::USERS,         RegRoot::CURRENT_CONFIG,
};

// Splits a path into names that are views into PATH, so its text must outlive them. One trailing
// backslash is dropped: "A\B\" gives "A" and "B". The empty path gives no names, which makes the
// walking functions stay at their base.
std::vector<std::string_view> key_names(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty()) return names;
  if (path.back() == '\\') path.remove_suffix(1);
  return split(path, '\\');
}

// The pointer stays good when more sub-keys are added, because the vector holds unique_ptrs and
// the RegKey itself does not move; it ends when the key is erased.
RegKey* child_named(RegKey& key, std::string_view name) {
  for (auto& child : key.keys) {
    if (equal_nocase(child->name, name)) return child.get();
  }
  return nullptr;
}

// ---- writing ----

std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // read_quoted undoes just these two escapes, so C:\a is written as "C:\\a".
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A REG_SZ is written as a quoted string when that reads back to the same bytes.
bool plain_string(const RegValue& v) {
  // Without exactly one NUL, at the end, the string form would not give the same bytes back, since
  // read_data adds one NUL itself. Line breaks would split the line. Such values go out as
  // hexadecimal.
  if (v.type != REG_SZ || v.data.empty() || v.data.back() != '\0') return false;
  std::string_view body(v.data.data(), v.data.size() - 1);
  return body.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

// PREFIX_LEN is the width already used by the name and type, so that the first line breaks in the
// right place. After "@=hex:" (6 columns) each byte and comma add 3, so the break comes after 24
// bytes, at column 78; a continued line holds 25.
std::string hex_data(const RegValue& v, size_t prefix_len) {
  static const char DIGITS[] = "0123456789abcdef";
  std::string out;
  size_t column = prefix_len;
  for (size_t i = 0; i < v.data.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(v.data[i]);
    out += DIGITS[byte >> 4];
    out += DIGITS[byte & 15];
    column += 2;
    // Commas and breaks come only between bytes. A backslash after the last byte would make
    // logical_line swallow the next line.
    if (i + 1 < v.data.size()) {
      out += ',';
      ++column;
      if (column > 76) {
        out += "\\\r\n  ";
        column = 2;
      }
    }
  }
  return out;
}

std::string format_value(const RegValue& v) {
  std::string line = v.name.empty() ? "@" : quoted(v.name);
  line += "=";
  if (plain_string(v)) return line + quoted(std::string_view(v.data.data(), v.data.size() - 1));
  // A REG_DWORD of any other length cannot be written as dword: and falls through to the typed
  // hexadecimal form.
  if (v.type == REG_DWORD && v.data.size() == 4) {
    DWORD n = 0;
    // The low byte is stored first, so the loop runs from the last byte down: 34 12 00 00 becomes
    // dword:00001234.
    for (int i = 3; i >= 0; --i)
      n = (n << 8) | static_cast<unsigned char>(v.data[static_cast<size_t>(i)]);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", static_cast<unsigned>(n));
    return line + text;
  }
  // REG_BINARY has the short form; other types carry their number in hexadecimal so that read_data
  // can restore it.
  if (v.type == REG_BINARY) {
    line += "hex:";
  } else {
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(v.type));
    line += prefix;
  }
  return line + hex_data(v, line.size());
}

void format_key(const RegKey& key, const std::string& path, bool is_root, std::string& out) {
  // A root exists without being listed, so its header is needed only to hold values. A sub-key
  // gets a header even when empty, or it would be lost on the next load.
  if (!is_root || !key.values.empty()) {
    out += "[" + path + "]\r\n";
    for (const RegValue& v : key.values) out += format_value(v) + "\r\n";
    out += "\r\n";
  }
  for (const auto& child : key.keys) format_key(*child, path + "\\" + child->name, false, out);
}

// ---- reading ----

struct Reader {
  // Refers to the scratch copy made by parse_regedit4, not to the caller's store.
  RegistryStore& store;
  std::string& error;
  int line = 0;
  RegKey* current = nullptr;  // nullptr before the first header or inside a "[-key]" section

  bool fail(const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
  }
};

// Reads a quoted string at the start of TEXT; advances TEXT past it.
bool read_quoted(std::string_view& text, std::string& out) {
  if (text.empty() || text.front() != '"') return false;
  out.clear();
  for (size_t i = 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') {
      text.remove_prefix(i + 1);
      return true;
    }
    if (c == '\\') {
      // A backslash before any other character, or at the end of the text, makes the string
      // malformed.
      if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return false;
      c = text[++i];
    }
    out += c;
  }
  // The closing quote was not found; TEXT has not been advanced.
  return false;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool read_hex_bytes(std::string_view text, std::string& out) {
  out.clear();
  text = trim(text);
  // No bytes at all is valid and gives a value with empty data.
  if (text.empty()) return true;
  for (std::string_view piece : split(text, ',')) {
    piece = trim(piece);
    if (piece.size() != 2 || hex_digit(piece[0]) < 0 || hex_digit(piece[1]) < 0) return false;
    out += static_cast<char>(hex_digit(piece[0]) * 16 + hex_digit(piece[1]));
  }
  return true;
}

// MAX_DIGITS is what prevents overflow: 8 digits in base 16 just fill a DWORD. An empty text is
// refused.
bool read_number(std::string_view text, int base, size_t max_digits, DWORD& out) {
  if (text.empty() || text.size() > max_digits) return false;
  out = 0;
  for (char c : text) {
    int d = hex_digit(c);
    if (d < 0 || d >= base) return false;
    out = out * static_cast<DWORD>(base) + static_cast<DWORD>(d);
  }
  return true;
}

// Parses the data after "name=": a string, dword:, hex:, hex(N): or "-".
bool read_data(Reader& r, std::string_view text, RegValue& value, bool& remove) {
  remove = false;
  text = trim(text);
  if (text == "-") {
    remove = true;
    return true;
  }
  if (!text.empty() && text.front() == '"') {
    std::string body;
    if (!read_quoted(text, body) || !trim(text).empty())
      return r.fail("a string value is not closed correctly");
    value.type = REG_SZ;
    // The text form leaves out the terminating NUL, so it is put back here; plain_string relies on
    // this.
    value.data = body + '\0';
    return true;
  }
  if (starts_with_nocase(text, "dword:")) {
    DWORD n;
    if (!read_number(text.substr(6), 16, 8, n))
      return r.fail("a dword needs 1 to 8 hexadecimal digits");
    value.type = REG_DWORD;
    value.data.clear();
    // Low byte first, the reverse of format_value: dword:00001234 gives 34 12 00 00.
    for (int i = 0; i < 4; ++i) value.data += static_cast<char>((n >> (8 * i)) & 0xff);
    return true;
  }
  if (starts_with_nocase(text, "hex:")) {
    value.type = REG_BINARY;
    text.remove_prefix(4);
  } else if (starts_with_nocase(text, "hex(")) {
    size_t close = text.find("):");
    // For "hex(7):00" the closing mark is at 5, so the type is the one character at position 4.
    // "hex():" fails because read_number needs a digit.
    if (close == std::string_view::npos ||
        !read_number(text.substr(4, close - 4), 16, 8, value.type))
      return r.fail("a typed value must be written hex(type):bytes");
    text.remove_prefix(close + 2);
  } else {
    return r.fail("a value must be a string, dword:, hex: or hex(type):");
  }
  if (!read_hex_bytes(text, value.data))
    return r.fail("hexadecimal bytes must be pairs of digits between commas");
  return true;
}

bool read_header(Reader& r, std::string_view line) {
  // The last bracket is taken, so a key name may itself contain "]". Only blanks may follow it.
  size_t close = line.rfind(']');
  if (close == std::string_view::npos || !trim(line.substr(close + 1)).empty())
    return r.fail("a key header must be \"[path]\"");
  std::string_view path = line.substr(1, close - 1);
  bool remove = !path.empty() && path.front() == '-';
  if (remove) path.remove_prefix(1);
  size_t slash = path.find('\\');
  auto root = root_named(path.substr(0, slash));
  if (!root) return r.fail("unknown root key in \"" + std::string(path) + "\"");
  std::string_view rest =
      slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  RegKey& base = root_key(r.store, *root);
  if (!valid_key_path(rest)) return r.fail("bad key path \"" + std::string(path) + "\"");
  if (remove) {
    // Cleared before anything is erased: the current key could lie in the removed part. A value
    // line under a removal header is then refused by read_value_line.
    r.current = nullptr;
    std::vector<std::string_view> names = key_names(rest);
    if (names.empty()) return r.fail("a root key cannot be removed");
    std::string parent_path(rest.substr(0, rest.size() - names.back().size()));
    RegKey* parent = find_key(base, parent_path);
    if (parent) {
      auto& keys = parent->keys;
      for (size_t i = 0; i < keys.size(); ++i) {
        if (equal_nocase(keys[i]->name, names.back())) {
          // Erasing the entry frees the key with everything below it, unlike delete_key, which
          // refuses a key with sub-keys. A key that is not there is no error.
          keys.erase(keys.begin() + static_cast<long>(i));
          break;
        }
      }
    }
    return true;
  }
  bool created;
  // REST has passed valid_key_path, so this cannot be nullptr. A header alone makes the key, even
  // with no values after it.
  r.current = create_key(base, rest, created);
  return true;
}

bool read_value_line(Reader& r, std::string_view line) {
  if (!r.current) return r.fail("a value stands outside any key");
  RegValue value;
  // "@" stands for the default value, whose name stays empty.
  if (line.front() == '@') {
    line.remove_prefix(1);
  } else if (!read_quoted(line, value.name)) {
    return r.fail("a value name is not closed correctly");
  }
  line = trim(line);
  if (line.empty() || line.front() != '=') return r.fail("\"=\" expected after the value name");
  bool remove;
  if (!read_data(r, line.substr(1), value, remove)) return false;
  if (remove) {
    // Removing a value that does not exist is accepted; the result is not looked at.
    delete_value(*r.current, value.name);
  } else {
    set_value(*r.current, value.name, value.type, value.data);
  }
  return true;
}

// Joins a line ending in "\" with the lines that continue it (hexadecimal data).
std::string logical_line(const std::vector<std::string_view>& lines, size_t& i) {
  std::string out(trim(lines[i]));
  while (!out.empty() && out.back() == '\\' && i + 1 < lines.size() &&
         out.find("hex") != std::string::npos) {
    out.pop_back();
    out += trim(lines[++i]);
  }
  return out;
}

// RegKey cannot be copied directly because it owns its sub-keys through unique_ptr, so the tree is
// rebuilt level by level.
void copy_key(const RegKey& from, RegKey& to) {
  to.name = from.name;
  to.values = from.values;
  to.keys.clear();
  for (const auto& child : from.keys) {
    to.keys.push_back(std::make_unique<RegKey>());
    copy_key(*child, *to.keys.back());
  }
}

}  // namespace

const char* root_name(RegRoot root) {
  return ROOT_NAMES[static_cast<int>(root)];
}

std::optional<RegRoot> root_named(std::string_view name) {
  for (int i = 0; i < REG_ROOT_COUNT; ++i) {
    if (equal_nocase(name, ROOT_NAMES[i])) return static_cast<RegRoot>(i);
  }
  return std::nullopt;
}

RegKey& root_key(RegistryStore& store, RegRoot root) {
  RegKey& key = store.roots[static_cast<int>(root)];
  // Root names are filled in on first access, so a fresh RegistryStore needs no setup;
  // format_regedit4 takes its names from root_name instead.
  if (key.name.empty()) key.name = root_name(root);
  return key;
}

bool valid_key_path(std::string_view path) {
  if (path.empty()) return true;
  if (path.front() == '\\') return false;
  // Two backslashes in a row leave an empty name between them, which is refused here.
  for (std::string_view name : key_names(path)) {
    if (name.empty() || name.size() > REG_MAX_KEY_NAME) return false;
  }
  return true;
}

RegKey* find_key(RegKey& base, std::string_view path) {
  if (!valid_key_path(path)) return nullptr;
  RegKey* key = &base;
  for (std::string_view name : key_names(path)) {
    key = child_named(*key, name);
    if (!key) return nullptr;
  }
  return key;
}

RegKey* create_key(RegKey& base, std::string_view path, bool& created) {
  created = false;
  // The whole path is checked before the first level is made, so a bad path leaves no half-built
  // branch behind.
  if (!valid_key_path(path)) return nullptr;
  RegKey* key = &base;
  for (std::string_view name : key_names(path)) {
    RegKey* child = child_named(*key, name);
    if (!child) {
      key->keys.push_back(std::make_unique<RegKey>());
      child = key->keys.back().get();
      // The spelling of the first creation is kept; later calls with other letter case reach the
      // same key.
      child->name = std::string(name);
      created = true;
    }
    key = child;
  }
  return key;
}

LONG delete_key(RegKey& base, std::string_view path) {
  std::vector<std::string_view> names = key_names(path);
  // An empty path is refused, so the base key can never remove itself.
  if (names.empty() || !valid_key_path(path)) return ERROR_BAD_PATHNAME;
  RegKey* parent = &base;
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    parent = child_named(*parent, names[i]);
    if (!parent) return ERROR_FILE_NOT_FOUND;
  }
  auto& keys = parent->keys;
  for (size_t i = 0; i < keys.size(); ++i) {
    if (!equal_nocase(keys[i]->name, names.back())) continue;
    // Only sub-keys protect a key; its values are removed with it.
    if (!keys[i]->keys.empty()) return ERROR_ACCESS_DENIED;
    keys.erase(keys.begin() + static_cast<long>(i));
    return ERROR_SUCCESS;
  }
  return ERROR_FILE_NOT_FOUND;
}

// The pointer is into a vector of values, so adding or removing a value of this key can make it
// stale.
RegValue* find_value(RegKey& key, std::string_view name) {
  for (RegValue& v : key.values) {
    if (equal_nocase(v.name, name)) return &v;
  }
  return nullptr;
}

void set_value(RegKey& key, std::string_view name, DWORD type, std::string_view data) {
  RegValue* v = find_value(key, name);
  if (!v) {
    key.values.push_back(RegValue{std::string(name), type, {}});
    v = &key.values.back();
  }
  v->type = type;
  // Overwriting in place keeps the value's position and the spelling of its name; only type and
  // data change.
  v->data.assign(data);
}

bool delete_value(RegKey& key, std::string_view name) {
  for (size_t i = 0; i < key.values.size(); ++i) {
    if (equal_nocase(key.values[i].name, name)) {
      key.values.erase(key.values.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

std::string format_regedit4(const RegistryStore& store) {
  std::string out = "REGEDIT4\r\n\r\n";
  for (RegRoot root : WRITE_ORDER) {
    format_key(store.roots[static_cast<int>(root)], root_name(root), true, out);
  }
  return out;
}

bool parse_regedit4(std::string_view text, RegistryStore& store, std::string& error) {
  // Work on a copy so that a malformed text leaves STORE untouched.
  RegistryStore scratch;
  for (int i = 0; i < REG_ROOT_COUNT; ++i) copy_key(store.roots[i], scratch.roots[i]);
  std::vector<std::string_view> lines = split(text, '\n');
  Reader r{scratch, error};
  bool seen_header = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    // Set before the lines are joined, so an error in continued data names the line where the
    // value starts.
    r.line = static_cast<int>(i) + 1;
    std::string line = logical_line(lines, i);
    // Blank lines and comments may also come before the REGEDIT4 line.
    if (line.empty() || line.front() == ';') continue;
    if (!seen_header) {
      if (line != "REGEDIT4") return r.fail("the file must begin with \"REGEDIT4\"");
      seen_header = true;
      continue;
    }
    if (line.find('\0') != std::string::npos) return r.fail("a NUL byte in the text");
    bool ok = line.front() == '[' ? read_header(r, line)
              : (line.front() == '"' || line.front() == '@')
                  ? read_value_line(r, line)
                  : r.fail("a line must be a [key] or a value");
    if (!ok) return false;
  }
  if (!seen_header) {
    r.line = 1;
    return r.fail("the file must begin with \"REGEDIT4\"");
  }
  // Reached only when every line was accepted, so the caller sees all the changes or none.
  store = std::move(scratch);
  return true;
}

std::string registry_file_path() {
  const char* file = std::getenv("SETUP_REGISTRY");
  // An empty SETUP_REGISTRY counts as not set.
  if (file && *file) return file;
  return home_folder() + "/.tavrel/system.reg";
}

bool load_store(const std::string& path, RegistryStore& store, std::string& error) {
  // Emptied first, so old content never mixes with the file's and a failed load leaves an empty
  // store.
  store = RegistryStore();
  if (!path_exists(path)) return true;
  std::string text;
  if (!read_file(path, text, error)) return false;
  if (!parse_regedit4(text, store, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool save_store(const std::string& path, const RegistryStore& store, std::string& error) {
  // The folder is made first, since on a first run it may not exist yet.
  if (!make_dirs(parent_folder(path), 0700, error)) return false;
  return replace_file(path, format_regedit4(store), 0600, FileMode::FORCE, error);
}

}  // namespace setup
