// Host file operations: whole-file reads, replacements through a temporary file, folder creation.
#include "file_util.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace setup {

namespace {

// Reads, replaces and copies whole host files and creates folders. A copy reads the source into
// memory and hands it to replace_file, which fills a temporary file, flushes it and renames it
// over the target. Failures travel as false plus a message; describe takes the reason from errno,
// so it must run before another call can change errno.
std::string describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The umask can be read only by setting it, so it is changed for a moment and put back.
mode_t current_umask() {
  mode_t mask = umask(022);
  umask(mask);
  return mask;
}

bool write_all(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // write may take fewer bytes than asked; the rest goes in the next round.
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Opens a new temporary file beside PATH; mkstemp creates it exclusively.
int open_temporary_beside(const std::string& path, std::string& temp_path) {
  std::string folder = parent_folder(path);
  std::vector<char> name(folder.begin(), folder.end());
  const char suffix[] = "/.~setupXXXXXX";
  // sizeof counts the closing NUL, which mkstemp needs.
  name.insert(name.end(), suffix, suffix + sizeof suffix);
  int fd = mkstemp(name.data());
  if (fd >= 0) temp_path.assign(name.data());
  return fd;
}

mode_t mode_for(const std::string& path, mode_t mode, FileMode how) {
  if (how == FileMode::FORCE) return mode;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  // A new file given 0666 under umask 022 gets 0644.
  return mode & ~current_umask();
}

}  // namespace

bool read_file(const std::string& path, std::string& out, std::string& error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = describe("cannot open", path);
    return false;
  }
  out.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = describe("cannot read", path);
      close(fd);
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  close(fd);
  return true;
}

bool replace_file(const std::string& path, std::string_view data, mode_t mode, FileMode how,
                  std::string& error) {
  std::string temp;
  int fd = open_temporary_beside(path, temp);
  if (fd < 0) {
    error = describe("cannot create a temporary file for", path);
    return false;
  }
  // fchmod sets the bits exactly, as the umask does not apply to it. The flush comes before the
  // rename, so that the final name is not given to data still unwritten.
  bool ok = fchmod(fd, mode_for(path, mode, how)) == 0 && write_all(fd, data) && fsync(fd) == 0;
  if (!ok) error = describe("cannot write", temp);
  // close stands first in the test so that it runs after a failure too; the earlier error message
  // is then kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = describe("cannot write", temp);
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    error = describe("cannot replace", path);
  }
  if (!ok) unlink(temp.c_str());
  return ok;
}

bool copy_file_replacing(const std::string& from, const std::string& to, std::string& error) {
  struct stat st;
  if (stat(from.c_str(), &st) != 0) {
    error = describe("cannot find", from);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    // Set by hand because stat succeeded and describe takes its reason from errno.
    errno = EISDIR;
    error = describe("not a file:", from);
    return false;
  }
  std::string data;
  if (!read_file(from, data, error)) return false;
  return replace_file(to, data, st.st_mode & 0777, FileMode::FORCE, error);
}

bool make_dirs(const std::string& path, mode_t mode, std::string& error) {
  if (path.empty()) return true;
  if (is_directory(path)) return true;
  std::string parent = parent_folder(path);
  // The recursion ends at an existing folder, at "/" (its own parent) or at ".".
  if (parent != path && parent != "." && !make_dirs(parent, mode, error)) return false;
  // Another process may create the folder between the check and mkdir; that counts as success.
  if (mkdir(path.c_str(), mode) != 0 && !(errno == EEXIST && is_directory(path))) {
    error = describe("cannot create folder", path);
    return false;
  }
  return true;
}

bool path_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

bool is_directory(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string home_folder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  struct passwd* pw = getpwuid(getuid());
  return pw && pw->pw_dir ? pw->pw_dir : "/";
}

std::string parent_folder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  // "/a" has the root as its parent, where substr would give an empty string.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace setup
