// The evaluator's handle operations: getc, read and write, select, stat and the file tests'
// helpers, truncate, ioctl, the operations applied to lists of files, and the handle variables.
#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "builtins/sprintf.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "io/dirio.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

bool warnings() {
  return interp.settings.warnings;
}

// The values of an operation: value i is slot ends[0] + i; count is how many there are.
struct Values {
  // Holds the stack index just below value 1, so value i sits at base + i. With base 5 and count 3
  // the values are slots 6 to 8.
  int base;
  int count;
  // Gives null past the last value, which callers use to detect an omitted optional operand. The
  // stack base is fetched on every call rather than kept, so the lookup still works if the stack
  // has been extended in between.
  STRVAL* at(int i) const { return i <= count ? stack_base()[base + i] : nullptr; }
};

// The values end where the last operand ends, so the count is ends[n] - ends[0]. A node with more
// operands than ends has entries uses the last entry instead of reading past the array, and a node
// without operands gives a count of 0.
Values values_of(ARG* node, int* ends) {
  int n = arg_count(node);
  int last = ends[n < OPERAND_ENDS ? n : OPERAND_ENDS - 1];
  return Values{ends[0], last - ends[0]};
}

// The operations call this with sp equal to the base of their values, so the first push overwrites
// the slot of value 1. Whatever is needed from the operands must be read before pushing. The room
// is made before stack_base() is fetched, so the store goes to the stack as it stands after the
// extension.
int push(int sp, STRVAL* v) {
  stack_extend(sp, 1);
  stack_base()[sp + 1] = v;
  return sp + 1;
}

int push_number(STRVAL* result, int sp, double x) {
  str_set_num(result, x);
  return push(sp, result);
}

FILEIO* io_of(STAB* h) {
  return h ? stab_rec(h)->io : nullptr;
}
STREAM* input_of(STAB* h) {
  FILEIO* io = io_of(h);
  return io ? io->input : nullptr;
}

// Reads up to n bytes through the stream's buffer.
long buffered_read(STREAM* s, char* to, uint32_t n) {
  // Loops until n bytes are gathered or the stream ends. With n = 10 and 4 bytes buffered, the
  // first turn copies 4, stream_fill then hands over byte 5 itself while refilling the buffer, and
  // the next turn copies the rest from there.
  uint32_t done = 0;
  while (done < n) {
    if (s->cnt > 0) {
      uint32_t take =
          static_cast<uint32_t>(s->cnt) < n - done ? static_cast<uint32_t>(s->cnt) : n - done;
      std::memcpy(to + done, s->ptr, take);
      s->ptr += take;
      s->cnt -= static_cast<int32_t>(take);
      done += take;
      continue;
    }
    int c = stream_fill(s);
    // Bytes already gathered win over an error: a failure after a partial read returns the short
    // count. The answer is -1 only when nothing was read, the stream reports an error and it is
    // not at its end; a plain end gives 0.
    if (c < 0) return done > 0 || stream_eof(s) || !stream_error(s) ? done : -1;
    to[done++] = static_cast<char>(c);
  }
  return done;
}

// Goes to the descriptor and ignores what the stream has buffered, so bytes already pulled in by
// buffered reads are not seen here. A call interrupted by a signal is repeated; a short count is
// returned as it is.
long direct_read(int fd, char* to, uint32_t n) {
  ssize_t r;
  do r = ::read(fd, to, n);
  while (r < 0 && errno == EINTR);
  return r;
}

// An offset into a string of length len: negative counts from the end. False when outside.
bool resolve_offset(double given, uint32_t len, int64_t* offset) {
  // For len 10, an offset of -3 becomes 7 and -11 becomes -1, which is refused. There is no upper
  // check: 15 passes, because READ may pad beyond the end while SYSWRITE does its own test against
  // the length.
  int64_t off = to_int32(given);
  if (off < 0) off += len;
  if (off < 0) return false;
  *offset = off;
  return true;
}

