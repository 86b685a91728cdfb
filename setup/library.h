// Libraries loaded by name: a ".dll" file in the program's folder (matched without regard to
// case) is a host shared object offering entry points by name and by ordinal.
#pragma once

#include <string>

#include "win_types.h"

namespace setup {

using FARPROC = void (*)();

// Loads the library NAME ("ADVAPI32.DLL") and runs its attach call. Returns nullptr when the
// file is missing, does not load or refuses to attach; last_library_error() then says why.
// The caller releases the result with FreeLibrary.
HMODULE LoadLibraryA(LPCSTR name);

// Returns the entry point NAME of LIBRARY, or nullptr when it has none.
FARPROC GetProcAddress(HMODULE library, LPCSTR name);

// Returns the entry point exported under ORDINAL by LIBRARY, or nullptr.
FARPROC GetProcAddressByOrdinal(HMODULE library, unsigned ordinal);

// Runs LIBRARY's detach call and unloads it. Returns FALSE_ for a null LIBRARY.
BOOL FreeLibrary(HMODULE library);

// Returns the reason the last LoadLibraryA failed.
const std::string& last_library_error();

// Returns the folder that holds the running program (where libraries are looked up).
std::string program_folder();

}  // namespace setup
