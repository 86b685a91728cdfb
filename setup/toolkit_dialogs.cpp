// The toolkit's dialogs on the terminal: one screen per dialog, answered from the keyboard or,
// in order, from the response file.
#include <cstring>

#include "dialog_library.h"
#include "text_util.h"
#include "toolkit.h"
#include "toolkit_state.h"

namespace setup {

namespace {

// Shows each dialog as a block of text on the terminal and stores the user's reply as symbols that
// other code can read. FDoDialogExt checks the request, prints the screen and gets an answer from
// the response file or the keyboard. It then writes DLGEVENT, and for edit dialogs EditTextOut,
// into the shared toolkit state. A frame must exist first. Shown dialogs stay on the open list
// until FKillNDialogs or the end of the frame removes them.
enum class DialogKind { UNKNOWN, INFO, INFO_NO_HELP, QUIT, EDIT, MODELESS };

// The comparison with a string_view looks at the characters, not the pointers, and is
// case-sensitive. A null or unlisted name gives UNKNOWN, which FDoDialogExt refuses to show.
DialogKind kind_of(const char* procedure) {
  if (!procedure) return DialogKind::UNKNOWN;
  if (procedure == std::string_view("FInfoDlgProc")) return DialogKind::INFO;
  if (procedure == std::string_view("FInfo0DlgProc")) return DialogKind::INFO_NO_HELP;
  if (procedure == std::string_view("FQuitDlgProc")) return DialogKind::QUIT;
  if (procedure == std::string_view("FEditDlgProc")) return DialogKind::EDIT;
  if (procedure == std::string_view("FModelessDlgProc")) return DialogKind::MODELESS;
  return DialogKind::UNKNOWN;
}

std::string symbol(const char* name) {
  // Uses find rather than operator[], so that reading an unset symbol does not create it.
  const auto& symbols = toolkit_state().symbols;
  auto found = symbols.find(name);
  return found == symbols.end() ? "" : found->second;
}

void print_body(const DialogText& text) {
  FILE* out = toolkit_state().screen;
  for (std::string_view line : split(text.body, '\n')) {
    // A string_view has no terminating NUL, so the precision limits the output to this one line.
    std::fprintf(out, "  %.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void show_screen(const DialogText& text) {
  print_screen_heading("[dialog " + std::to_string(text.id) + "] " + text.title);
  print_body(text);
}

// Reads one line from the keyboard without its line end; false at the end of input.
bool read_line(std::string& line) {
  FILE* in = toolkit_state().keyboard;
  line.clear();
  char buffer[512];
  // fgets returns at most 511 characters at a time, so a longer line is joined from several
  // pieces.
  while (std::fgets(buffer, sizeof buffer, in)) {
    line += buffer;
    if (!line.empty() && line.back() == '\n') {
      line.pop_back();
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
  // A last line without a line end still counts as input; only an empty rest means the end.
  return !line.empty();
}

// What either source of answers fills in. An unset text means that an edit dialog keeps its
// initial text.
struct Answer {
  std::string event;
  std::optional<std::string> text;
};

// Responses are used strictly in order: the next one must name the dialog on the screen, and
// nothing is skipped to find a match.
bool answer_from_file(int id, bool edit, Answer& answer) {
  ToolkitState& s = toolkit_state();
  if (s.next_response >= s.responses.size()) {
    std::fprintf(stderr, "setup: response file %s has no answer for dialog %d\n",
                 s.response_path.c_str(), id);
    return false;
  }
  const Response& r = s.responses[s.next_response];
  if (r.dialog != id) {
    std::fprintf(stderr,
                 "setup: response file %s, line %d answers dialog %d, but dialog %d is showing\n",
                 s.response_path.c_str(), r.line, r.dialog, id);
    return false;
  }
  if (r.text && !edit) {
    std::fprintf(stderr, "setup: response file %s, line %d: dialog %d takes no text\n",
                 s.response_path.c_str(), r.line, id);
    return false;
  }
  // Advances only after every check has passed, so a refused response still counts as unused when
  // TerminateFrame reports the leftovers.
  ++s.next_response;
  answer.event = r.event;
  answer.text = r.text;
  std::fprintf(s.screen, "  > %s%s%s\n", r.event.c_str(), r.text ? " " : "",
               r.text ? r.text->c_str() : "");
  return true;
}

// The order must match the numbers in ask_event's menu: '3' - '1' is 2, which picks CANCEL.
const char* const CHOICES[] = {"CONTINUE", "BACK", "CANCEL", "EXIT"};

bool ask_event(int help_id, Answer& answer) {
  ToolkitState& s = toolkit_state();
  for (;;) {
    std::fprintf(s.screen,
                 "  1 Continue  2 Back  3 Cancel  4 Exit%s [1]: ", help_id ? "  H Help" : "");
    std::fflush(s.screen);
    std::string line;
    if (!read_line(line)) {
      std::fprintf(stderr, "\nsetup: the input ended before the dialog was answered\n");
      return false;
    }
    std::string_view choice = trim(line);
    // Enter alone takes the default shown in brackets, CONTINUE.
    if (choice.empty()) choice = "1";
    if (choice.size() == 1 && choice[0] >= '1' && choice[0] <= '4') {
      answer.event = CHOICES[choice[0] - '1'];
      return true;
    }
    // An event may also be typed by name; it is stored in upper case, like the entries of CHOICES.
    if (is_dialog_event(choice)) {
      answer.event = to_upper(choice);
      return true;
    }
    const DialogText* help = help_id ? find_dialog_text("mscuistf.dll", help_id) : nullptr;
    if (help && (choice == "h" || choice == "H")) {
      // Help is printed without joining open_dialogs, so FKillNDialogs does not count it; the menu
      // then comes up again.
      show_screen(*help);
      continue;
    }
    std::fprintf(s.screen, "  Please choose 1, 2, 3 or 4.\n");
  }
}

bool answer_from_keyboard(const DialogText& text, bool edit, const std::string& initial,
                          int help_id, Answer& answer) {
  if (edit) {
    std::fprintf(toolkit_state().screen, "  %s [%s]: ", text.field, initial.c_str());
    std::fflush(toolkit_state().screen);
    std::string line;
    if (!read_line(line)) {
      std::fprintf(stderr, "\nsetup: the input ended before the dialog was answered\n");
      return false;
    }
    // An empty line leaves the text unset, and FDoDialogExt then falls back to the initial text.
    if (!line.empty()) answer.text = line;
  }
  return ask_event(help_id, answer);
}

}  // namespace

BOOL FDoDialogExt(HWND parent, LPCSTR library, int id, LPCSTR procedure, int help_id,
                  LPCSTR help_procedure) {
  ToolkitState& s = toolkit_state();
  const DialogText* text = library ? find_dialog_text(library, id) : nullptr;
  DialogKind kind = kind_of(procedure);
  // An unknown library, id or procedure is refused before anything is printed or recorded.
  if (!s.frame || parent != HwndFrame() || !text || kind == DialogKind::UNKNOWN) {
    std::fprintf(stderr, "setup: dialog %d of %s cannot be shown\n", id,
                 library ? library : "(none)");
    return FALSE_;
  }
  // Help is offered only through the one help procedure known here; zero turns it off in
  // ask_event.
  if (help_id && (!help_procedure || std::strcmp(help_procedure, "FHelpDlgProc") != 0)) help_id = 0;
  if (kind == DialogKind::INFO_NO_HELP) help_id = 0;
  s.open_dialogs.push_back(id);
  show_screen(*text);
  // A modeless dialog asks nothing, so it uses up no response and DLGEVENT keeps its earlier
  // value.
  if (kind == DialogKind::MODELESS) return TRUE_;
  bool edit = kind == DialogKind::EDIT;
  std::string initial = edit ? symbol("EditTextIn") : "";
  // The keyboard path shows the field in its prompt; with a response file it has to be printed
  // here.
  if (edit && s.answers_from_file)
    std::fprintf(s.screen, "  %s: %s\n", text->field, initial.c_str());
  Answer answer;
  bool answered = s.answers_from_file ? answer_from_file(id, edit, answer)
                                      : answer_from_keyboard(*text, edit, initial, help_id, answer);
  // Without an answer, neither symbol is changed, but the dialog stays on the open list.
  if (!answered) return FALSE_;
  if (edit) FSetSymbolValue("EditTextOut", answer.text ? answer.text->c_str() : initial.c_str());
  FSetSymbolValue("DLGEVENT", answer.event.c_str());
  return TRUE_;
}

// Closes the most recently opened dialogs. With three open, a count of 2 leaves the first; a count
// of 3 or more, or a negative one, closes all.
BOOL FKillNDialogs(int count) {
  auto& open = toolkit_state().open_dialogs;
  if (count < 0 || static_cast<size_t>(count) >= open.size()) {
    open.clear();
  } else {
    open.resize(open.size() - static_cast<size_t>(count));
  }
  return TRUE_;
}

}  // namespace setup