// READ and SYSREAD: handle, buffer, length, optional offset.
int read_op(STRVAL* result, ARG* node, const Values& v, bool direct) {
  (void)result;
  int sp = v.base;
  if (v.count > 4 && warnings()) warn("Too many args on read");
  STREAM* s = input_of(operand_handle(node, 1, v.at(1)));
  STRVAL* buf = v.at(2);
  // The shared undefined value can turn up as the buffer operand and must not be written to, so it
  // is turned away together with a missing buffer or a handle that is not open.
  if (!s || !buf || buf == &str_undef) return push(sp, &str_undef);
  refuse_entry_edit(buf);
  int64_t len = to_int32(v.at(3) ? str_num(v.at(3)) : 0);
  // The text is fetched before the length is read, so that the length belongs to that text. An
  // undefined buffer counts as empty, which makes every negative offset fail.
  uint32_t old = str_defined(buf) ? (str_text(buf), buf->length) : 0;
  int64_t off = 0;
  if (len < 0 || (v.count >= 4 && !resolve_offset(str_num(v.at(4)), old, &off))) {
    errno = EINVAL;
    return push(sp, &str_undef);
  }
  // What a value can hold limits one read.
  int64_t room = static_cast<int64_t>(BLOCK_LIMIT) - 1 - off;
  // Reached only with an offset so large that no byte could be stored. Otherwise the request is
  // cut to what fits, and the script sees a short count instead of a failure.
  if (room < 0) {
    errno = EINVAL;
    return push(sp, &str_undef);
  }
  if (len > room) len = room;
  if (buf->state == STATE_ADVANCED) str_normalise(buf);
  // The bytes are read straight into the buffer's own storage, with one byte to spare. For a
  // buffer "abc", offset 5 and length 4 it grows to 10 bytes, positions 3 and 4 are zeroed, and
  // reading starts at position 5.
  char* t = str_grow(buf, static_cast<uint32_t>(len + off + 1));
  if (!str_defined(buf)) old = 0;
  if (off > old) std::memset(t + old, 0, static_cast<size_t>(off - old));
  long got = direct ? direct_read(s->fd, t + off, static_cast<uint32_t>(len))
                    : buffered_read(s, t + off, static_cast<uint32_t>(len));
  // A failed read leaves before the length is set, while an end of file goes on and pushes 0, so a
  // script can tell the two apart by definedness.
  if (got < 0) return push(sp, &str_undef);
  // The data is already in place, so this fixes only the length: offset 5 with 2 bytes read gives
  // 7, dropping any older text beyond that. The magic call comes after it so that it works on the
  // finished value.
  str_set_bytes(buf, nullptr, static_cast<uint32_t>(off + got));
  str_set_magic(buf);
  return push_number(str_make_temp(str_new(0)), sp, static_cast<double>(got));
}

// SYSWRITE: handle, data, length, optional offset; never past the data.
int syswrite_op(ARG* node, const Values& v) {
  int sp = v.base;
  FILEIO* io = io_of(operand_handle(node, 1, v.at(1)));
  if (!io || !io->input) {
    if (warnings()) warn("Syswrite on closed filehandle");
    return push(sp, &str_undef);
  }
  if (v.count > 4 && warnings()) warn("Too many args on syswrite");
  STRVAL* data = v.at(2);
  const char* text = data ? str_text(data) : "";
  uint32_t dlen = data ? data->length : 0;
  int64_t len = to_int32(v.at(3) ? str_num(v.at(3)) : 0);
  int64_t off = 0;
  // An offset equal to the data length is accepted and writes nothing; one past it is refused.
  // With 10 bytes of data, offset -3 and length 8, the offset becomes 7 and the length is then cut
  // to 3.
  if (len < 0 || (v.count >= 4 && !resolve_offset(str_num(v.at(4)), dlen, &off)) || off > dlen) {
    errno = EINVAL;
    return push(sp, &str_undef);
  }
  if (len > dlen - off) len = dlen - off;
  // Output still buffered on the handle goes first.
  if (io->output) stream_flush(io->output);
  ssize_t w;
  do w = ::write(io->input->fd, text + off, static_cast<size_t>(len));
  while (w < 0 && errno == EINTR);
  if (w < 0) return push(sp, &str_undef);
  return push(sp, str_make_temp(str_make_num(static_cast<double>(w))));
}

