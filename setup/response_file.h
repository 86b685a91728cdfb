// Response files: the answers to the setup dialogs, in the order the dialogs come, for unattended
// installs. One answer a line: "ID EVENT [TEXT]", where ID is the dialog's number, EVENT one of
// CONTINUE, BACK, CANCEL, EXIT, and TEXT (edit dialogs only) the text typed into the dialog:
// the rest of the line, or exactly what stands between double quotes when it starts with one
// ("" is the empty text). Without TEXT the dialog's initial text stays. Blank lines and lines
// starting with ";" or "#" are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct Response {
  int dialog = 0;
  std::string event;                // upper case
  std::optional<std::string> text;  // the edited text, when given
  int line = 0;
};

// Parses response-file TEXT into OUT. Returns false with ERROR set to "line N: what is wrong".
bool parse_responses(std::string_view text, std::vector<Response>& out, std::string& error);

// True when WORD (any case) is one of the four dialog events.
bool is_dialog_event(std::string_view word);

}  // namespace setup
