// Host file operations of the installer: whole-file reads and replacements that never leave a file
// half written.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace setup {

// How replace_file sets the permission bits of the file it writes.
enum class FileMode {
  KEEP_EXISTING,  // an existing file keeps its bits; a new one gets the given mode less the umask
  FORCE,          // the file gets exactly the given mode, old or new
};

// Reads the whole host file PATH into OUT. Returns false with ERROR set when it cannot be read.
bool read_file(const std::string& path, std::string& out, std::string& error);

// Replaces the host file PATH by DATA: writes a fresh, exclusively created temporary file in the
// same folder, flushes it and renames it over PATH, so a failure leaves the old file whole.
// Returns false with ERROR set on failure (the temporary file is then removed).
bool replace_file(const std::string& path, std::string_view data, mode_t mode, FileMode how,
                  std::string& error);

// Copies host file FROM to TO the same way replace_file writes (TO is whole or unchanged),
// giving TO the permission bits of FROM. Returns false with ERROR set on failure.
bool copy_file_replacing(const std::string& from, const std::string& to, std::string& error);

// Creates folder PATH and its missing parents with MODE (less the umask). True when it exists
// after.
bool make_dirs(const std::string& path, mode_t mode, std::string& error);

// True when host PATH exists (as anything).
bool path_exists(const std::string& path);

// True when host PATH is a folder.
bool is_directory(const std::string& path);

// Returns the user's home folder: HOME, else the password entry's, else "/".
std::string home_folder();

// Returns the folder part of host PATH ("/a/b/c" -> "/a/b", "c" -> ".").
std::string parent_folder(const std::string& path);

}  // namespace setup