// With no operand this reads standard input, but an operand that yields no symbol falls back to
// ARGV.
int getc_op(ARG* node, const Values& v) {
  int sp = v.base;
  STAB* h;
  if (arg_count(node) < 1 || arg_kind(node, 1) == A_NULL) {
    h = interp.io.stdin_stab;
  } else {
    h = operand_handle(node, 1, v.at(1));
    if (!h) h = interp.io.argv_stab;
  }
  // The end test must come first: the next step uses the handle's io and input without checking
  // them, so it relies on do_eof answering true for a handle that has no stream.
  if (!h || do_eof(h)) return push(sp, &str_undef);
  int c = stream_getc(stab_rec(h)->io->input);
  if (c < 0) return push(sp, &str_undef);
  char ch = static_cast<char>(c);
  return push(sp, str_make_temp(str_make(&ch, 1)));
}

// The name of the old output handle is stored in result before anything changes, since that is
// what the operation returns. An operand that yields no symbol leaves the selection as it was.
int select_op(STRVAL* result, ARG* node, const Values& v) {
  int sp = v.base;
  STAB* old = interp.io.def_out;
  if (old) {
    stab_full_name(result, old);
  } else {
    str_set_text(result, "");
  }
  if (arg_count(node) >= 1 && arg_kind(node, 1) != A_NULL) {
    STAB* h = operand_handle(node, 1, v.at(1));
    if (h) {
      // The handle may never have been opened, so it gets a FILEIO here. Both output fields then
      // move together: def_out is what this operation and an operandless CLOSE use, cur_out is
      // what the handle variables use.
      handle_fileio(h);
      interp.io.def_out = h;
      interp.io.cur_out = h;
    }
  }
  return push(sp, result);
}

int open_op(STRVAL* result, ARG* node, const Values& v) {
  int sp = v.base;
  STAB* h = operand_handle(node, 1, v.at(1));
  if (!h) return push(sp, &str_undef);
  // Without a mode string the handle's own scalar holds it.
  STRVAL* mode = arg_count(node) >= 2 && arg_kind(node, 2) != A_NULL ? v.at(2) : stab_scalar(h);
  const char* text = str_text(mode);
  if (do_open(h, text, mode->length)) {
    // A successful open restarts the count behind $. for this handle.
    stab_rec(h)->io->line_number = 0;
    return push_number(result, sp, fileio_state.open_status);
  }
  // With open_status at 0, a do_open that returns false yields a defined 0 instead of the
  // undefined value an ordinary failure gives.
  if (fileio_state.open_status == 0) return push_number(result, sp, 0);
  return push(sp, &str_undef);
}

int truncate_op(ARG* node, const Values& v) {
  int sp = v.base;
  int64_t size = to_int32(v.at(2) ? str_num(v.at(2)) : 0);
  int r;
  // A bare word is taken as a handle and cut through its descriptor; any other operand is
  // evaluated text and taken as a file name.
  if (arg_count(node) >= 1 && arg_kind(node, 1) == A_WORD) {
    STREAM* s = input_of(node[1].ptr.stab);
    if (!s) {
      errno = EBADF;
      return push(sp, &str_undef);
    }
    // Output still in the buffer has to reach the file before it is cut. Flushed later, it could
    // make the file grow again after the truncation.
    if (FILEIO* io = stab_rec(node[1].ptr.stab)->io; io->output) stream_flush(io->output);
    r = host_truncate_fd(s->fd, size);
  } else {
    r = host_truncate_name(str_text(v.at(1)), size);
  }
  return push(sp, r == 0 ? &str_yes : &str_undef);
}

// The sub-functions of the device-control service that move data through the buffer.
bool moves_data(int sub) {
  return sub >= 2 && sub <= 5;
}

