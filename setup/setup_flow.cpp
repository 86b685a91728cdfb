// The installer's run: start-up, the question sequence with its loops, the installation steps in
// order, and the fatal-error path that shows its notice at most once.
#include "setup_flow.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "command_line.h"
#include "drive_map.h"
#include "file_util.h"
#include "install_layout.h"
#include "library.h"
#include "profile.h"
#include "program_start.h"
#include "registry_access.h"
#include "registry_store.h"
#include "server_config.h"
#include "text_util.h"
#include "toolkit.h"

namespace setup {

namespace {

// Takes the installer from its first toolkit call to its exit status. One Setup object travels
// through start_up, ask_questions and install; the questions fill its fields and the installation
// reads them. Text passes to and from the dialogs through toolkit symbols: EditTextIn is set
// before a dialog, DLGEVENT and EditTextOut are read after it. Once the frame and install layer
// are up, every ending goes through end_run or fatal_path, which shut the toolkit down, release
// the registry and throw SetupEnd, so no later step runs.
constexpr const char* TITLE = "CORV Labs Tavrel Server V1.01 Setup";
constexpr const char* DIALOG_LIBRARY = "mscuistf.dll";
constexpr const char* PROGRAM_GROUP = "Tavrel WWW Server";
constexpr const char* ODBC_DRIVER = "Microsoft Access Driver (*.mdb)";
constexpr const char* PLACEHOLDER_SERVER = "www.example.com";
constexpr const char* PLACEHOLDER_ADDRESS = "webmaster@example.com";
// Lengths are compared with >=, which leaves room for a NUL: a path of 255 characters passes and
// one of 256 does not.
constexpr unsigned PATH_BUFFER = 256;
// Handed to get_symbol as the buffer size, NUL included, so 254 bytes fit and a text of 255 takes
// the fatal path.
constexpr unsigned TEXT_LIMIT = 255;
constexpr unsigned EVENT_BUFFER = 16;
constexpr int HELP_DIALOG = 900;

// These are also the dialog numbers that the answers in a response file name.
enum DialogId {
  WELCOME = 100,
  QUIT = 200,
  DESTINATION = 300,
  FATAL_NOTICE = 400,
  SERVER_NAME = 500,
  ADMIN_ADDRESS = 1000,
  BOARD = 5000,
  BAD_DESTINATION = 6400,
};

// OTHER stands for any event modal_dialog does not recognize. The welcome, quit and fatal dialogs
// then ask again, while the edit questions go on to read the text.
enum class Event { PROCEED, BACK, CANCEL, EXIT, OTHER };

// Thrown to end the run with STATUS once the toolkit has been shut down; caught in run_setup.
struct SetupEnd {
  int status;
};

struct Setup {
  std::string medium_directory;  // always ends in "\"
  std::string source_directory;
  // The default offered by the first destination dialog. It is replaced only once a directory has
  // been accepted, so a refused text does not change what is offered next.
  std::string destination = "C:\\TAVREL\\";
  std::string server_name;
  std::string admin_address;
  // Set before the fatal notice is shown, so that a failure while showing it cannot start a second
  // notice.
  bool fatal_flag = false;
  RegistryApi registry;
};

// Declared ahead because check and get_symbol call it, while it calls them in turn through
// modal_dialog.
[[noreturn]] void fatal_path(Setup& s);

// Every toolkit wrapper that gets a failure goes to the fatal-error path.
void check(Setup& s, BOOL ok) {
  if (!ok) fatal_path(s);
}

std::string get_symbol(Setup& s, const char* name, unsigned size) {
  std::vector<char> buffer(size);
  // The toolkit returns the value's whole length, so a result equal to SIZE already means that the
  // text was cut to make room for the NUL.
  if (CbGetSymbolValue(name, buffer.data(), size) >= size) {
    MessageBoxA(HwndFrame(), "Buffer Overflow", "MS-Setup Error", MB_ICONHAND);
    fatal_path(s);
  }
  return buffer.data();
}

// Shows modal dialog ID, closes it and returns its event (by the sum of its first two codes).
Event modal_dialog(Setup& s, int id, const char* procedure, bool help) {
  DrainMessageQueue();
  check(s, FDoDialogExt(HwndFrame(), DIALOG_LIBRARY, id, procedure, help ? HELP_DIALOG : 0,
                        help ? "FHelpDlgProc" : nullptr));
  // The event is read before the dialog is closed. With a 16-byte buffer, an event name of 16 or
  // more characters goes to the fatal path.
  std::string event = get_symbol(s, "DLGEVENT", EVENT_BUFFER);
  check(s, FKillNDialogs(1));
  int sum = 0;
  // The first two letters tell the events apart: "CO" is 67 + 79 = 146, "BA" is 66 + 65 = 131,
  // "CA" is 67 + 65 = 132 and "EX" is 69 + 88 = 157. An event name shorter than two letters adds
  // what it has and ends up as OTHER.
  for (size_t i = 0; i < event.size() && i < 2; ++i) sum += static_cast<unsigned char>(event[i]);
  switch (sum) {
    case 146: return Event::PROCEED;
    case 131: return Event::BACK;
    case 132: return Event::CANCEL;
    case 157: return Event::EXIT;
    default: return Event::OTHER;
  }
}

// Ends the run without a notice, for a chosen quit, a finished installation or an unusable
// registry library. The shutdown happens before the throw, so the handler in run_setup only has to
// return the status.
[[noreturn]] void end_run(Setup& s, int status) {
  TerminateInstall();
  TerminateFrame();
  release_registry(s.registry);
  throw SetupEnd{status};
}

[[noreturn]] void fatal_path(Setup& s) {
  // The calls inside can fail and come back here through check. The second entry finds the flag
  // set, skips the notice, shuts down and throws, which also leaves the first entry.
  if (!s.fatal_flag) {
    s.fatal_flag = true;
    check(s, FKillNDialogs(-1));
    for (;;) {
      Event e = modal_dialog(s, FATAL_NOTICE, "FInfo0DlgProc", false);
      if (e == Event::PROCEED || e == Event::CANCEL) break;
    }
  }
  TerminateFrame();
  TerminateInstall();
  release_registry(s.registry);
  throw SetupEnd{EXIT_FATAL};
}

// Quit confirmation: proceed or cancel go back to the asking dialog; exit ends setup.
void confirm_quit(Setup& s) {
  for (;;) {
    Event e = modal_dialog(s, QUIT, "FQuitDlgProc", true);
    if (e == Event::PROCEED || e == Event::CANCEL) return;
    if (e == Event::EXIT) {
      // The result is not checked, so a failure to close the dialogs cannot turn a chosen quit
      // into a fatal error.
      FKillNDialogs(-1);
      end_run(s, EXIT_DONE);
    }
  }
}

// ---- start-up ----

std::string current_directory() {
  std::vector<char> buffer(4096);
  while (!getcwd(buffer.data(), buffer.size())) {
    // Only a buffer that is too small is worth another try, with 4096, then 8192 bytes and so on.
    // Any other error returns the empty text directly, since with_backslash would turn it into "\"
    // and start_up tests for empty.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
  // Host names are bytes already, so the OEM-to-ANSI step leaves them as they are.
  return with_backslash(windows_path_of(buffer.data()));
}

// The order matters: the frame comes first, then the install layer, then the registry, and the INF
// last. Until both toolkit layers are up, failures throw EXIT_NO_FRAME directly, as there is no
// frame to show a notice in.
void start_up(Setup& s, const std::vector<std::string>& arguments) {
  if (HwndFrame()) throw SetupEnd{EXIT_NO_FRAME};
  int instance = InitializeFrame(arguments);
  if (instance == -1) throw SetupEnd{EXIT_NO_FRAME};
  // Both layers are ended even if only one or neither started.
  if (instance == 0 || !FInitializeInstall(HinstFrame(), HwndFrame())) {
    TerminateInstall();
    TerminateFrame();
    throw SetupEnd{EXIT_NO_FRAME};
  }
  s.medium_directory = current_directory();
  std::string error;
  // A registry library that cannot be loaded has its own exit status and is reported on stderr,
  // not through the fatal notice.
  if (!load_registry(s.registry, error)) {
    std::fprintf(stderr, "setup: %s\n", error.c_str());
    end_run(s, EXIT_NO_REGISTRY);
  }
  if (s.medium_directory.empty() || s.medium_directory.size() >= PATH_BUFFER) {
    std::fprintf(stderr, "setup: the current directory cannot be used as the setup medium\n");
    fatal_path(s);
  }
  check(s, FSetBitmap(DIALOG_LIBRARY, 1));
  check(s, SetWindowTextA(HwndFrame(), TITLE));
  check(s, FOpenInf((s.medium_directory + "setup.inf").c_str(), 1, 0));
  // FOpenInf defines this symbol, so it can only be read after the INF is open.
  s.source_directory = get_symbol(s, "STF_SRCDIR", TEXT_LIMIT);
}

// ---- questions ----

void ask_welcome(Setup& s) {
  for (;;) {
    Event e = modal_dialog(s, WELCOME, "FInfoDlgProc", true);
    if (e == Event::PROCEED) return;
    // When confirm_quit returns, the user chose to stay, and the loop shows the welcome dialog
    // again. Back does the same without the confirmation.
    if (e == Event::CANCEL || e == Event::EXIT) confirm_quit(s);
  }
}

// An edit question: back or cancel keep STORED; any other event but exit stores the text.
void ask_text(Setup& s, int id, const char* placeholder, std::string& stored) {
  for (;;) {
    // Set again on every pass, so after a declined quit the dialog opens with the placeholder and
    // not with the text typed before.
    check(s, FSetSymbolValue("EditTextIn", placeholder));
    check(s, FSetSymbolValue("EditFocus", "END"));
    Event e = modal_dialog(s, id, "FEditDlgProc", true);
    if (e == Event::EXIT) {
      confirm_quit(s);
      continue;
    }
    if (e != Event::BACK && e != Event::CANCEL) stored = get_symbol(s, "EditTextOut", TEXT_LIMIT);
    return;
  }
}

// The "subdirectory\name" of every file the copy list will hold.
std::vector<std::string> copied_file_paths() {
  std::vector<std::string> paths;
  for (const CopySection& c : COPY_SECTIONS) {
    const InfSection* section = InfSectionNamed(c.section);
    if (!section) continue;
    for (const InfEntry& e : section->entries) {
      // Keeps the part after the last separator, as the copy list does: "bin\tavrel.exe" gives
      // "tavrel.exe". Without a separator find_last_of returns npos, and npos + 1 wraps to 0, so
      // the whole value is used.
      paths.push_back(c.subdirectory + e.value.substr(e.value.find_last_of("\\/") + 1));
    }
  }
  return paths;
}

// True when the host folders behind the Windows paths are the same or one holds the other:
// a drive mapped into the medium must not let the medium be overwritten.
bool same_host_tree(const std::string& destination, const std::string& source) {
  auto to = host_path(destination);
  auto from = host_path(source);
  if (!to || !from) return false;
  std::error_code ec;
  // The weak form accepts a path whose last parts do not exist yet, as is usual for a new
  // destination, and resolves links in the part that does.
  std::filesystem::path a = std::filesystem::weakly_canonical(*to, ec);
  if (ec) return false;
  std::filesystem::path b = std::filesystem::weakly_canonical(*from, ec);
  if (ec) return false;
  auto [end_b, end_a] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
  return end_b == b.end();
}

bool destination_refused(Setup& s, const std::string& text) {
  // The cheap checks of form come first; the comparisons below rely on a well-formed absolute
  // path.
  if (text.empty() || !FValidDir(text.c_str())) return true;
  std::string dir = with_backslash(text);
  if (same_windows_path(dir, s.source_directory) || same_windows_path(dir, s.medium_directory))
    return true;
  if (windows_path_inside(dir, s.source_directory)) return true;
  if (same_host_tree(dir, s.source_directory)) return true;
  // The limit applies to the longest path built from the directory, not to the directory alone, so
  // a short enough directory can still be refused because of a long file name below it.
  return longest_derived_length(dir, copied_file_paths()) >= PATH_BUFFER;
}

// Returns true when a destination was accepted; false to restart at the server name.
bool ask_destination(Setup& s) {
  for (;;) {
    std::string shown = s.destination;
    // Shows "C:\TAVREL\" as "C:\TAVREL"; with_backslash restores the ending when the answer is
    // stored. The size test keeps a lone backslash from becoming empty.
    if (shown.size() > 1 && shown.back() == '\\') shown.pop_back();
    check(s, FSetSymbolValue("EditTextIn", shown.c_str()));
    check(s, FSetSymbolValue("EditFocus", "END"));
    Event e = modal_dialog(s, DESTINATION, "FEditDlgProc", true);
    if (e == Event::EXIT) {
      confirm_quit(s);
      continue;
    }
    if (e == Event::BACK || e == Event::CANCEL) return false;
    std::string text = get_symbol(s, "EditTextOut", TEXT_LIMIT);
    if (destination_refused(s, text)) {
      // The event of this notice does not matter: whatever closes it, the question is asked again.
      modal_dialog(s, BAD_DESTINATION, "FInfo0DlgProc", false);
      continue;
    }
    s.destination = with_backslash(text);
    return true;
  }
}

void ask_questions(Setup& s) {
  ask_welcome(s);
  // Back or cancel at the destination repeats both text questions, but not the welcome dialog.
  do {
    ask_text(s, SERVER_NAME, PLACEHOLDER_SERVER, s.server_name);
    ask_text(s, ADMIN_ADDRESS, PLACEHOLDER_ADDRESS, s.admin_address);
  } while (!ask_destination(s));
}

// ---- installation ----

void copy_files(Setup& s) {
  int cursor = HShowWaitCursor();
  // The list has to be emptied before the sections are added, or files from an earlier list would
  // be copied too.
  ResetCopyList();
  for (const CopySection& c : COPY_SECTIONS) {
    check(s, FAddSectionFilesToCopyList(c.section, s.source_directory.c_str(),
                                        (s.destination + c.subdirectory).c_str()));
  }
  // Four entries of equal weight give each billboard a quarter of the copying time.
  for (int i = 0; i < 4; ++i)
    check(s, FAddToBillboardList(DIALOG_LIBRARY, BOARD, "FModelessDlgProc", 5));
  check(s, ProSetPos(155, 130));
  FRestoreCursor(cursor);
  int grc = GrcCopyFilesInCopyList(HinstFrame());
  // Any positive code ends the run here, GRC_USER_QUIT (48) included, so no registry value is
  // written after an incomplete copy.
  if (grc == GRC_USER_QUIT || grc > 0) fatal_path(s);
}

void write_configuration(Setup& s) {
  ServerSettings settings = read_server_settings(
      InfSectionNamed("Users"), InfSectionNamed("Groups"), InfSectionNamed("Settings"));
  write_server_config(s.registry, ServerAnswers{s.destination, s.server_name, s.admin_address},
                      settings);
}

// Makes a private folder for temporary files; "" when none can be made.
std::string make_temporary_folder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/setup-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return mkdtemp(name.data()) ? std::string(name.data()) : "";
}

// The medium's odbc.inf is never changed: the database path goes into a private copy, which
// the ODBC installer then reads. Failures are reported and otherwise ignored.
void register_data_source(Setup& s) {
  std::string folder = make_temporary_folder();
  auto medium_inf = host_path(s.source_directory + "odbc.inf");
  std::string copy = folder + "/odbc.inf";
  std::string error;
  // The tests run left to right, so nothing is copied without a folder, where the target would be
  // "/odbc.inf" in the root.
  if (folder.empty() || !medium_inf || !copy_file_replacing(*medium_inf, copy, error)) {
    std::fprintf(stderr, "setup: the ODBC data source was not registered: %s\n",
                 folder.empty() ? "no temporary folder" : error.c_str());
    if (!folder.empty()) rmdir(folder.c_str());
    return;
  }
  std::string windows_copy = windows_path_of(copy);
  // Has to come before the installer call below, which reads the database path from this copy.
  WritePrivateProfileStringA("CorvDtb", "DBQ", database_path(s.destination).c_str(),
                             windows_copy.c_str());
  HMODULE installer = LoadLibraryA("ODBCCP32.DLL");
  auto install = reinterpret_cast<InstallOdbcFn>(GetProcAddressByOrdinal(installer, 10));
  if (!install ||
      !install(nullptr, windows_copy.c_str(), s.source_directory.c_str(), ODBC_DRIVER)) {
    std::fprintf(stderr, "setup: the ODBC data source was not registered%s%s\n",
                 installer ? "" : ": ", installer ? "" : last_library_error().c_str());
  }
  if (installer) FreeLibrary(installer);
  // The file goes first, because rmdir removes only an empty folder.
  unlink(copy.c_str());
  rmdir(folder.c_str());
}

void create_program_group(Setup& s) {
  // The group has to exist before items are added to it.
  check(s, FCreateProgManGroup(PROGRAM_GROUP, "", 1));
  check(s, FShowProgManGroup(PROGRAM_GROUP, 1, 1));
  check(s, FCreateProgManItem(PROGRAM_GROUP, "Tavrel WWW Server",
                              program_command(s.destination, "tavrel.exe").c_str(), 1024));
  check(s, FCreateProgManItem(PROGRAM_GROUP, "Tavrel Control Panel",
                              program_command(s.destination, "tcontrol.exe").c_str(), 1024));
}

void install(Setup& s) {
  copy_files(s);
  // This board is modeless, so the call returns at once and the board stays up during the steps
  // below, until FKillNDialogs(1) closes it.
  check(s, FDoDialogExt(HwndFrame(), DIALOG_LIBRARY, BOARD, "FModelessDlgProc", 0, nullptr));
  int cursor = HShowWaitCursor();
  write_configuration(s);
  register_data_source(s);
  create_program_group(s);
  WinExec(quote_command_path(s.source_directory + "wsockupd.exe").c_str(), SW_HIDE);
  FRestoreCursor(cursor);
  FKillNDialogs(1);
  std::printf("\nThe Tavrel WWW Server is installed in %s.\nIts configuration is in %s.\n",
              s.destination.c_str(), registry_file_path().c_str());
  // A successful run also leaves by SetupEnd, here with EXIT_DONE, so install does not return
  // normally.
  end_run(s, EXIT_DONE);
}

}  // namespace

int run_setup(const std::vector<std::string>& arguments) {
  Setup s;
  // Only SetupEnd is caught; any other exception leaves run_setup without the toolkit shutdown.
  try {
    start_up(s, arguments);
    ask_questions(s);
    install(s);
  } catch (const SetupEnd& end) {
    std::fflush(stdout);
    return end.status;
  }
  return EXIT_DONE;
}

}  // namespace setup
