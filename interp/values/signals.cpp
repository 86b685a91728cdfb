// Signals: the signal-name table, the dispositions %SIG installs, and the dispatch of a script's
// handler at a point where the interpreter's state is consistent.
#include <cerrno>
#include <csignal>
#include <cstring>

#include "builtins/subcall.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "host/host.h"
#include "values/hash.h"
#include "values/stab.h"

namespace vesk {

// ORDER SIGNAL NAMES: the host layer maps these numbers to its own signals.
const char* const signal_names[23] = {
    "ZERO", "HUP",  "INT",  "QUIT", "ILL",  "TRAP", "IOT",  "EMT",  "FPE",  "KILL",  "BUS",  "SEGV",
    "SYS",  "PIPE", "ALRM", "TERM", "USR1", "USR2", "TSTP", "CONT", "USR3", "BREAK", "ABRT",
};
constexpr int SIGNAL_COUNT = 23;

volatile std::sig_atomic_t signals_pending = 0;

namespace {

// Which table numbers have arrived, and under which number each host signal was caught (IOT
// and ABRT are the same signal here).
volatile std::sig_atomic_t arrived[SIGNAL_COUNT];
constexpr int HOST_SIGNALS = 65;
volatile std::sig_atomic_t caught_as[HOST_SIGNALS];

// Whether the system's default action for the signal ends the process (a stop, a continue or
// an ignored signal must not take the temporary files away).
bool default_ends_process(int host_sig) {
  return host_sig > 0 && host_sig != SIGTSTP && host_sig != SIGCONT && host_sig != SIGCHLD;
}

// The default disposition: remove the temporary files, then let the system's action happen.
void default_action(int host_sig) {
  host_temp_remove_all();
  host_signal_default(host_sig);
  host_raise(host_sig);
}

void install_default(int host_sig) {
  if (default_ends_process(host_sig)) {
    host_signal_catch(host_sig, default_action);
  } else {
    host_signal_default(host_sig);
  }
}

// The system handler only records the signal; the script's subroutine runs later, from
// run_pending_signals. A handler fires once unless the script installs it again.
void signal_caught(int host_sig) {
  int saved = errno;
  if (host_sig > 0 && host_sig < HOST_SIGNALS) {
    int number = caught_as[host_sig];
    install_default(host_sig);
    if (number > 0 && number < SIGNAL_COUNT) arrived[number] = 1;
    signals_pending = 1;
  }
  errno = saved;
}

void install_handler(int number) {
  int host_sig = host_signal(number);
  if (host_sig <= 0 || host_sig >= HOST_SIGNALS) return;
  caught_as[host_sig] = number;
  host_signal_catch(host_sig, signal_caught);
}

// The subroutine of the entry named by %SIG{name}, creating the entry if needed.
SUBR* handler_of(HASH* sig_hash, const char* name, STAB** entry) {
  STRVAL* value = hash_fetch(sig_hash, name, static_cast<uint32_t>(std::strlen(name)), false);
  char* target = mem_save_text(str_defined(value) ? str_text(value) : "");
  *entry = stab_lookup(target, 1);
  mem_free(target);
  return stab_rec(*entry)->sub;
}

void dispatch(int number) {
  STAB* sig = interp.sym.sig;
  if (!sig || !stab_rec(sig)->hash) return;
  HASH* sig_hash = stab_rec(sig)->hash;
  const char* name = signal_names[number];
  STAB* entry = nullptr;
  SUBR* sub = handler_of(sig_hash, name, &entry);
  if (!sub && name[0] == 'C' && std::strstr(name, "LD")) {
    sub = handler_of(sig_hash, name[1] == 'H' ? "CLD" : "CHLD", &entry);
  }
  if (!sub) {
    if (interp.settings.warnings) {
      warn("SIG%s handler \"%s\" not defined.\n", name, stab_name(entry));
    }
    return;
  }
  call_signal_sub(entry, sub, name);
}

}  // namespace

int signal_number(const char* name) {
  for (int i = 1; i < SIGNAL_COUNT; i++) {
    if (std::strcmp(signal_names[i], name) == 0) return i;
  }
  return 0;
}

void set_signal_disposition(STRVAL* key, STRVAL* value) {
  const char* name = key->text ? key->text : "";
  int number = signal_number(name);
  if (number == 0 && (interp.settings.warnings || std::strcmp(name, "ALARM") == 0)) {
    warn("No such signal: SIG%s", name);
  }
  const char* text = str_defined(value) ? str_text(value) : "";
  int host_sig = host_signal(number);
  if (std::strcmp(text, "IGNORE") == 0) {
    host_signal_ignore(host_sig);
  } else if (!*text || std::strcmp(text, "DEFAULT") == 0) {
    install_default(host_sig);
  } else {
    install_handler(number);
    if (!std::strchr(text, '\'')) {
      uint32_t n = value->length;
      char* qualified = static_cast<char*>(mem_alloc(n + 6));
      std::memcpy(qualified, "main'", 5);
      std::memcpy(qualified + 5, text, n + 1);
      str_set_bytes(value, qualified, n + 5);
      mem_free(qualified);
    }
  }
}

void run_pending_signals() {
  signals_pending = 0;
  for (int number = 1; number < SIGNAL_COUNT; number++) {
    if (!arrived[number]) continue;
    arrived[number] = 0;
    dispatch(number);
  }
}

void protect_temp_files_from_signals() {
  static const int ending[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                               SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};
  for (int host_sig : ending) {
    if (host_signal_is_default(host_sig)) host_signal_catch(host_sig, default_action);
  }
}

}  // namespace vesk