int ioctl_op(ARG* node, const Values& v) {
  int sp = v.base;
  STAB* h = arg_count(node) >= 1 && arg_kind(node, 1) != A_NULL ? operand_handle(node, 1, v.at(1))
                                                                : interp.io.last_read;
  STREAM* s = input_of(h);
  STRVAL* arg = v.at(3);
  if (!s || !arg) {
    errno = EBADF;
    return push(sp, &str_undef);
  }
  int function = to_int32(v.at(2) ? str_num(v.at(2)) : 0);
  // The function number packs two fields: the low 4 bits are the sub-function and the next 12 the
  // byte count. For example 0x1F42 gives sub-function 2 and a count of 0x1F4, or 500.
  int sub = function & 15;
  uint32_t count = static_cast<uint32_t>(function) >> 4 & 0xFFF;
  long r;
  // A value that has text, or has no number, is passed as a buffer. A purely numeric value goes to
  // the other branches, where no buffer is handed over.
  if ((arg->flags & TEXT_OK) || !arg->num_ok) {
    // A buffer: big enough for the transfer before the call, with its guard byte after it.
    uint32_t len = str_defined(arg) ? (str_text(arg), arg->length) : 0;
    // The buffer gets at least 256 bytes, at least its own length and at least the encoded count,
    // up to the block limit. A 10-byte value with a count of 500 is extended to 500 bytes, the new
    // part zeroed, and keeps that length after the call.
    uint32_t want = len < 256 ? 256 : len;
    if (want < count) want = count;
    if (want > BLOCK_LIMIT - 2) want = BLOCK_LIMIT - 2;
    if (arg->state == STATE_ADVANCED) str_normalise(arg);
    char* t = str_grow(arg, want + 2);
    if (want > len) std::memset(t + len, 0, want - len);
    str_set_bytes(arg, nullptr, want);
    arg->text[want] = 17;
    r = host_device_control(s->fd, function, arg->text, count < want ? count : want);
    arg->text[want] = 0;
    // A number offers no memory to transfer to or from, so the data-moving sub-functions are
    // refused before the device is called.
    str_set_magic(arg);
  } else if (moves_data(sub)) {
    errno = EINVAL;
    r = -1;
  } else {
    r = host_device_control(s->fd, function, nullptr, 0);
  }
  if (r == -1) return push(sp, &str_undef);
  // A plain 0 would test false although the call succeeded. This string tests true and still
  // counts as 0 in arithmetic.
  if (r == 0) return push(sp, str_make_temp(str_make("0 but true", 10)));
  return push(sp, str_make_temp(str_make_num(static_cast<double>(r))));
}

// ---- stat ----

StatCache& cache() {
  return fileio_state.stat;
}

// The name value is created on first use and then reused for later stats. Handle stats store an
// empty name, so the handle field decides which of the two the cache stands for.
void set_cache_name(const char* name, uint32_t n) {
  if (!cache().name) cache().name = str_new(0);
  str_set_bytes(cache().name, name, n);
}

int stat_handle(STAB* h) {
  STREAM* s = input_of(h);
  cache().is_lstat = false;
  // The handle is recorded before the stream is checked, so after a failure `_` still refers to
  // this handle and answers -1.
  cache().handle = h;
  set_cache_name("", 0);
  if (!s) {
    errno = EBADF;
    return cache().result = -1;
  }
  return cache().result = host_fstat(s->fd, &cache().buf);
}

int stat_name(STRVAL* value, bool is_lstat) {
  const char* name = str_text(value);
  cache().is_lstat = is_lstat;
  // Clearing the handle matters to -T and -B on `_`, which prefer a cached handle over the cached
  // name. The lstat flag is only recorded for the later `-l _` check; the same host call is made
  // either way.
  cache().handle = nullptr;
  set_cache_name(name, value->length);
  return cache().result = host_stat(name, &cache().buf);
}

