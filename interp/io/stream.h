// STREAM: our buffered stream over a file descriptor, with push-back and a visible buffer, so
// the record reader can scan the buffered bytes directly.
#pragma once

#include <cstdint>
#include <cstring>

namespace vesk {

enum : uint8_t {
  STREAM_READ = 0x01,
  STREAM_WRITE = 0x02,
  STREAM_EOF = 0x04,
  STREAM_ERROR = 0x08,
  STREAM_UNBUFFERED = 0x10,  // writes go out at once
  STREAM_NOCLOSE = 0x20,     // the descriptor is not closed with the stream (standard streams)
};

// Bits of STREAM::io_state: what the buffer holds now, and how writes are pushed out.
enum : uint8_t {
  STREAM_DIR_READ = 0x01,   // the buffer holds bytes read ahead
  STREAM_DIR_WRITE = 0x02,  // the buffer holds bytes not yet written
  STREAM_LINE_BUF = 0x04,   // a write ending a line goes out at once (a terminal)
  STREAM_PROBED = 0x08,     // the terminal test has been made
};

// Bytes one read of the descriptor asks for: large, so that reading a big file costs few calls,
// and still one block of the allocator.
constexpr uint32_t STREAM_BUFFER_SIZE = 32768;
// Bytes allocated after every buffer and never filled: a short line may be copied out of the
// buffer in one fixed-size block, which then never reaches beyond the allocation.
constexpr uint32_t STREAM_SLACK = 64;

struct STREAM {
  int fd;
  uint8_t mode;
  char* buf;       // the buffer
  char* ptr;       // next byte to read (read mode) or to fill (write mode)
  int32_t cnt;     // bytes left to read at ptr (read mode)
  uint32_t size;   // buffer size
  int32_t pushed;  // bytes pushed back by stream_ungetc that are not in the file
  uint8_t io_state;
  STREAM* next_open;  // the list of open streams, flushed at exit
  STREAM* prev_open;
};

// A stream over fd ("r", "w", "a", "r+" ...); null when the mode is invalid. Takes the descriptor.
STREAM* stream_fdopen(int fd, const char* mode);
// Opens a file; null with errno set when it cannot be opened.
STREAM* stream_open(const char* path, const char* mode);
// Flushes and closes (the descriptor unless NOCLOSE); 0, or -1 on a write or close error.
int stream_close(STREAM* s);
// Refills the buffer; returns the next byte (consumed) or -1 at end of input.
int stream_fill(STREAM* s);
inline int stream_getc(STREAM* s) {
  if (s->cnt > 0) {
    s->cnt--;
    return static_cast<unsigned char>(*s->ptr++);
  }
  return stream_fill(s);
}
// The usual write: a block-buffered stream already writing, with room for the n bytes. Copies
// them and returns true; false (nothing done) leaves the write to stream_write. readable is how
// many bytes at p may be read (at least n): a short text with STREAM_SLACK readable bytes is
// copied as one fixed-size block, which the buffer's slack holds.
inline bool stream_append(STREAM* s, const char* p, uint32_t n, uint32_t readable) {
  constexpr uint8_t STATE_MASK =
      STREAM_PROBED | STREAM_DIR_READ | STREAM_DIR_WRITE | STREAM_LINE_BUF;
  if ((s->io_state & STATE_MASK) != (STREAM_PROBED | STREAM_DIR_WRITE) ||
      (s->mode & (STREAM_WRITE | STREAM_UNBUFFERED)) != STREAM_WRITE || n >= s->size ||
      n > s->size - static_cast<uint32_t>(s->ptr - s->buf))
    return false;
  if (n <= STREAM_SLACK && readable >= STREAM_SLACK)
    std::memcpy(s->ptr, p, STREAM_SLACK);
  else
    std::memcpy(s->ptr, p, n);
  s->ptr += n;
  return true;
}
// Pushes one byte back (at least one is always possible).
int stream_ungetc(int c, STREAM* s);
// Writes n bytes; returns n, or -1 on error (STREAM_ERROR set).
long stream_write(STREAM* s, const char* p, uint32_t n);
int stream_flush(STREAM* s);
bool stream_eof(STREAM* s);
bool stream_error(STREAM* s);
long stream_tell(STREAM* s);
int stream_seek(STREAM* s, long offset, int whence);

// Flushes every stream with bytes waiting (before a child program starts, and at exit).
void stream_flush_all();
// Bytes that can be read without touching the descriptor (the record reader scans them).
inline int32_t stream_buffered(const STREAM* s) {
  return s->cnt;
}

// The three standard streams.
extern STREAM* stream_stdin;
extern STREAM* stream_stdout;
extern STREAM* stream_stderr;

}  // namespace vesk
