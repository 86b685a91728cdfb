// Response files: one dialog answer a line.
#include "response_file.h"

#include "text_util.h"

namespace setup {

namespace {

// The accepted words; parse_line also lists them in its error message, so the two must change
// together.
const char* const EVENTS[] = {"CONTINUE", "BACK", "CANCEL", "EXIT"};

// Returns false so that a caller can set the error and leave in one statement.
bool fail(std::string& error, int line, const std::string& what) {
  error = "line " + std::to_string(line) + ": " + what;
  return false;
}

// Cuts the first blank-separated word off TEXT.
std::string_view take_word(std::string_view& text) {
  text = trim(text);
  // With no blank left, the whole text is the word and TEXT becomes empty.
  size_t end = text.find_first_of(" \t");
  std::string_view word = text.substr(0, end);
  text = end == std::string_view::npos ? std::string_view() : trim(text.substr(end));
  return word;
}

// Reads number, event and optional text: 7 continue C:\x gives dialog 7, event CONTINUE and text
// C:\x.
bool parse_line(std::string_view line, int number, Response& out, std::string& error) {
  std::string_view id = take_word(line);
  std::string_view event = take_word(line);
  out.dialog = 0;
  // Five digits at most keep std::stoi within range, and a sign is refused.
  if (id.empty() || id.size() > 5 || id.find_first_not_of("0123456789") != std::string_view::npos)
    return fail(error, number, "an answer must begin with the dialog number");
  out.dialog = std::stoi(std::string(id));
  if (!is_dialog_event(event))
    return fail(error, number, "the event must be CONTINUE, BACK, CANCEL or EXIT");
  out.event = to_upper(event);
  out.line = number;
  if (line.empty()) return true;
  if (line.front() == '"') {
    // The size test stops a single quote from serving as both ends. Inner quotes are kept as they
    // are.
    if (line.size() < 2 || line.back() != '"')
      return fail(error, number, "a quoted text must end with a quote");
    out.text = std::string(line.substr(1, line.size() - 2));
  } else {
    out.text = std::string(line);
  }
  return true;
}

}  // namespace

bool is_dialog_event(std::string_view word) {
  for (const char* event : EVENTS) {
    if (equal_nocase(word, event)) return true;
  }
  return false;
}

bool parse_responses(std::string_view text, std::vector<Response>& out, std::string& error) {
  out.clear();
  int number = 0;
  for (std::string_view raw : split(text, '\n')) {
    // Counted before blank and comment lines are skipped, so numbers match the file.
    ++number;
    std::string_view line = trim(raw);
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;
    Response response;
    // On failure OUT keeps the answers read before the bad line.
    if (!parse_line(line, number, response, error)) return false;
    out.push_back(std::move(response));
  }
  return true;
}

}  // namespace setup
