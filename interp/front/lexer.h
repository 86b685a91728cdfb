// The lexer: turns script text into the parser's tokens, one token per call, with the
// expect-term flag deciding what an ambiguous character starts.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARG;
struct CMD;
struct STREAM;
struct FORMLINE;

// A pair of commands: the true part of a compound block and its alternative.
struct CmdPair {
  CMD* true_part;
  CMD* alternative;
};

// One value of the parser's value stack, and the value a token carries.
union ParseValue {
  int ival;        // op code, line number, save-stack fill, flag
  char* name;      // a word (owned; the rule that uses it releases it)
  STAB* stab;      // a symbol
  ARG* arg;        // an expression tree
  CMD* cmd;        // a command list (held by its last command)
  CmdPair pair;    // compound blocks
  FORMLINE* form;  // the compiled lines of a format body
};

// A growable NUL-terminated text buffer (the token buffer and other scanned names).
struct NameBuffer {
  char* text;
  uint32_t size;    // bytes allocated
  uint32_t length;  // bytes used, without the NUL
};

// How the script stream is to be closed at end of file (also the kind given to DATA).
enum : char {
  SCRIPT_FILE = '<',
  SCRIPT_STDIN = '-',
  SCRIPT_PIPE = '|',
};

// The lexer's state. The driver resets it before each compilation (lexer_reset and one of
// lexer_from_stream / lexer_from_text). The positions are copied to interp.front after each
// token for the error routine.
struct Lexer {
  STRVAL* line_buffer;    // the current script line, or the whole text being compiled
  char* pos;              // where the next call starts
  char* prev_start;       // where the current call started
  char* prev_prev_start;  // where the previous call started
  char* buf_end;          // end of the valid text in the line buffer
  ParseValue value;       // value of the last token
  bool expect_term;       // a term (operand) is expected next
  bool statement_start;   // the last token ended a statement or opened a block (labels)
  int last_token;         // the token returned before
  NameBuffer token;       // the last scanned word or variable name
  STREAM* script_file;    // where further lines come from; null for a string and after the end
  char script_kind;       // SCRIPT_FILE, SCRIPT_STDIN or SCRIPT_PIPE
  int (*close_pipe)(STREAM* stream);  // closes a preprocessor pipe (set by whoever opened it)
  bool first_line;   // the next line read is the script's first (set by the driver)
  bool in_format;    // a format body starts after the current line
  char* reparse;     // set by the identifier scanner when `${` or `@{` holds more than a name
  STRVAL* sub_name;  // "package'name" of the subroutine being compiled, or "?"

  // Flags written for other parts of the interpreter (the other compiler registers, shared
  // with the builders, are in interp.front).
  bool vec_seen;        // `vec` seen: bit operators work on strings
  bool fold_seen;       // a pattern with the `i` modifier was compiled
  int32_t study_count;  // `study` seen so many times
};

extern Lexer lex;

// The current line number (the line of the current command record).
uint16_t current_line();
// Advances the current line number by one.
void count_line();
// Lowers the lowest-line register to the current line.
void lower_lowest_line();

// Creates the line buffer (once) and resets the per-compilation state: expect-term set, the
// lowest-line register empty, no format pending, the positions at the buffer's start.
void lexer_reset();
// The text becomes the lexer's whole input (no file behind it): for eval and interpolation.
void lexer_from_text(const char* text, uint32_t length);
// Further lines come from the stream (kind SCRIPT_FILE, SCRIPT_STDIN or SCRIPT_PIPE); the line
// buffer is emptied.
void lexer_from_stream(STREAM* stream, char kind);

// Returns the next token and leaves its value in lex.value. Called by the parser only.
int next_token();

// Advances over white space, not beyond lex.buf_end.
char* skip_spaces(char* p);

// Reads a variable name starting at the sigil at p (not beyond end) into dest and returns the
// position after it. *reparse (when given) receives the position inside `{...}` where more than
// a name follows, or null. The `^X` form yields the control character.
char* scan_identifier(char* p, char* end, NameBuffer* dest, char** reparse);

// Reads a word (identifier characters and package quotes, trailing quotes given back) at p, not
// beyond end, into dest; returns the position after it.
char* scan_word(char* p, char* end, NameBuffer* dest);

// Whether the word is one of the language's keywords.
bool is_keyword(const char* word);

// Makes sure the buffer holds n bytes plus a NUL; the buffer's allocation is the allocator's.
void name_reserve(NameBuffer* buffer, uint32_t n);
// The buffer's text becomes the n bytes at p.
void name_set(NameBuffer* buffer, const char* p, uint32_t n);

// Character classes for 7-bit text (a byte from 0x80 up is never a letter, digit or space).
inline bool is_alpha(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool is_digit(int c) {
  return c >= '0' && c <= '9';
}
inline bool is_word_char(int c) {
  return is_alpha(c) || is_digit(c) || c == '_';
}
inline bool is_space(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
inline bool is_upper(int c) {
  return c >= 'A' && c <= 'Z';
}

// Token rules shared by the lexer's files. Each stores the position p and returns the token.
// Term rule: lowers the lowest-line register, expect-term false.
int term_rule(int token, char* p);
// Operator rule: expect-term true.
int operator_rule(int token, char* p);
// A scanned construct (its tree in lex.value.arg): a term, or token 1 when the scan failed.
int literal_token(int token, char* after);
// The word at s (forced: read after a `\` marker, no keyword search): a keyword's token, a
// label, or BAREWORD; -1 when lexing must go on at lex.pos (`__END__` ended the input).
int word_token(char* s, bool forced);
// End of the script: closes it and either closes the implicit loop of -n/-p (returns 0: go on
// lexing) or returns the final `;`.
int end_of_script();

// Reads the next script line into the line buffer (counting it, and storing it for the
// debugger under -d). Returns false at end of input; the buffer pointers are set either way.
bool read_next_line();

// Stores the line (text of n bytes) in the source file's line array at the current line (-d).
void store_debug_line(const char* text, uint32_t n);

}  // namespace vesk
