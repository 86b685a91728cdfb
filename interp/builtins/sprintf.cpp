// Formatted text: directives are parsed here and only rebuilt, well-formed number directives
// reach the host's printf, so no directive of a script can make it read a missing argument.
#include "builtins/sprintf.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "driver/memory.h"
#include "driver/model.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The text being built; kept between calls so formatting allocates only when it grows.
ByteBuffer work;

char* work_room(uint32_t n) {
  return buffer_room(work, n);
}
void work_add(const char* p, uint32_t n) {
  buffer_add(work, p, n);
}
void work_fill(char c, uint32_t n) {
  buffer_fill(work, c, n);
}

// Whether the conversion letter consumes one of the arguments.
bool takes_argument(char conv) {
  return conv != '\0' && std::strchr("dDuoxOXeEfgGcs", conv);
}

// Characters that may stand between "%" and the conversion.
bool is_directive_char(char c) {
  return (c >= '0' && c <= '9') || c == '.' || c == '#' || c == '-' || c == '+' || c == ' ' ||
         c == 'l';
}

// Widths and precisions beyond the block limit cannot give a storable text.
constexpr uint32_t FIELD_LIMIT = BLOCK_LIMIT + 1;

struct Directive {
  const char* start;  // the "%"
  uint32_t len;       // through the conversion character
  char conv;
  bool minus, plus, space, alt, zero, is_long;
  bool has_width, has_prec;
  uint32_t width, prec;
};

uint32_t read_number(const char*& p, const char* end) {
  uint32_t n = 0;
  while (p < end && *p >= '0' && *p <= '9') {
    n = n * 10 + static_cast<uint32_t>(*p - '0');
    if (n > FIELD_LIMIT) n = FIELD_LIMIT;
    p++;
  }
  return n;
}

// Reads the flags, width, precision and "l" between the "%" and the conversion (in any order,
// leniently: the first digits are the width, the digits after the first "." the precision).
void parse_fields(Directive* d) {
  const char* p = d->start + 1;
  const char* end = d->start + d->len - 1;
  while (p < end) {
    char c = *p;
    if (c == '-') {
      d->minus = true;
    } else if (c == '+') {
      d->plus = true;
    } else if (c == ' ') {
      d->space = true;
    } else if (c == '#') {
      d->alt = true;
    } else if (c == 'l') {
      d->is_long = true;
    } else if (c == '.') {
      p++;
      if (!d->has_prec) {
        d->has_prec = true;
        d->prec = read_number(p, end);
      } else {
        read_number(p, end);
      }
      continue;
    } else if (c == '0' && !d->has_width) {
      d->zero = true;
    } else if (c >= '1' && c <= '9' && !d->has_width && !d->has_prec) {
      d->has_width = true;
      d->width = read_number(p, end);
      continue;
    }
    p++;
  }
}

// Finds the directive at p ("%"); false when the format ends before a conversion character.
bool scan_directive(const char* p, const char* end, Directive* d) {
  const char* q = p + 1;
  while (q < end && is_directive_char(*q)) q++;
  if (q >= end) return false;
  std::memset(d, 0, sizeof *d);
  d->start = p;
  d->len = static_cast<uint32_t>(q - p + 1);
  d->conv = *q;
  parse_fields(d);
  return true;
}

// Rebuilds the directive for the host's printf from the parsed fields only.
void host_format(const Directive* d, const char* length, char conv, char* out) {
  char* o = out;
  *o++ = '%';
  if (d->minus) *o++ = '-';
  if (d->plus) *o++ = '+';
  if (d->space) *o++ = ' ';
  if (d->alt) *o++ = '#';
  if (d->zero) *o++ = '0';
  if (d->has_width) o += std::snprintf(o, 12, "%u", d->width);
  if (d->has_prec) o += std::snprintf(o, 13, ".%u", d->prec);
  for (const char* l = length; *l; l++) *o++ = *l;
  *o++ = conv;
  *o = 0;
}

bool too_wide(const Directive* d) {
  return (d->has_width && d->width >= FIELD_LIMIT) || (d->has_prec && d->prec >= FIELD_LIMIT);
}

// Prints one host directive into the work area: tried in a small room first, and again in
// a room of the exact size when the text is longer.
template <class T>
void emit_host(const char* fmt, T value) {
  constexpr uint32_t FIRST_TRY = 64;
  char* at = work_room(FIRST_TRY);
  int n = std::snprintf(at, FIRST_TRY, fmt, value);
  if (n <= 0) return;
  if (static_cast<uint32_t>(n) >= FIRST_TRY) {
    at = work_room(static_cast<uint32_t>(n));
    std::snprintf(at, static_cast<size_t>(n) + 1, fmt, value);
  }
  work.len += static_cast<uint32_t>(n);
}

// Digits of n, right-aligned in buf (at least min_digits of them); returns their start.
char* decimal_digits(uint64_t n, char* end, int min_digits) {
  char* p = end;
  do {
    *--p = static_cast<char>('0' + n % 10);
    n /= 10;
    min_digits--;
  } while (n > 0 || min_digits > 0);
  return p;
}

