// FILEIO: the state of one file handle, and the operations on handles: open, close, end of
// file, positioning, line reading with the @ARGV loop and in-place editing, printing, the stat
// cache and the file tests' helpers, and the evaluator's handle operations.
#pragma once

#include <cstdint>

#include "host/files.h"

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct STREAM;
struct DIRIO;
struct ARG;

// Bits of FILEIO::handle_flags.
enum : uint8_t {
  ITERATES_ARGV = 0x01,  // the handle iterates over @ARGV
  NEW_PASS = 0x02,       // its next read starts a new pass over @ARGV
  AUTOFLUSH = 0x04,      // flush after every print or write ($|)
};

// Values of FILEIO::open_kind (0 in a handle never opened).
enum : char {
  KIND_READ = '<',
  KIND_WRITE = '>',
  KIND_APPEND = 'a',
  KIND_PIPE = '|',
  KIND_STANDARD = '-',
  KIND_SOCKET = 's',
  KIND_CLOSED = ' ',
};

struct FILEIO {
  STREAM* input;          // input stream; also the only stream of an output-only file
  STREAM* output;         // output stream; the same as input unless a second one was opened
  DIRIO* directory;       // opendir's listing
  int32_t line_number;    // $.
  int32_t page_number;    // $%
  int32_t page_length;    // $= (60 in a new FILEIO)
  int32_t page_room;      // $-
  char* top_format_name;  // $^ (owned)
  STAB* top_format;
  char* format_name;  // $~ (owned)
  STAB* format;
  char open_kind;
  uint8_t handle_flags;
};

// The stat cache that `_` refers to.
struct StatCache {
  FileStatus buf;
  bool is_lstat;  // the last stat was an lstat
  int result;     // 0 or -1 (initially -1)
  STAB* handle;   // the handle last examined, or null
  STRVAL* name;   // the name last examined (empty when a handle was)
};

// I/O state beyond the handles of interp.io (owned by the I/O code).
struct FileioState {
  StatCache stat;
  int open_status;    // what a successful open yields (1)
  int max_system_fd;  // $^F: streams on descriptors up to it are reused when reopened (2)
  char** backups;     // backup names made by in-place editing in this run
  uint32_t backup_count;
};
extern FileioState fileio_state;

// The handle's FILEIO, made when it has none.
FILEIO* handle_fileio(STAB* handle);
// Makes handle (given a FILEIO when needed) use the streams; output null means input. Used for
// the standard handles and the script's DATA handle; the handle takes the streams.
void attach_stream(STAB* handle, STREAM* input, STREAM* output, char open_kind);
// Gives STDIN, STDOUT and STDERR (interp.io's symbols) their FILEIO over the standard streams
// and makes stdin, stdout and stderr share them.
void attach_standard_handles();
// The symbol operand k of node stands for: a WORD's symbol, else the symbol named by value
// (created). Null for a WORD without symbol.
STAB* operand_handle(ARG* node, int k, STRVAL* value);

// open with a mode string of len bytes ("<name", ">>name", "+<name", ">&STDOUT", "-" ...).
// True on success; a failure leaves errno set.
bool do_open(STAB* handle, const char* mode, uint32_t len);
// Closes the handle's streams (null = ARGV); explicit_close also resets the line count. True if
// everything closed cleanly (no write was lost).
bool do_close(STAB* handle, bool explicit_close);
// Opens the next @ARGV file on the ARGV handle (sets $ARGV, handles -i); its input stream, or
// null when @ARGV is exhausted.
STREAM* next_argv_file(STAB* argv);
// Whether the handle is at end of file; null means ARGV and continues over the @ARGV files.
bool do_eof(STAB* handle);
// The handle's position, or -1 (warns "tell() on unopened file" under -w).
long do_tell(STAB* handle);
// Moves the handle's position; false on failure.
bool do_seek(STAB* handle, long position, int whence);

// Writes one value as print does ($# for numbers, "*name" for a symbol entry). True on success.
bool print_value(STRVAL* value, STREAM* stream);

// The line-read operand k (kind READ, INDREAD or GLOB) of node, at stack position sp: scalar
// context reads one record into str (appending for RCAT) and pushes str, or the undefined
// value at the end; list context pushes every remaining record as a temporary. Returns the new
// stack position.
int read_line(STRVAL* str, ARG* node, int k, int context, int sp);
// Reads the next record of handle into target (replacing it), continuing over the @ARGV files
// for an ARGV handle, and counts the line. False at the end (target untouched).
bool read_handle_line(STAB* handle, STRVAL* target);

// PRINT and PRINTF: handle in operand 1, list in operand 2. Pushes 1 or 0 (in result) above
// ends[0] and returns the new stack position.
int do_print(STRVAL* result, ARG* node, int context, int* ends);
// Every other handle operation: OPEN, CLOSE, EOF, GETC, TELL, SEEK, READ, SYSREAD, SYSWRITE,
// RECV, SEND, SELECT, BINMODE, FILENO, TRUNCATE, FCNTL, SYSIOCTL, STAT, LSTAT, OPENDIR ...
// CLOSEDIR, UNLINK, CHMOD, UTIME. Pushes the result above ends[0] (result is the node's
// scratch value) and returns the new stack position.
int do_io_op(STRVAL* result, ARG* node, int context, int* ends);

// Whether operand 1 of a file test is a bare-word handle (not evaluated) rather than a name.
bool file_test_handle(const ARG* node);
// The stat a file test needs: operand 1 of node is a handle (bare word, `_` = the cache) or
// value names the file. 0, or -1 (the cache records what was examined).
int stat_for_test(ARG* node, STRVAL* value);
// As stat_for_test for -l (fatal for a handle, or for `_` after a plain stat).
int lstat_for_test(ARG* node, STRVAL* value);
// -T (want_text) and -B: the yes, no or undefined value (shared; not to be changed).
STRVAL* text_or_binary(ARG* node, STRVAL* value, bool want_text);
// Whether the permission bit (0x100 read, 0x80 write, 0x40 execute) is set in st's mode.
bool permission_test(uint32_t bit, bool effective, const FileStatus* st);
// The stat cache's buffer (valid when the last stat answered 0).
inline const FileStatus* stat_buffer() {
  return &fileio_state.stat.buf;
}

// UNLINK, CHMOD, UTIME over the values of operand 2, the list (slots ends[1]+1 .. ends[2]):
// the count of names processed.
long apply_to_files(int op, ARG* node, int* ends);
// Whether the value's text is a number (a value without text counts as numeric).
bool looks_numeric(STRVAL* value);

// The handle variables $. $| $= $- $% $~ $^ (name is the character): get refreshes value from
// the last-read or current output handle, set applies value to it. False for any other name
// (and for $. when no handle has been read: the stored value stands).
bool io_special_get(int name, STRVAL* value);
bool io_special_set(int name, STRVAL* value);

// For messages: the name of the handle last read and its line count; false when no handle
// has been read.
bool last_read_position(const char** name, long* line);

}  // namespace vesk
