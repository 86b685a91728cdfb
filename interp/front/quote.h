// Scanners of the constructs whose end ordinary tokens do not decide: quoted strings, numbers,
// here-documents, input constructs, patterns, substitutions, transliterations and format bodies.
// Each reads further script lines as needed and leaves its tree in lex.value.
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct SPAT;
struct STRVAL;
using STAB = STRVAL;
struct STREAM;
struct FORMLINE;

// How scan_string reads a text whose first character is its delimiter.
enum ScanMode {
  SCAN_DEFAULT,      // p at a quote, `q`, a digit, `.` or `<`
  SCAN_REPLACEMENT,  // a substitution's replacement: `\1` means `$1`, `$)` and `$|` are no
                     // variables
  SCAN_TRANS,        // a transliteration list
};

// A value or pattern record a scanner is still building: released if a fatal error ("EOF in
// string" inside an eval) unwinds past it; let_go() hands it to its owner.
struct HeldValue {
  STRVAL* value;
  ~HeldValue();
  STRVAL* let_go() {
    STRVAL* v = value;
    value = nullptr;
    return v;
  }
};
struct HeldPattern {
  SPAT* spat;
  ~HeldPattern();
  SPAT* let_go() {
    SPAT* s = spat;
    spat = nullptr;
    return s;
  }
};

// Keep lists: the backslashes that survive the first reading of a text.
extern const char STRING_KEEP[];
extern const char PATTERN_KEEP[];

// Scans the string, number or input construct at p; leaves an ITEM node in lex.value.arg and
// returns the position after it. A string not closed before the end of input is the fatal
// error "EOF in string".
char* scan_string(char* p, int mode);
// Scans `/.../`, `?...?` or `m...` at p; leaves a MATCH node (null after an error).
char* scan_pattern(char* p);
// Scans a substitution from its first delimiter at p; leaves a SUBST node (null after an error).
char* scan_substitution(char* p);
// Scans a transliteration from its first delimiter at p; leaves a TRANS node (null after an error).
char* scan_transliteration(char* p);

// The constant prefix of a pattern text: const_str, const_len, WHOLE and FLOATING. Also used at
// run time for patterns compiled once.
void set_constant_prefix(SPAT* spat, const char* text, uint32_t length);
// After compilation: takes the pattern's literal start or must-have string as const_str when it
// is the better pre-check.
void promote_must_have(SPAT* spat);

// Reads a format body from the current position up to its "." line (left at that line's start);
// returns the compiled lines (the list so far when the input ends: "Format not terminated").
FORMLINE* compile_format_body();

// An ITEM node holding the number.
ARG* number_item(double x);

// Marks the handle as the argument-list handle whose first pass has not started (`<>`, `<ARGV>`).
void mark_argument_handle(STAB* handle);

// The handle reads the rest of the script (DATA after __END__): its FILEIO's input becomes the
// stream, opened in the kind given.
void give_script_to_handle(STAB* handle, STREAM* stream, char kind);

}  // namespace vesk
