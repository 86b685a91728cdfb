// pack and unpack over the 16-bit machine's layouts. Addresses ("p") are tokens handed out by
// pack and honoured only by unpack of the same run, so unpack never reads memory it was not
// given.
#include "builtins/pack.h"

#include <cmath>
#include <cstring>

#include "builtins/sprintf.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "exec/evaluate.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The bytes being packed; kept between calls.
ByteBuffer out;

// The add functions append at the end of out, so the order of calls is the order of bytes; do_pack
// empties it before it reads a template.
void add(const void* p, uint32_t n) {
  buffer_add(out, p, n);
}
void add_zeros(uint32_t n) {
  buffer_fill(out, 0, n);
}

// Low byte first, and bits above the asked width are dropped: 0x1234 in 2 bytes gives 34 12. The
// width must not exceed 4, the size of b.
void add_le(uint32_t v, int bytes) {
  unsigned char b[4];
  for (int i = 0; i < bytes; i++) b[i] = static_cast<unsigned char>(v >> (8 * i));
  add(b, static_cast<uint32_t>(bytes));
}

// High byte first: 0x1234 in 2 bytes gives 12 34. The same limit of 4 bytes holds.
void add_be(uint32_t v, int bytes) {
  unsigned char b[4];
  for (int i = 0; i < bytes; i++) b[i] = static_cast<unsigned char>(v >> (8 * (bytes - 1 - i)));
  add(b, static_cast<uint32_t>(bytes));
}

// Host byte order of floats is little-endian on the machines this runs on; the layout stored
// is the little-endian IEEE one either way.
void add_float_bytes(const unsigned char* host, int n) {
  unsigned char b[8];
  uint16_t probe = 1;
  // The first byte of a 16-bit 1 is 1 only where the low byte comes first; otherwise the bytes are
  // reversed on the way out.
  bool little = *reinterpret_cast<unsigned char*>(&probe) == 1;
  for (int i = 0; i < n; i++) b[i] = little ? host[i] : host[n - 1 - i];
  add(b, static_cast<uint32_t>(n));
}

// Undoes add_float_bytes. The caller copies host into a float or double afterwards, so stored may
// lie at any alignment.
void read_float_bytes(const unsigned char* stored, unsigned char* host, int n) {
  uint16_t probe = 1;
  bool little = *reinterpret_cast<unsigned char*>(&probe) == 1;
  for (int i = 0; i < n; i++) host[i] = little ? stored[i] : stored[n - 1 - i];
}

// Tokens for "p": the last few hundred packed strings, saved when packed.
constexpr uint32_t TOKEN_SLOTS = 256;
constexpr uint32_t TOKEN_BASE = 0x7E000000;  // unlikely as a plain 4-byte number
struct Token {
  // The whole id is kept, not just the slot number, so that find_token can tell a token from an
  // older one whose slot was reused.
  uint32_t id;
  char* text;
  uint32_t len;
};
Token tokens[TOKEN_SLOTS];
uint32_t next_token = 1;

// A missing or undefined value gives 0, which find_token turns down. Otherwise the text is copied,
// so the token holds the value as it was when packed, whatever the variable becomes later.
uint32_t make_token(STRVAL* v) {
  if (!v || !str_defined(v)) return 0;
  const char* t = str_text(v);
  // The saved text ends at the first zero byte, or at the value's length if there is none. The
  // length is read after str_text, because a number gets its text there.
  uint32_t n = static_cast<uint32_t>(strnlen(t, v->length));
  uint32_t id = TOKEN_BASE + next_token;
  // Slots are reused in turn: token 257 falls in slot 257 % 256 = 1 and replaces token 1, whose id
  // then no longer matches.
  Token& slot = tokens[next_token % TOKEN_SLOTS];
  // Runs from 1 to 0xFFFFFF and back to 1, skipping 0, so an id is always above TOKEN_BASE.
  next_token = next_token % 0xFFFFFF + 1;
  mem_free(slot.text);
  slot.id = id;
  slot.text = mem_save_bytes(t, n);
  slot.len = n;
  return id;
}

