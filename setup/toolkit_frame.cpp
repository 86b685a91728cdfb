// The toolkit's frame and install layer, its symbols, the INF, directory checks, cursor and
// message boxes.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "drive_map.h"
#include "file_util.h"
#include "registry_store.h"
#include "text_util.h"
#include "toolkit.h"
#include "toolkit_state.h"

namespace setup {

namespace {

// The frame's instance and window are fixed tokens: there is one frame per process.
HINSTANCE const FRAME_INSTANCE = reinterpret_cast<HINSTANCE>(std::uintptr_t{1});
// The tokens are only compared, never dereferenced. Both are non-null, so a null from HinstFrame
// or HwndFrame means that there is no frame.
HWND const FRAME_WINDOW = reinterpret_cast<HWND>(std::uintptr_t{2});

bool read_responses(ToolkitState& s, const std::string& path) {
  std::string text, error;
  if (!read_file(path, text, error)) {
    std::fprintf(stderr, "setup: response file: %s\n", error.c_str());
    return false;
  }
  if (!parse_responses(text, s.responses, error)) {
    std::fprintf(stderr, "setup: response file %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  // Switches to file answers only once the file has been read and parsed, starting from its first
  // response.
  s.answers_from_file = true;
  s.response_path = path;
  s.next_response = 0;
  return true;
}

bool read_arguments(ToolkitState& s, const std::vector<std::string>& arguments) {
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& arg = arguments[i];
    // A /R without a following path fails this test and is reported as an unknown argument.
    if ((equal_nocase(arg, "/R") || equal_nocase(arg, "-R")) && i + 1 < arguments.size()) {
      // The increment also steps over the path, so the loop does not take it for an argument of
      // its own.
      if (!read_responses(s, arguments[++i])) return false;
      continue;
    }
    std::fprintf(stderr, "setup: unknown argument \"%s\" (usage: setup [/R RESPONSEFILE])\n",
                 arg.c_str());
    return false;
  }
  return true;
}

// One frame at a time for a registry: a second one gets -1 from InitializeFrame.
enum class LockResult { TAKEN, HELD_ELSEWHERE, UNAVAILABLE };

// The lock file sits beside the registry file, so setups that use different registries do not
// block each other. The lock belongs to the open descriptor, which is therefore kept in the state
// until TerminateFrame closes it.
LockResult take_frame_lock(ToolkitState& s) {
  std::string path = registry_file_path() + ".lck";
  std::string error;
  if (!make_dirs(parent_folder(path), 0700, error)) return LockResult::UNAVAILABLE;
  // O_CLOEXEC keeps programs started from here from inheriting the descriptor and holding the lock
  // on. O_NOFOLLOW makes the open fail if the name is a symbolic link.
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return LockResult::UNAVAILABLE;
  // LOCK_NB returns at once instead of waiting for the other setup to finish.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return errno == EWOULDBLOCK ? LockResult::HELD_ELSEWHERE : LockResult::UNAVAILABLE;
  }
  s.lock_fd = fd;
  return LockResult::TAKEN;
}

bool valid_name_char(unsigned char c) {
  // The range test comes first because strchr would also find the terminating NUL. The backslash
  // is not listed, as FValidDir has already split the path at it. Bytes from 128 up are accepted.
  return c >= 32 && !std::strchr("<>:\"/|?*", c);
}

}  // namespace

ToolkitState& toolkit_state() {
  // Built on the first call and kept until the process ends, so the returned reference stays valid
  // throughout.
  static ToolkitState s;
  return s;
}

void print_screen_heading(const std::string& title) {
  ToolkitState& s = toolkit_state();
  std::fprintf(s.screen, "\n=== %s ===\n%s\n", s.title.c_str(), title.c_str());
}

// Returns 1 on success, 0 for bad arguments or an unusable response file, and -1 if this process
// already has a frame or another one holds the lock.
int InitializeFrame(const std::vector<std::string>& arguments) {
  ToolkitState& s = toolkit_state();
  if (s.frame) return -1;
  if (!read_arguments(s, arguments)) return 0;
  LockResult lock = take_frame_lock(s);
  // Only a lock held elsewhere stops the start. If the lock file cannot be created or locked, the
  // frame opens without one and lock_fd stays -1.
  if (lock == LockResult::HELD_ELSEWHERE) {
    std::fprintf(stderr, "setup: another setup is running\n");
    return -1;
  }
  s.frame = true;
  return 1;
}

HINSTANCE HinstFrame() {
  return toolkit_state().frame ? FRAME_INSTANCE : nullptr;
}

HWND HwndFrame() {
  return toolkit_state().frame ? FRAME_WINDOW : nullptr;
}

BOOL FInitializeInstall(HINSTANCE instance, HWND window) {
  ToolkitState& s = toolkit_state();
  if (!s.frame || instance != FRAME_INSTANCE || window != FRAME_WINDOW) return FALSE_;
  s.install = true;
  return TRUE_;
}

// Draws nothing and ignores the bitmap id; the result only tells whether the library name is the
// expected one, in any case.
BOOL FSetBitmap(LPCSTR library, int) {
  return library && equal_nocase(library, "mscuistf.dll") ? TRUE_ : FALSE_;
}

// Prints nothing itself; the title appears in the heading of the screens shown from then on.
BOOL SetWindowTextA(HWND window, LPCSTR title) {
  ToolkitState& s = toolkit_state();
  if (window != FRAME_WINDOW || !s.frame || !title) return FALSE_;
  s.title = title;
  return TRUE_;
}

// Drops the pending copies and billboards but keeps the symbols, the INF and the frame.
void TerminateInstall() {
  ToolkitState& s = toolkit_state();
  s.install = false;
  s.copy_list.clear();
  s.billboards.clear();
}

void TerminateFrame() {
  ToolkitState& s = toolkit_state();
  if (!s.frame) return;
  std::fflush(s.screen);
  // Leftover responses suggest that the run took another path than the file was written for, so
  // the first unused line is named.
  if (s.answers_from_file && s.next_response < s.responses.size()) {
    std::fprintf(stderr, "setup: response file %s: the answers from line %d on were not used\n",
                 s.response_path.c_str(), s.responses[s.next_response].line);
  }
  s.open_dialogs.clear();
  // Closing the descriptor releases the lock; the file itself stays. The reset to -1 prevents a
  // second close.
  if (s.lock_fd >= 0) close(s.lock_fd);
  s.lock_fd = -1;
  s.frame = false;
}

BOOL FOpenInf(LPCSTR path, BOOL, BOOL) {
  ToolkitState& s = toolkit_state();
  auto host = path ? host_path(path) : std::nullopt;
  if (!host) {
    std::fprintf(stderr, "setup: cannot find the INF file %s\n", path ? path : "(none)");
    return FALSE_;
  }
  std::string error;
  if (!load_inf(*host, s.inf, error)) {
    std::fprintf(stderr, "setup: INF file %s: %s\n", path, error.c_str());
    return FALSE_;
  }
  std::string folder(path);
  // Keeps the last backslash: D:\DISK1\SETUP.INF gives D:\DISK1\. Without a backslash, npos + 1
  // wraps to 0 and the folder becomes empty.
  folder.erase(folder.find_last_of('\\') + 1);
  s.symbols["STF_SRCDIR"] = folder;
  s.inf_open = true;
  return TRUE_;
}

const InfSection* InfSectionNamed(LPCSTR name) {
  ToolkitState& s = toolkit_state();
  return s.inf_open && name ? find_section(s.inf, name) : nullptr;
}

// Returns the full length of the value even when the buffer is too small: ABCDEF with size 4
// stores ABC and returns 6. A result of size or more therefore means that the text was cut. An
// unknown symbol reads as empty with length 0.
unsigned CbGetSymbolValue(LPCSTR name, LPSTR buffer, unsigned size) {
  ToolkitState& s = toolkit_state();
  auto found = name ? s.symbols.find(name) : s.symbols.end();
  std::string value = found == s.symbols.end() ? "" : found->second;
  if (buffer && size > 0) {
    size_t n = std::min<size_t>(value.size(), size - 1);
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
  }
  return static_cast<unsigned>(value.size());
}

BOOL FSetSymbolValue(LPCSTR name, LPCSTR value) {
  if (!name || !*name) return FALSE_;
  // A null value stores an empty string; the symbol is not removed.
  toolkit_state().symbols[name] = value ? value : "";
  return TRUE_;
}

BOOL FValidDir(LPCSTR dir) {
  if (!dir) return FALSE_;
  std::string_view path(dir);
  if (path.size() < 2 || path.size() > 255 || path[1] != ':') return FALSE_;
  std::string root = drive_root(path[0]);
  if (root.empty()) return FALSE_;
  // Drive C is accepted even before its host folder exists; other drives must already be there.
  if (to_upper(path.substr(0, 1)) != "C" && !is_directory(root)) return FALSE_;
  std::string_view rest = path.substr(2);
  if (rest.empty()) return TRUE_;
  if (rest.front() != '\\') return FALSE_;
  rest.remove_prefix(1);
  // One closing backslash is allowed; left in place, it would produce an empty last name and fail
  // below.
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  if (rest.empty()) return TRUE_;
  for (std::string_view name : split(rest, '\\')) {
    if (name.empty()) return FALSE_;
    for (char c : name) {
      if (!valid_name_char(static_cast<unsigned char>(c))) return FALSE_;
    }
  }
  return TRUE_;
}

int HShowWaitCursor() {
  // Returns the depth from before the call, which the caller hands back to FRestoreCursor. Nested
  // calls return 0 and then 1; restoring 1 and then 0 brings the depth back to zero.
  return toolkit_state().cursor_depth++;
}

BOOL FRestoreCursor(int previous) {
  toolkit_state().cursor_depth = previous < 0 ? 0 : previous;
  return TRUE_;
}

int MessageBoxA(HWND, LPCSTR text, LPCSTR title, UINT) {
  // Flushes the screen first, so that buffered dialog text appears before the message on stderr.
  std::fflush(toolkit_state().screen);
  std::fprintf(stderr, "setup: %s: %s\n", title ? title : "", text ? text : "");
  // Does not wait for the user; 1 is the Windows result for the OK button.
  return 1;
}

void DrainMessageQueue() {
  // The terminal has no message queue, so only the pending output is pushed out.
  std::fflush(toolkit_state().screen);
}

}  // namespace setup
