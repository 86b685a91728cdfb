// The registry store: a tree of keys holding typed values, with the rules of the Windows registry
// (names without regard to case, sets that overwrite, removal of a key only when it has no
// sub-keys), kept as text in the REGEDIT4 format that the Windows registry editor imports.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win_types.h"

namespace setup {

// One value: NAME ("" for the unnamed default value), TYPE (REG_SZ, ...) and the raw DATA bytes
// (a REG_SZ holds its terminating NUL, a REG_DWORD four bytes, low byte first).
struct RegValue {
  std::string name;
  DWORD type = REG_NONE;
  std::string data;
};

// One key; owns its values and sub-keys, both kept in the order they were first made.
struct RegKey {
  std::string name;
  std::vector<RegValue> values;
  std::vector<std::unique_ptr<RegKey>> keys;
};

enum class RegRoot { CLASSES_ROOT, CURRENT_USER, LOCAL_MACHINE, USERS, CURRENT_CONFIG };
constexpr int REG_ROOT_COUNT = 5;

// The whole store: the five root keys.
struct RegistryStore {
  RegKey roots[REG_ROOT_COUNT];
};

constexpr size_t REG_MAX_KEY_NAME = 255;

// Returns the root's REGEDIT4 name ("HKEY_LOCAL_MACHINE").
const char* root_name(RegRoot root);

// Returns the root named NAME (without regard to case), or nullopt.
std::optional<RegRoot> root_named(std::string_view name);

// Returns the root key ROOT of STORE.
RegKey& root_key(RegistryStore& store, RegRoot root);

// True when PATH is a usable sub-key path: names of 1 to 255 bytes between single backslashes,
// no leading backslash (one trailing backslash is allowed). The empty path names BASE itself.
bool valid_key_path(std::string_view path);

// Returns the key at PATH below BASE (without regard to case), or nullptr when it is missing or
// PATH is not valid; the key belongs to the store.
RegKey* find_key(RegKey& base, std::string_view path);

// Returns the key at PATH below BASE, making every missing level; CREATED tells whether any was
// made. nullptr when PATH is not valid.
RegKey* create_key(RegKey& base, std::string_view path, bool& created);

// Removes the key at PATH below BASE (PATH not empty). ERROR_FILE_NOT_FOUND when missing,
// ERROR_ACCESS_DENIED when it still has sub-keys (it then stays), ERROR_BAD_PATHNAME for an
// invalid path.
LONG delete_key(RegKey& base, std::string_view path);

// Returns KEY's value NAME (without regard to case), or nullptr.
RegValue* find_value(RegKey& key, std::string_view name);

// Sets KEY's value NAME to TYPE and DATA; an existing value is overwritten where it stands.
void set_value(RegKey& key, std::string_view name, DWORD type, std::string_view data);

// Removes KEY's value NAME. Returns false when there was none.
bool delete_value(RegKey& key, std::string_view name);

// Returns STORE as REGEDIT4 text with CR LF line ends: every key in order, with its values.
std::string format_regedit4(const RegistryStore& store);

// Reads REGEDIT4 TEXT into STORE (added to what it holds; "[-key]" and "name"=- remove).
// Returns false with ERROR set to "line N: what is wrong" when the text is malformed; STORE is
// then left as it was.
bool parse_regedit4(std::string_view text, RegistryStore& store, std::string& error);

// Returns the host file that holds the registry: SETUP_REGISTRY, else ~/.tavrel/system.reg.
std::string registry_file_path();

// Loads the store from host file PATH; a missing file gives an empty store. Returns false with
// ERROR naming the file and the fault.
bool load_store(const std::string& path, RegistryStore& store, std::string& error);

// Writes STORE to host file PATH, readable and writable by its owner only, replacing the old
// file whole. Returns false with ERROR set on failure.
bool save_store(const std::string& path, const RegistryStore& store, std::string& error);

}  // namespace setup