const Token* find_token(uint32_t id) {
  if (id <= TOKEN_BASE) return nullptr;
  const Token& slot = tokens[(id - TOKEN_BASE) % TOKEN_SLOTS];
  // Both tests are needed: an unused slot has no text, and a reused one has another id.
  return slot.text && slot.id == id ? &slot : nullptr;
}

// A template count: digits, "*" (star), or none (1).
struct Count {
  uint32_t n;
  bool star;
  // True for digits and for a star. Unpack needs it to tell a written 1 from no count at all.
  bool given;
};

constexpr uint32_t COUNT_LIMIT = BLOCK_LIMIT * 8 + 16;  // no count beyond it changes a result

// Moves p past the count and leaves it alone when there is none, so the caller goes on with the
// next letter.
Count read_count(const char*& p, const char* end) {
  Count c{1, false, false};
  if (p < end && *p == '*') {
    c.star = true;
    c.given = true;
    p++;
  } else if (p < end && *p >= '0' && *p <= '9') {
    c.n = 0;
    c.given = true;
    while (p < end && *p >= '0' && *p <= '9') {
      c.n = c.n * 10 + static_cast<uint32_t>(*p - '0');
      // Clamped at each digit, so n stays within the limit while the rest of a long number is
      // still consumed.
      if (c.n > COUNT_LIMIT) c.n = COUNT_LIMIT;
      p++;
    }
  }
  return c;
}

// The argument list of pack.
struct Args {
  STRVAL** items;
  int next;
  int last;
  // Null once the arguments run out; num_of and text_of turn that into 0 and an empty text, so a
  // template may ask for more than it was given.
  STRVAL* take() { return next <= last ? items[next++] : nullptr; }
  int left() const { return last - next + 1; }
};

double num_of(STRVAL* v) {
  return v ? str_num(v) : 0.0;
}

const char* text_of(STRVAL* v, uint32_t* n) {
  if (!v) {
    *n = 0;
    return "";
  }
  // str_text must come before the length is read, since it may be what makes a number's text.
  const char* t = str_text(v);
  *n = v->length;
  return t;
}

void pack_string(char letter, Count c, Args& args) {
  uint32_t n;
  const char* t = text_of(args.take(), &n);
  // A star takes the text's own length, so nothing is cut or padded. With a count, "A5" of "abc"
  // gives "abc" and two spaces, "a5" gives three letters and two zero bytes, and "a2" gives "ab".
  uint32_t want = c.star ? n : c.n;
  uint32_t copy = n < want ? n : want;
  add(t, copy);
  if (want > copy) buffer_fill(out, letter == 'A' ? ' ' : 0, want - copy);
}

// One character of the text makes one bit. "b8" of "10110001" fills each byte from its low bit and
// gives 0x8D; "B8" fills from the high bit and gives 0xB1.
void pack_bits(char letter, Count c, Args& args) {
  uint32_t n;
  const char* t = text_of(args.take(), &n);
  uint32_t bits = c.star ? n : c.n;
  uint32_t bytes = (bits + 7) / 8;
  // Kept as an offset, not a pointer, because add_zeros may grow the buffer and out.p is read
  // afresh below.
  uint32_t at = out.len;
  // The bytes must start as zeros: the loop only sets bits, and positions past the end of a short
  // text stay 0.
  add_zeros(bytes);
  uint32_t from = bits < n ? bits : n;
  for (uint32_t i = 0; i < from; i++) {
    // Only the character's lowest bit counts, which is 0 for '0' and 1 for '1'.
    if (!(t[i] & 1)) continue;
    unsigned char& b = reinterpret_cast<unsigned char&>(out.p[at + i / 8]);
    b |= static_cast<unsigned char>(letter == 'b' ? 1u << (i % 8) : 0x80u >> (i % 8));
  }
}

int hex_digit(char ch) {
  bool letter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
  // In ASCII the low four bits of 'a' and 'A' are 1, so adding 9 gives 10, and 'f' gives 15. A
  // digit's low four bits are its value already.
  return letter ? (ch + 9) & 15 : ch & 15;
}

