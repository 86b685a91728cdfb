// Formats at run time: the values lines compiled on first use, the filling of a report record
// from a format's fields, the page logic with top-of-page formats, and the write operator.
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct FORMLINE;
struct OutputRecord;
struct STRVAL;
using STAB = STRVAL;

// The largest report record in bytes (its NUL included); a record that would grow past it is
// the fatal error "Format record too long".
constexpr uint32_t RECORD_LIMIT = 65535;

// Turns the values text of the picture line that starts at first into the value expression of
// each of its fields. Messages name the values line; the command's own line comes back after.
void compile_field_values(FORMLINE* first);

// Fills rec from the format list; the field expressions are evaluated above stack position sp.
// False when an expression left a loop jump pending (the record is then incomplete).
bool format_record(OutputRecord* rec, FORMLINE* list, int sp);

// Writes rec to the handle's output stream, starting a page (form feed, top-of-page format)
// first when the record does not fit on the current one.
void write_record(OutputRecord* rec, STAB* handle, int sp);

// The write operator: node's optional operand names the handle (ends as the evaluator fills
// them). Pushes "1" or "" (in result) above ends[0] and returns the new stack position.
int do_write(STRVAL* result, ARG* node, int* ends);

}  // namespace vesk
