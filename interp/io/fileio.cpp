// File handles: opening by mode string, closing, end of file, positioning, the @ARGV loop with
// in-place editing, line reading and printing.
#include "io/fileio.h"

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins/sprintf.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "io/dirio.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Given on standard error whether or not warnings are on.
constexpr char CLOSE_WARNING[] =
    "Warning: unable to close filehandle %s prop"
    "erly.\n";

FileioState fileio_state = {{{}, false, -1, nullptr, nullptr}, 1, 2, nullptr, 0};

FILEIO* new_fileio() {
  FILEIO* io = new_record<FILEIO>();
  io->page_length = 60;
  return io;
}

FILEIO* handle_fileio(STAB* handle) {
  StabRecord* r = stab_rec(handle);
  if (!r->io) r->io = new_fileio();
  return r->io;
}

void attach_stream(STAB* handle, STREAM* input, STREAM* output, char open_kind) {
  FILEIO* io = handle_fileio(handle);
  io->input = input;
  io->output = output ? output : input;
  io->open_kind = open_kind;
}

void attach_standard_handles() {
  IoState& io = interp.io;
  attach_stream(io.stdin_stab, stream_stdin, nullptr, KIND_READ);
  stab_rec(io.stdin_stab)->io->output = nullptr;
  attach_stream(io.stdout_stab, stream_stdout, nullptr, KIND_WRITE);
  attach_stream(io.stderr_stab, stream_stderr, nullptr, KIND_WRITE);
  const char* lower[3] = {"stdin", "stdout", "stderr"};
  STAB* upper[3] = {io.stdin_stab, io.stdout_stab, io.stderr_stab};
  for (int i = 0; i < 3; i++) {
    STAB* s = stab_lookup(lower[i], 3);
    if (!s || s == upper[i]) continue;
    FILEIO* shared = stab_rec(upper[i])->io;
    FILEIO* own = stab_rec(s)->io;
    // A state the compiler made for the name (`<stdin>`) and never opened gives way.
    if (own && own != shared && !own->input && !own->output && !own->directory) {
      mem_free(own->top_format_name);
      mem_free(own->format_name);
      mem_free(own);
    }
    stab_rec(s)->io = shared;
  }
}

STAB* operand_handle(ARG* node, int k, STRVAL* value) {
  if (k > arg_count(node)) return nullptr;
  uint16_t kind = arg_kind(node, k);
  if (kind == A_WORD) return node[k].ptr.stab;
  if (kind == A_NULL || !value) return nullptr;
  if (STAB* entry = entry_of(value)) return entry;
  return stab_lookup(str_text(value), 1);
}

namespace {

long line_count_of(STRVAL* handle) {
  FILEIO* io = is_stab(handle) ? stab_rec(handle)->io : nullptr;
  return io ? io->line_number : 0;
}

// Messages name the last-read handle's line through this hook of the diagnostics code.
const bool line_count_hooked = (handle_line_count = line_count_of, true);

}  // namespace

bool last_read_position(const char** name, long* line) {
  (void)line_count_hooked;
  STAB* h = interp.io.last_read;
  if (!h || !stab_rec(h) || !stab_rec(h)->io || !stab_rec(h)->io->line_number) return false;
  *name = stab_name(h);
  *line = stab_rec(h)->io->line_number;
  return true;
}