// Two digits make a byte and an odd last one leaves half a byte zero: "H3" of "abc" gives AB C0,
// while "h3", low half first, gives BA 0C.
void pack_hex(char letter, Count c, Args& args) {
  uint32_t n;
  const char* t = text_of(args.take(), &n);
  uint32_t digits = c.star ? n : c.n;
  uint32_t bytes = (digits + 1) / 2;
  uint32_t at = out.len;
  add_zeros(bytes);
  uint32_t from = digits < n ? digits : n;
  for (uint32_t i = 0; i < from; i++) {
    int v = hex_digit(t[i]);
    bool low = (letter == 'h') == (i % 2 == 0);
    unsigned char& b = reinterpret_cast<unsigned char&>(out.p[at + i / 2]);
    b |= static_cast<unsigned char>(low ? v : v << 4);
  }
}

// One uuencoded line of n bytes (n <= 63).
void uu_line(const unsigned char* s, uint32_t n) {
  uint32_t at = out.len;
  char c = static_cast<char>(32 + n);
  add(&c, 1);
  for (uint32_t i = 0; i < n; i += 3) {
    // A last group of one or two bytes is filled up with zeros; the length character at the start
    // of the line tells the reader how many bytes are real.
    unsigned char g[3] = {s[i], static_cast<unsigned char>(i + 1 < n ? s[i + 1] : 0),
                          static_cast<unsigned char>(i + 2 < n ? s[i + 2] : 0)};
    // Three bytes become four 6-bit values, each moved up by 32: "Cat" gives 16, 54, 5, 52,
    // written "0V%T" after the length character "#".
    char q[4] = {static_cast<char>(32 + (g[0] >> 2)),
                 static_cast<char>(32 + (((g[0] & 3) << 4) | (g[1] >> 4))),
                 static_cast<char>(32 + (((g[1] & 15) << 2) | (g[2] >> 6))),
                 static_cast<char>(32 + (g[2] & 63))};
    add(q, 4);
  }
  add("\n", 1);
  // Only this line is touched, from its own start. A space and a backquote both read back as 0 in
  // unpack_uu.
  for (uint32_t i = at; i < out.len; i++) {
    if (out.p[i] == ' ') out.p[i] = '`';
  }
}

void pack_uu(Count c, Args& args) {
  uint32_t n;
  const char* t = text_of(args.take(), &n);
  uint32_t line = 45;
  // Here the count is the bytes per line, not a length. It is cut to whole groups of three, so
  // "u10" makes lines of 9, and is at most 63; a star or a count below 3 keeps 45.
  if (!c.star && c.n >= 3) line = c.n > 63 ? 63 : c.n / 3 * 3;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(t);
  for (uint32_t i = 0; i < n; i += line) uu_line(s + i, n - i < line ? n - i : line);
}

// How many items a numeric letter packs.
uint32_t items_of(Count c, const Args& args) {
  // With a star, one item for each argument left, possibly none. A plain count may exceed the
  // arguments, and the missing ones are packed as 0.
  if (c.star) return args.left() > 0 ? static_cast<uint32_t>(args.left()) : 0;
  return c.n;
}

void pack_numbers(char letter, Count c, Args& args) {
  uint32_t items = items_of(c, args);
  for (uint32_t i = 0; i < items; i++) {
    STRVAL* v = args.take();
    double x = num_of(v);
    // Signed and unsigned letters of one width share a case since their bytes are the same; the
    // sign matters only in number_at. Values too wide lose their high bits: "C" of 300 (0x12C)
    // stores 0x2C.
    switch (letter) {
      case 'c':
      case 'C': add_le(to_uint32(x), 1); break;
      case 's':
      case 'S':
      case 'i':
      case 'I':
      case 'v': add_le(to_uint32(x), 2); break;
      case 'l':
      case 'L':
      case 'V': add_le(to_uint32(x), 4); break;
      case 'n': add_be(to_uint32(x), 2); break;
      case 'N': add_be(to_uint32(x), 4); break;
      case 'f':
      case 'F': {
        // Narrowed to a float first, because the four bytes stored must be those of a float and
        // not half of a double.
        float f = static_cast<float>(x);
        add_float_bytes(reinterpret_cast<unsigned char*>(&f), 4);
        break;
      }
      case 'd':
      case 'D': add_float_bytes(reinterpret_cast<unsigned char*>(&x), 8); break;
      case 'p': add_le(make_token(v), 4); break;
      default: break;
    }
    if (c.star && args.left() <= 0) break;
  }
}

