// Host file services: status records, directory listings, renaming and the other calls on
// names and descriptors that the file handles need, and the backup names of in-place editing.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// A file's status as the interpreter sees it. The type sits in the top four bits of mode
// (0x8000 regular, 0x4000 directory, 0x2000 character device, 0x6000 block device,
// 0x1000 pipe), the permission bits below it.
struct FileStatus {
  uint64_t device;
  uint64_t inode;
  uint32_t mode;
  uint32_t links;
  uint32_t uid;
  uint32_t gid;
  uint64_t rdev;
  int64_t size;
  int64_t atime;
  int64_t mtime;
  int64_t ctime;
};

// Fills st for the named file (or the descriptor); 0, or -1 with errno set.
int host_stat(const char* name, FileStatus* st);
int host_fstat(int fd, FileStatus* st);

// Calls add(ctx, name, length) for every entry of the directory, "." and ".." included, in the
// order the file system gives them. False with errno set when the directory cannot be read;
// a false answer of add stops the listing (and the result is false, errno ENOMEM).
bool host_list_directory(const char* name, bool (*add)(void* ctx, const char* name, uint32_t n),
                         void* ctx);

// Thin wrappers of the host calls: 0, or -1 with errno set.
int host_rename(const char* from, const char* to);
int host_unlink(const char* name);
int host_chmod(const char* name, uint32_t mode);
int host_fchmod(int fd, uint32_t mode);
int host_utime(const char* name, double atime, double mtime);
int host_truncate_fd(int fd, int64_t size);
int host_truncate_name(const char* name, int64_t size);
int host_make_directory(const char* name, uint32_t mode);
int host_remove_directory(const char* name);

// The device-control service: sub-function in the low 4 bits of function, transfer count in
// function / 16; buf (may be null) holds the data of the transfer sub-functions. Returns the
// device information word, the transferred count, or 0; -1 with errno set on failure.
long host_device_control(int fd, int function, char* buf, uint32_t buf_len);

// Turns name into the backup name for in-place editing with the -i text ext (not empty), by the
// rules of 8.3 names. Fatal "Cannot do inplace edit on long filename (%d characters)" above 1000.
void inplace_backup_name(STRVAL* name, const char* ext);

}  // namespace vesk
