// Message composition with the script position, fatal errors and warnings.
#pragma once

#include <cstdarg>
#include <cstdint>

namespace vesk {

// Raised by fatal() when an eval is active; the message is already in $@. Caught only at the
// recovery points (eval, the top-level restart) and nowhere else.
struct FatalError {};

// The shared 1024-byte message buffer (also a scratch buffer for command lines).
constexpr int MESSAGE_SIZE = 1024;
extern char message_buffer[MESSAGE_SIZE];

// Builds a message: a format of exactly "%s" keeps its text whole (any length, held in a
// temporary value); anything else is printed into message_buffer, cut to fit. A message not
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

}  // namespace vesk
