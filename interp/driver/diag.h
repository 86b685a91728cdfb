// Message composition with the script position, fatal errors and warnings.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vesk {

struct STRVAL;

// Raised by fatal() when an eval is active; the message is already in $@. Caught only at the
// recovery points (eval, the top-level restart) and nowhere else.
struct FatalError {};

// The shared 1024-byte message buffer (also a scratch buffer for command lines).
constexpr int MESSAGE_SIZE = 1024;
extern char message_buffer[MESSAGE_SIZE];

// Builds a message: a format of exactly "%s" keeps its text whole (any length, held in a
// value of its own); anything else is printed into message_buffer, cut to fit. A message not
// ending in "\n" gets " at FILE line N", ", <HANDLE> line N" and ".\n". The result lives until
// the next composition or the end of the statement.
const char* compose(const char* format, ...) __attribute__((format(printf, 1, 2)));
const char* compose_v(const char* format, va_list args);

// Composes the message; inside an eval it is assigned to $@ and FatalError is thrown; otherwise
// it goes to standard error and the process exits (error number, else $? >> 8, else 255).
[[noreturn]] void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void fatal_v(const char* format, va_list args);

// Composes the message and writes it to standard error (flushed).
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Ends the process as an uncaught fatal error does, with the composed message text.
[[noreturn]] void die_outside_eval(const char* message);

// Registers a routine run once before the process ends (fatal error, memory exhaustion,
// normal exit): the driver removes the -e script file with it. Cleanups run newest first.
void add_exit_cleanup(void (*cleanup)());
// Runs the registered cleanups now (each at most once); later calls run only newer ones.
void run_exit_cleanups();

// Set by the I/O code: the input line count of the handle's I/O record, 0 when it has none.
// Messages get ", <HANDLE> line N" only when this is set and answers non-zero.
extern long (*handle_line_count)(STRVAL* handle);

// The exit status of an uncaught fatal error: the low byte of the error number when not 0,
// else that of $? >> 8 when not 0, else 255.
int fatal_exit_status(int error_number, long child_status);

}  // namespace vesk
