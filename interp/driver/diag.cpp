// Message composition with the script position, fatal errors (unwinding into eval or ending the
// process) and warnings.
#include "driver/diag.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/state.h"
#include "front/cmd.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

char message_buffer[MESSAGE_SIZE];
long (*handle_line_count)(STRVAL* handle) = nullptr;

namespace {

// Room kept at the end of the message buffer for ".\n" and the NUL, so a cut message still
// ends like every other one.
constexpr size_t TAIL_ROOM = 3;

// Where a message is built: a growing value (the "%s" form, any length) or the fixed buffer,
// which cuts what does not fit.
struct MessageOut {
  STRVAL* value;
  size_t len;

  void put(const char* p, size_t n) {
    if (value) {
      str_append_bytes(value, p, static_cast<uint32_t>(n));
      return;
    }
    size_t room = MESSAGE_SIZE - TAIL_ROOM - len;
    if (n > room) n = room;
    std::memcpy(message_buffer + len, p, n);
    len += n;
    message_buffer[len] = '\0';
  }
  void put(const char* p) { put(p, std::strlen(p)); }
  void put_line(long line) {
    char digits[32];
    int n = std::snprintf(digits, sizeof digits, " line %ld", line);
    put(digits, static_cast<size_t>(n));
  }
  // ".\n" always fits: the buffer keeps TAIL_ROOM for it.
  void finish() {
    if (value) {
      str_append_bytes(value, ".\n", 2);
      return;
    }
    std::memcpy(message_buffer + len, ".\n", 3);
    len += 2;
  }
};

// The text of a symbol's scalar without converting anything (a conversion could warn, and a
// warning composes a message).
const char* plain_text(STRVAL* v) {
  if (v && (v->flags & TEXT_OK) && v->text) return v->text;
  return "";
}

void add_position(MessageOut& out) {
  CMD* cmd = interp.exec.cur_cmd;
  if (cmd && cmd->line != 0) {
    const char* file = "";
    if (cmd->file_sym && cmd->file_sym->text) file = plain_text(stab_scalar(cmd->file_sym));
    out.put(" at ");
    out.put(file);
    out.put_line(cmd->line);
  }
  STRVAL* handle = interp.io.last_read;
  if (handle && handle_line_count) {
    long lines = handle_line_count(handle);
    if (lines != 0) {
      const char* name = "";
      if (handle != interp.io.argv_stab && handle->link) name = plain_text(handle->link);
      out.put(", <");
      out.put(name);
      out.put(">");
      out.put_line(lines);
    }
  }
  out.finish();
}

void write_stderr(const char* text) {
  stream_write(stream_stderr, text, static_cast<uint32_t>(std::strlen(text)));
  stream_flush(stream_stderr);
}

constexpr int MAX_CLEANUPS = 16;
void (*cleanups[MAX_CLEANUPS])();
int cleanup_count = 0;
bool cleanups_registered = false;

}  // namespace

const char* compose_v(const char* format, va_list args) {
  MessageOut out{nullptr, 0};
  if (std::strcmp(format, "%s") == 0) {
    // One value serves every "%s" message: it lives until the next composition, and setting
    // it from its own text (a message composed again) is safe.
    static STRVAL* composed = nullptr;
    if (!composed) composed = str_new(0);
    const char* text = va_arg(args, const char*);
    str_set_text(composed, text);
    out.value = composed;
  } else {
    int n = std::vsnprintf(message_buffer, MESSAGE_SIZE, format, args);
    if (n < 0) n = 0;
    out.len = std::strlen(message_buffer);
    // A cut message keeps its tail room for the ending.
    if (out.len > MESSAGE_SIZE - TAIL_ROOM) {
      out.len = MESSAGE_SIZE - TAIL_ROOM;
      message_buffer[out.len] = '\0';
    }
  }
  const char* text = out.value ? out.value->text : message_buffer;
  size_t len = out.value ? out.value->length : out.len;
  if (len == 0 || text[len - 1] != '\n') add_position(out);
  return out.value ? out.value->text : message_buffer;
}

const char* compose(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = compose_v(format, args);
  va_end(args);
  return text;
}

void fatal_v(const char* format, va_list args) {
  int saved_errno = errno;
  const char* message = compose_v(format, args);
  if (interp.settings.eval_count != 0) {
    STAB* error_sym = interp.sym.eval_error;
    if (error_sym && error_sym->text) {
      STRVAL* error_value = stab_scalar(error_sym);
      if (error_value) str_set_text(error_value, message);
    }
    throw FatalError{};
  }
  errno = saved_errno;
  die_outside_eval(message);
}

void fatal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  fatal_v(format, args);
}

void warn(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* message = compose_v(format, args);
  va_end(args);
  write_stderr(message);
}

int fatal_exit_status(int error_number, long child_status) {
  if (error_number & 0xFF) return error_number & 0xFF;
  long shifted = child_status >> 8;
  if (shifted & 0xFF) return static_cast<int>(shifted & 0xFF);
  return 255;
}

void die_outside_eval(const char* message) {
  int error_number = errno;
  write_stderr(message);
  run_exit_cleanups();
  std::exit(fatal_exit_status(error_number, interp.values.child_status));
}

void add_exit_cleanup(void (*cleanup)()) {
  if (!cleanups_registered) {
    cleanups_registered = true;
    std::atexit(run_exit_cleanups);
  }
  if (cleanup_count == MAX_CLEANUPS) fatal("panic: too many exit cleanups");
  cleanups[cleanup_count++] = cleanup;
}

void run_exit_cleanups() {
  // Each routine is taken off the list before it runs, so a routine that ends the process
  // (or a second call) never runs it twice.
  while (cleanup_count > 0) {
    void (*cleanup)() = cleanups[--cleanup_count];
    cleanup();
  }
}

}  // namespace vesk