bool is_number_letter(char c) {
  // strchr also finds the terminating zero, so a zero byte in the template has to be turned away
  // first.
  return c && std::strchr("cCsSiIlLnNvVfFdDp", c) != nullptr;
}

}  // namespace

// The template is at ends[0] + 1 and the arguments run from there through ends[2]. Characters that
// are no known letter, such as spaces, are passed over together with any count after them.
void do_pack(STRVAL* result, int* ends) {
  STRVAL** base = stack_base();
  STRVAL* tv = base[ends[0] + 1];
  uint32_t tlen;
  // Texts stay where they are: packing converts argument numbers to text in their own buffers.
  const char* templ = text_of(tv, &tlen);
  Args args{base, ends[0] + 2, ends[2]};
  out.len = 0;
  const char* p = templ;
  const char* end = templ + tlen;
  while (p < end) {
    char letter = *p++;
    Count c = read_count(p, end);
    switch (letter) {
      case 'a':
      case 'A': pack_string(letter, c, args); break;
      case 'b':
      case 'B': pack_bits(letter, c, args); break;
      case 'h':
      case 'H': pack_hex(letter, c, args); break;
      case 'u': pack_uu(c, args); break;
      case 'x': add_zeros(c.star ? 0 : c.n); break;
      case 'X': {
        uint32_t n = c.star ? 0 : c.n;
        // Checked before the subtraction, since out.len is unsigned and would wrap around.
        if (n > out.len) fatal("X outside of string");
        out.len -= n;
        break;
      }
      case '@': {
        // An absolute position in the packed bytes: beyond the end it pads with zeros, before the
        // end it cuts off what was packed.
        uint32_t n = c.star ? 0 : c.n;
        if (n > out.len) {
          add_zeros(n - out.len);
        } else {
          out.len = n;
        }
        break;
      }
      case '%': fatal("%% may only be used in unpack");
      default:
        if (is_number_letter(letter)) pack_numbers(letter, c, args);
        break;
    }
  }
  // An empty text stands in for a null buffer, because a null source is what the unpack functions
  // pass when the text is already in place.
  str_set_bytes(result, out.p ? out.p : "", out.len);
}

namespace {

// Unpacking: the data and the position in it.
struct Data {
  const unsigned char* p;
  uint32_t len;
  // Stays at or below len: each step checks or limits its move first. left() relies on this, being
  // unsigned.
  uint32_t pos;
  uint32_t left() const { return len - pos; }
};

int push(int sp, STRVAL* v) {
  // Room is made before stack_base is asked for, as extending may move the stack. The value is
  // made a temporary here, so callers pass a fresh one and do not release it.
  stack_extend(sp, 1);
  stack_base()[sp + 1] = str_make_temp(v);
  return sp + 1;
}

STRVAL* make_bytes(const void* p, uint32_t n) {
  return n ? str_make(static_cast<const char*>(p), n) : str_make("", 0);
}

uint32_t get_le(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
  return v;
}

uint32_t get_be(const unsigned char* p, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; i++) v = (v << 8) | p[i];
  return v;
}

// The widths must match what pack_numbers writes. A result of 0 means the letter is not numeric,
// which do_unpack uses as its test.
int item_size(char letter) {
  switch (letter) {
    case 'c':
    case 'C': return 1;
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'v':
    case 'n': return 2;
    case 'l':
    case 'L':
    case 'V':
    case 'N':
    case 'f':
    case 'F':
    case 'p': return 4;
    case 'd':
    case 'D': return 8;
    default: return 0;
  }
}

