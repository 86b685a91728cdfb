// The installer's registry access layer.
#include "registry_access.h"

#include "library.h"

namespace setup {

namespace {

// Fills a table of registry functions from ADVAPI32.DLL, looked up by name at run time. The
// required lookups share one string that keeps the first missing name; a gap unloads the library
// and empties the table, so a caller gets either all the required functions or none. On success
// the table owns the library until release_registry.
template <typename Fn>
bool look_up(HMODULE library, const char* name, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(GetProcAddress(library, name));
  if (!out && missing.empty()) missing = name;
  return out != nullptr;
}

}  // namespace

bool load_registry(RegistryApi& api, std::string& error) {
  api = RegistryApi();
  HMODULE library = LoadLibraryA("ADVAPI32.DLL");
  if (!library) {
    error = "cannot load the registry library: " + last_library_error();
    return false;
  }
  std::string missing;
  look_up(library, "RegCloseKey", api.close_key, missing);
  look_up(library, "RegCreateKeyA", api.create_key, missing);
  look_up(library, "RegDeleteKeyA", api.delete_key, missing);
  look_up(library, "RegOpenKeyA", api.open_key, missing);
  look_up(library, "RegQueryValueA", api.query_value, missing);
  look_up(library, "RegSetValueA", api.set_value, missing);
  look_up(library, "RegCreateKeyExA", api.create_key_ex, missing);
  look_up(library, "RegOpenKeyExA", api.open_key_ex, missing);
  look_up(library, "RegQueryValueExA", api.query_value_ex, missing);
  look_up(library, "RegSetValueExA", api.set_value_ex, missing);
  if (!missing.empty()) {
    FreeLibrary(library);
    api = RegistryApi();
    error = "the registry library has no entry point " + missing;
    return false;
  }
  // These two may be absent: the load still succeeds, their pointers stay null, and callers must
  // test them before use.
  std::string optional;
  look_up(library, "RegEnumKeyA", api.enum_key, optional);
  look_up(library, "RegQueryInfoKeyA", api.query_info_key, optional);
  api.library = library;
  return true;
}

void release_registry(RegistryApi& api) {
  // Unloading comes before the reset, which clears the handle, so a second call frees nothing.
  if (api.library) FreeLibrary(api.library);
  api = RegistryApi();
}

}  // namespace setup