namespace {

bool warnings() {
  return interp.settings.warnings;
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

const char* skip_space(const char* p) {
  while (is_space(*p)) p++;
  return p;
}

// Forgets what was read ahead and any end-of-file or error state (a reused standard stream).
void discard_input(STREAM* s) {
  s->cnt = 0;
  s->pushed = 0;
  s->ptr = s->buf;
  s->io_state &= static_cast<uint8_t>(~STREAM_DIR_READ);
  s->mode &= static_cast<uint8_t>(~(STREAM_EOF | STREAM_ERROR));
}

// The stream kept for a handle on a standard descriptor while it is reopened.
struct SetAside {
  STREAM* input;
  STREAM* output;
  char kind;
};

// Closes (or sets aside) the handle's current streams before a reopen.
void close_for_reopen(STAB* handle, FILEIO* io, SetAside* kept) {
  int fd = io->input->fd;
  int result = 0;
  if (io->open_kind == KIND_STANDARD) {
    result = 0;
  } else if (fd <= fileio_state.max_system_fd) {
    kept->input = io->input;
    kept->output = io->output;
    kept->kind = io->open_kind;
  } else {
    if (io->output && io->output != io->input) result = stream_close(io->output);
    if (stream_close(io->input) != 0) result = -1;
  }
  if (result != 0 && fd > fileio_state.max_system_fd) {
    std::fprintf(stderr, CLOSE_WARNING, stab_name(handle));
  }
  io->input = nullptr;
  io->output = nullptr;
}

// The pipe emulation is not part of this build yet: say so rather than fail silently.
[[noreturn]] STREAM* open_pipe(const char* command, bool for_writing) {
  (void)command;
  not_available(for_writing ? "Opening a pipe to a command" : "Opening a pipe from a command");
}

// Opens a stream on a copy of the descriptor given as a number or by a handle's name.
STREAM* open_duplicate(const char* source, const char* mode, char* kind) {
  source = skip_space(source);
  int fd;
  if (*source >= '0' && *source <= '9') {
    fd = std::atoi(source);
  } else {
    STAB* other = stab_lookup(source, 0);
    FILEIO* oio = other ? stab_rec(other)->io : nullptr;
    if (!oio) {
      errno = EINVAL;
      return nullptr;
    }
    // Output still buffered for the other handle must come before anything written here.
    if (oio->output) stream_flush(oio->output);
    fd = oio->input ? oio->input->fd : -1;
    if (oio->open_kind == KIND_SOCKET) *kind = KIND_SOCKET;
  }
  if (fd < 0) {
    errno = EBADF;
    return nullptr;
  }
  int copy = ::dup(fd);
  if (copy < 0) return nullptr;
  STREAM* s = stream_fdopen(copy, mode);
  if (!s) {
    ::close(copy);
    errno = EINVAL;
  }
  return s;
}

// What a mode string asks for.
struct OpenRequest {
  char kind;
  char mode[4];
  bool writing;
  bool duplicate;
  bool pipe;
  const char* name;  // the file name, the duplicated handle or the command
};

// Parses the mode string (trailing white space already stripped) in place.
void parse_mode(char* m, uint32_t len, OpenRequest* rq) {
  std::memset(rq, 0, sizeof *rq);
  bool plus = false;
  char* p = m;
  if (*p == '+' && len > 1 && m[len - 1] != '|') {
    plus = true;
    rq->writing = true;
    p++;
  }
  rq->kind = *p;
  if (*p == '|') {
    rq->pipe = true;
    rq->writing = true;
    std::strcpy(rq->mode, "w");
    rq->name = skip_space(p + 1);
    return;
  }
  bool direction = *p == '>' || *p == '<';
  if (*p == '>') {
    rq->writing = true;
    p++;
    if (*p == '>') {
      rq->kind = KIND_APPEND;
      std::strcpy(rq->mode, "a");
      p++;
    } else {
      std::strcpy(rq->mode, "w");
    }
  } else if (*p == '<') {
    std::strcpy(rq->mode, "r");
    p++;
  } else if (len > 0 && m[len - 1] == '|') {
    char* end = m + len - 1;
    while (end > p && is_space(end[-1])) end--;
    *end = 0;
    rq->kind = KIND_PIPE;
    rq->pipe = true;
    std::strcpy(rq->mode, "r");
    rq->name = skip_space(p);
    return;
  } else {
    rq->kind = KIND_READ;
    std::strcpy(rq->mode, "r");
  }
  if (plus) {
    rq->mode[1] = '+';
    rq->mode[2] = 0;
  }
  if (direction && *p == '&') {
    rq->duplicate = true;
    p++;
  }
  rq->name = skip_space(p);
}

// Opens the request's stream; null with errno set on failure.
STREAM* open_request(OpenRequest* rq) {
  if (rq->pipe) return open_pipe(rq->name, rq->writing);
  if (rq->duplicate) return open_duplicate(rq->name, rq->mode, &rq->kind);
  if (std::strcmp(rq->name, "-") == 0) {
    rq->kind = KIND_STANDARD;
    return rq->writing && rq->mode[0] != 'r' ? stream_stdout : stream_stdin;
  }
  return stream_open(rq->name, rq->mode);
}

// Puts the new stream's file behind the kept standard stream, which the handle keeps using
// (so programs it starts inherit the new file). Pending output goes to the old file first and
// input read ahead from it is dropped.
STREAM* reuse_standard(SetAside* kept, STREAM* fresh) {
  STREAM* s = kept->input;
  uint8_t fresh_mode = fresh->mode & (STREAM_READ | STREAM_WRITE);
  if (kept->output) {
    stream_flush(kept->output);
    if (kept->output != s) stream_close(kept->output);
  }
  stream_flush(s);
  discard_input(s);
  if (fresh->fd != s->fd) {
    ::dup2(fresh->fd, s->fd);
    stream_close(fresh);
  }
  s->mode = static_cast<uint8_t>((s->mode & ~(STREAM_READ | STREAM_WRITE)) | fresh_mode);
  return s;
}

// The open itself, from a parsed request: the handle's old streams are closed first.
bool open_parsed(STAB* handle, OpenRequest* rq) {
  FILEIO* io = handle_fileio(handle);
  SetAside kept{nullptr, nullptr, 0};
  if (io->input) close_for_reopen(handle, io, &kept);
  io->open_kind = rq->kind;
  STREAM* s = open_request(rq);
  FileStatus st{};
  if (s && rq->kind != KIND_PIPE && rq->kind != KIND_STANDARD && host_fstat(s->fd, &st) != 0) {
    int saved = errno;
    stream_close(s);
    errno = saved;
    s = nullptr;
  }
  if (!s) {
    io->input = kept.input;
    io->output = kept.output;
    if (kept.input) io->open_kind = kept.kind;
    return false;
  }
  if (kept.input && s != kept.input) {
    if (s == stream_stdin || s == stream_stdout || s == stream_stderr) {
      // "-" names a standard stream: nothing to put behind the kept one.
      if (kept.output && kept.output != kept.input) stream_close(kept.output);
    } else {
      s = reuse_standard(&kept, s);
    }
  }
  io->input = s;
  io->output = nullptr;
  if (rq->writing) {
    bool device = (st.mode & 0xF000) == 0x2000;
    if (rq->kind == KIND_SOCKET || (rq->kind == KIND_WRITE && device)) {
      // A second stream for output, on its own copy of the descriptor.
      int copy = ::dup(s->fd);
      io->output = copy >= 0 ? stream_fdopen(copy, "w") : nullptr;
      if (!io->output) {
        if (copy >= 0) ::close(copy);
        stream_close(s);
        io->input = nullptr;
        return false;
      }
    } else {
      io->output = s;
    }
  }
  return true;
}

}  // namespace

namespace {

// The mode's working copy, released however the open ends (a fatal error in an eval too).
struct ModeCopy {
  char* text;
  ~ModeCopy() { mem_free(text); }
};

}  // namespace

bool do_open(STAB* handle, const char* mode, uint32_t len) {
  ModeCopy copy{mem_save_bytes(mode, len)};
  char* m = copy.text;
  fileio_state.open_status = 1;
  while (len > 0 && is_space(m[len - 1])) m[--len] = 0;
  OpenRequest rq;
  parse_mode(m, len, &rq);
  bool ok = open_parsed(handle, &rq);
  int saved = errno;
  mem_free(m);
  copy.text = nullptr;
  errno = saved;
  return ok;
}

namespace {

// Opens a file by its literal name (in-place editing and the @ARGV names): no mode syntax.
bool open_literal(STAB* handle, const char* name, bool for_writing) {
  OpenRequest rq;
  std::memset(&rq, 0, sizeof rq);
  rq.kind = for_writing ? KIND_WRITE : KIND_READ;
  std::strcpy(rq.mode, for_writing ? "w" : "r");
  rq.writing = for_writing;
  rq.name = name;
  if (!for_writing && std::strcmp(name, "-") == 0) {
    rq.kind = KIND_STANDARD;
  }
  return open_parsed(handle, &rq);
}

}  // namespace

bool do_close(STAB* handle, bool explicit_close) {
  if (!handle) handle = interp.io.argv_stab;
  if (!handle) {
    errno = EBADF;
    return false;
  }
  FILEIO* io = stab_rec(handle)->io;
  if (!io) {
    if (warnings() && explicit_close) warn("Close on unopened file <%s>", stab_name(handle));
    return false;
  }
  bool ok = false;
  if (io->input) {
    if (io->open_kind == KIND_STANDARD) {
      ok = stream_flush(io->input) == 0;
    } else {
      int result = 0;
      if (io->output && io->output != io->input) result = stream_close(io->output);
      if (stream_close(io->input) != 0) result = -1;
      ok = result == 0;
    }
    io->input = nullptr;
    io->output = nullptr;
  }
  if (explicit_close) io->line_number = 0;
  io->open_kind = KIND_CLOSED;
  return ok;
}

bool do_eof(STAB* handle) {
  bool across_files = !handle;
  if (!handle) handle = interp.io.argv_stab;
  if (!handle) return true;
  FILEIO* io = stab_rec(handle)->io;
  if (!io) return true;
  while (io->input) {
    STREAM* s = io->input;
    if (s->cnt > 0) return false;
    int c = stream_getc(s);
    if (c >= 0) {
      stream_ungetc(c, s);
      return false;
    }
    if (!across_files) return true;
    if (!next_argv_file(handle)) return true;
  }
  return true;
}

namespace {

STREAM* positioned_stream(STAB* handle, const char* what) {
  FILEIO* io = handle ? stab_rec(handle)->io : nullptr;
  if (!io || !io->input) {
    if (warnings()) warn("%s() on unopened file", what);
    errno = EBADF;
    return nullptr;
  }
  STREAM* s = io->input;
  if (stream_eof(s)) stream_seek(s, 0, SEEK_END);
  return s;
}

}  // namespace

long do_tell(STAB* handle) {
  STREAM* s = positioned_stream(handle, "tell");
  return s ? stream_tell(s) : -1;
}

bool do_seek(STAB* handle, long position, int whence) {
  STREAM* s = positioned_stream(handle, "seek");
  return s && stream_seek(s, position, whence) == 0;
}

// ---- the @ARGV loop and in-place editing ----

namespace {

const char* error_text() {
  return std::strerror(errno);
}

bool backup_taken(const char* name) {
  for (uint32_t i = 0; i < fileio_state.backup_count; i++)
    if (std::strcmp(fileio_state.backups[i], name) == 0) return true;
  return false;
}

void remember_backup(const char* name) {
  uint32_t n = fileio_state.backup_count + 1;
  if (n > MAX_SLOTS) return;
  fileio_state.backups =
      fileio_state.backups ? resize_slots<char>(fileio_state.backups, n) : new_slots<char>(n);
  fileio_state.backups[n - 1] = mem_save_text(name);
  fileio_state.backup_count = n;
}

STAB* argvout() {
  if (!interp.io.argvout_stab) interp.io.argvout_stab = stab_lookup("ARGVOUT", 3);
  return interp.io.argvout_stab;
}

// Moves the file being edited aside and opens its replacement; false (with the file back in
// place and a warning given) when that cannot be done.
bool start_inplace(STAB* argv, const char* name) {
  FILEIO* io = stab_rec(argv)->io;
  FileStatus st{};
  host_fstat(io->input->fd, &st);
  if ((st.mode & 0xF000) != 0x8000) {
    warn("Can't do inplace edit: %s is not a regular file", name);
    do_close(argv, false);
    return false;
  }
  const char* ext = interp.settings.inplace;
  if (!ext || !*ext) fatal("Can't do inplace edit without backup");
  STRVAL* backup = str_make_temp(str_make(name, 0));
  inplace_backup_name(backup, ext);
  const char* bname = str_text(backup);
  FileStatus bst{};
  if (host_stat(bname, &bst) == 0 && bst.device == st.device && bst.inode == st.inode) {
    warn("Can't do inplace edit: %s > 14 characters", name);
    do_close(argv, false);
    return false;
  }
  if (backup_taken(bname)) {
    warn("Can't do inplace edit on %s: its backup %s was made from another file", name, bname);
    do_close(argv, false);
    return false;
  }
  do_close(argv, false);
  if (host_rename(name, bname) != 0) {
    warn("Can't do inplace edit on %s: %s", name, error_text());
    return false;
  }
  remember_backup(bname);
  if (!open_literal(argv, bname, false)) {
    warn("Can't do inplace edit on %s: %s", name, error_text());
    host_rename(bname, name);
    return false;
  }
  errno = 0;
  if (!open_literal(argvout(), name, true)) {
    warn("Can't do inplace edit on %s: %s", name, error_text());
    do_close(argv, false);
    host_rename(bname, name);
    return false;
  }
  FILEIO* out = stab_rec(argvout())->io;
  host_fchmod(out->output->fd, st.mode);
  interp.io.def_out = argvout();
  return true;
}

void finish_inplace() {
  STAB* out = argvout();
  FILEIO* io = stab_rec(out)->io;
  if (io && io->input && !do_close(out, false)) {
    std::fprintf(stderr, CLOSE_WARNING, stab_name(out));
  }
  interp.io.def_out = interp.io.stdout_stab;
}

}  // namespace

STREAM* next_argv_file(STAB* argv) {
  argvout();
  ARRAY* names = stab_array(argv);
  bool inplace = interp.settings.inplace != nullptr;
  while (names->fill >= 0) {
    STRVAL* name = array_shift(names);
    STRVAL* sv = stab_scalar(argv);
    str_assign(sv, name);
    str_set_magic(sv);
    str_release(name);
    // A private copy: $ARGV may change while the file is open.
    char* fname = mem_save_text(str_text(sv));
    if (!open_literal(argv, fname, false)) {
      std::fprintf(stderr, "Can't open %s: %s\n", fname, error_text());
      mem_free(fname);
      continue;
    }
    if (!inplace) {
      mem_free(fname);
      return stab_rec(argv)->io->input;
    }
    if (std::strcmp(fname, "-") == 0) {
      interp.io.def_out = interp.io.stdout_stab;
      mem_free(fname);
      return stab_rec(argv)->io->input;
    }
    bool started = start_inplace(argv, fname);
    mem_free(fname);
    if (started) return stab_rec(argv)->io->input;
  }
  if (inplace) finish_inplace();
  return nullptr;
}

// ---- line reading ----

namespace {

// Starts the next pass over @ARGV when the handle iterates over it and has no stream.
void prepare_argv(STAB* handle, FILEIO* io) {
  if (!(io->handle_flags & ITERATES_ARGV) || io->input) return;
  if (io->handle_flags & NEW_PASS) {
    io->handle_flags &= static_cast<uint8_t>(~NEW_PASS);
    io->line_number = 0;
    ARRAY* names = stab_array(handle);
    if (names->fill < 0) array_push(names, str_make("-", 1));
  }
  if (!next_argv_file(handle)) {
    do_close(handle, false);
    io->handle_flags |= NEW_PASS;
  }
}

// After the end of a stream: the next @ARGV file, or none (the handle is then closed).
bool continue_after_end(STAB* handle, FILEIO* io, bool glob) {
  io->input->mode &= static_cast<uint8_t>(~(STREAM_EOF | STREAM_ERROR));
  if (io->handle_flags & ITERATES_ARGV) {
    if (next_argv_file(handle)) return true;
    do_close(handle, false);
    io->handle_flags |= NEW_PASS;
  } else if (glob) {
    do_close(handle, false);
  }
  return false;
}

STRVAL* variable_value(STAB* s) {
  STRVAL* v = stab_scalar(s);
  if (stab_rec(s)->stab_flags & VMAGIC) v = special_get(v->link);
  return v;
}

// A line kept in a list: a new value of just the line's size, so that no buffer is shrunk
// after the reading (the line itself was read into a scratch value, used again for the next).
STRVAL* kept_line(STRVAL* line) {
  uint32_t n = line->length;
  STRVAL* v = str_new(n);
  std::memcpy(v->text, line->text, n);
  v->text[n] = '\0';
  v->length = static_cast<uint16_t>(n);
  v->flags = TEXT_OK;
  return v;
}

int push(int sp, STRVAL* v) {
  stack_extend(sp, 1);
  stack_base()[sp + 1] = v;
  return sp + 1;
}

// One record. An undefined $/ (last character 511) matches no byte: the reader is given the
// empty separator, which means the same to it.
char* read_record(STRVAL* v, STREAM* s, uint32_t keep) {
  ValueState& vs = interp.values;
  if (vs.rs_last <= 255 || vs.rs_len == 0) return str_read_record(v, s, keep);
  uint32_t len = vs.rs_len;
  vs.rs_len = 0;
  char* got = str_read_record(v, s, keep);
  vs.rs_len = len;
  return got;
}

}  // namespace

int read_line(STRVAL* str, ARG* node, int k, int context, int sp) {
  uint16_t kind = arg_kind(node, k);
  STAB* handle = node[k].ptr.stab;
  if (kind == A_INDREAD) {
    STRVAL* name = variable_value(handle);
    handle = entry_of(name);
    if (!handle) handle = stab_lookup(str_text(name), 1);
  }
  interp.io.last_read = handle;
  bool glob = kind == A_GLOB;
  if (k != 1) context = SCALAR_CONTEXT;
  FILEIO* io = stab_rec(handle)->io;
  if (io && !io->input) {
    if (io->handle_flags & ITERATES_ARGV) {
      prepare_argv(handle, io);
    } else if (glob) {
      not_available("File-name expansion (<pattern>)");
    }
  }
  if (!io || !io->input) {
    if (warnings()) warn("Read on closed filehandle <%s>", stab_name(handle));
    return push(sp, &str_undef);
  }
  if (context != LIST_CONTEXT) {
    if (str->capacity == 0) str_grow(str, 80);
    uint32_t keep = arg_op(node) == O_RCAT && (str->flags & TEXT_OK) ? str->length : 0;
    if (keep == 0 && io->input && str_read_buffered_line(str, io->input)) {
      io->line_number++;
      return push(sp, str);
    }
    for (;;) {
      if (io->input && read_record(str, io->input, keep)) {
        io->line_number++;
        return push(sp, str);
      }
      if (!io->input || !continue_after_end(handle, io, glob)) return push(sp, &str_undef);
    }
  }
  STRVAL* line = str_new(80);
  for (;;) {
    if (io->input && read_record(line, io->input, 0)) {
      io->line_number++;
      sp = push(sp, str_make_temp(kept_line(line)));
      continue;
    }
    if (!io->input || !continue_after_end(handle, io, glob)) break;
  }
  str_release(line);
  return sp;
}

bool read_handle_line(STAB* handle, STRVAL* target) {
  interp.io.last_read = handle;
  FILEIO* io = stab_rec(handle)->io;
  if (io && io->input && str_read_buffered_line(target, io->input)) {
    io->line_number++;
    return true;
  }
  if (!io) io = handle_fileio(handle);
  if (!io->input) prepare_argv(handle, io);
  for (;;) {
    if (!io->input) return false;
    if (read_record(target, io->input, 0)) {
      io->line_number++;
      return true;
    }
    if (!continue_after_end(handle, io, false)) return false;
  }
}

// ---- printing ----

namespace {

bool write_bytes(STREAM* s, const char* p, uint32_t n) {
  if (n == 0) return true;
  return stream_write(s, p, n) == static_cast<long>(n) && !stream_error(s);
}

bool numeric_nonzero(STRVAL* v) {
  if (v->num_ok) return v->u.num != 0;
  if (!(v->flags & TEXT_OK)) return false;
  return looks_numeric(v) && str_num(v) != 0;
}

}  // namespace

bool print_value(STRVAL* value, STREAM* stream) {
  if (!stream) {
    if (warnings()) warn("print to unopened file");
    errno = EBADF;
    return false;
  }
  if (!value) return true;
  const char* ofmt = interp.values.ofmt;
  if (!ofmt && (value->flags & TEXT_OK) && !value->link && value->text) {
    // The usual value, plain text: straight into the buffer, reading ahead within its own.
    uint32_t readable = value->state == STATE_NORMAL ? value->capacity : value->length;
    if (stream_append(stream, value->text, value->length, readable))
      return !(stream->mode & STREAM_ERROR);
    return write_bytes(stream, value->text, value->length);
  }
  if (ofmt && numeric_nonzero(value) && number_format_ok(ofmt)) {
    static STRVAL* formatted;
    if (!formatted) formatted = str_new(32);
    format_number(formatted, ofmt, str_num(value));
    return write_bytes(stream, formatted->text, formatted->length);
  }
  if (is_stab(value)) {
    static STRVAL* name;
    if (!name) name = str_new(32);
    stab_full_name(name, value);
    return write_bytes(stream, "*", 1) && write_bytes(stream, str_text(name), name->length);
  }
  const char* text = str_text(value);
  return write_bytes(stream, text, value->length);
}

namespace {

// print with a list: the field separator between values, the record separator after them.
bool print_list(STREAM* out, int first, int last) {
  const ValueState& vs = interp.values;
  for (int i = first; i <= last; i++) {
    if (i > first && vs.ofs && !write_bytes(out, vs.ofs, vs.ofs_len)) return false;
    if (!print_value(stack_base()[i], out)) return false;
  }
  return !vs.ors || write_bytes(out, vs.ors, vs.ors_len);
}

// printf: the formatted text as it is (a number format applies to printed values, not to
// what printf has already formatted).
bool print_formatted(STREAM* out, int first, int last) {
  static STRVAL* text;
  if (!text) text = str_new(80);
  format_values(text, last - first + 1, stack_base() + first);
  return write_bytes(out, text->text, text->length);
}

}  // namespace

int do_print(STRVAL* result, ARG* node, int context, int* ends) {
  (void)context;
  int sp = ends[0];
  int n = arg_count(node);
  STAB* handle = operand_handle(node, 1, n >= 1 ? stack_base()[sp + 1] : nullptr);
  if (!handle) handle = interp.io.def_out;
  int first = ends[1] + 1;
  int last = ends[n >= 2 ? 2 : 1];
  FILEIO* io = handle ? stab_rec(handle)->io : nullptr;
  bool ok = false;
  if (!io) {
    if (warnings()) warn("Filehandle never opened");
  } else if (!io->output) {
    if (warnings())
      warn(io->input ? "Filehandle opened only for input" : "Print on closed filehandle");
  } else if (arg_op(node) == O_PRINTF) {
    ok = print_formatted(io->output, first, last);
  } else if (last - first + 1 != 1) {
    ok = print_list(io->output, first, last);
  } else {
    const ValueState& vs = interp.values;
    ok = print_value(stack_base()[first], io->output) &&
         (!vs.ors || write_bytes(io->output, vs.ors, vs.ors_len));
  }
  if (ok && (io->handle_flags & AUTOFLUSH) && stream_flush(io->output) != 0) ok = false;
  str_set_num(result, ok ? 1 : 0);
  stack_base()[sp + 1] = result;
  return sp + 1;
}

bool looks_numeric(STRVAL* value) {
  if (!(value->flags & TEXT_OK)) return true;
  const char* p = value->text;
  const char* end = p + value->length;
  while (p < end && is_space(*p)) p++;
  if (p == end) return false;
  if (*p == '+' || *p == '-') p++;
  const char* digits = p;
  while (p < end && *p >= '0' && *p <= '9') p++;
  if (p == end) return p > digits;
  bool any = p > digits;
  if (*p == '.') {
    if (!any && p + 1 < end && !(p[1] >= '0' && p[1] <= '9')) return false;
    p++;
    while (p < end && *p >= '0' && *p <= '9') {
      p++;
      any = true;
    }
  }
  if (!any) return false;
  if (p == end) return true;
  if (*p == 'e' || *p == 'E') {
    p++;
    if (p < end && (*p == '+' || *p == '-')) p++;
    while (p < end && *p >= '0' && *p <= '9') p++;
  }
  while (p < end && is_space(*p)) p++;
  return p == end;
}

}  // namespace vesk