// One numeric item at p; *as_double tells whether it belongs to a double sum.
double number_at(char letter, const unsigned char* p) {
  switch (letter) {
    // The casts to signed types bring the sign back: byte 0xFF is -1 for "c" and 255 for "C".
    case 'c': return static_cast<int8_t>(p[0]);
    case 'C': return p[0];
    case 's':
    case 'i': return static_cast<int16_t>(get_le(p, 2));
    case 'S':
    case 'I':
    case 'v': return get_le(p, 2);
    case 'n': return get_be(p, 2);
    case 'l': return static_cast<int32_t>(get_le(p, 4));
    case 'L':
    case 'V': return get_le(p, 4);
    case 'N': return get_be(p, 4);
    case 'f':
    case 'F': {
      float f;
      unsigned char h[4];
      read_float_bytes(p, h, 4);
      std::memcpy(&f, h, 4);
      return f;
    }
    case 'd':
    case 'D': {
      double d;
      unsigned char h[8];
      read_float_bytes(p, h, 8);
      std::memcpy(&d, h, 8);
      return d;
    }
    default: return 0;
  }
}

// A running checksum over one letter's items.
struct Checksum {
  bool on;
  uint32_t bits;
  bool as_double;
  double dsum;
  uint32_t isum;
  void add_value(double x) {
    if (as_double) {
      dsum += x;
    } else {
      // Wrapping at 32 bits does no harm, because result() keeps at most the low 32 bits of this
      // sum.
      isum += to_uint32(x);
    }
  }
  double result() const {
    if (as_double) {
      // The cap keeps a huge bit count within an int.
      double m = std::ldexp(1.0, static_cast<int>(bits > 2000 ? 2000 : bits));
      double r = std::fmod(dsum, m);
      // fmod keeps the sign of the sum, so a negative remainder is moved into range: -3 with 8
      // bits becomes 253.
      if (r < 0) r += m;
      return r;
    }
    // Keeps the low bits: a sum of 300 with 8 bits gives 44. A width of 32 or more takes the whole
    // sum, as shifting by 32 would be undefined.
    if (bits < 32) return isum & ((1u << bits) - 1);
    return isum;
  }
};

// Cuts a count to what the data still holds, so that the readers do not run past its end.
uint32_t limit(Count c, uint32_t available) {
  if (c.star) return available;
  return c.n < available ? c.n : available;
}

int unpack_string(char letter, Count c, Data& d, Checksum& ck, int sp) {
  uint32_t n = limit(c, d.left());
  const unsigned char* s = d.p + d.pos;
  // Moves past the full width before "A" trims anything, so the trimmed bytes are consumed too. A
  // checksum likewise adds the untrimmed bytes.
  d.pos += n;
  if (ck.on) {
    for (uint32_t i = 0; i < n; i++) ck.add_value(s[i]);
    return sp;
  }
  if (letter == 'A') {
    while (n > 0 && (s[n - 1] == 0 || s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\n' ||
                     s[n - 1] == '\r' || s[n - 1] == '\f' || s[n - 1] == '\v'))
      n--;
  }
  return push(sp, make_bytes(s, n));
}

int unpack_bits(char letter, Count c, Data& d, Checksum& ck, int sp) {
  uint32_t available = d.left() * 8;
  uint32_t bits = limit(c, available);
  const unsigned char* s = d.p + d.pos;
  // A partly used byte is consumed whole: "b3" moves one byte on and its other five bits are
  // skipped.
  d.pos += (bits + 7) / 8;
  if (ck.on) {
    // Summing the bits counts those that are set: byte 0x8D adds 4.
    for (uint32_t i = 0; i < bits; i++) {
      int bit = letter == 'b' ? (s[i / 8] >> (i % 8)) & 1 : (s[i / 8] >> (7 - i % 8)) & 1;
      ck.add_value(bit);
    }
    return sp;
  }
  STRVAL* v = str_new(bits + 1);
  char* t = str_grow(v, bits + 1);
  for (uint32_t i = 0; i < bits; i++) {
    int bit = letter == 'b' ? (s[i / 8] >> (i % 8)) & 1 : (s[i / 8] >> (7 - i % 8)) & 1;
    t[i] = static_cast<char>('0' + bit);
  }
  // The characters were written straight into the buffer; the null source leaves them there and
  // only the length is set.
  str_set_bytes(v, nullptr, bits);
  return push(sp, v);
}

