// The host services on a POSIX system: identity, directories, clock, temporary files, signals.
#include "host/host.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "driver/memory.h"

namespace vesk {

// Puts the interpreter's process-level needs on POSIX calls, with a fixed identity of user and
// group 0. Temporary files are created under random names and can then be registered on a list
// that a signal handler may walk, so normal code changes that list with signals blocked. Signal
// numbers are mapped first and then given to the disposition calls, and a reader child is started
// first and waited for later.
long host_user_id() {
  return 0;
}
long host_effective_user_id() {
  return 0;
}
long host_group_id() {
  return 0;
}
long host_effective_group_id() {
  return 0;
}
int host_set_user_id(long id) {
  return id == 0 ? 0 : -1;
}
int host_set_group_id(long id) {
  return id == 0 ? 0 : -1;
}

// The error number a drive that cannot be selected leaves.
constexpr int NO_SUCH_DRIVE = 19;

int host_change_directory(const char* path) {
  unsigned char letter = static_cast<unsigned char>(path[0]);
  // Setting bit 0x20 folds ASCII upper case to lower: C, 0x43, becomes 0x63.
  bool has_drive = ((letter | 0x20) >= 'a' && (letter | 0x20) <= 'z') && path[1] == ':';
  if (has_drive) {
    if ((letter | 0x20) != 'c') {
      errno = NO_SUCH_DRIVE;
      return -1;
    }
    // The drive is cut off and the rest is used as a host path: C:/tmp becomes /tmp, and C:tmp
    // stays relative to the current directory.
    path += 2;
    if (*path == '\0') return 0;
  }
  return chdir(path) == 0 ? 0 : -1;
}

void host_sleep(long seconds) {
  time_t until = time(nullptr) + seconds;
  // The clock decides, not the sleeps: a signal that cuts one short only shortens that step.
  for (time_t now = time(nullptr); now < until; now = time(nullptr)) {
    struct timespec step = {until - now, 0};
    nanosleep(&step, nullptr);
  }
}

long host_time() {
  return static_cast<long>(time(nullptr));
}
long host_process_id() {
  return static_cast<long>(getpid());
}

bool host_is_terminal(int fd) {
  // isatty sets errno when the answer is no, which would hide an earlier error the caller still
  // wants to report.
  int saved = errno;
  bool answer = isatty(fd) != 0;
  errno = saved;
  return answer;
}

bool host_file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool host_is_directory(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

int host_remove(const char* path) {
  return unlink(path) == 0 ? 0 : -1;
}

const char* host_error_text(int error_number) {
  return strerror(error_number);
}

bool host_write_all(int fd, const char* p, uint32_t n) {
  while (n > 0) {
    // A write may take only part: if 4 of 10 bytes go out, the next round starts 4 bytes on with 6
    // left. An interrupted write is repeated unchanged.
    ssize_t done = write(fd, p, n);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += done;
    n -= static_cast<uint32_t>(done);
  }
  return true;
}

bool host_rewind(int fd) {
  return lseek(fd, 0, SEEK_SET) == 0;
}

void host_close(int fd) {
  close(fd);
}

namespace {

constexpr char NAME_CHARS[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr int NAME_RANDOM = 6;
constexpr int TEMP_ATTEMPTS = 100;

// Fills the six name characters from the system's random source; false when it has none.
bool random_name_chars(char* out) {
  unsigned char bytes[NAME_RANDOM];
  size_t got = 0;
  while (got < sizeof bytes) {
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop collects until
    // all six are there.
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    got += static_cast<size_t>(n);
  }
  // The size less the NUL is 62, so a byte of 200 picks index 14, the letter o.
  for (int i = 0; i < NAME_RANDOM; i++) out[i] = NAME_CHARS[bytes[i] % (sizeof NAME_CHARS - 1)];
  return true;
}

}  // namespace

int host_create_temp(const char* dir, const char* prefix, char** path) {
  // A null or empty directory means the current one. This also makes the length at least 1, which
  // the look at the last character below relies on.
  if (!dir || !*dir) dir = ".";
  size_t dir_len = strlen(dir);
  size_t prefix_len = strlen(prefix);
  bool need_slash = dir[dir_len - 1] != '/';
  // For /tmp and the prefix ab this is 4 + 1 + 2 + 6 + 1 = 14, the last byte being the NUL.
  uint32_t size = static_cast<uint32_t>(dir_len + need_slash + prefix_len + NAME_RANDOM + 1);
  char* name = static_cast<char*>(mem_alloc(size));
  memcpy(name, dir, dir_len);
  char* p = name + dir_len;
  if (need_slash) *p++ = '/';
  memcpy(p, prefix, prefix_len);
  p += prefix_len;
  p[NAME_RANDOM] = '\0';
  for (int attempt = 0; attempt < TEMP_ATTEMPTS; attempt++) {
    if (!random_name_chars(p)) break;
    // O_EXCL makes the existence test and the creation one step, so another process cannot slip in
    // a file of that name between them.
    int fd = open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      *path = name;
      return fd;
    }
    // Only a name collision is worth another try; other errors would come back with a new name
    // too.
    if (errno != EEXIST) break;
  }
  int saved = errno;
  mem_free(name);
  errno = saved;
  return -1;
}

namespace {

struct TempEntry {
  TempEntry* next;
  char* path;
};

// Read by the signal handlers: changed only with every signal blocked.
TempEntry* volatile temp_list = nullptr;
// Entries whose files are gone; never freed (see host_temp_remove_all).
TempEntry* volatile removed_list = nullptr;

// Blocks signals for the life of a scope. It puts back the mask it found rather than unblocking
// everything, so blocks may nest.
struct SignalBlock {
  sigset_t saved;
  SignalBlock() {
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &saved);
  }
  ~SignalBlock() { sigprocmask(SIG_SETMASK, &saved, nullptr); }
};

}  // namespace

// The entry is complete before it becomes the list head, and the allocation is done before signals
// are blocked.
void host_temp_register(const char* path) {
  TempEntry* entry = new_record<TempEntry>();
  entry->path = mem_save_text(path);
  SignalBlock block;
  entry->next = temp_list;
  temp_list = entry;
}

// Takes out the first matching entry; a path registered twice stays listed once. Memory is freed
// after the block ends, when no handler can reach the entry through the list.
void host_temp_forget(const char* path) {
  TempEntry* found = nullptr;
  {
    SignalBlock block;
    for (TempEntry* volatile* link = &temp_list; *link; link = &(*link)->next) {
      if (strcmp((*link)->path, path) == 0) {
        found = *link;
        *link = found->next;
        break;
      }
    }
  }
  if (found) {
    mem_free(found->path);
    mem_free(found);
  }
}

void host_temp_remove_all() {
  // Only unlink() here: this also runs inside signal handlers. The entries themselves stay
  // allocated, since freeing is not safe there and the process is ending; they move to the
  // removed list, which keeps them reachable.
  SignalBlock block;
  TempEntry* last = nullptr;
  for (TempEntry* entry = temp_list; entry; entry = entry->next) {
    unlink(entry->path);
    last = entry;
  }
  if (!last) return;
  // Joins the whole list in front of the removed one: with A, B listed and C removed, the removed
  // list becomes A, B, C. A second call then finds nothing to unlink.
  last->next = removed_list;
  removed_list = temp_list;
  temp_list = nullptr;
}

int host_signal(int table_number) {
  // ORDER SIGNAL NAMES: index = the interpreter's signal number.
  static const int host_numbers[23] = {
      0,       SIGHUP,  SIGINT,  SIGQUIT, SIGILL, SIGTRAP, SIGABRT, 0,
      SIGFPE,  SIGKILL, SIGBUS,  SIGSEGV, SIGSYS, SIGPIPE, SIGALRM, SIGTERM,
      SIGUSR1, SIGUSR2, SIGTSTP, SIGCONT, 0,      0,       SIGABRT,
  };
  // Numbers outside the table give 0, as do its empty slots, and the disposition and raise
  // functions ignore 0.
  if (table_number <= 0 || table_number >= 23) return 0;
  return host_numbers[table_number];
}

namespace {

void set_disposition(int host_sig, void (*handler)(int)) {
  if (host_sig <= 0) return;
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  // No further signals are blocked while a handler runs, just the one being handled.
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(host_sig, &action, nullptr);
}

}  // namespace

void host_signal_catch(int host_sig, void (*handler)(int)) {
  set_disposition(host_sig, handler);
}
void host_signal_ignore(int host_sig) {
  set_disposition(host_sig, SIG_IGN);
}
void host_signal_default(int host_sig) {
  set_disposition(host_sig, SIG_DFL);
}

bool host_signal_is_default(int host_sig) {
  struct sigaction current;
  // A null new action makes sigaction report the current one without changing it.
  if (host_sig <= 0 || sigaction(host_sig, nullptr, &current) != 0) return false;
  return current.sa_handler == SIG_DFL;
}

void host_raise(int host_sig) {
  if (host_sig > 0) raise(host_sig);
}

// Returns p itself for an empty entry, so a caller must step over the separator to move on.
const char* host_path_list_end(const char* p) {
  while (*p && *p != ':' && *p != ';') p++;
  return p;
}

int host_start_reader(const char* const* argv, long* pid) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  pid_t child = fork();
  if (child < 0) {
    int saved = errno;
    close(ends[0]);
    close(ends[1]);
    errno = saved;
    return -1;
  }
  if (child == 0) {
    // The pipe ends close at exec, but a copy made by dup2 does not inherit that flag, so the
    // program keeps its output.
    dup2(ends[1], 1);
    execvp(argv[0], const_cast<char* const*>(argv));
    // _exit skips the exit handlers and stdio buffers inherited from the parent, which would
    // otherwise run or be written twice. The parent learns of a failed exec through the wait
    // status, 127 * 256 = 32512.
    _exit(127);
  }
  // While the parent held a write end, its reads would never reach end of file.
  close(ends[1]);
  *pid = child;
  return ends[0];
}

int host_wait_child(long pid) {
  int status = 0;
  while (waitpid(static_cast<pid_t>(pid), &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // This is the raw wait status, so an exit code of 3 comes back as 768.
  return status;
}

}  // namespace vesk