int stat_op(STRVAL* result, ARG* node, int context, const Values& v) {
  (void)result;
  int sp = v.base;
  int r;
  if (arg_kind(node, 1) == A_WORD) {
    STAB* h = node[1].ptr.stab;
    // For `_` nothing is examined again: the earlier result is reused, and in list context the
    // fields come from the buffer it filled.
    r = h == interp.sym.underscore ? cache().result : stat_handle(h);
  } else {
    r = stat_name(v.at(1), arg_op(node) == O_LSTAT);
  }
  if (context != LIST_CONTEXT) return push(sp, r == 0 ? &str_yes : &str_undef);
  // A failure in list context pushes nothing, so the script gets an empty list. Success pushes 13
  // values, the 11 numbers followed by two empty strings.
  if (r != 0) return sp;
  const FileStatus& st = cache().buf;
  const double fields[11] = {
      static_cast<double>(st.device), static_cast<double>(st.inode), static_cast<double>(st.mode),
      static_cast<double>(st.links),  static_cast<double>(st.uid),   static_cast<double>(st.gid),
      static_cast<double>(st.rdev),   static_cast<double>(st.size),  static_cast<double>(st.atime),
      static_cast<double>(st.mtime),  static_cast<double>(st.ctime)};
  for (double f : fields) sp = push(sp, str_make_temp(str_make_num(f)));
  sp = push(sp, str_make_temp(str_make("", 0)));
  return push(sp, str_make_temp(str_make("", 0)));
}

}  // namespace

bool file_test_handle(const ARG* node) {
  uint16_t kind = arg_kind(node, 1);
  // A symbol operand counts as a handle only when it is marked not to be evaluated; otherwise its
  // value names the file.
  return kind == A_WORD || (kind == A_STAB && (node[1].type & DONT_EVAL));
}

int stat_for_test(ARG* node, STRVAL* value) {
  if (file_test_handle(node)) {
    STAB* h = node[1].ptr.stab;
    if (h == interp.sym.underscore) return cache().result;
    if (input_of(h)) return stat_handle(h);
    if (warnings()) warn("Stat on unopened file <%s>", h ? stab_name(h) : "");
    // The failure is written into the cache too, so a following test on `_` fails as well instead
    // of answering for an earlier file.
    cache().handle = nullptr;
    set_cache_name("", 0);
    errno = EBADF;
    return cache().result = -1;
  }
  return stat_name(value, false);
}

int lstat_for_test(ARG* node, STRVAL* value) {
  if (file_test_handle(node)) {
    if (node[1].ptr.stab == interp.sym.underscore) {
      // The cache can answer -l only if it was filled by an lstat, which the flag set in stat_name
      // records.
      if (!cache().is_lstat) fatal("The stat preceding -l _ wasn't an lstat");
      return cache().result;
    }
    fatal("You can't use -l on a filehandle");
  }
  // This host's names have no symbolic links: lstat is stat.
  return stat_name(value, true);
}

bool permission_test(uint32_t bit, bool effective, const FileStatus* st) {
  (void)effective;
  // Tests the given bit as it stands, with the same answer for real and effective ids. Mode 0644
  // is 0x1A4, so read (0x100) and write (0x80) are set and execute (0x40) is not.
  return (st->mode & bit) != 0;
}