int unpack_hex(char letter, Count c, Data& d, Checksum& ck, int sp) {
  uint32_t available = d.left() * 2;
  uint32_t digits = limit(c, available);
  const unsigned char* s = d.p + d.pos;
  d.pos += (digits + 1) / 2;
  static const char hex[] = "0123456789abcdef";
  // Under a checksum no string is made, and the null t sends each half byte to the sum instead.
  STRVAL* v = ck.on ? nullptr : str_new(digits + 1);
  char* t = v ? str_grow(v, digits + 1) : nullptr;
  for (uint32_t i = 0; i < digits; i++) {
    bool low = (letter == 'h') == (i % 2 == 0);
    int nyb = low ? s[i / 2] & 15 : s[i / 2] >> 4;
    if (t) {
      t[i] = hex[nyb];
    } else {
      ck.add_value(nyb);
    }
  }
  if (!v) return sp;
  str_set_bytes(v, nullptr, digits);
  return push(sp, v);
}

int unpack_uu(Data& d, Checksum& ck, int sp) {
  STRVAL* v = str_new(d.left() * 3 / 4 + 4);
  uint32_t len = 0;
  auto sextet = [&d]() -> int {
    // At the end of the data or at a control character it gives 0 without moving, so a short line
    // decodes as if padded and its newline is left for the check after the line.
    if (d.pos >= d.len || d.p[d.pos] < ' ') return 0;
    return (d.p[d.pos++] - 32) & 63;
  };
  while (d.pos < d.len && d.p[d.pos] >= '!' && d.p[d.pos] <= '`') {
    int line = (d.p[d.pos++] - 32) & 63;
    while (line > 0) {
      // Separate declarators are evaluated from left to right, which keeps the four reads in
      // order; as arguments of one call they would have no fixed order.
      int a = sextet(), b = sextet(), c2 = sextet(), e = sextet();
      unsigned char bytes[3] = {static_cast<unsigned char>(a << 2 | b >> 4),
                                static_cast<unsigned char>(b << 4 | c2 >> 2),
                                static_cast<unsigned char>(c2 << 6 | e)};
      // The last group may hold padding: a line of 4 bytes keeps 3 and then 1.
      int keep = line < 3 ? line : 3;
      // Asked for again in each round, since growing may move the text.
      char* t = str_grow(v, len + 4);
      std::memcpy(t + len, bytes, static_cast<size_t>(keep));
      len += static_cast<uint32_t>(keep);
      line -= keep;
    }
    if (d.pos < d.len && d.p[d.pos] == '\n') {
      d.pos++;
    } else if (d.pos + 1 < d.len && d.p[d.pos + 1] == '\n') {
      // One extra character between the data and the newline is skipped along with it.
      d.pos += 2;
    }
  }
  str_grow(v, len + 1);
  str_set_bytes(v, nullptr, len);
  if (ck.on) {
    for (uint32_t i = 0; i < len; i++) ck.add_value(static_cast<unsigned char>(v->text[i]));
    // The decoded text was needed only for the sum and is not pushed, so it is released here.
    str_release(v);
    return sp;
  }
  return push(sp, v);
}

