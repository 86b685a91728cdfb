// The registry library ("ADVAPI32.DLL"): the registry functions over the store kept in the
// REGEDIT4 file named by SETUP_REGISTRY. Every change is written to the file at once.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

#include "module_abi.h"
#include "registry_store.h"
#include "text_util.h"
#include "win_types.h"

using namespace setup;

namespace {

// An open key: its root and its path below the root.
struct OpenKey {
  // Selects one of the five trees in the store.
  RegRoot root;
  // Empty for the root itself. A path is kept instead of a RegKey pointer so that a handle can
  // outlive its key: resolve searches the tree again at each use.
  std::string path;
};

// Shared by all the exported functions. setup_module_attach fills it from the file; after that a
// change is made in STORE first and then written to FILE by persist.
struct LibraryState {
  RegistryStore store;
  std::string file;
  std::map<std::uintptr_t, OpenKey> handles;
  // Only counts up, in steps of 4 (0x1000, 0x1004, ...), so a closed handle's value is not handed
  // out again for another key.
  std::uintptr_t next_handle = 0x1000;
  bool told_save_failure = false;
};

LibraryState& state() {
  static LibraryState s;
  return s;
}

// Root handles are constants that never enter HANDLES, so they are compared first; any other value
// must have come from new_handle and still be open.
std::optional<OpenKey> open_key_of(HKEY key) {
  auto value = reinterpret_cast<std::uintptr_t>(key);
  if (key == HKEY_CLASSES_ROOT) return OpenKey{RegRoot::CLASSES_ROOT, ""};
  if (key == HKEY_CURRENT_USER) return OpenKey{RegRoot::CURRENT_USER, ""};
  if (key == HKEY_LOCAL_MACHINE) return OpenKey{RegRoot::LOCAL_MACHINE, ""};
  if (key == HKEY_USERS) return OpenKey{RegRoot::USERS, ""};
  if (key == HKEY_CURRENT_CONFIG) return OpenKey{RegRoot::CURRENT_CONFIG, ""};
  auto found = state().handles.find(value);
  if (found == state().handles.end()) return std::nullopt;
  return found->second;
}

// Finds the key behind handle KEY; RESULT tells why there is none.
RegKey* resolve(HKEY key, LONG& result) {
  auto open = open_key_of(key);
  if (!open) {
    result = ERROR_INVALID_HANDLE;
    return nullptr;
  }
  // A handle can be open while its key is gone, which gives ERROR_KEY_DELETED. Since the search
  // goes by path, a key made again at the same path is reached through the old handle.
  RegKey* found = find_key(root_key(state().store, open->root), open->path);
  result = found ? ERROR_SUCCESS : ERROR_KEY_DELETED;
  return found;
}

// "A" and "B\" give "A\B"; an empty base gives the sub-key alone, an empty sub-key the base. The
// trailing backslash must go, or the next join would double it.
std::string joined(const std::string& base, std::string_view sub) {
  if (!sub.empty() && sub.back() == '\\') sub.remove_suffix(1);
  if (base.empty()) return std::string(sub);
  if (sub.empty()) return base;
  return base + "\\" + std::string(sub);
}

// PARENT must already have been resolved, as open_or_create does, because its entry is used here
// without a further check.
HKEY new_handle(HKEY parent, std::string_view sub) {
  auto open = open_key_of(parent);
  std::uintptr_t value = state().next_handle;
  state().next_handle += 4;
  state().handles[value] = OpenKey{open->root, joined(open->path, sub)};
  return reinterpret_cast<HKEY>(value);
}

// Writes the store to its file after a change; a failure is told once, not for every value.
LONG persist() {
  std::string error;
  // The whole store is written each time. After a failure the change stays in memory, so the next
  // write that succeeds carries it too.
  if (save_store(state().file, state().store, error)) return ERROR_SUCCESS;
  if (!state().told_save_failure) std::fprintf(stderr, "advapi32: %s\n", error.c_str());
  state().told_save_failure = true;
  return ERROR_REGISTRY_IO_FAILED;
}

// Common path of the four open and create functions: resolve the handle, check the path, find or
// make the key, save, then hand out a handle. RESULT is null on every failure after the first
// check.
LONG open_or_create(HKEY key, LPCSTR sub_key, PHKEY result, bool create, LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  LONG status;
  RegKey* base = resolve(key, status);
  if (!base) return status;
  std::string_view sub = sub_key ? sub_key : "";
  // Checked here because find_key returns nullptr for a bad path and for a missing key alike; this
  // keeps ERROR_BAD_PATHNAME apart from ERROR_FILE_NOT_FOUND.
  if (!valid_key_path(sub)) return ERROR_BAD_PATHNAME;
  bool created = false;
  RegKey* found = create ? create_key(*base, sub, created) : find_key(*base, sub);
  if (!found) return ERROR_FILE_NOT_FOUND;
  // Only a key that was really made costs a write. If the write fails, the caller gets the error
  // and no handle.
  if (created && (status = persist()) != ERROR_SUCCESS) return status;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = new_handle(key, sub);
  return ERROR_SUCCESS;
}

// Hands DATA out through a caller's buffer with the registry's size rules.
LONG give_data(const std::string& data, BYTE* out, DWORD* size) {
  if (out && !size) return ERROR_INVALID_PARAMETER;
  // With neither buffer nor size the call only tells that the value exists.
  if (!size) return ERROR_SUCCESS;
  auto needed = static_cast<DWORD>(data.size());
  // Nothing is copied into a short buffer. For "abc" with its NUL, 4 bytes are needed: a size of 3
  // becomes 4 and the result is ERROR_MORE_DATA. A null buffer gets the size with ERROR_SUCCESS.
  if (out && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (out) std::memcpy(out, data.data(), data.size());
  *size = needed;
  return ERROR_SUCCESS;
}

}  // namespace

// Returns 1 on success and 0 when the file cannot be read or parsed. The file path is settled
// here, so a later change of SETUP_REGISTRY counts only from the next attach.
SETUP_EXPORT int setup_module_attach() {
  LibraryState& s = state();
  s.file = registry_file_path();
  s.told_save_failure = false;
  std::string error;
  if (!load_store(s.file, s.store, error)) {
    std::fprintf(stderr, "advapi32: %s\n", error.c_str());
    return 0;
  }
  return 1;
}

// Nothing is saved here, because each change was already passed to persist when it was made.
SETUP_EXPORT void setup_module_detach() {
  state().handles.clear();
  state().store = RegistryStore();
}

SETUP_EXPORT LONG RegCloseKey(HKEY key) {
  if (state().handles.erase(reinterpret_cast<std::uintptr_t>(key)) == 1) return ERROR_SUCCESS;
  // Closing a root key is allowed and does nothing.
  return open_key_of(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

SETUP_EXPORT LONG RegCreateKeyA(HKEY key, LPCSTR sub_key, PHKEY result) {
  return open_or_create(key, sub_key, result, true, nullptr);
}

// The unnamed parameters are ignored. Unlike RegCreateKeyA, a null sub-key is refused rather than
// taken as the key itself.
SETUP_EXPORT LONG RegCreateKeyExA(HKEY key, LPCSTR sub_key, DWORD, LPSTR, DWORD, REGSAM,
                                  SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition) {
  if (!sub_key) return ERROR_INVALID_PARAMETER;
  return open_or_create(key, sub_key, result, true, disposition);
}

SETUP_EXPORT LONG RegOpenKeyA(HKEY key, LPCSTR sub_key, PHKEY result) {
  return open_or_create(key, sub_key, result, false, nullptr);
}

// The access mask is ignored, so a handle opened here can also be used for writing.
SETUP_EXPORT LONG RegOpenKeyExA(HKEY key, LPCSTR sub_key, DWORD, REGSAM, PHKEY result) {
  return open_or_create(key, sub_key, result, false, nullptr);
}

SETUP_EXPORT LONG RegDeleteKeyA(HKEY key, LPCSTR sub_key) {
  if (!sub_key) return ERROR_INVALID_PARAMETER;
  LONG status;
  RegKey* base = resolve(key, status);
  if (!base) return status;
  // Handles to the removed key stay in the table and answer ERROR_KEY_DELETED until they are
  // closed.
  status = delete_key(*base, sub_key);
  return status == ERROR_SUCCESS ? persist() : status;
}

SETUP_EXPORT LONG RegSetValueA(HKEY key, LPCSTR sub_key, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  LONG status;
  RegKey* base = resolve(key, status);
  if (!base) return status;
  bool created;
  RegKey* target = create_key(*base, sub_key ? sub_key : "", created);
  if (!target) return ERROR_BAD_PATHNAME;
  // The size argument is ignored: DATA is read up to its NUL, and that NUL is stored as part of
  // the value.
  set_value(*target, "", REG_SZ, std::string(data) + '\0');
  return persist();
}

SETUP_EXPORT LONG RegQueryValueA(HKEY key, LPCSTR sub_key, LPSTR data, LONG* size) {
  LONG status;
  RegKey* base = resolve(key, status);
  if (!base) return status;
  RegKey* target = find_key(*base, sub_key ? sub_key : "");
  if (!target) return ERROR_FILE_NOT_FOUND;
  RegValue* value = find_value(*target, "");
  // A key without a default value reads as an empty string of one NUL byte, whereas
  // RegQueryValueExA reports ERROR_FILE_NOT_FOUND.
  std::string text = value ? value->data : std::string(1, '\0');
  DWORD out_size = size ? static_cast<DWORD>(*size) : 0;
  status = give_data(text, reinterpret_cast<BYTE*>(data), size ? &out_size : nullptr);
  if (size) *size = static_cast<LONG>(out_size);
  return status;
}

SETUP_EXPORT LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD, DWORD type, const BYTE* data,
                                 DWORD size) {
  if (!data && size > 0) return ERROR_INVALID_PARAMETER;
  LONG status;
  RegKey* target = resolve(key, status);
  if (!target) return status;
  // The bytes are stored exactly as given, whatever the type; no NUL is added to a string.
  set_value(*target, name ? name : "", type,
            std::string(reinterpret_cast<const char*>(data), data ? size : 0));
  return persist();
}

SETUP_EXPORT LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD, LPDWORD type, LPBYTE data,
                                   LPDWORD size) {
  LONG status;
  RegKey* target = resolve(key, status);
  if (!target) return status;
  RegValue* value = find_value(*target, name ? name : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  // Set before the data is handed out, so a caller whose buffer is too small still learns the
  // type.
  if (type) *type = value->type;
  return give_data(value->data, data, size);
}

SETUP_EXPORT LONG RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD name_size) {
  LONG status;
  RegKey* target = resolve(key, status);
  if (!target) return status;
  // INDEX is a position in creation order. Removing a sub-key moves the later ones down by one, so
  // a loop that deletes as it goes must not advance past the gap.
  if (index >= target->keys.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& found = target->keys[index]->name;
  // The NUL needs room as well: a name of 5 characters takes a buffer of 6.
  if (!name || name_size < found.size() + 1) return ERROR_MORE_DATA;
  std::memcpy(name, found.c_str(), found.size() + 1);
  return ERROR_SUCCESS;
}

SETUP_EXPORT LONG RegQueryInfoKeyA(HKEY key, LPSTR class_name, LPDWORD class_size, LPDWORD,
                                   LPDWORD sub_keys, LPDWORD max_sub_key_len, LPDWORD max_class_len,
                                   LPDWORD values, LPDWORD max_value_name_len,
                                   LPDWORD max_value_len, LPDWORD security_size,
                                   FILETIME* last_write) {
  LONG status;
  RegKey* target = resolve(key, status);
  if (!target) return status;
  // Name lengths are counted without a NUL, while data lengths include the NUL stored with a
  // string.
  DWORD longest_key = 0, longest_name = 0, longest_data = 0;
  for (const auto& child : target->keys)
    longest_key = std::max(longest_key, static_cast<DWORD>(child->name.size()));
  for (const RegValue& v : target->values) {
    longest_name = std::max(longest_name, static_cast<DWORD>(v.name.size()));
    longest_data = std::max(longest_data, static_cast<DWORD>(v.data.size()));
  }
  // The store keeps no class name, security data or write time, so these are reported as empty or
  // zero.
  if (class_name && class_size && *class_size > 0) class_name[0] = '\0';
  if (class_size) *class_size = 0;
  if (sub_keys) *sub_keys = static_cast<DWORD>(target->keys.size());
  if (max_sub_key_len) *max_sub_key_len = longest_key;
  if (max_class_len) *max_class_len = 0;
  if (values) *values = static_cast<DWORD>(target->values.size());
  if (max_value_name_len) *max_value_name_len = longest_name;
  if (max_value_len) *max_value_len = longest_data;
  if (security_size) *security_size = 0;
  if (last_write) *last_write = FILETIME{0, 0};
  return ERROR_SUCCESS;
}
