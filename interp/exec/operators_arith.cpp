// Numeric conversions and the 32-bit integer rules of %, shifts and the bit operators.
#include <cmath>

#include "exec/operators.h"

namespace vesk {

// The 32-bit operators below reach this conversion through int32_value, which handles values
// already in range itself; ncmp_of alone works on the doubles. The remainder by 2^32 is raised
// into 0..2^32-1 and reread as signed, so -2147483649 gives 2147483647.
int32_t int32_value_wrapped(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  // 2147483647.5 fails the inline test but fits once its fraction is gone, so the range is tried
  // again.
  if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(m));
}

static uint32_t uint32_value(double x) {
  return static_cast<uint32_t>(int32_value(x));
}

bool modulo_of(double l, double r, double* result) {
  uint32_t right = uint32_value(r);
  if (right == 0) return false;
  // Only l is read as signed: 4294967295 becomes -1, so 4294967295 % 10 gives 10 - 0 - 1, that is
  // 9.
  int32_t left = int32_value(l);
  if (left >= 0) {
    *result = static_cast<double>(static_cast<uint32_t>(left) % right);
  } else {
    // -(left + 1) cannot overflow, even for the smallest left.
    uint32_t down = static_cast<uint32_t>(-(left + 1)) % right;
    *result = static_cast<double>(right - down) - 1.0;
  }
  return true;
}

static unsigned shift_count(double r) {
  // A count of -1 becomes 255 and gives 0, while 256 becomes 0 and shifts nothing.
  return static_cast<uint8_t>(static_cast<uint16_t>(int16_value(r)));
}

double shift_left_of(double l, double r) {
  unsigned count = shift_count(r);
  // C++ leaves a 32-bit shift by 32 or more undefined, so such counts are answered here.
  if (count >= 32) return 0;
  return static_cast<double>(static_cast<uint32_t>(uint32_value(l) << count));
}

double shift_right_of(double l, double r) {
  unsigned count = shift_count(r);
  if (count >= 32) return 0;
  return static_cast<double>(uint32_value(l) >> count);
}

double bit_and_of(double l, double r) {
  return static_cast<double>(uint32_value(l) & uint32_value(r));
}

double bit_or_of(double l, double r) {
  return static_cast<double>(uint32_value(l) | uint32_value(r));
}

double bit_xor_of(double l, double r) {
  return static_cast<double>(uint32_value(l) ^ uint32_value(r));
}

double complement_of(double x) {
  return static_cast<double>(~uint32_value(x));
}

double ncmp_of(double l, double r) {
  double d = l - r;
  if (d > 0) return 1;
  if (d < 0) return -1;
  return 0;
}

}  // namespace vesk