int unpack_numbers(char letter, Count c, Data& d, Checksum& ck, int sp) {
  int size = item_size(letter);
  // Only whole items are read: "N*" over 10 bytes gives two numbers and leaves 2 bytes unread. The
  // size must not be 0 here, which do_unpack makes sure of.
  uint32_t items = limit(c, d.left() / static_cast<uint32_t>(size));
  for (uint32_t i = 0; i < items; i++) {
    const unsigned char* at = d.p + d.pos;
    d.pos += static_cast<uint32_t>(size);
    if (letter == 'p') {
      // A token that is unknown or already replaced gives an empty string, or adds nothing to a
      // checksum.
      const Token* tok = find_token(get_le(at, 4));
      if (ck.on) {
        for (uint32_t k = 0; tok && k < tok->len; k++)
          ck.add_value(static_cast<unsigned char>(tok->text[k]));
        continue;
      }
      sp = push(sp, tok ? make_bytes(tok->text, tok->len) : str_make("", 0));
      continue;
    }
    double x = number_at(letter, at);
    if (ck.on) {
      ck.add_value(x);
    } else {
      sp = push(sp, str_make_num(x));
    }
  }
  return sp;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Scalar context: the template up to its first letter other than "x" (and that letter's count
// for a A b B h H, or when the template starts with "%").
uint32_t scalar_template_length(const char* t, uint32_t n) {
  // Examples: "x2a3N" is cut to "x2a3", "N4" to "N", so one number is read, and "%32C*" keeps its
  // star, so the sum covers all the bytes.
  uint32_t i = 0;
  while (i < n) {
    if (is_letter(t[i]) && t[i] != 'x') break;
    i++;
  }
  if (i >= n) return n;
  char letter = t[i++];
  if (std::strchr("aAbBhH", letter) || t[0] == '%') {
    if (i < n && t[i] == '*') {
      i++;
    } else {
      while (i < n && t[i] >= '0' && t[i] <= '9') i++;
    }
  }
  return i;
}

}  // namespace

int do_unpack(int context, int* ends) {
  STRVAL** base = stack_base();
  int sp = ends[0];
  uint32_t tlen, dlen;
  // Results are pushed from ends[0] + 1 up, over the slots of these two arguments, so both texts
  // are fetched before the loop.
  const char* templ = text_of(base[sp + 1], &tlen);
  const char* data = text_of(base[sp + 2], &dlen);
  if (context == SCALAR_CONTEXT) tlen = scalar_template_length(templ, tlen);
  Data d{reinterpret_cast<const unsigned char*>(data), dlen, 0};
  Checksum ck{};
  const char* p = templ;
  const char* end = templ + tlen;
  const char* fail = nullptr;
  while (p < end && !fail) {
    char letter = *p++;
    Count c = read_count(p, end);
    if (!c.given) c.n = letter == '@' ? 0 : 1;
    if (p >= end && !c.given) c.n = 1;
    if (c.star && letter != '%') {
      c.star = false;
      // A star becomes a number for the letters that move the position, so "@*" goes to the end of
      // the data. Letters that read items get their star back below and take whatever is left.
      c.n = dlen;
      if (std::strchr("bB", letter)) c.n = dlen * 8;
      if (std::strchr("hH", letter)) c.n = dlen * 2;
      if (item_size(letter) || std::strchr("aAbBhH", letter)) c.star = true;
    }
    switch (letter) {
      case 'a':
      case 'A': sp = unpack_string(letter, c, d, ck, sp); break;
      case 'b':
      case 'B': sp = unpack_bits(letter, c, d, ck, sp); break;
      case 'h':
      case 'H': sp = unpack_hex(letter, c, d, ck, sp); break;
      case 'u': sp = unpack_uu(d, ck, sp); break;
      case 'x':
        if (c.n > d.left())
          fail = "x outside of string";
        else
          d.pos += c.n;
        // Going on from here skips the checksum step after the switch, so a pending "%" waits for
        // the next letter that reads something.
        continue;
      case 'X':
        if (c.n > d.pos)
          fail = "X outside of string";
        else
          d.pos -= c.n;
        continue;
      case '@':
        if (c.n > d.len)
          fail = "@ outside of string";
        else
          d.pos = c.n;
        continue;
      case '%':
        ck = Checksum{};
        ck.on = true;
        // Without a number, or with a star, the sum is 16 bits wide.
        ck.bits = c.given && !c.star ? c.n : 16;
        continue;
      default:
        // Spaces and unknown letters are passed over and leave a pending checksum in force.
        if (!item_size(letter)) continue;
        // Fractions need a double sum, and so do long integers with more than 32 bits asked for,
        // since isum holds only 32.
        if (ck.on)
          ck.as_double =
              std::strchr("fFdD", letter) || (ck.bits > 32 && std::strchr("iIlLNV", letter));
        sp = unpack_numbers(letter, c, d, ck, sp);
        break;
    }
    // A checksum serves one letter: its sum is pushed in place of the items, and the next letter
    // gives values again.
    if (ck.on) {
      sp = push(sp, str_make_num(ck.result()));
      ck = Checksum{};
    }
  }
  if (fail) fatal("%s", fail);
  if (context == SCALAR_CONTEXT) {
    // Exactly one value: the first item, or the undefined value when there was none.
    base = stack_base();
    // The shared undefined value goes straight into the slot that held the template, so no room
    // has to be made.
    if (sp == ends[0]) base[++sp] = &str_undef;
    sp = ends[0] + 1;
  }
  return sp;
}

}  // namespace vesk