namespace {

// -T and -B of a sample: empty answers true for both.
bool sample_is_text(const unsigned char* p, uint32_t n, bool* binary) {
  if (n == 0) {
    *binary = true;
    return true;
  }
  uint32_t odd = 0;
  for (uint32_t i = 0; i < n; i++) {
    unsigned char c = p[i];
    // One zero byte settles the matter as binary, whatever the rest of the sample holds.
    if (c == 0) {
      *binary = true;
      return false;
    }
    // Bytes from 128 up count as odd, as do control characters other than newline, return,
    // backspace, tab, form feed and escape. More than a tenth of them makes the sample binary: in
    // 512 bytes, 51 still pass as text (510 is not above 512) and 52 do not.
    if (c >= 128 ||
        (c < 32 && c != '\n' && c != '\r' && c != '\b' && c != '\t' && c != '\f' && c != 27))
      odd++;
  }
  *binary = odd * 10 > n;
  return !*binary;
}

STRVAL* answer(bool text, bool binary, bool want_text) {
  return (want_text ? text : binary) ? &str_yes : &str_no;
}

STRVAL* test_handle(STAB* h, bool want_text) {
  FILEIO* io = io_of(h);
  if (!io || !io->input) {
    if (warnings()) warn("Test on unopened file <%s>", h ? stab_name(h) : "");
    errno = EBADF;
    return &str_undef;
  }
  STREAM* s = io->input;
  cache().result = host_fstat(s->fd, &cache().buf);
  // The file type is in the top four bits of the mode, and 0x4000 marks a directory, which answers
  // as binary without a sample being taken.
  if (cache().result == 0 && (cache().buf.mode & 0xF000) == 0x4000)
    return answer(false, true, want_text);
  // Reading one character and putting it back fills an empty buffer without moving the script's
  // position. The sample is whatever is unread in the buffer; at end of file it is empty, so both
  // -T and -B answer yes.
  if (s->cnt <= 0) {
    int c = stream_getc(s);
    if (c >= 0) stream_ungetc(c, s);
  }
  bool binary;
  uint32_t n = s->cnt > 0 ? static_cast<uint32_t>(s->cnt) : 0;
  bool text = sample_is_text(reinterpret_cast<unsigned char*>(s->ptr), n, &binary);
  return answer(text, binary, want_text);
}

STRVAL* test_name(const char* name, bool want_text) {
  // Stat first: a directory is binary without being opened.
  cache().result = host_stat(name, &cache().buf);
  if (cache().result != 0) return &str_undef;
  if ((cache().buf.mode & 0xF000) == 0x4000) return answer(false, true, want_text);
  int fd;
  // The non-blocking flag keeps the open from waiting on a special file such as a FIFO that has no
  // writer.
  do fd = ::open(name, O_RDONLY | O_NONBLOCK);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return &str_undef;
  // Taken again from the descriptor, so the cache describes the file that was really opened even
  // if the name changed hands after the first stat.
  cache().result = host_fstat(fd, &cache().buf);
  unsigned char sample[512];
  long n = direct_read(fd, reinterpret_cast<char*>(sample), sizeof sample);
  ::close(fd);
  if (n < 0) return &str_undef;
  bool binary;
  bool text = sample_is_text(sample, static_cast<uint32_t>(n), &binary);
  return answer(text, binary, want_text);
}

}  // namespace

STRVAL* text_or_binary(ARG* node, STRVAL* value, bool want_text) {
  if (file_test_handle(node)) {
    STAB* h = node[1].ptr.stab;
    if (h == interp.sym.underscore) {
      // Unlike the other tests, -T and -B on `_` cannot be answered from the cached status alone.
      // The cache only tells which handle or name to examine, and the contents are sampled anew.
      if (cache().handle) return test_handle(cache().handle, want_text);
      return test_name(cache().name ? str_text(cache().name) : "", want_text);
    }
    cache().handle = h;
    set_cache_name("", 0);
    return test_handle(h, want_text);
  }
  cache().handle = nullptr;
  set_cache_name(str_text(value), value->length);
  cache().is_lstat = false;
  return test_name(str_text(cache().name), want_text);
}

