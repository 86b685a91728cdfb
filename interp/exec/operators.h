// The arithmetic, bit and string operator rules shared by the evaluator and constant folding.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// The integer value of a number: truncated towards zero and wrapped modulo 2^32 into a signed
// 32-bit integer (so 4294967295 gives -1 and back). NaN and infinities give 0.
int32_t int32_value_wrapped(double x);
inline int32_t int32_value(double x) {
  // Comparisons with NaN are false: it takes the slow way, which gives 0.
  if (x >= -2147483648.0 && x <= 2147483647.0) return static_cast<int32_t>(x);
  return int32_value_wrapped(x);
}

// The 16-bit integer value: the 32-bit value narrowed (wrapped) to 16 bits.
inline int16_t int16_value(double x) {
  return static_cast<int16_t>(int32_value(x));
}

// l % r by the 32-bit rules: r as an unsigned 32-bit number, a negative l counted down from r
// (-7 % 3 is 2, 7 % -3 is 7). Returns false (and leaves *result alone) when r converts to 0.
bool modulo_of(double l, double r, double* result);

// l << r and l >> r: l as an unsigned 32-bit number, the count the low 8 bits of r's 16-bit
// value; counts of 32 and more give 0; the right shift is logical.
double shift_left_of(double l, double r);
double shift_right_of(double l, double r);

// Bitwise and, or, exclusive or and complement of the unsigned 32-bit values.
double bit_and_of(double l, double r);
double bit_or_of(double l, double r);
double bit_xor_of(double l, double r);
double complement_of(double x);

// <=>: the sign of l - r (1, 0 or -1; 0 when the difference is not a number).
double ncmp_of(double l, double r);

// The text of source repeated count times into result (count < 1 gives ""). The size is counted
// in 32 bits and given whole to the allocator, which refuses more than 65535 bytes. result and
// source may be the same value. No store-back.
void repeat_text(STRVAL* result, STRVAL* source, int count);

// The joined text of values[0..count) with sep between them (sep may be null) into result:
// the first value copied, then separator and value for each further one. result may be one of
// the values or the separator. No store-back.
void join_values(STRVAL* result, STRVAL* sep, STRVAL** values, int count);

// Removes the last character of v into result ("" when v is empty or undefined); v's number
// becomes invalid and its setter runs when it is magic. An array or hash marker chops every
// element (every value) in turn, result keeping the character removed last.
void chop_value(STRVAL* result, STRVAL* v);

}  // namespace vesk