// A number's sign and digits padded to the width as the usual rules do for d, u and f.
void emit_number_text(const Directive* d, bool negative, const char* digits, uint32_t n) {
  uint32_t len = n + (negative ? 1 : 0);
  uint32_t pad = d->has_width && d->width > len ? d->width - len : 0;
  if (d->minus) {
    if (negative) work_add("-", 1);
    work_add(digits, n);
    work_fill(' ', pad);
  } else if (d->zero) {
    if (negative) work_add("-", 1);
    work_fill('0', pad);
    work_add(digits, n);
  } else {
    work_fill(' ', pad);
    if (negative) work_add("-", 1);
    work_add(digits, n);
  }
}

bool plain_flags(const Directive* d) {
  return !d->plus && !d->space && !d->alt && !too_wide(d);
}

// %d and %u without precision or sign flags, done here (the common case of report output).
bool fast_integer(const Directive* d, char conv, long long value) {
  if (!plain_flags(d) || d->has_prec || (conv != 'd' && conv != 'u')) return false;
  char buf[24];
  bool negative = value < 0;
  uint64_t magnitude = negative ? static_cast<uint64_t>(-value) : static_cast<uint64_t>(value);
  char* start = decimal_digits(magnitude, buf + sizeof buf, 1);
  emit_number_text(d, negative, start, static_cast<uint32_t>(buf + sizeof buf - start));
  return true;
}

// %.Nf for moderate numbers, when the rounding of the scaled value is clear-cut; anything
// near a tie goes to the host's printf, which rounds the exact binary value.
bool fast_fixed(const Directive* d, double x) {
  static const double scale[10] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  uint32_t prec = d->has_prec ? d->prec : 6;
  if (!plain_flags(d) || prec > 9 || !(std::fabs(x) < 1e9)) return false;
  double y = std::fabs(x) * scale[prec];
  double whole = std::floor(y);
  double frac = y - whole;
  if (std::fabs(frac - 0.5) < 1e-6) return false;
  uint64_t n = static_cast<uint64_t>(whole) + (frac > 0.5 ? 1 : 0);
  char buf[32];
  char* end = buf + sizeof buf;
  char* start = decimal_digits(n, end, static_cast<int>(prec) + 1);
  if (prec > 0) {
    // Move the integer digits one place left to make room for the point.
    char* point = end - prec;
    std::memmove(start - 1, start, static_cast<size_t>(point - start));
    start--;
    point[-1] = '.';
  }
  emit_number_text(d, std::signbit(x), start, static_cast<uint32_t>(end - start));
  return true;
}

void emit_integer(const Directive* d, double x) {
  char conv = d->conv;
  bool wide = d->is_long || conv == 'D' || conv == 'O' || conv == 'X';
  uint32_t bits = to_uint32(x);
  if (!wide) bits &= 0xFFFF;
  if (conv == 'D') conv = 'd';
  if (conv == 'O') conv = 'o';
  long long value = conv == 'd' ? (wide ? static_cast<int32_t>(bits) : static_cast<int16_t>(bits))
                                : static_cast<long long>(bits);
  if (fast_integer(d, conv, value)) return;
  if (too_wide(d)) work_room(FIELD_LIMIT);
  char fmt[48];
  host_format(d, "ll", conv, fmt);
  if (conv == 'd') {
    emit_host(fmt, value);
  } else {
    emit_host(fmt, static_cast<unsigned long long>(value));
  }
}

void emit_double(const Directive* d, double x) {
  if (d->conv == 'f' && fast_fixed(d, x)) return;
  char fmt[48];
  if (too_wide(d)) work_room(FIELD_LIMIT);
  host_format(d, "", d->conv, fmt);
  emit_host(fmt, x);
}

// Text padded to the width (left-justified with "-"), cut to the precision first.
void emit_padded(const Directive* d, const char* text, uint32_t n, bool cut) {
  if (cut && d->has_prec && d->prec < n) n = d->prec;
  uint32_t pad = d->has_width && d->width > n ? d->width - n : 0;
  if (!d->minus) work_fill(' ', pad);
  work_add(text, n);
  if (d->minus) work_fill(' ', pad);
}

void emit_char(const Directive* d, double x) {
  char c = static_cast<char>(to_uint32(x) & 0xFF);
  if (d->len == 2) {
    work_add(&c, 1);
    return;
  }
  emit_padded(d, &c, 1, false);
}

// The width written right after the "%" or after a "-" in second position.
uint32_t leading_width(const Directive* d, uint32_t from) {
  const char* p = d->start + from;
  return read_number(p, d->start + d->len);
}

