// The compile-error routine: the message with the position and the next tokens, counted.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/state.h"
#include "front/build_cmd.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// How far back the shown text of the next tokens may start.
constexpr long TOKEN_TEXT_LIMIT = 200;

// The cast matters because isspace is undefined for negative values, which a plain char above 127
// can give.
const char* skip_blanks(const char* p, const char* end) {
  while (p < end && std::isspace(static_cast<unsigned char>(*p))) p++;
  return p;
}

// "next 2 tokens \"...\"", "next token \"...\"", or what the look-ahead token is.
void describe_position(char* out, std::size_t size) {
  const FrontState& f = interp.front;
  const char* pos = f.position;
  const char* prev = f.prev_start;
  const char* older = f.prev_prev_start;
  // Two tokens are shown only when both starts are known, distinct and behind the position. With
  // starts at 20 and 26 and the position at 30, the text is bytes 20 to 29 less leading blanks. If
  // the older start is 200 or more bytes back, the previous one is tried alone.
  if (pos && older && pos > older && pos - older < TOKEN_TEXT_LIMIT && older != prev &&
      prev != pos) {
    const char* from = skip_blanks(older, pos);
    std::snprintf(out, size, "next 2 tokens \"%.*s\"", static_cast<int>(pos - from), from);
  } else if (pos && prev && pos > prev && pos - prev < TOKEN_TEXT_LIMIT) {
    const char* from = skip_blanks(prev, pos);
    std::snprintf(out, size, "next token \"%.*s\"", static_cast<int>(pos - from), from);
  } else if (f.lookahead >= 256) {
    std::snprintf(out, size, "next token ???");
  } else if (f.lookahead <= 0 || f.lookahead == 127) {
    std::snprintf(out, size, "at EOF");
  } else if (f.lookahead < 32) {
    // A control character is shown in caret form: a tab is 9, and 9 + 64 is 'I', so it prints as
    // ^I.
    std::snprintf(out, size, "next char ^%c", f.lookahead + 64);
  } else {
    std::snprintf(out, size, "next char %c", f.lookahead);
  }
}

const char* current_file_name() {
  CMD* here = interp.exec.cur_cmd;
  if (!here || !here->file_sym || !is_stab(here->file_sym)) return "-";
  return str_text(stab_scalar(here->file_sym));
}

}  // namespace

void report_error(const char* message) {
  char where[256];
  describe_position(where, sizeof where);
  const char* file = current_file_name();
  long line = interp.exec.cur_cmd ? interp.exec.cur_cmd->line : 0;
  char text[MESSAGE_SIZE];
  int n = std::snprintf(text, sizeof text, "%s in file %s at line %ld, %s\n", message, file, line,
                        where);
  // snprintf returns the length it wanted, so a cut message is noticed here. n then becomes the
  // index of the final zero byte, the last kept character becomes a newline, and the hint below
  // has no room to add anything.
  if (n < 0 || n >= static_cast<int>(sizeof text)) {
    n = static_cast<int>(sizeof text) - 1;
    text[n - 1] = '\n';
  }
  const FrontState& f = interp.front;
  if (line == f.multi_end && f.multi_start < line && f.multi_start >= 0) {
    std::snprintf(text + n, sizeof text - static_cast<std::size_t>(n),
                  "  (Might be a runaway multi-line %c%c string starting on line %ld)\n",
                  f.multi_open, f.multi_close, static_cast<long>(f.multi_start));
  }
  // While a string is being compiled, messages collect in the eval error value instead of being
  // printed.
  if (interp.front.compiling_string && interp.sym.eval_error)
    str_append_text(stab_scalar(interp.sym.eval_error), text);
  else
    warn("%s", text);
  // The first nine errors return to the caller, so one compile can report several; the tenth ends
  // in fatal.
  if (++interp.front.error_count >= 10) fatal("%s has too many errors.\n", file);
}

}  // namespace vesk
