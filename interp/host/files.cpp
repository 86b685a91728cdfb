// Host file services over the POSIX calls, and the backup names of in-place editing.
#include "host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "host/host.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Gives the interpreter its file calls without exposing the POSIX structures: status results are
// copied into its own record, and failures come back as -1 or false with the cause in errno. Most
// functions are a single system call. Device control answers from the descriptor's type, and
// backup naming works on text and touches no file.
void fill_status(const struct stat& s, FileStatus* st) {
  st->device = s.st_dev;
  st->inode = s.st_ino;
  st->mode = s.st_mode;
  st->links = static_cast<uint32_t>(s.st_nlink);
  st->uid = s.st_uid;
  st->gid = s.st_gid;
  st->rdev = s.st_rdev;
  st->size = s.st_size;
  st->atime = s.st_atime;
  st->mtime = s.st_mtime;
  st->ctime = s.st_ctime;
}

}  // namespace

int host_stat(const char* name, FileStatus* st) {
  struct stat s;
  if (::stat(name, &s) != 0) return -1;
  fill_status(s, st);
  return 0;
}

int host_fstat(int fd, FileStatus* st) {
  struct stat s;
  if (::fstat(fd, &s) != 0) return -1;
  fill_status(s, st);
  return 0;
}

bool host_list_directory(const char* name, bool (*add)(void* ctx, const char* name, uint32_t n),
                         void* ctx) {
  DIR* dir = ::opendir(name);
  if (!dir) return false;
  bool ok = true;
  // readdir returns null both at the end and on an error; errno tells them apart, so it has to
  // start at zero.
  errno = 0;
  while (struct dirent* e = ::readdir(dir)) {
    if (!add(ctx, e->d_name, static_cast<uint32_t>(std::strlen(e->d_name)))) {
      ok = false;
      break;
    }
  }
  // Taken before closedir, which may overwrite errno. A stop by the callback counts as ENOMEM.
  int saved = ok ? errno : ENOMEM;
  ::closedir(dir);
  errno = saved;
  return ok && saved == 0;
}

int host_rename(const char* from, const char* to) {
  return ::rename(from, to);
}
int host_unlink(const char* name) {
  return ::unlink(name);
}
int host_make_directory(const char* name, uint32_t mode) {
  return ::mkdir(name, mode & 07777);
}
int host_remove_directory(const char* name) {
  return ::rmdir(name);
}
int host_chmod(const char* name, uint32_t mode) {
  return ::chmod(name, mode & 07777);
}
int host_fchmod(int fd, uint32_t mode) {
  // The mask drops the type bits, so a whole status mode can be passed: 0x81A4, a regular file,
  // becomes 0644.
  return ::fchmod(fd, mode & 07777);
}

int host_utime(const char* name, double atime, double mtime) {
  struct timeval tv[2];
  tv[0].tv_sec = static_cast<time_t>(atime);
  tv[0].tv_usec = 0;
  tv[1].tv_sec = static_cast<time_t>(mtime);
  tv[1].tv_usec = 0;
  return ::utimes(name, tv);
}

int host_truncate_fd(int fd, int64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size));
}
int host_truncate_name(const char* name, int64_t size) {
  return ::truncate(name, static_cast<off_t>(size));
}

long host_device_control(int fd, int function, char* buf, uint32_t buf_len) {
  (void)buf;
  (void)buf_len;
  struct stat s;
  if (::fstat(fd, &s) != 0) return -1;
  bool device = S_ISCHR(s.st_mode);
  switch (function & 15) {
    case 0:  // device information: a character device (console bits when a terminal), or drive C
      // Gives 0x83 for a terminal, 0x80 for another character device and 0x02 for the rest.
      return device ? 0x80 | (host_is_terminal(fd) ? 0x03 : 0) : 0x02;
    case 1:   // set device information: accepted, nothing to change here
    case 9:   // the drive is local
    case 10:  // the handle is local
    case 11:  // sharing retry count
    case 14:  // one logical drive
      return 0;
    case 6:  // input ready
    case 7:  // output ready
      return 0xFF;
    case 8:  // the drive is fixed
      return device ? (errno = EINVAL, -1) : 1;
    default:  // control-data transfers: no device here takes them
      errno = EINVAL;
      return -1;
  }
}

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

}  // namespace

void inplace_backup_name(STRVAL* name, const char* ext) {
  const char* n = str_text(name);
  uint32_t len = name->length;
  if (len > 1000)
    fatal("Cannot do inplace edit on long filename (%d characters)", static_cast<int>(len));
  uint32_t last_sep = 0;  // index after the last separator
  for (uint32_t i = 0; i < len; i++)
    if (is_separator(n[i])) last_sep = i + 1;
  // Starting after the last separator keeps dots in directory names out of it. The first dot
  // splits, so a.tar.gz gives a and .tar.gz.
  const char* dot = static_cast<const char*>(std::memchr(n + last_sep, '.', len - last_sep));
  uint32_t head_len = dot ? static_cast<uint32_t>(dot - n) : len;
  uint32_t base_len = head_len - last_sep;
  // E: the extension with its dot; an empty one counts as ".".
  char* e = dot ? mem_save_bytes(dot, len - head_len) : mem_save_text(".");
  uint32_t e_len = static_cast<uint32_t>(std::strlen(e));
  uint32_t x_len = static_cast<uint32_t>(std::strlen(ext));
  char* head = mem_save_bytes(n, head_len);
  STRVAL* out = str_make(head_len ? head : "", head_len);
  bool fallback = false;
  if (ext[0] == '.') {
    // With .bak, a.txt becomes a.bak; with .txt the result would be the file's own name, so the
    // fallback is taken.
    if (std::strcmp(ext, e) != 0) {
      str_append_text(out, ext);
    } else {
      fallback = true;
    }
  } else if (x_len == 1) {
    char c = ext[0];
    // The length includes the dot, so one more character still fits: with ~, a.c becomes a.c~.
    if (e_len <= 3) {
      str_append_bytes(out, e, e_len);
      str_append_bytes(out, &c, 1);
    } else if (base_len < 8) {
      // The extension is full but the base is short, so the character goes before the dot:
      // notes.txt becomes notes~.txt.
      str_append_bytes(out, &c, 1);
      str_append_bytes(out, e, e_len);
    } else if (e[e_len - 1] != c) {
      // Both parts are full, so the last extension character is replaced: document.txt becomes
      // document.tx~.
      e[e_len - 1] = c;
      str_append_bytes(out, e, e_len);
    } else if (head[head_len - 1] != c) {
      // The extension already ends in the character, so the base gives up its last one:
      // document.tx~ becomes documen~.tx~. The base has at least 8 characters here, which keeps
      // the index in range.
      str_set_bytes(out, head, head_len);
      out->text[head_len - 1] = c;
      str_append_bytes(out, e, e_len);
    } else {
      fallback = true;
    }
  } else {
    fallback = true;
  }
  if (fallback) {
    str_set_bytes(out, head, head_len);
    // A file already ending in .$$$ gets .~~~, since it would otherwise keep its own name.
    str_append_text(out, std::strcmp(e, ".$$$") == 0 ? ".~~~" : ".$$$");
  }
  str_set_bytes(name, out->text, out->length);
  str_release(out);
  mem_free(head);
  mem_free(e);
}

}  // namespace vesk
