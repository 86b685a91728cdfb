// The installer's registry access layer: the registry library loaded by name with its entry points.
#pragma once

#include <string>

#include "win_types.h"

namespace setup {

// The loaded registry library and its entry points; the optional ones may be null.
struct RegistryApi {
  HMODULE library = nullptr;
  RegCloseKeyFn close_key = nullptr;
  RegCreateKeyAFn create_key = nullptr;
  RegDeleteKeyAFn delete_key = nullptr;
  RegOpenKeyAFn open_key = nullptr;
  RegQueryValueAFn query_value = nullptr;
  RegSetValueAFn set_value = nullptr;
  RegCreateKeyExAFn create_key_ex = nullptr;
  RegOpenKeyExAFn open_key_ex = nullptr;
  RegQueryValueExAFn query_value_ex = nullptr;
  RegSetValueExAFn set_value_ex = nullptr;
  RegEnumKeyAFn enum_key = nullptr;             // optional
  RegQueryInfoKeyAFn query_info_key = nullptr;  // optional
};

// Loads "ADVAPI32.DLL" and looks up its entry points into API. Returns false with ERROR set
// (and nothing loaded) when the library or any required entry point is missing; the Ex
// functions are required, since named and dword values need them.
bool load_registry(RegistryApi& api, std::string& error);

// Releases the library of API (when loaded) and clears API.
void release_registry(RegistryApi& api);

}  // namespace setup
