// The operators that reach the host: the mathematical functions, the random generator, the
// clock and sleeping, changing, renaming, creating and removing directories and files, and the
// functions this host does not provide.
#include <cmath>
#include <cstdlib>

#include "driver/diag.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "host/files.h"
#include "host/host.h"

namespace vesk {

namespace {

// The generator's state: the run-time library's 0..32767 sequence, seed 1 until srand.
uint32_t random_state = 1;

int next_random() {
  // The unsigned product wraps modulo 2^32 by definition, which the sequence relies on. From state
  // 1 the new state is 1103527590, and its bits 16 to 30 give 16838.
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<int>((random_state >> 16) & 0x7FFF);
}

bool has_operand(const OpFrame& f) {
  // An operand of kind A_NULL is counted in f.n but stands for an omitted one, so the count alone
  // is not enough.
  return f.n >= 1 && (f.node[1].type & A_KIND_MASK) != A_NULL;
}

// Value 1, or $_ when the operator was given no operand.
STRVAL* operand_or_default(OpFrame& f) {
  return has_operand(f) ? f.value(1) : stab_value(interp.sym.underscore);
}

int answer(OpFrame& f, bool ok) {
  return number_result(f, ok ? 1 : 0);
}

}  // namespace

int op_math(OpFrame& f, uint16_t op) {
  // The one operator here with two operands; it is answered before the shared path, which reads a
  // single value or $_.
  if (op == O_ATAN2) return number_result(f, std::atan2(num_of(f.value(1)), num_of(f.value(2))));
  double x = num_of(operand_or_default(f));
  switch (op) {
    case O_SIN: return number_result(f, std::sin(x));
    case O_COS: return number_result(f, std::cos(x));
    case O_EXP: return number_result(f, std::exp(x));
    case O_LOG:
      // Zero is refused here but accepted by sqrt below. A NaN passes both tests, since its
      // comparisons are false, and reaches the library function.
      if (x <= 0.0) fatal("Can't take log of %g\n", x);
      return number_result(f, std::log(x));
    case O_SQRT:
      if (x < 0.0) fatal("Can't take sqrt of %g\n", x);
      return number_result(f, std::sqrt(x));
    // Every op not named above is answered as truncation towards zero: -3.7 gives -3.
    default: return number_result(f, std::trunc(x));
  }
}

int op_rand(OpFrame& f) {
  double m = has_operand(f) ? num_of(f.value(1)) : 1.0;
  if (m == 0.0) m = 1.0;
  // The product is a double, so nothing is lost to integer division. The generator gives at most
  // 32767, which keeps the result below a positive m: 16838 with m = 10 gives about 5.14.
  return number_result(f, next_random() * m / 32768.0);
}

int op_srand(OpFrame& f) {
  int16_t seed =
      has_operand(f) ? int16_value(num_of(f.value(1))) : static_cast<int16_t>(host_time() & 0xFFFF);
  // Going through 16 unsigned bits keeps the sign from spreading into the upper half: seeds -1 and
  // 65535 both start at 65535, and 65537 starts like 1.
  random_state = static_cast<uint16_t>(seed);
  return push_result(f, &str_yes);
}

int op_time(OpFrame& f) {
  return number_result(f, static_cast<double>(host_time()));
}

int op_sleep(OpFrame& f) {
  const char* text = has_operand(f) ? str_text(f.value(1)) : "";
  long start = host_time();
  // No operand and an empty text both ask for 32767 seconds. Otherwise atol reads the leading
  // whole number, so "2.9" sleeps 2 and a text without digits does not sleep.
  long seconds = *text ? std::atol(text) : 32767;
  if (seconds > 0) host_sleep(seconds);
  // The answer is the clock time that passed, which may differ from the number asked for.
  return number_result(f, static_cast<double>(host_time() - start));
}

int op_chdir(OpFrame& f) {
  const char* dir = has_operand(f) ? str_text(f.value(1)) : "";
  // An empty name is treated like a missing one: HOME is used if it is set and not empty, else
  // LOGDIR. The null that getenv gives for an unset variable is turned into "" before the host
  // call.
  if (!*dir) {
    const char* home = std::getenv("HOME");
    dir = home && *home ? home : std::getenv("LOGDIR");
    if (!dir) dir = "";
  }
  return answer(f, host_change_directory(dir) == 0);
}

int op_rename(OpFrame& f) {
  return answer(f, host_rename(str_text(f.value(1)), str_text(f.value(2))) == 0);
}

int op_mkdir(OpFrame& f) {
  // The mode keeps its low 16 bits and is read as unsigned: 493 (octal 755) stays as it is, and -1
  // becomes 65535.
  uint16_t mode = static_cast<uint16_t>(int16_value(num_of(f.value(2))));
  return answer(f, host_make_directory(str_text(f.value(1)), mode) == 0);
}

int op_rmdir(OpFrame& f) {
  return answer(f, host_remove_directory(str_text(operand_or_default(f))) == 0);
}

// The message of a function this host does not provide; null for any other op.
static const char* unsupported_message(uint16_t op) {
  // This switch is the single list of such functions: is_unsupported tests its answer for null and
  // op_unsupported prints it, so a case added or removed here changes both.
  switch (op) {
    case O_TIMES: return "Unsupported function times";
    case O_CRYPT: return "The crypt() function is unimplemented due to excessive paranoia.";
    case O_ALARM: return "Unsupported function alarm";
    case O_FORK: return "Unsupported function fork";
    case O_WAIT:
    case O_WAITPID: return "Unsupported function wait";
    case O_CHOWN: return "Unsupported function chown";
    case O_KILL: return "Unsupported function kill";
    case O_UMASK: return "Unsupported function umask";
    case O_MSGGET:
    case O_SHMGET:
    case O_SEMGET:
    case O_MSGCTL:
    case O_SHMCTL:
    case O_SEMCTL:
    case O_MSGSND:
    case O_MSGRCV:
    case O_SEMOP:
    case O_SHMREAD:
    case O_SHMWRITE: return "System V IPC is not implemented on this machine";
    case O_LINK: return "Unsupported function link";
    case O_GETPPID: return "Unsupported function getppid";
    case O_GETPGRP: return "The getpgrp() function is unimplemented on this machine";
    case O_SETPGRP: return "The setpgrp() function is unimplemented on this machine";
    case O_GETPRIORITY: return "The getpriority() function is unimplemented on this machine";
    case O_SETPRIORITY: return "The setpriority() function is unimplemented on this machine";
    case O_CHROOT: return "Unsupported function chroot";
    case O_FLOCK: return "The flock() function is unimplemented on this machine";
    case O_SYMLINK: return "Unsupported function symlink";
    case O_SOCKET:
    case O_BIND:
    case O_CONNECT:
    case O_LISTEN:
    case O_ACCEPT:
    case O_GHBYNAME:
    case O_GHBYADDR:
    case O_GHOSTENT:
    case O_GNBYNAME:
    case O_GNBYADDR:
    case O_GNETENT:
    case O_GPBYNAME:
    case O_GPBYNUMBER:
    case O_GPROTOENT:
    case O_GSBYNAME:
    case O_GSBYPORT:
    case O_GSERVENT:
    case O_SHOSTENT:
    case O_SNETENT:
    case O_SPROTOENT:
    case O_SSERVENT:
    case O_EHOSTENT:
    case O_ENETENT:
    case O_EPROTOENT:
    case O_ESERVENT:
    case O_SOCKPAIR:
    case O_SHUTDOWN:
    case O_GSOCKOPT:
    case O_SSOCKOPT:
    case O_GETSOCKNAME:
    case O_GETPEERNAME: return "Unsupported socket function";
    case O_SSELECT: return "select not implemented";
    case O_GPWNAM:
    case O_GPWUID:
    case O_GPWENT:
    case O_SPWENT:
    case O_EPWENT: return "Unsupported password function";
    case O_GGRNAM:
    case O_GGRGID:
    case O_GGRENT:
    case O_SGRENT:
    case O_EGRENT: return "Unsupported group function";
    case O_GETLOGIN: return "Unsupported function getlogin";
    case O_PIPE: return "Unsupported function pipe";
    default: return nullptr;
  }
}

bool is_unsupported(uint16_t op) {
  return unsupported_message(op) != nullptr;
}

// Call it only for an op that is_unsupported accepts; for any other the message is null. The text
// is passed as an argument and not as the format, so a percent sign in it would print as it
// stands.
[[noreturn]] void op_unsupported(uint16_t op) {
  fatal("%s", unsupported_message(op));
}

int op_readlink(OpFrame& f) {
  // The operand is not looked at, and the script goes on with an undefined value instead of
  // stopping as in op_unsupported.
  return push_result(f, &str_undef);
}

}  // namespace vesk
