// What a library loaded by name (a ".dll" in the program's folder) offers its loader: entry
// points by name, an ordinal table, and the attach and detach calls the loader makes.
#pragma once

// Marks an entry point that the loader may look up by name.
#define SETUP_EXPORT extern "C" __attribute__((visibility("default")))

namespace setup {

// One row of a library's ordinal table, which ends with a row whose ordinal is 0.
struct OrdinalExport {
  unsigned ordinal;
  const char* name;
};

// Called once after loading; a library that cannot work returns 0 and is unloaded again.
using ModuleAttachFn = int (*)();
// Called once before unloading.
using ModuleDetachFn = void (*)();

inline constexpr const char* MODULE_ATTACH = "setup_module_attach";
inline constexpr const char* MODULE_DETACH = "setup_module_detach";
inline constexpr const char* MODULE_ORDINALS = "setup_module_ordinals";

}  // namespace setup
