// Interpolated strings: a template of literal text and cookies plus one list expression that
// yields the interpolated values; also the parse of a text as a list expression.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
struct ARG;

// Template cookies: "$a" the next value's text, "$b" + byte a literal byte, "$c" + l/L/u/U/E a
// case modifier. A "$" as the template's last character stands for itself.
constexpr char COOKIE_VALUE = 'a';
constexpr char COOKIE_BYTE = 'b';
constexpr char COOKIE_CASE = 'c';

// The interpolation exclusion list of patterns: after "$" these are not variable names.
constexpr const char* PATTERN_EXCLUSIONS = "|)";
// A DOUBLE operand whose `len` is this holds a pattern's text: it compiles as a pattern.
constexpr uint16_t DOUBLE_IS_PATTERN = 1;

// Turns the plain string value into an interpolated string in place (flag INTERP, template as
// its text, the list expression in u.parts). exclusions is the interpolation exclusion list:
// "" for strings; for patterns the characters that are not variable names after "$" ("|)").
// The compilation runs in the package of the command being executed.
void interp_compile(STRVAL* value, const char* exclusions);

// result := the interpolated text of value (compiled first when needed, with the exclusion
// list), evaluating the list expression with its values above sp on the value stack. Returns
// result; the undefined value as result gives null.
STRVAL* interp_string(STRVAL* result, STRVAL* value, int sp, const char* exclusions = "");

// Parses text as a list expression (also used for format argument lines). Returns the LIST
// node, owned by the caller. Fatal "Invalid component in string or format" when it does not
// parse.
ARG* parse_list(STRVAL* text);

// Whether "[content]" after a variable in a pattern is a character class rather than a
// subscript (its weight is 0 or more). [p, end) is the content between the brackets.
bool bracket_is_class(const char* p, const char* end);

}  // namespace vesk
