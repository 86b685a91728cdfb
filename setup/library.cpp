// Libraries loaded by name from the program's folder, with their attach and detach calls.
#include "library.h"

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>

#include "file_util.h"
#include "module_abi.h"
#include "text_util.h"

namespace setup {

// Loads shared objects from the running program's folder and hands them out as owned handles.
// Loading finds the file, opens it and runs its attach call; lookups then go by symbol name, an
// ordinal first being turned into a name through the library's own table. A handle is a heap
// object that FreeLibrary deletes, after which neither it nor entry points obtained from it may be
// used.
struct HMODULE__ {
  void* handle;
  std::string path;
};

namespace {

std::string& error_text() {
  static std::string text;
  return text;
}

// Finds NAME in FOLDER without regard to case; "" when there is no such file.
std::string find_file_nocase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return "";
  std::string found;
  while (struct dirent* entry = readdir(dir)) {
    // readdir promises no order, so among names differing only in case the lowest in byte order
    // wins: ADVAPI32.DLL before advapi32.dll.
    if (equal_nocase(entry->d_name, name) && (found.empty() || entry->d_name < found))
      found = entry->d_name;
  }
  closedir(dir);
  return found.empty() ? "" : folder + "/" + found;
}

void* symbol(HMODULE library, const char* name) {
  return library ? dlsym(library->handle, name) : nullptr;
}

}  // namespace

std::string program_folder() {
  char buffer[PATH_MAX];
  // readlink adds no NUL, so one byte is held back for it.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return ".";
  buffer[n] = '\0';
  return parent_folder(buffer);
}

HMODULE LoadLibraryA(LPCSTR name) {
  std::string path = find_file_nocase(program_folder(), name ? name : "");
  if (path.empty()) {
    error_text() = std::string(name ? name : "(null)") + " is not in " + program_folder();
    return nullptr;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = dlerror();
    error_text() = why ? why : "cannot load " + path;
    return nullptr;
  }
  auto* library = new HMODULE__{handle, path};
  auto attach = reinterpret_cast<ModuleAttachFn>(symbol(library, MODULE_ATTACH));
  // A library without an attach call is accepted; one that refuses is closed without its detach
  // call.
  if (attach && !attach()) {
    error_text() = path + " could not start";
    dlclose(handle);
    delete library;
    return nullptr;
  }
  return library;
}

FARPROC GetProcAddress(HMODULE library, LPCSTR name) {
  return name ? reinterpret_cast<FARPROC>(symbol(library, name)) : nullptr;
}

FARPROC GetProcAddressByOrdinal(HMODULE library, unsigned ordinal) {
  auto* table = static_cast<const OrdinalExport*>(symbol(library, MODULE_ORDINALS));
  // A missing table ends the search at once, and ordinal 0 is the end mark, so it is never found.
  for (; table && table->ordinal != 0; ++table) {
    if (table->ordinal == ordinal) return GetProcAddress(library, table->name);
  }
  return nullptr;
}

BOOL FreeLibrary(HMODULE library) {
  if (!library) return FALSE_;
  auto detach = reinterpret_cast<ModuleDetachFn>(symbol(library, MODULE_DETACH));
  // Must come before dlclose, since the code it runs lives in the library.
  if (detach) detach();
  dlclose(library->handle);
  delete library;
  return TRUE_;
}

const std::string& last_library_error() {
  return error_text();
}

}  // namespace setup