long apply_to_files(int op, ARG* node, int* ends) {
  // A list operator's operand 1 is its (unused) handle word; the names are operand 2's list.
  Values v = arg_count(node) >= 2 ? Values{ends[1], ends[2] - ends[1]} : values_of(node, ends);
  long count = 0;
  switch (op) {
    case O_UNLINK:
      for (int i = 1; i <= v.count; i++) {
        const char* name = str_text(v.at(i));
        // Without the -U setting each name is examined first, and a directory or a name that
        // cannot be examined is skipped and not counted.
        if (!interp.settings.unsafe) {
          // Only -U lets a directory go (the process runs as the machine's only user).
          FileStatus st;
          if (host_stat(name, &st) != 0 || (st.mode & 0xF000) == 0x4000) continue;
        }
        if (host_unlink(name) == 0) count++;
      }
      break;
    case O_CHMOD: {
      // The first value is the mode and not a file, so names start at value 2. Only successful
      // changes are counted.
      uint32_t mode = to_uint32(v.count >= 1 ? str_num(v.at(1)) : 0);
      for (int i = 2; i <= v.count; i++)
        if (host_chmod(str_text(v.at(i)), mode) == 0) count++;
      break;
    }
    case O_UTIME: {
      // Two values are the access and modification times, so with two or fewer there is no file to
      // change.
      if (v.count <= 2) return 0;
      double atime = str_num(v.at(1));
      double mtime = str_num(v.at(2));
      for (int i = 3; i <= v.count; i++)
        if (host_utime(str_text(v.at(i)), atime, mtime) == 0) count++;
      break;
    }
    default: break;
  }
  return count;
}

int do_io_op(STRVAL* result, ARG* node, int context, int* ends) {
  int op = arg_op(node);
  Values v = values_of(node, ends);
  int sp = v.base;
  bool has_operand = arg_count(node) >= 1 && arg_kind(node, 1) != A_NULL;
  switch (op) {
    case O_PRINT:
    case O_PRINTF: return do_print(result, node, context, ends);
    case O_OPEN: return open_op(result, node, v);
    case O_CLOSE: {
      STAB* h = has_operand ? operand_handle(node, 1, v.at(1)) : interp.io.def_out;
      return push(sp, do_close(h, true) ? &str_yes : &str_no);
    }
    case O_EOF: {
      // eof() (a word without symbol) names ARGV: the test goes on over the @ARGV files.
      if (has_operand && arg_kind(node, 1) == A_WORD && !node[1].ptr.stab)
        return push(sp, do_eof(nullptr) ? &str_yes : &str_no);
      // Without an operand the question is about the handle last read. If there is none, the
      // answer is that the end has been reached.
      STAB* h = has_operand ? operand_handle(node, 1, v.at(1)) : interp.io.last_read;
      if (!h) return push(sp, &str_yes);
      return push(sp, do_eof(h) ? &str_yes : &str_no);
    }
    case O_GETC: return getc_op(node, v);
    case O_TELL: {
      STAB* h = has_operand ? operand_handle(node, 1, v.at(1)) : interp.io.last_read;
      return push_number(result, sp, static_cast<double>(do_tell(h)));
    }
    case O_SEEK: {
      STAB* h = operand_handle(node, 1, v.at(1));
      long pos = to_int32(v.at(2) ? str_num(v.at(2)) : 0);
      int whence = to_int32(v.at(3) ? str_num(v.at(3)) : 0);
      return push(sp, do_seek(h, pos, whence) ? &str_yes : &str_no);
    }
    case O_READ:
    case O_SYSREAD: return read_op(result, node, v, op == O_SYSREAD);
    case O_SYSWRITE: return syswrite_op(node, v);
    case O_RECV:
      if (input_of(operand_handle(node, 1, v.at(1)))) fatal("Unsupported socket function");
      return push(sp, &str_undef);
    case O_SEND:
      if (!input_of(operand_handle(node, 1, v.at(1)))) {
        if (warnings()) warn("Send on closed socket");
        return push(sp, &str_undef);
      }
      fatal("Unsupported socket function");
    case O_SELECT: return select_op(result, node, v);
    case O_BINMODE:
    case O_FILENO: {
      STREAM* s = has_operand ? input_of(operand_handle(node, 1, v.at(1))) : nullptr;
      if (!s) return push(sp, &str_undef);
      // Text and binary mode read the same bytes on this host.
      if (op == O_BINMODE) return push(sp, &str_yes);
      // Descriptor 0 is pushed as the number 0, which is defined but false, while a handle that is
      // not open gives the undefined value.
      return push_number(result, sp, s->fd);
    }
    case O_TRUNCATE: return truncate_op(node, v);
    case O_FCNTL:
      if (input_of(operand_handle(node, 1, v.at(1))) && v.count >= 3)
        fatal("fcntl is not implemented");
      return push(sp, &str_undef);
    case O_SYSIOCTL: return ioctl_op(node, v);
    case O_STAT:
    case O_LSTAT: return stat_op(result, node, context, v);
    case O_OPENDIR:
    case O_READDIR:
    case O_TELLDIR:
    case O_SEEKDIR:
    case O_REWINDDIR:
    case O_CLOSEDIR: return do_dir_op(op, operand_handle(node, 1, v.at(1)), context, ends);
    case O_UNLINK:
    case O_CHMOD:
    case O_UTIME:
      // The list operators work out their own range of values from ends, so they get ends and not
      // v.
      return push_number(result, sp, static_cast<double>(apply_to_files(op, node, ends)));
    default: return push(sp, &str_undef);
  }
}

