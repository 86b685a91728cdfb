// Formatted text: sprintf and printf's formatting, with the 16-bit machine's integer widths.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// SPRINTF: formats args[1..count-1] by the format args[0] into result (count includes the
// format; a missing argument counts as ""). The result's magic runs.
void do_sprintf(STRVAL* result, int count, STRVAL** args);
// The same without running magic (printf uses it).
void format_values(STRVAL* result, int count, STRVAL** args);
// Whether fmt is a usable output number format ($#): text with exactly one floating-point
// conversion (e E f g G) and no other directive but "%%".
bool number_format_ok(const char* fmt);
// Formats x by a format that number_format_ok accepted into result.
void format_number(STRVAL* result, const char* fmt, double x);

// The integer conversions of formatting and packing: truncation toward zero, modulo 2^32
// (NaN and infinities give 0).
uint32_t to_uint32(double x);
inline int32_t to_int32(double x) {
  return static_cast<int32_t>(to_uint32(x));
}
inline int16_t to_int16(double x) {
  return static_cast<int16_t>(to_uint32(x) & 0xFFFF);
}

}  // namespace vesk
