// Our buffered stream over a file descriptor: read-ahead with push-back, write-behind, and a
// buffer the record reader may scan directly.
#include "io/stream.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/memory.h"

namespace vesk {

namespace {

// Bytes kept in front of the buffer so that push-back after a refill never has to move data.
constexpr uint32_t UNGET_ROOM = 8;

char stdin_storage[UNGET_ROOM + STREAM_BUFFER_SIZE + STREAM_SLACK];
char stdout_storage[UNGET_ROOM + STREAM_BUFFER_SIZE + STREAM_SLACK];
char stderr_storage[UNGET_ROOM + 64 + STREAM_SLACK];

STREAM stdin_record{0,
                    STREAM_READ | STREAM_NOCLOSE,
                    stdin_storage + UNGET_ROOM,
                    stdin_storage + UNGET_ROOM,
                    0,
                    STREAM_BUFFER_SIZE,
                    0,
                    0,
                    nullptr,
                    nullptr};
STREAM stdout_record{1,
                     STREAM_WRITE | STREAM_NOCLOSE,
                     stdout_storage + UNGET_ROOM,
                     stdout_storage + UNGET_ROOM,
                     0,
                     STREAM_BUFFER_SIZE,
                     0,
                     0,
                     nullptr,
                     nullptr};
STREAM stderr_record{2,
                     STREAM_WRITE | STREAM_NOCLOSE | STREAM_UNBUFFERED,
                     stderr_storage + UNGET_ROOM,
                     stderr_storage + UNGET_ROOM,
                     0,
                     64,
                     0,
                     0,
                     nullptr,
                     nullptr};

STREAM* open_list = nullptr;

bool is_standard(const STREAM* s) {
  return s == &stdin_record || s == &stdout_record || s == &stderr_record;
}

// Writes all n bytes, retrying after interruptions and partial writes.
bool write_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t done = ::write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= static_cast<size_t>(done);
  }
  return true;
}

// A terminal gets its output line by line, so prompts and answers interleave.
void probe_terminal(STREAM* s) {
  if (s->io_state & STREAM_PROBED) return;
  s->io_state |= STREAM_PROBED;
  // isatty leaves ENOTTY behind on a file; $! and a fatal error's exit status must not see it.
  int saved = errno;
  if (!(s->mode & STREAM_UNBUFFERED) && ::isatty(s->fd)) s->io_state |= STREAM_LINE_BUF;
  errno = saved;
}

// Bytes read ahead are given back to the file (when it can seek) before writing or seeking.
void drop_read_ahead(STREAM* s) {
  if (s->io_state & STREAM_DIR_READ) {
    // On a pipe or terminal the seek fails; that failure is no one's error number.
    int saved = errno;
    if (s->cnt > 0) ::lseek(s->fd, -static_cast<off_t>(s->cnt), SEEK_CUR);
    errno = saved;
    s->cnt = 0;
    s->pushed = 0;
    s->ptr = s->buf;
    s->io_state &= static_cast<uint8_t>(~STREAM_DIR_READ);
  }
}

int flush_writes(STREAM* s) {
  if (!(s->io_state & STREAM_DIR_WRITE)) return 0;
  size_t pending = static_cast<size_t>(s->ptr - s->buf);
  s->ptr = s->buf;
  s->io_state &= static_cast<uint8_t>(~STREAM_DIR_WRITE);
  if (pending && !write_all(s->fd, s->buf, pending)) {
    s->mode |= STREAM_ERROR;
    return -1;
  }
  return 0;
}

void link_open(STREAM* s) {
  s->next_open = open_list;
  s->prev_open = nullptr;
  if (open_list) open_list->prev_open = s;
  open_list = s;
}

void unlink_open(STREAM* s) {
  if (s->prev_open)
    s->prev_open->next_open = s->next_open;
  else if (open_list == s)
    open_list = s->next_open;
  if (s->next_open) s->next_open->prev_open = s->prev_open;
  s->next_open = s->prev_open = nullptr;
}

// Mode letters as the C library takes them: r, w, a, each with an optional "+" and "b".
bool parse_mode(const char* mode, uint8_t* stream_mode, int* open_flags) {
  if (!mode) return false;
  bool plus = std::strchr(mode, '+') != nullptr;
  switch (mode[0]) {
    case 'r':
      *stream_mode = plus ? STREAM_READ | STREAM_WRITE : STREAM_READ;
      *open_flags = plus ? O_RDWR : O_RDONLY;
      return true;
    case 'w':
      *stream_mode = plus ? STREAM_READ | STREAM_WRITE : STREAM_WRITE;
      *open_flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      return true;
    case 'a':
      *stream_mode = plus ? STREAM_READ | STREAM_WRITE : STREAM_WRITE;
      *open_flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      return true;
    default: return false;
  }
}

const bool flush_at_exit_registered = (std::atexit(stream_flush_all), true);

}  // namespace

STREAM* stream_stdin = &stdin_record;
STREAM* stream_stdout = &stdout_record;
STREAM* stream_stderr = &stderr_record;

STREAM* stream_fdopen(int fd, const char* mode) {
  uint8_t stream_mode = 0;
  int open_flags = 0;
  if (fd < 0 || !parse_mode(mode, &stream_mode, &open_flags)) return nullptr;
  STREAM* s = new_record<STREAM>();
  char* storage = static_cast<char*>(mem_alloc(UNGET_ROOM + STREAM_BUFFER_SIZE + STREAM_SLACK));
  // Blocks read past the data meet only defined bytes.
  std::memset(storage, 0, UNGET_ROOM + STREAM_BUFFER_SIZE + STREAM_SLACK);
  s->fd = fd;
  s->mode = stream_mode;
  s->buf = storage + UNGET_ROOM;
  s->ptr = s->buf;
  s->size = STREAM_BUFFER_SIZE;
  link_open(s);
  (void)flush_at_exit_registered;
  return s;
}