// The text "%s" shows for a value: a symbol entry is "*" and its full name.
const char* string_of(STRVAL* arg, uint32_t* n) {
  static STRVAL* glob_name;
  static char* starred;
  static uint32_t starred_size;
  if (!arg) {
    *n = 0;
    return "";
  }
  if (!is_stab(arg)) {
    const char* text = str_text(arg);
    *n = arg->length;
    return text;
  }
  if (!glob_name) glob_name = str_new(0);
  stab_full_name(glob_name, arg);
  const char* name = str_text(glob_name);
  uint32_t len = glob_name->length;
  mem_grow(&starred, &starred_size, len + 2);
  starred[0] = '*';
  std::memcpy(starred + 1, name, len);
  *n = len + 1;
  return starred;
}

void emit_string(const Directive* d, STRVAL* arg) {
  uint32_t n;
  const char* text = string_of(arg, &n);
  if (d->len == 2) {
    work_add(text, n);
    return;
  }
  char second = d->start[1];
  if (second == '-' || (second >= '0' && second <= '9')) {
    // Padding only when the text is shorter than the width; otherwise the precision cuts.
    Directive copy = *d;
    copy.has_width = true;
    copy.minus = second == '-';
    copy.width = leading_width(d, second == '-' ? 2 : 1);
    if (n < copy.width) {
      emit_padded(&copy, text, n, false);
      return;
    }
    if (d->has_prec && d->prec < n) n = d->prec;
    work_add(text, n);
    return;
  }
  emit_padded(d, text, n, true);
}

double arg_number(STRVAL* arg) {
  return arg ? str_num(arg) : 0.0;
}

// Formats into the work area; args[0] is the format.
void build(int count, STRVAL** args) {
  work.len = 0;
  if (count < 1 || !args[0]) return;
  STRVAL* fv = args[0];
  const char* f = str_text(fv);
  uint32_t flen = fv->length;
  // The format's text stays put: a number argument is printed into its own buffer, and a
  // format that is also an argument already has its text.
  const char* p = f;
  const char* end = f + flen;
  int next = 1;
  while (p < end) {
    const char* pct = static_cast<const char*>(std::memchr(p, '%', static_cast<size_t>(end - p)));
    if (!pct) {
      work_add(p, static_cast<uint32_t>(end - p));
      break;
    }
    work_add(p, static_cast<uint32_t>(pct - p));
    Directive d;
    if (!scan_directive(pct, end, &d)) {
      work_add(pct, static_cast<uint32_t>(end - pct));
      break;
    }
    p = pct + d.len;
    STRVAL* arg = nullptr;
    if (takes_argument(d.conv)) {
      arg = next < count ? args[next] : nullptr;
      next++;
    }
    switch (d.conv) {
      case 'd':
      case 'D':
      case 'u':
      case 'o':
      case 'x':
      case 'O':
      case 'X': emit_integer(&d, arg_number(arg)); break;
      case 'e':
      case 'E':
      case 'f':
      case 'g':
      case 'G': emit_double(&d, arg_number(arg)); break;
      case 'c': emit_char(&d, arg_number(arg)); break;
      case 's': emit_string(&d, arg); break;
      case '%': work_add("%", 1); break;
      default:
        // An unknown directive is kept as it was written.
        work_add(d.start, d.len);
        break;
    }
  }
}

}  // namespace

uint32_t to_uint32(double x) {
  if (!std::isfinite(x)) return 0;
  double t = std::trunc(x);
  if (t >= 0 && t < 4294967296.0) return static_cast<uint32_t>(t);
  double m = std::fmod(t, 4294967296.0);
  if (m < 0) m += 4294967296.0;
  if (m >= 4294967296.0) m = 0;
  return static_cast<uint32_t>(m);
}

void format_values(STRVAL* result, int count, STRVAL** args) {
  build(count, args);
  str_set_bytes(result, work.p ? work.p : "", work.len);
}

void do_sprintf(STRVAL* result, int count, STRVAL** args) {
  format_values(result, count, args);
  str_set_magic(result);
}

bool number_format_ok(const char* fmt) {
  if (!fmt) return false;
  const char* end = fmt + std::strlen(fmt);
  int conversions = 0;
  for (const char* p = fmt; p < end; p++) {
    if (*p != '%') continue;
    Directive d;
    if (!scan_directive(p, end, &d)) return false;
    if (d.conv == '%' && d.len == 2) {
      p++;
      continue;
    }
    if (std::strchr("eEfgG", d.conv) == nullptr || d.conv == 0 || too_wide(&d)) return false;
    conversions++;
    p += d.len - 1;
  }
  return conversions == 1;
}

void format_number(STRVAL* result, const char* fmt, double x) {
  work.len = 0;
  const char* end = fmt + std::strlen(fmt);
  for (const char* p = fmt; p < end;) {
    const char* pct = std::strchr(p, '%');
    if (!pct) {
      work_add(p, static_cast<uint32_t>(end - p));
      break;
    }
    work_add(p, static_cast<uint32_t>(pct - p));
    Directive d;
    if (!scan_directive(pct, end, &d)) break;
    if (d.conv == '%') {
      work_add("%", 1);
    } else {
      emit_double(&d, x);
    }
    p = pct + d.len;
  }
  str_set_bytes(result, work.p ? work.p : "", work.len);
}

}  // namespace vesk