// ---- the handle variables ----

namespace {

FILEIO* current_output() {
  STAB* h = interp.io.cur_out;
  // A FILEIO is made when the handle lacks one, so a variable such as $| can be set on an output
  // handle before it is opened.
  return h ? handle_fileio(h) : nullptr;
}

// The handle owns the name, so the old text is freed when it is replaced. Name and symbol are
// updated together, which keeps the format found by the symbol in step with the name a script
// reads back.
void set_format_name(char** field, STAB** format, STRVAL* value) {
  mem_free(*field);
  *field = mem_save_text(str_text(value));
  *format = stab_lookup(*field, 1);
}

}  // namespace

bool io_special_get(int name, STRVAL* value) {
  if (name == '.') {
    // Reading $. looks at the last-read handle and creates nothing. False tells the caller to keep
    // the stored value.
    FILEIO* io = io_of(interp.io.last_read);
    if (!io) return false;
    str_set_num(value, io->line_number);
    return true;
  }
  FILEIO* io = current_output();
  if (!io) return false;
  switch (name) {
    case '|': str_set_num(value, (io->handle_flags & AUTOFLUSH) ? 1 : 0); return true;
    case '=': str_set_num(value, io->page_length); return true;
    case '-': str_set_num(value, io->page_room); return true;
    case '%': str_set_num(value, io->page_number); return true;
    case '~':
      if (io->format_name) {
        str_set_text(value, io->format_name);
      } else {
        // Until a format name is set, the handle's own name stands in for it, and for the top
        // format that name with a suffix: STDOUT gives STDOUT_TOP. The default is built on each
        // read and not stored in the FILEIO.
        str_set_text(value, stab_name(interp.io.cur_out));
      }
      return true;
    case '^':
      if (io->top_format_name) {
        str_set_text(value, io->top_format_name);
      } else {
        str_set_text(value, stab_name(interp.io.cur_out));
        str_append_text(value, "_TOP");
      }
      return true;
    default: return false;
  }
}

bool io_special_set(int name, STRVAL* value) {
  // The assignment is accepted without touching any handle's line count, and it succeeds even when
  // there is no output handle.
  if (name == '.') return true;
  FILEIO* io = current_output();
  if (!io) return false;
  switch (name) {
    case '|':
      if (str_num(value) != 0) {
        io->handle_flags |= AUTOFLUSH;
      } else {
        // Clears just the flush bit, because the same byte also holds the flags of the @ARGV loop.
        io->handle_flags &= static_cast<uint8_t>(~AUTOFLUSH);
      }
      return true;
    case '=': io->page_length = to_int32(str_num(value)); return true;
    case '-': {
      int32_t room = to_int32(str_num(value));
      // The room left on a page is never stored as negative: assigning -5 stores 0.
      io->page_room = room < 0 ? 0 : room;
      return true;
    }
    case '%': io->page_number = to_int32(str_num(value)); return true;
    case '~': set_format_name(&io->format_name, &io->format, value); return true;
    case '^': set_format_name(&io->top_format_name, &io->top_format, value); return true;
    default: return false;
  }
}

}  // namespace vesk