STREAM* stream_open(const char* path, const char* mode) {
  uint8_t stream_mode = 0;
  int open_flags = 0;
  if (!parse_mode(mode, &stream_mode, &open_flags)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd;
  do fd = ::open(path, open_flags, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  return stream_fdopen(fd, mode);
}

int stream_close(STREAM* s) {
  if (!s) return -1;
  int result = flush_writes(s);
  if (s->mode & STREAM_ERROR) result = -1;
  if (!(s->mode & STREAM_NOCLOSE) && ::close(s->fd) != 0) result = -1;
  if (is_standard(s)) {
    // The standard records stay; they are only emptied.
    s->ptr = s->buf;
    s->cnt = 0;
    s->pushed = 0;
    s->io_state &= static_cast<uint8_t>(~(STREAM_DIR_READ | STREAM_DIR_WRITE));
    return result;
  }
  unlink_open(s);
  mem_free(s->buf - UNGET_ROOM);
  mem_free(s);
  return result;
}

int stream_fill(STREAM* s) {
  if (!(s->mode & STREAM_READ)) {
    s->mode |= STREAM_ERROR;
    return -1;
  }
  if (s->cnt > 0) {
    s->cnt--;
    return static_cast<unsigned char>(*s->ptr++);
  }
  if (s->io_state & STREAM_DIR_WRITE && flush_writes(s) != 0) return -1;
  // A prompt written to a terminal must be seen before the answer is read.
  if (s == stream_stdin && (stdout_record.io_state & STREAM_LINE_BUF)) flush_writes(&stdout_record);
  s->io_state |= STREAM_DIR_READ;
  s->pushed = 0;
  ssize_t n;
  do n = ::read(s->fd, s->buf, s->size);
  while (n < 0 && errno == EINTR);
  s->ptr = s->buf;
  s->cnt = 0;
  if (n <= 0) {
    s->mode |= n == 0 ? STREAM_EOF : STREAM_ERROR;
    return -1;
  }
  s->mode &= static_cast<uint8_t>(~STREAM_EOF);
  s->cnt = static_cast<int32_t>(n) - 1;
  return static_cast<unsigned char>(*s->ptr++);
}

int stream_ungetc(int c, STREAM* s) {
  if (c < 0 || !(s->mode & STREAM_READ)) return -1;
  if (s->io_state & STREAM_DIR_WRITE && flush_writes(s) != 0) return -1;
  s->io_state |= STREAM_DIR_READ;
  if (s->ptr <= s->buf - UNGET_ROOM) {
    // Many bytes pushed back in a row: move the unread bytes up when there is room.
    uint32_t unread = static_cast<uint32_t>(s->cnt);
    if (unread >= s->size) return -1;
    std::memmove(s->buf + s->size - unread, s->ptr, unread);
    s->ptr = s->buf + s->size - unread;
  }
  *--s->ptr = static_cast<char>(c);
  s->cnt++;
  s->pushed++;
  s->mode &= static_cast<uint8_t>(~STREAM_EOF);
  return static_cast<unsigned char>(c);
}

long stream_write(STREAM* s, const char* p, uint32_t n) {
  if (stream_append(s, p, n, n)) return n;
  if (!(s->mode & STREAM_WRITE)) {
    s->mode |= STREAM_ERROR;
    errno = EBADF;
    return -1;
  }
  drop_read_ahead(s);
  probe_terminal(s);
  if (s->mode & STREAM_UNBUFFERED || n >= s->size) {
    if (flush_writes(s) != 0) return -1;
    if (!write_all(s->fd, p, n)) {
      s->mode |= STREAM_ERROR;
      return -1;
    }
    return n;
  }
  s->io_state |= STREAM_DIR_WRITE;
  uint32_t room = s->size - static_cast<uint32_t>(s->ptr - s->buf);
  if (n > room && flush_writes(s) != 0) return -1;
  s->io_state |= STREAM_DIR_WRITE;
  std::memcpy(s->ptr, p, n);
  s->ptr += n;
  if (s->io_state & STREAM_LINE_BUF && std::memchr(p, '\n', n) && flush_writes(s) != 0) return -1;
  return n;
}

int stream_flush(STREAM* s) {
  return s ? flush_writes(s) : -1;
}

bool stream_eof(STREAM* s) {
  return s->cnt <= 0 && (s->mode & STREAM_EOF);
}

bool stream_error(STREAM* s) {
  return s->mode & STREAM_ERROR;
}

long stream_tell(STREAM* s) {
  off_t at = ::lseek(s->fd, 0, SEEK_CUR);
  if (at < 0) return -1;
  if (s->io_state & STREAM_DIR_WRITE) return static_cast<long>(at + (s->ptr - s->buf));
  if (s->io_state & STREAM_DIR_READ) return static_cast<long>(at - s->cnt);
  return static_cast<long>(at);
}

int stream_seek(STREAM* s, long offset, int whence) {
  if (flush_writes(s) != 0) return -1;
  if (whence == SEEK_CUR && s->io_state & STREAM_DIR_READ) offset -= s->cnt;
  s->cnt = 0;
  s->pushed = 0;
  s->ptr = s->buf;
  s->io_state &= static_cast<uint8_t>(~STREAM_DIR_READ);
  if (::lseek(s->fd, static_cast<off_t>(offset), whence) < 0) return -1;
  s->mode &= static_cast<uint8_t>(~STREAM_EOF);
  return 0;
}

void stream_flush_all() {
  flush_writes(&stdout_record);
  flush_writes(&stderr_record);
  for (STREAM* s = open_list; s; s = s->next_open) flush_writes(s);
}

}  // namespace vesk
