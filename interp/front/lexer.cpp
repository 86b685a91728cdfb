// The lexer: the token loop, line reading, punctuation, variables and the first-line rules.
#include "front/lexer.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/quote.h"
#include "grammar.tab.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Turns script text into tokens, one per next_token call, with all working state kept in this one
// record. A call scans from lex.pos; when the line buffer runs out, it either asks the script
// stream for another line or, with no stream, reports the end with token 0. Each token rule stores
// where the next call starts, and most also set expect_term, which decides whether a character
// such as `/` or `<` opens a literal or is an operator. Some constructs are rewritten inside the
// line buffer and then scanned again, so the buffer must stay writable. One of lexer_from_text or
// lexer_from_stream has to run before the first token is asked for.
Lexer lex;

namespace {

// A `(` right after a list operator is marked with the high bit: the operator is returned
// first, and the marked byte turns back into `(` when it is met again.
constexpr unsigned char DEFERRED_PAREN = '(' | 0x80;

int term_token(int token, char* p) {
  return term_rule(token, p);
}

int operator_token(int token, char* p) {
  return operator_rule(token, p);
}

int op_operator(int token, int op, char* p) {
  lex.value.ival = op;
  return operator_token(token, p);
}

char* line_start() {
  return lex.line_buffer->text;
}

// Points every position at the start of the line buffer's text.
void reset_positions() {
  // Must follow every change of the buffer's text: growing the string can move its storage, and
  // pointers taken before would then refer to memory that is no longer the line.
  char* t = line_start();
  lex.pos = lex.prev_start = lex.prev_prev_start = t;
  lex.buf_end = t + lex.line_buffer->length;
  // The error routine must never look into the text the buffer held before.
  interp.front.position = interp.front.prev_start = interp.front.prev_prev_start = t;
}

void set_buffer_text(const char* p, uint32_t n) {
  str_set_bytes(lex.line_buffer, p, n);
  reset_positions();
}

// Appends one line (through its newline) from the stream; false when nothing was read.
bool read_line_into(STRVAL* buffer, STREAM* stream) {
  // Appends after whatever the buffer already holds, so a caller that wants only the new line sets
  // the length to 0 first, as read_next_line does.
  uint32_t n = buffer->length;
  char* t = str_grow(buffer, n + 82);
  bool got = false;
  for (;;) {
    int c = stream_getc(stream);
    if (c < 0) break;
    got = true;
    // Two bytes are needed: one for the character about to be stored and one for the NUL written
    // after the loop.
    if (n + 2 > buffer->capacity) {
      // Doubled up to one block; a line longer than a block gets the allocator's message.
      uint32_t room = buffer->capacity * 2u;
      if (room > BLOCK_LIMIT) room = n + 2 > BLOCK_LIMIT ? n + 2 : BLOCK_LIMIT;
      t = str_grow(buffer, room);
    }
    t[n++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  t[n] = '\0';
  buffer->length = static_cast<uint16_t>(n);
  // The buffer now holds text only; a number cached from an earlier line would no longer match it.
  buffer->flags = TEXT_OK;
  buffer->num_ok = 0;
  return got;
}

// The implicit loop of -n / -p and the debugger's start, put before the first script line.
bool synthetic_first_text() {
  const Settings& s = interp.settings;
  if (!s.loop && !s.loop_print && !s.debugger) return false;
  STRVAL* b = lex.line_buffer;
  str_set_text(b, "");
  if (s.debugger) {
    const char* db = getenv("VESKDB");
    str_append_text(b, db ? db : "require 'veskdb.vk'");
    str_append_text(b, ";");
  }
  if (s.loop || s.loop_print) {
    str_append_text(b, "line: while (<>) {");
    if (s.line_end) str_append_text(b, "chop;");
    if (s.auto_split) str_append_text(b, "@F=split(' ');");
  }
  reset_positions();
  return true;
}

// "#!" naming another interpreter on the first line: that program runs in place of this one.
void run_named_interpreter(char* text, char* end) {
  // Builds the new argument list as path, the first word after the path if there is one, then this
  // process's arguments from index 1. A line `#!/bin/foo -x` in a script started as `vesk a b`
  // gives `/bin/foo -x a b`.
  char* p = text + 2;
  if (p < end && *p == ' ') p++;
  char* path_end = p;
  while (path_end < end && !is_space(*path_end)) path_end++;
  char* path = mem_save_bytes(p, static_cast<uint32_t>(path_end - p));
  char* w = path_end;
  while (w < end && (*w == ' ' || *w == '\t')) w++;
  char* w_end = w;
  while (w_end < end && !is_space(*w_end)) w_end++;
  int argc = interp.settings.argc;
  char** own = interp.settings.argv;
  char** argv = static_cast<char**>(mem_alloc(static_cast<uint32_t>((argc + 3) * sizeof(char*))));
  int n = 0;
  argv[n++] = path;
  if (w_end > w) {
    argv[n++] = mem_save_bytes(w, static_cast<uint32_t>(w_end - w));
    for (int i = 1; i < argc; i++) argv[n++] = own[i];
  } else {
    for (int i = 1; i < argc; i++) argv[n++] = own[i];
  }
  argv[n] = nullptr;
  // Output still buffered by stdio would vanish when execv replaces the process image.
  std::fflush(stdout);
  execv(path, argv);
  // Reached only when execv fails, since a successful call does not return.
  fatal("Can't exec %s", path);
}

// The first line's own rules: another interpreter named after "#!", or a leading ":" to drop.
void first_line_rules() {
  char* t = line_start();
  char* end = lex.buf_end;
  if (end - t >= 2 && t[0] == '#' && t[1] == '!') {
    // Only the main script may hand itself to another interpreter; in a library loaded by
    // require or do the line is a comment.
    if (interp.front.compiling_string || lex.script_file != interp.settings.script_stream) return;
    // A line that mentions this interpreter's own name needs no hand-over. In every case that
    // returns from here lex.pos is still at the `#`, so the line is then lexed as a comment.
    if (memmem(t, static_cast<size_t>(end - t), "vesk", 4)) return;
    const char* own = interp.settings.argc > 0 ? interp.settings.argv[0] : "";
    if (!own || !strstr(own, "vesk")) return;
    run_named_interpreter(t, end);
    return;
  }
  char* p = t;
  while (p < end && is_space(*p) && *p != '\n') p++;
  // For a line such as `  : x` scanning starts just after the colon. Without a colon only the
  // leading blanks are skipped, and the newline is left for the main loop.
  if (p < end && *p == ':') p++;
  lex.pos = p;
}

void close_script() {
  STREAM* f = lex.script_file;
  // Cleared before closing so that no later scan can read from a closed stream; a null stream is
  // also what makes scan_token report the end of input.
  lex.script_file = nullptr;
  if (!f) return;
  // The -e file is closed and removed by the driver after the parse.
  if (interp.settings.e_script && f == interp.settings.script_stream) return;
  if (lex.script_kind == SCRIPT_PIPE) {
    if (lex.close_pipe)
      lex.close_pipe(f);
    else
      stream_close(f);
  } else if (lex.script_kind == SCRIPT_STDIN) {
    // Standard input stays open, and its end and error marks are cleared so that it can be read
    // again after the script text has ended.
    f->mode = static_cast<uint8_t>(f->mode & ~(STREAM_EOF | STREAM_ERROR));
  } else {
    stream_close(f);
  }
}

}  // namespace

int term_rule(int token, char* p) {
  lower_lowest_line();
  lex.expect_term = false;
  lex.pos = p;
  return token;
}

int operator_rule(int token, char* p) {
  lex.expect_term = true;
  lex.pos = p;
  return token;
}

int literal_token(int token, char* after) {
  if (!lex.value.arg) {
    lex.pos = after;
    return 1;
  }
  return term_rule(token, after);
}

int end_of_script() {
  close_script();
  Settings& s = interp.settings;
  // With an implicit loop, the closing text is put in the buffer and 0 tells the caller to keep
  // lexing. Its leading `;` ends the script's last statement before the brace. The flags are
  // cleared so the loop is closed once; as the stream is already null, the scan after this text
  // returns 0.
  if (s.loop || s.loop_print) {
    const char* text = s.loop_print ? ";}continue{print;}" : ";}";
    set_buffer_text(text, static_cast<uint32_t>(strlen(text)));
    s.loop = s.loop_print = false;
    return 0;
  }
  // Without a loop, the final `;` ends the last statement, and the emptied buffer makes the next
  // call return 0.
  set_buffer_text("", 0);
  lower_lowest_line();
  return operator_rule(';', lex.pos);
}

namespace {

// A pending format body: compiled now, then lexing resumes after its terminating line.
int format_body_token() {
  lex.in_format = false;
  lex.value.form = compile_format_body();
  // Steps over the one byte the format compiler stopped at, but never past the end of the buffer.
  char* p = lex.pos < lex.buf_end ? lex.pos + 1 : lex.buf_end;
  lex.pos = lex.prev_start = lex.prev_prev_start = p;
  lex.expect_term = true;
  return FORMAT_BODY;
}

// At the end of the buffer with a script file behind it. Returns true with *token set when a
// token is ready; false to go on lexing at lex.pos.
bool next_line(int* token) {
  // The order of the three steps matters. The synthetic text must be lexed before the first real
  // line replaces it, and a pending format must be compiled before another line is read, or its
  // first body line would be lexed as code.
  if (lex.first_line) {
    lex.first_line = false;
    if (synthetic_first_text()) return false;
  }
  if (lex.in_format) {
    lex.pos = lex.buf_end;
    *token = format_body_token();
    return true;
  }
  if (!read_next_line()) {
    *token = end_of_script();
    return *token != 0;
  }
  // The line was already counted by read_next_line, so the first script line arrives here as 1.
  if (current_line() == 1) first_line_rules();
  return false;
}

// `# line` directives of preprocessed input: "# 12 "file"" sets the line and the file.
bool line_directive(char* s) {
  char* end = lex.buf_end;
  if (s != line_start() || end - s < 3 || s[1] != ' ') return false;
  char* p = s + 2;
  if (end - p >= 5 && memcmp(p, "line ", 5) == 0) p += 5;
  if (p >= end || !is_digit(*p)) return false;
  long n = 0;
  while (p < end && is_digit(*p)) n = n * 10 + (*p++ - '0');
  while (p < end && (*p == ' ' || *p == '\t')) p++;
  char* q = end;
  if (q > p && q[-1] == '\n') q--;
  if (q > p && *p == '"') {
    p++;
    if (q > p && q[-1] == '"') q--;
  }
  // One less than the number given, because moving on to the following line counts it up: after `#
  // 12 "file"` the register holds 11 and the next line becomes 12.
  interp.exec.cur_cmd->line = static_cast<uint16_t>(n - 1);
  char* name = q > p
                   ? mem_save_bytes(p, static_cast<uint32_t>(q - p))
                   : mem_save_text(interp.settings.script_name ? interp.settings.script_name : "-");
  interp.exec.cur_cmd->file_sym = stab_file_entry(name);
  mem_free(name);
  return true;
}

// A newline or a comment. Returns true with *token set when a format body was compiled.
bool line_end_or_comment(char** sp, int* token) {
  char* s = *sp;
  if (*s == '#' && interp.settings.preprocess) line_directive(s);
  if (lex.script_file) {
    // A stream buffer holds no more than one line, so cutting the valid text here discards the
    // comment and makes the main loop fetch the next line. Text input holds many lines, so there
    // the scan has to step over the newline and count it itself.
    lex.buf_end = s;
    return false;
  }
  while (s < lex.buf_end && *s != '\n') s++;
  if (s < lex.buf_end) s++;
  if (lex.in_format) {
    lex.pos = s;
    *token = format_body_token();
    return true;
  }
  count_line();
  *sp = s;
  return false;
}

// `${...}` / `@{...}` holding more than a name is rewritten to `($...)` / `(@...)`.
void rewrite_braced(char* sigil, char* after) {
  // The text `${x[1]}` becomes `($x[1])`. Both forms have the same length, so nothing moves and
  // the other positions in the buffer stay valid.
  after[-1] = ')';
  sigil[1] = sigil[0];
  sigil[0] = '(';
}

int variable_token(char* s) {
  char* end = lex.buf_end;
  int sigil = *s;
  // For `$#list` the `#` is treated as the sigil, which yields the name `list`. When no letter or
  // underscore follows, the general scan below reads `$#` as a variable named `#`.
  if (sigil == '$' && s + 2 < end && s[1] == '#' && (is_alpha(s[2]) || s[2] == '_')) {
    char* p = scan_identifier(s + 1, end, &lex.token, nullptr);
    lex.value.stab = stab_lookup(lex.token.text, 1);
    stab_array(lex.value.stab);
    return term_token(ARRAY_LEN, p);
  }
  char* reparse = nullptr;
  char* p = scan_identifier(s, end, &lex.token, &reparse);
  if (reparse && (sigil == '$' || sigil == '@')) {
    rewrite_braced(s, p);
    // Tells the main loop to scan again from the same byte, which is now `(`.
    return -1;
  }
  STAB* stab = stab_lookup(lex.token.text, 1);
  lex.value.stab = stab;
  switch (sigil) {
    case '$': return term_token(SCALAR_VAR, p);
    case '@': stab_array(stab); return term_token(ARRAY_VAR, p);
    case '%': stab_hash(stab); return term_token(HASH_VAR, p);
    default: return term_token(GLOB_VAR, p);
  }
}

int file_test_op(int c) {
  switch (c) {
    case 'r': return O_FTEREAD;
    case 'w': return O_FTEWRITE;
    case 'x': return O_FTEEXEC;
    case 'o': return O_FTEOWNED;
    case 'R': return O_FTRREAD;
    case 'W': return O_FTRWRITE;
    case 'X': return O_FTREXEC;
    case 'O': return O_FTROWNED;
    case 'e': return O_FTIS;
    case 'z': return O_FTZERO;
    case 's': return O_FTSIZE;
    case 'f': return O_FTFILE;
    case 'd': return O_FTDIR;
    case 'l': return O_FTLINK;
    case 'p': return O_FTPIPE;
    case 'S': return O_FTSOCK;
    case 'b': return O_FTBLK;
    case 'c': return O_FTCHR;
    case 'u': return O_FTSUID;
    case 'g': return O_FTSGID;
    case 'k': return O_FTSVTX;
    case 't': return O_FTTTY;
    case 'T': return O_FTTEXT;
    case 'B': return O_FTBINARY;
    case 'M': return O_FTMTIME;
    case 'A': return O_FTATIME;
    case 'C': return O_FTCTIME;
    default: return 0;
  }
}

int minus_token(char* s) {
  char* end = lex.buf_end;
  // A single letter not followed by another letter can be a file test: `-e $f` qualifies, while
  // `-exp` falls through to the minus readings.
  if (s + 1 < end && is_alpha(s[1]) && !(s + 2 < end && is_alpha(s[2]))) {
    int op = file_test_op(s[1]);
    if (op) {
      if (s[1] == 'M' || s[1] == 'A' || s[1] == 'C') stab_lookup("\x14", 1);
      return op_operator(FILE_TEST, op, s + 2);
    }
  }
  // Leaves expect_term alone: in `--$x` a term is still wanted afterwards, and in `$x--` an
  // operator still is. The `++` case works the same way.
  if (s + 1 < end && s[1] == '-') {
    lex.pos = s + 2;
    return DECR_OP;
  }
  if (lex.expect_term) {
    lex.pos = s + 1;
    return '-';
  }
  return op_operator(ADD_OP, O_SUBTRACT, s + 1);
}

int plus_token(char* s) {
  if (s + 1 < lex.buf_end && s[1] == '+') {
    lex.pos = s + 2;
    return INCR_OP;
  }
  if (lex.expect_term) {
    lex.pos = s + 1;
    return '+';
  }
  return op_operator(ADD_OP, O_ADD, s + 1);
}

int ampersand_token(char* s) {
  char* end = lex.buf_end;
  if (s + 1 < end && s[1] == '&') return operator_token(AND_OP, s + 2);
  if (!lex.expect_term) return operator_token('&', s + 1);
  char* p = skip_spaces(s + 1);
  if (p < end && (is_alpha(*p) || *p == '_' || *p == '\'')) {
    // Overwrites the byte before the name, either a blank or the `&` itself, with a `\` marker.
    // The main loop then reads the name as a forced word, so `&time` names a subroutine even if
    // the word is also a keyword.
    p[-1] = '\\';
    return operator_token(AMPERSAND, p - 1);
  }
  return operator_token(AMPERSAND, p);
}

int less_token(char* s) {
  char* end = lex.buf_end;
  if (lex.expect_term) {
    char* p = scan_string(s, SCAN_DEFAULT);
    return literal_token(STRING_LIT, p);
  }
  if (s + 1 < end && s[1] == '<') return operator_token(SHL_OP, s + 2);
  // Tested before `<=`, otherwise `<=>` would split into `<=` and `>`.
  if (s + 2 < end && s[1] == '=' && s[2] == '>') return op_operator(EQ_OP, O_NCMP, s + 3);
  if (s + 1 < end && s[1] == '=') return op_operator(REL_OP, O_LE, s + 2);
  return op_operator(REL_OP, O_LT, s + 1);
}

int greater_token(char* s) {
  char* end = lex.buf_end;
  if (s + 1 < end && s[1] == '>') return operator_token(SHR_OP, s + 2);
  if (s + 1 < end && s[1] == '=') return op_operator(REL_OP, O_GE, s + 2);
  return op_operator(REL_OP, O_GT, s + 1);
}

// Punctuation and operators; -1 means "not a token here, go on at lex.pos".
int punctuation_token(char* s) {
  char* end = lex.buf_end;
  char c1 = s + 1 < end ? s[1] : '\0';
  switch (*s) {
    case '$':
    case '@': return variable_token(s);
    case '%':
      if (lex.expect_term) return variable_token(s);
      return op_operator(MUL_OP, O_MODULO, s + 1);
    case '*':
      if (lex.expect_term) return variable_token(s);
      if (c1 == '*') return operator_token(POWER_OP, s + 2);
      return op_operator(MUL_OP, O_MULTIPLY, s + 1);
    case '&': return ampersand_token(s);
    case '-': return minus_token(s);
    case '+': return plus_token(s);
    case '.':
      // A dot before a digit starts a number only where a term is wanted: `.5` after an operator
      // is a literal, while after a term the dot is a concatenation or range operator.
      if (lex.expect_term && is_digit(c1))
        return literal_token(STRING_LIT, scan_string(s, SCAN_DEFAULT));
      if (c1 == '.') return operator_token(RANGE_OP, s + 2);
      return op_operator(ADD_OP, O_CONCAT, s + 1);
    case '/':
      if (lex.expect_term) return literal_token(MATCH_LIT, scan_pattern(s));
      return op_operator(MUL_OP, O_DIVIDE, s + 1);
    case '?':
      if (lex.expect_term) return literal_token(MATCH_LIT, scan_pattern(s));
      return operator_token('?', s + 1);
    case '<': return less_token(s);
    case '>': return greater_token(s);
    case '=':
      if (c1 == '=') return op_operator(EQ_OP, O_EQ, s + 2);
      if (c1 == '~') return operator_token(BIND_OP, s + 2);
      return operator_token('=', s + 1);
    case '!':
      if (c1 == '=') return op_operator(EQ_OP, O_NE, s + 2);
      if (c1 == '~') return operator_token(NBIND_OP, s + 2);
      return operator_token('!', s + 1);
    case '|':
      if (c1 == '|') return operator_token(OR_OP, s + 2);
      return operator_token('|', s + 1);
    case '(':
    case ',':
    case ':':
    case '[':
    case '^':
    case '~': return operator_token(*s, s + 1);
    case ';': lower_lowest_line(); return operator_token(';', s + 1);
    case ')':
    case ']': return term_token(*s, s + 1);
    case '{':
      lex.value.ival = current_line();
      // A brace followed by white space, a comment or the end of the text empties the lowest-line
      // register, so tokens inside start a new minimum. In `$h{key}` the register is kept.
      if (s + 1 >= end || is_space(c1) || c1 == '#') interp.front.lowest_line = -1;
      return operator_token('{', s + 1);
    // Does not touch expect_term, so the token before the brace decides: after the string in
    // `$h{'a'}` an operator follows, and after a `;` a term does.
    case '}': lex.pos = s + 1; return '}';
    case '"':
    case '\'':
    case '`': return literal_token(STRING_LIT, scan_string(s, SCAN_DEFAULT));
    // Differs from -1: the byte belongs to no token, and the main loop warns and skips it.
    default: return -2;
  }
}

// One token from the text; the main loop of the lexer.
int scan_token() {
  lex.prev_prev_start = lex.prev_start;
  lex.prev_start = lex.pos;
  char* s = lex.pos;
  for (;;) {
    if (s >= lex.buf_end) {
      lex.pos = s;
      if (!lex.script_file) return 0;
      int token;
      // False means that lex.pos now points at fresh text, either a new line or one of the
      // inserted loop texts, so the scan resumes there.
      if (next_line(&token)) return token;
      s = lex.pos;
      continue;
    }
    unsigned char c = static_cast<unsigned char>(*s);
    switch (c) {
      case 0: s++; continue;
      case 4:
      // Bytes 4 and 26, Ctrl-D and Ctrl-Z in ASCII, end the script early, and whatever follows
      // them in the buffer is dropped.
      case 26: {
        lex.pos = s;
        int token = end_of_script();
        if (token) return token;
        s = lex.pos;
        continue;
      }
      case ' ':
      case '\t':
      case '\v':
      case '\f':
      case '\r': s++; continue;
      case '\n':
      case '#': {
        int token;
        if (line_end_or_comment(&s, &token)) return token;
        continue;
      }
      default: break;
    }
    if (is_digit(c)) return literal_token(STRING_LIT, scan_string(s, SCAN_DEFAULT));
    if (is_alpha(c) || c == '_' || c == '\\') {
      bool forced = c == '\\';
      // A backslash counts only directly before a name, where it marks a forced word; otherwise it
      // is reported and skipped.
      if (!forced || (s + 1 < lex.buf_end && (is_alpha(s[1]) || s[1] == '_' || s[1] == '\''))) {
        int token = word_token(forced ? s + 1 : s, forced);
        if (token != -1) return token;
        s = lex.pos;
        continue;
      }
      warn("Unrecognized character \\%03o ignored", c);
      s++;
      continue;
    }
    if (c < 0x80) {
      int token = punctuation_token(s);
      if (token == -1) continue;  // rewritten in place: lex again from the same byte
      if (token != -2) return token;
    }
    // The marked byte is 0x28 | 0x80 = 0xA8, so the punctuation switch never sees it. It is
    // restored to `(` and stepped over without producing a token.
    if (c == DEFERRED_PAREN) {
      *s++ = '(';
      lex.prev_start = s;
      continue;
    }
    warn("Unrecognized character \\%03o ignored", c);
    s++;
  }
}

}  // namespace

uint16_t current_line() {
  return interp.exec.cur_cmd->line;
}

void count_line() {
  interp.exec.cur_cmd->line++;
}

void lower_lowest_line() {
  int32_t line = current_line();
  // A negative register means empty, so the first line recorded is taken as it is and later ones
  // only replace it when smaller.
  if (interp.front.lowest_line < 0 || line < interp.front.lowest_line)
    interp.front.lowest_line = line;
}

void name_reserve(NameBuffer* buffer, uint32_t n) {
  // The extra byte is for the NUL. Growth doubles from 64: a request for 200 bytes goes through
  // 128 to 256. If doubling passes the block limit, exactly n + 1 bytes are requested instead.
  if (n + 1 <= buffer->size) return;
  uint32_t size = buffer->size ? buffer->size : 64;
  while (size < n + 1) size *= 2;
  if (size > BLOCK_LIMIT) size = n + 1;
  buffer->text =
      static_cast<char*>(buffer->text ? mem_realloc(buffer->text, size) : mem_alloc(size));
  buffer->size = size;
}

void name_set(NameBuffer* buffer, const char* p, uint32_t n) {
  // This can move the buffer, and memcpy does not allow overlap, so p must not point into the
  // buffer's own text.
  name_reserve(buffer, n);
  memcpy(buffer->text, p, n);
  buffer->text[n] = '\0';
  buffer->length = n;
}

void lexer_reset() {
  if (!lex.line_buffer) lex.line_buffer = str_new(80);
  if (!lex.sub_name) {
    lex.sub_name = str_new(0);
    str_set_text(lex.sub_name, "main");
  }
  // The positions are set from this text at the end of the reset, so it has to exist by then.
  if (!lex.line_buffer->text) str_set_text(lex.line_buffer, "");
  name_reserve(&lex.token, 64);
  lex.expect_term = true;
  lex.statement_start = true;
  lex.last_token = 0;
  lex.in_format = false;
  lex.reparse = nullptr;
  interp.front.lowest_line = -1;
  reset_positions();
}

void lexer_from_text(const char* text, uint32_t length) {
  lexer_reset();
  lex.script_file = nullptr;
  set_buffer_text(text, length);
}

void lexer_from_stream(STREAM* stream, char kind) {
  lexer_reset();
  lex.script_file = stream;
  lex.script_kind = kind;
  // Starting with an empty buffer makes the first scan go straight to next_line, which applies the
  // first-line handling.
  set_buffer_text("", 0);
}

char* skip_spaces(char* p) {
  while (p < lex.buf_end && is_space(*p)) p++;
  return p;
}

char* scan_identifier(char* p, char* end, NameBuffer* dest, char** reparse) {
  if (reparse) *reparse = nullptr;
  char* s = p + 1;
  char* start = s;
  // A name that starts with a digit consists of digits only, so `$12ab` yields `12` and leaves
  // `ab` unread. Other names may hold package quotes, but trailing quotes are given back.
  if (s < end && is_digit(*s)) {
    while (s < end && is_digit(*s)) s++;
  } else {
    while (s < end && (is_word_char(*s) || *s == '\'')) s++;
    while (s > start && s[-1] == '\'') s--;
  }
  if (s > start) {
    name_set(dest, start, static_cast<uint32_t>(s - start));
  } else if (s >= end) {
    name_set(dest, "", 0);
    return s;
  } else if (*s == '{') {
    char* e = s + 1;
    int depth = 1;
    while (e < end) {
      if (*e == '{')
        depth++;
      else if (*e == '}' && --depth == 0)
        break;
      e++;
    }
    // Without a matching brace, the name is the single character `{`.
    if (e >= end) {
      name_set(dest, s, 1);
      return s + 1;
    }
    // The first byte inside the braces is taken whatever it is, then word characters follow. For
    // `${x[1]}` the name is `x` and *reparse points at `[`; for `${x}` the name reaches the
    // closing brace and *reparse stays null.
    char* t = s + 1;
    if (t < e) {
      t++;
      while (t < e && is_word_char(*t)) t++;
    }
    name_set(dest, s + 1, static_cast<uint32_t>(t - (s + 1)));
    if (t < e && reparse) *reparse = t;
    s = e + 1;
  } else {
    name_set(dest, s, 1);
    s++;
  }
  // The caret form folds the next character into a control character by flipping bit 0x40: for
  // `$^T`, 0x54 becomes 0x14.
  if (dest->length == 1 && dest->text[0] == '^' && s < end) {
    int c = static_cast<unsigned char>(*s);
    if (is_upper(c) || c == '[' || c == '\\' || c == ']' || c == '^' || c == '_' || c == '?') {
      dest->text[0] = static_cast<char>(c ^ 0x40);
      s++;
    }
  }
  return s;
}

char* scan_word(char* p, char* end, NameBuffer* dest) {
  char* s = p;
  while (s < end && (is_word_char(*s) || *s == '\'')) s++;
  while (s > p && s[-1] == '\'') s--;
  name_set(dest, p, static_cast<uint32_t>(s - p));
  return s;
}

bool read_next_line() {
  STRVAL* b = lex.line_buffer;
  b->length = 0;
  bool got = lex.script_file && read_line_into(b, lex.script_file);
  reset_positions();
  if (!got) return false;
  // Counted before the debugger copy is stored, because store_debug_line uses the current line
  // number as the array index.
  count_line();
  if (interp.settings.debugger) store_debug_line(b->text, b->length);
  return true;
}

void store_debug_line(const char* text, uint32_t n) {
  STAB* file = interp.exec.cur_cmd->file_sym;
  // With no symbol for the source file there is no array to hold the line, so it is not kept.
  if (!file) return;
  array_store(stab_array(file), current_line(), str_make(n ? text : "", n));
}

int next_token() {
  int token = scan_token();
  // A word right after a list operator or a file test names a handle (or a file).
  if (token == BAREWORD && (lex.last_token == LIST_OP || lex.last_token == FILE_TEST))
    token = HANDLE_WORD;
  // Stored only after the check above, which needs the previous token, and it records the token as
  // changed there.
  lex.last_token = token;
  lex.statement_start = token == ';' || token == '{' || token == '}' || token == FORMAT_BODY;
  interp.front.position = lex.pos;
  interp.front.prev_start = lex.prev_start;
  interp.front.prev_prev_start = lex.prev_prev_start;
  return token;
}

}  // namespace vesk
