// Quoted strings, numbers, here-documents and `<...>` input constructs.
#include "front/quote.h"

#include <cstdlib>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "io/fileio.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Turns the literals of a script into operand nodes: numbers, quoted strings, here-documents and
// angle-bracket input. scan_string is the way in; it picks a scanner by the first characters,
// leaves the node in lex.value.arg and returns the position where lexing goes on. Quoted text is
// handled twice: read_delimited first collects it raw, across lines if need be, then rewrite_text
// resolves the escapes in place and decides whether interpolation is left for later. A
// here-document also replaces the lexer's line buffer, so pointers into the old line are stale
// after it.
const char STRING_KEEP[] = "\\$@nrtfbeacx0123456789[{]}lLuUE";
// Includes metacharacters such as `.`, `*` and `|`, whose backslash matters in a pattern, and
// leaves out the case escapes `l`, `L`, `u`, `U` and `E`.
const char PATTERN_KEEP[] = "\\.^$@dDwWsSbB+*?|()-nrtfeaxc0123456789[{]}";

namespace {

// Each use overwrites the last. copy_reference puts variable names here too, so scan_here_doc
// copies its terminator out before the body is rewritten.
NameBuffer scan_buffer;  // digits of a number, the text of `<...>`, a here-document terminator

// The node keeps the pointer itself, so a caller that holds the value in a HeldValue must let go
// of it.
ARG* item_node(int kind, STRVAL* value) {
  ARG* node = empty_node(1);
  node[0].type = O_ITEM;
  node[1].type = static_cast<uint16_t>(kind);
  node[1].ptr.str = value;
  return node;
}

ARG* symbol_item(int kind, STAB* stab) {
  ARG* node = empty_node(1);
  node[0].type = O_ITEM;
  node[1].type = static_cast<uint16_t>(kind);
  node[1].ptr.stab = stab;
  return node;
}

void count_newlines(const char* p, const char* end) {
  // Newlines are counted here just for a string being compiled, where many lines lie in one
  // buffer; script file text arrives through read_next_line.
  if (lex.script_file) return;
  for (; p < end; p++)
    if (*p == '\n') count_line();
}

[[noreturn]] void eof_in_string(uint16_t start_line) {
  // The message should point at the line where the literal opened, not at the end of the input.
  interp.exec.cur_cmd->line = start_line;
  fatal("EOF in string");
}

// Reads the text after an opening delimiter up to close into value, reading further script
// lines as needed; returns the position after the closing delimiter.
char* read_delimited(STRVAL* value, char* from, int close, const char* keep, uint16_t start_line) {
  for (;;) {
    char* end = lex.buf_end;
    // Stops at the closing delimiter, or at end when this line has none; what was read so far is
    // kept in value.
    char* q = const_cast<char*>(str_append_until(value, from, end, close, keep));
    count_newlines(from, q);
    if (q < end) return q + 1;
    // A string being compiled has no further lines, so running out of text there is an error at
    // once.
    if (!lex.script_file || !read_next_line()) eof_in_string(start_line);
    // The new line may lie elsewhere in memory, so both from and, at the top of the loop, end are
    // fetched again.
    from = lex.pos;
  }
}

void shrink(STRVAL* value) {
  // Up to 5 spare bytes are tolerated: a text of length 10 is cut to 11 bytes once its capacity
  // exceeds 16.
  if (value->text && value->capacity > value->length + 1u + 5u) {
    value->text = static_cast<char*>(mem_realloc(value->text, value->length + 1u));
    value->capacity = static_cast<uint16_t>(value->length + 1u);
  }
}

bool is_variable_start(const char* s, const char* e, bool always_dollar) {
  // A sign at the very end of the text is an ordinary character.
  if (s + 1 >= e) return false;
  if (*s == '@') return true;
  // In patterns and replacements `$)` and `$|` are no variables, so both dollars in `(a$|b$)`
  // remain end anchors.
  return *s == '$' && (always_dollar || (s[1] != ')' && s[1] != '|'));
}

bool in_list(const char* list, int c) {
  // strchr would also find the list's final zero, hence the test for c.
  return c != 0 && strchr(list, c) != nullptr;
}

// Whether the text needs interpolation; in replacements `\1` is turned into `$1` on the way.
bool needs_interpolation(char* t, char* e, bool always_dollar, bool digit_dollar) {
  bool needed = false;
  for (char* s = t; s < e; s++) {
    if (*s == '\\' && s + 1 < e) {
      // This changes the text although the function looks like a mere test. `\1` becomes `$1`, but
      // `\12` is left alone and later read as octal.
      if (digit_dollar && s[1] >= '1' && s[1] <= '9' && !(s + 2 < e && is_digit(s[2]))) {
        *s = '$';
        needed = true;
        continue;
      }
      // Case escapes are carried out during interpolation, so they call for it even when no
      // variable occurs.
      if (in_list("lLuUE", s[1])) needed = true;
      // Skips the escaped character, so that `\$` does not count as a variable and `\\` does not
      // escape what follows it.
      s++;
      continue;
    }
    if (is_variable_start(s, e, always_dollar)) needed = true;
  }
  return needed;
}

// Copies a variable reference unchanged, creating the symbols the program will need.
char* copy_reference(char* s, char* e, char** dp) {
  char* d = *dp;
  // In `$#name` the dollar is copied ahead, so that the identifier scan starts at `#` as it would
  // at a sigil.
  if (s[0] == '$' && s + 2 < e && s[1] == '#' && (is_alpha(s[2]) || s[2] == '_')) *d++ = *s++;
  char* after = scan_identifier(s, e, &scan_buffer, nullptr);
  const char* name = scan_buffer.text;
  // A scalar name creates its symbol at once; of the `@` names, just these four special arrays are
  // created here.
  if (*s == '$') {
    stab_lookup(name, 1);
  } else if (*s == '@' && (!strcmp(name, "ARGV") || !strcmp(name, "ENV") || !strcmp(name, "SIG") ||
                           !strcmp(name, "INC"))) {
    stab_array(stab_lookup(name, 1));
  }
  // Source and target share one buffer and may overlap, which memcpy would not allow.
  memmove(d, s, static_cast<size_t>(after - s));
  *dp = d + (after - s);
  return after;
}

// An escape that yields the byte b; in a text that interpolates, `$`, `@` and `\` stay literal.
void put_escaped(char** dp, int b, bool interpolates) {
  // In an interpolating text `\x24` comes out as `\$`; a bare `$` would start a variable in the
  // next reading.
  if (interpolates && (b == '$' || b == '@' || b == '\\')) *(*dp)++ = '\\';
  *(*dp)++ = static_cast<char>(b);
}

int simple_escape(int c) {
  switch (c) {
    case 'b': return 8;
    case 'n': return '\n';
    case 'r': return '\r';
    case 'f': return '\f';
    case 't': return '\t';
    case 'e': return 27;
    case 'a': return 7;
    default: return -1;
  }
}

// One backslash sequence at s (s + 1 < e); returns the position after it.
char* rewrite_escape(char* s, char* e, char** dp, bool interpolates, const char* keep) {
  int c = static_cast<unsigned char>(s[1]);
  int used = 0;
  if (c == 'x') {
    // At most two digits are read, fewer near the end of the text: `\x41` gives the byte 65 and
    // moves on by 4.
    int room = static_cast<int>(e - (s + 2));
    long v = static_cast<long>(read_hex(s + 2, room < 2 ? room : 2, &used));
    put_escaped(dp, static_cast<int>(v & 0xFF), interpolates);
    return s + 2 + used;
  }
  if (c >= '0' && c <= '7') {
    int room = static_cast<int>(e - (s + 1));
    // Up to three digits, cut to one byte: `\101` gives 65, and `\777`, which is 511, gives 255.
    long v = read_octal(s + 1, room < 3 ? room : 3, &used);
    put_escaped(dp, static_cast<int>(v & 0xFF), interpolates);
    return s + 1 + used;
  }
  if (c == 'c') {
    // Reading s[2] needs a character after `\c`; rewrite_text checks that before calling. `\ca` is
    // raised to `A`, 65, and flipping bit 0x40 gives 1.
    int x = static_cast<unsigned char>(s[2]);
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    put_escaped(dp, x ^ 0x40, interpolates);
    return s + 3;
  }
  int b = simple_escape(c);
  if (b >= 0) {
    put_escaped(dp, b, interpolates);
    return s + 2;
  }
  // The backslash stays for the interpolation compiler if the character is in keep, or in any case
  // when keep is null. Without interpolation it is dropped, so `\$` becomes `$`.
  if (interpolates && (!keep || in_list(keep, c))) *(*dp)++ = '\\';
  *(*dp)++ = static_cast<char>(c);
  return s + 2;
}

// The second reading of a text: escapes become their bytes, variable references are kept for
// the interpolation compiler. Returns the kind: a DOUBLE text without interpolation is SINGLE.
int rewrite_text(STRVAL* value, int kind, bool always_dollar, bool digit_dollar, const char* keep) {
  char* t = value->text;
  char* e = t + value->length;
  // Settled for the whole text before anything is copied, because a variable near the end changes
  // how earlier escapes are written. Backtick text counts as interpolating even without variables.
  bool interpolates = kind == A_BACKTICK || needs_interpolation(t, e, always_dollar, digit_dollar);
  // The output grows over the input. That works because no step writes more bytes than it reads,
  // so d does not pass s.
  char* d = t;
  char* s = t;
  while (s < e) {
    if (interpolates && is_variable_start(s, e, always_dollar)) {
      s = copy_reference(s, e, &d);
    } else if (*s == '\\' && s + 1 < e && !(s[1] == 'c' && s + 2 >= e)) {
      s = rewrite_escape(s, e, &d, interpolates, keep);
    } else if (*s == '\\') {
      // A trailing `\` or `\c` stays as it is and ends the walk.
      size_t n = static_cast<size_t>(e - s);
      memmove(d, s, n);
      d += n;
      break;
    } else {
      *d++ = *s++;
    }
  }
  value->length = static_cast<uint16_t>(d - t);
  t[value->length] = '\0';
  if (kind == A_DOUBLE && !interpolates) return A_SINGLE;
  return kind;
}

char* scan_number(char* p) {
  char* end = lex.buf_end;
  // A leading zero means octal or hex unless a point follows, so `0.5` is read as a decimal.
  if (*p == '0' && !(p + 1 < end && p[1] == '.')) {
    char* s = p + 1;
    int shift = 3;
    if (s < end && *s == 'x') {
      shift = 4;
      s++;
    }
    uint32_t v = 0;
    for (; s < end; s++) {
      int c = static_cast<unsigned char>(*s);
      if (c == '_') continue;
      int digit;
      if (is_digit(c))
        digit = c - '0';
      else if (shift == 4 && c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (shift == 4 && c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        break;
      // The digit is reported but still consumed, so the rest of the number is not left behind as
      // a separate token.
      if (shift == 3 && digit > 7) report_error("Illegal octal digit");
      // `0x1F` goes 1, then 1 * 16 + 15 = 31; `017` goes 1, then 1 * 8 + 7 = 15.
      v = (v << shift) + static_cast<uint32_t>(digit);
    }
    lex.value.arg = number_item(v);
    return s;
  }
  NameBuffer& b = scan_buffer;
  name_reserve(&b, static_cast<uint32_t>(end - p));
  uint32_t n = 0;
  char* s = p;
  auto digits = [&]() {
    // Underscores are skipped, so `1_000` is stored as `1000`.
    for (; s < end && (is_digit(*s) || *s == '_'); s++)
      if (*s != '_') b.text[n++] = *s;
  };
  digits();
  if (s < end && *s == '.') {
    int next = s + 1 < end ? s[1] : 0;
    // The point joins the number only before one of these characters. In `1..5` another point
    // follows, so the number ends at 1 and the range operator stays intact.
    if (is_digit(next) || next == 'e' || next == 'E' || next == ' ' || next == ';') {
      b.text[n++] = *s++;
      digits();
    }
  }
  // An `e` needs a sign or digit after it; `1eq` is thus the number 1 followed by a word.
  if (s + 1 < end && (*s == 'e' || *s == 'E') && (s[1] == '+' || s[1] == '-' || is_digit(s[1]))) {
    b.text[n++] = *s++;
    if (*s == '+' || *s == '-') b.text[n++] = *s++;
    digits();
  }
  b.text[n] = '\0';
  lex.value.arg = number_item(strtod(b.text, nullptr));
  return s;
}

bool is_handle_name(const char* t, uint32_t n) {
  // An optional leading `$` is passed over, and empty text is accepted, which lets `<>` through as
  // a handle.
  uint32_t i = n > 0 && t[0] == '$' ? 1 : 0;
  for (; i < n; i++)
    if (!is_word_char(t[i]) && t[i] != '\'') return false;
  return true;
}

// `<NAME>`, `<$var>`, `<>` read a line; anything else between the brackets is a file-name pattern.
char* scan_angle(char* p) {
  char* end = lex.buf_end;
  NameBuffer& b = scan_buffer;
  name_reserve(&b, static_cast<uint32_t>(end - p));
  uint32_t n = 0;
  const char* q = copy_until(b.text, b.size, p + 1, end, '>', &n);
  b.length = n;
  char* after = const_cast<char*>(q < end ? q + 1 : q);
  if (!is_handle_name(b.text, n)) {
    STAB* gen = stab_generated();
    stab_rec(gen)->io = new_fileio();
    // The file-name pattern is stored in the scalar of a generated symbol, which also gets its own
    // input state.
    str_set_bytes(stab_scalar(gen), b.text, n);
    lex.value.arg = symbol_item(A_GLOB, gen);
    return after;
  }
  // `<>` is read as `<ARGV>`, so both reach the ARGV branch below.
  if (n == 0) name_set(&b, "ARGV", 4);
  if (b.text[0] == '$') {
    lex.value.arg = symbol_item(A_INDREAD, stab_lookup(b.text + 1, 1));
    return after;
  }
  STAB* handle = stab_lookup(b.text, 1);
  if (!stab_rec(handle)->io) stab_rec(handle)->io = new_fileio();
  if (!strcmp(b.text, "ARGV")) {
    stab_array(handle);
    mark_argument_handle(handle);
  }
  lex.value.arg = symbol_item(A_READ, handle);
  return after;
}

void record_multi_line(uint16_t start, int open, int close) {
  interp.front.multi_start = start;
  interp.front.multi_open = open;
  interp.front.multi_close = close;
}

// The terminator and kind after `<<`; returns the position after the terminator word.
char* here_doc_terminator(char* s, int* kind) {
  char* end = lex.buf_end;
  NameBuffer& b = scan_buffer;
  *kind = A_DOUBLE;
  char* t;
  if (s < end && (*s == '"' || *s == '\'' || *s == '`')) {
    // The quote fixes the kind of the body, and a quoted terminator may contain spaces.
    int quote = *s;
    *kind = quote == '"' ? A_DOUBLE : quote == '\'' ? A_SINGLE : A_BACKTICK;
    t = ++s;
    while (s < end && *s != quote) s++;
    name_set(&b, t, static_cast<uint32_t>(s - t));
    return s < end ? s + 1 : s;
  }
  // A backslash before the word works like single quotes: the body is not rewritten.
  if (s < end && *s == '\\') {
    *kind = A_SINGLE;
    s++;
  }
  t = s;
  while (s < end && is_word_char(*s)) s++;
  name_set(&b, t, static_cast<uint32_t>(s - t));
  return s;
}

// A here-document body read from the script file; lexing goes on with the rest of the `<<` line.
void here_doc_from_file(STRVAL* body, char* rest, const char* terminator, uint32_t term_length,
                        uint16_t start_line) {
  // Reading the body overwrites the line buffer, so the rest of the `<<` line must be copied
  // first.
  STRVAL* saved = str_make(rest, static_cast<uint32_t>(lex.buf_end - rest));
  if (!saved->length) str_set_text(saved, "");
  for (;;) {
    if (!read_next_line()) {
      // eof_in_string does not return, so the copy has to be released before the call.
      str_release(saved);
      eof_in_string(start_line);
    }
    STRVAL* line = lex.line_buffer;
    // The terminator includes its newline: `EOF` ends the body on a line that is exactly that
    // word, not on `EOFX` or an indented `EOF`.
    if (line->length >= term_length && memcmp(line->text, terminator, term_length) == 0) break;
    str_append_bytes(body, line->text, line->length);
  }
  str_set_text(lex.line_buffer, " ");
  str_append_bytes(lex.line_buffer, saved->text, saved->length);
  str_release(saved);
}

// A here-document inside a string being compiled: the body lies in the same buffer.
void here_doc_from_text(STRVAL* body, char* rest, const char* terminator, uint32_t term_length,
                        uint16_t start_line) {
  char* end = lex.buf_end;
  char* nl = static_cast<char*>(memchr(rest, '\n', static_cast<size_t>(end - rest)));
  if (!nl) eof_in_string(start_line);
  char* found =
      static_cast<char*>(memmem(nl, static_cast<size_t>(end - nl), terminator, term_length));
  if (!found) eof_in_string(start_line);
  // The body keeps the newline in front of the terminator, hence found + 1.
  str_set_bytes(body, nl + 1, static_cast<uint32_t>(found + 1 - (nl + 1)));
  count_newlines(nl + 1, found + 1);
  // Counts the terminator's own line. The newline of the `<<` line stays in the rebuilt text and
  // is not counted here.
  count_line();
  // Built apart because rest and after point into the buffer that is about to be overwritten. The
  // result is the remainder of the `<<` line followed by the text behind the terminator.
  STRVAL* rebuilt = str_make(rest, static_cast<uint32_t>(nl + 1 - rest));
  char* after = found + term_length;
  str_append_bytes(rebuilt, after, static_cast<uint32_t>(end - after));
  str_set_bytes(lex.line_buffer, rebuilt->text, rebuilt->length);
  str_release(rebuilt);
}

char* scan_here_doc(char* s) {
  int kind;
  char* rest = here_doc_terminator(s, &kind);
  uint16_t start_line = current_line();
  record_multi_line(start_line, '<', '<');
  lower_lowest_line();
  bool from_file = lex.script_file != nullptr;
  HeldValue terminator{str_make(from_file ? "" : "\n", from_file ? 0 : 1)};
  STRVAL* term = terminator.value;
  if (!term->text) str_set_text(term, "");
  str_append_bytes(term, scan_buffer.text, scan_buffer.length);
  str_append_text(term, "\n");
  HeldValue held_body{str_new(80)};
  STRVAL* body = held_body.value;
  str_set_text(body, "");
  if (from_file)
    here_doc_from_file(body, rest, term->text, term->length, start_line);
  else
    here_doc_from_text(body, rest, term->text, term->length, start_line);
  char* t = lex.line_buffer->text;
  // Every saved position pointed into the old line text, so all of them move to the start of the
  // new one, and the end is set to match.
  lex.pos = lex.prev_start = lex.prev_prev_start = t;
  lex.buf_end = t + lex.line_buffer->length;
  interp.front.position = interp.front.prev_start = interp.front.prev_prev_start = t;
  interp.front.multi_end = current_line();
  if (kind != A_SINGLE) kind = rewrite_text(body, kind, true, false, STRING_KEEP);
  shrink(body);
  lex.value.arg = item_node(kind, held_body.let_go());
  return t;
}

int closing_delimiter(int open) {
  static const char pairs[] = "([{< )]}> )]}>";
  // The closer stands five places after its opener: `(` at 0 leads to `)` at 5. A closer or a
  // space leads to itself, and other characters close themselves. Zero is kept from strchr, which
  // would match the final zero.
  const char* at = open ? strchr(pairs, open) : nullptr;
  return at ? at[5] : open;
}

}  // namespace

char* scan_string(char* p, int mode) {
  char* end = lex.buf_end;
  lex.value.arg = nullptr;
  int c = static_cast<unsigned char>(*p);
  // Numbers and angle brackets are recognised in the default mode alone; in the others the first
  // character is taken as the delimiter.
  if (mode == SCAN_DEFAULT) {
    if (is_digit(c) || c == '.') return scan_number(p);
    if (c == '<') return p + 1 < end && p[1] == '<' ? scan_here_doc(p + 2) : scan_angle(p);
  }
  int kind = A_DOUBLE;
  bool always_dollar = true;
  const char* keep = STRING_KEEP;
  char* open = p;
  if (mode != SCAN_DEFAULT) {
    always_dollar = false;
    // Single quotes as delimiters leave kind at A_DOUBLE, so the text is still rewritten, but with
    // a null keep.
    if (c == '\'') keep = nullptr;
  } else if (c == 'q') {
    int c1 = p + 1 < end ? p[1] : 0;
    if (c1 == 'q' || c1 == 'x') {
      kind = c1 == 'q' ? A_DOUBLE : A_BACKTICK;
      // Steps over `qq` or `qx` to the opening delimiter; plain `q` steps over one character.
      open = p + 2;
    } else {
      kind = A_SINGLE;
      keep = nullptr;
      open = p + 1;
    }
  } else if (c == '`') {
    kind = A_BACKTICK;
  } else if (c == '\'') {
    kind = A_SINGLE;
    keep = nullptr;
  }
  uint16_t start_line = current_line();
  lower_lowest_line();
  if (open >= end) eof_in_string(start_line);
  int open_char = static_cast<unsigned char>(*open);
  int close = closing_delimiter(open_char);
  record_multi_line(start_line, open_char, close);
  HeldValue held{str_new(80)};
  STRVAL* value = held.value;
  str_set_text(value, "");
  char* after = read_delimited(value, open + 1, close, keep, start_line);
  interp.front.multi_end = current_line();
  shrink(value);
  // May lower A_DOUBLE to A_SINGLE when there is nothing to interpolate, and the last step then
  // makes a plain constant of it.
  if (kind != A_SINGLE)
    kind = rewrite_text(value, kind, always_dollar, mode == SCAN_REPLACEMENT, keep);
  held.let_go();
  lex.value.arg = kind == A_SINGLE ? constant_item(value) : item_node(kind, value);
  return after;
}

ARG* number_item(double x) {
  return constant_item(str_make_num(x));
}

// Releases a string that was not handed over, such as the here-document terminator.
HeldValue::~HeldValue() {
  str_release(value);
}

HeldPattern::~HeldPattern() {
  free_pattern(spat);
}

void mark_argument_handle(STAB* handle) {
  FILEIO* io = stab_rec(handle)->io;
  // Creates the input state if it is missing, so the symbol need not have been read from before.
  if (!io) io = stab_rec(handle)->io = new_fileio();
  io->handle_flags |= ITERATES_ARGV | NEW_PASS;
}

void give_script_to_handle(STAB* handle, STREAM* stream, char kind) {
  // A handle named earlier in the script (`<DATA>`) already has its state: it is reused.
  FILEIO* io = stab_rec(handle)->io;
  if (!io) io = stab_rec(handle)->io = new_fileio();
  // parse_main_script clears its own pointers to the script stream without closing it, so the
  // handle can go on reading.
  io->input = stream;
  io->open_kind = kind;
}

}  // namespace vesk
