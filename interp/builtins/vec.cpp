// vec: bit fields of a string read and written in place, and the string bit operations.
#include "builtins/vec.h"

#include <cstring>

#include "builtins/sprintf.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// A field: byte offset, bit shift within the byte (sizes below 8), size in bits.
struct Field {
  uint32_t byte;
  uint32_t shift;
  uint32_t size;
  uint32_t bytes_needed;  // string length the field needs
};

// False when the field lies outside what a string can hold.
bool locate(double offset, double size, Field* f) {
  int64_t off = to_int32(offset);
  int64_t sz = to_int32(size);
  if (sz < 1 || off < 0) return false;
  int64_t bit = off * sz;
  int64_t need = (bit + sz + 7) / 8;
  if (need > static_cast<int64_t>(BLOCK_LIMIT) - 1) return false;
  f->byte = static_cast<uint32_t>(bit / 8);
  f->shift = static_cast<uint32_t>(bit % 8);
  f->size = static_cast<uint32_t>(sz);
  f->bytes_needed = static_cast<uint32_t>(need);
  return true;
}

uint32_t read_field(const unsigned char* s, const Field& f) {
  const unsigned char* p = s + f.byte;
  if (f.size < 8) return (p[0] >> f.shift) & ((1u << f.size) - 1);
  switch (f.size) {
    case 8: return p[0];
    case 16: return static_cast<uint32_t>(p[0]) << 8 | p[1];
    case 32:
      return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
             static_cast<uint32_t>(p[2]) << 8 | p[3];
    default: return 0;
  }
}

void write_field(unsigned char* s, const Field& f, uint32_t v) {
  unsigned char* p = s + f.byte;
  if (f.size < 8) {
    uint32_t mask = ((1u << f.size) - 1) << f.shift;
    p[0] = static_cast<unsigned char>((p[0] & ~mask) | ((v << f.shift) & mask));
    return;
  }
  switch (f.size) {
    case 8: p[0] = static_cast<unsigned char>(v); break;
    case 16:
      p[0] = static_cast<unsigned char>(v >> 8);
      p[1] = static_cast<unsigned char>(v);
      break;
    case 32:
      for (int i = 0; i < 4; i++) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
      break;
    default: break;
  }
}

// Makes the string at least n bytes long, new bytes zero; returns its text (at the buffer's
// start, so that the text can be rewritten in place).
char* extend_zeros(STRVAL* s, uint32_t n) {
  uint32_t old = 0;
  if (str_defined(s)) {
    str_text(s);
    old = s->length;
  }
  if (s->state == STATE_ADVANCED) str_normalise(s);
  if (n <= old) return s->text;
  char* t = str_grow(s, n + 1);
  std::memset(t + old, 0, n - old);
  str_set_bytes(s, nullptr, n);
  return s->text;
}

}  // namespace

int do_vec(bool lvalue, STRVAL* result, int* ends) {
  STRVAL** base = stack_base();
  int sp = ends[0];
  STRVAL* target = base[sp + 1];
  Field f;
  uint32_t value = 0;
  if (lvalue) refuse_entry_edit(target);
  bool ok = locate(str_num(base[sp + 2]), str_num(base[sp + 3]), &f);
  if (ok && target != &str_undef) {
    uint32_t len = str_defined(target) ? (str_text(target), target->length) : 0;
    if (len >= f.bytes_needed) {
      value = read_field(reinterpret_cast<unsigned char*>(target->text), f);
    } else if (lvalue) {
      extend_zeros(target, f.bytes_needed);
      value = read_field(reinterpret_cast<unsigned char*>(target->text), f);
    }
    if (lvalue) {
      result->link = target;
      target->kind = 'v';
      result->kind = BOUND_VEC;
      result->range_offset = static_cast<uint16_t>(f.byte);
      result->range_length = static_cast<uint16_t>(f.size | f.shift << 8);
    }
  }
  str_set_num(result, value);
  base = stack_base();
  base[sp + 1] = result;
  return sp + 1;
}

void vec_store(STRVAL* target) {
  STRVAL* s = target->link;
  if (!s) return;
  target->link = nullptr;
  target->kind = 0;
  s->kind = 0;
  uint32_t v = to_uint32(str_num(target));
  Field f;
  f.byte = target->range_offset;
  f.size = target->range_length & 0xFF;
  f.shift = target->range_length >> 8;
  if (f.size != 8 && f.size != 16 && f.size != 32 && f.size >= 8) return;
  f.bytes_needed = f.byte + (f.size < 8 ? 1 : f.size / 8);
  char* t = extend_zeros(s, f.bytes_needed);
  write_field(reinterpret_cast<unsigned char*>(t), f, v);
  // The text changed in place: its number is no longer valid.
  str_set_bytes(s, nullptr, s->length);
  str_set_magic(s);
}

void do_string_bitop(int op, STRVAL* result, STRVAL* left, STRVAL* right) {
  static char* buf;
  static uint32_t buf_size;
  const char* a = str_text(left);
  uint32_t alen = left->length;
  const char* b = str_text(right);
  uint32_t blen = right->length;
  uint32_t n = alen < blen ? alen : blen;
  uint32_t total = n;
  const char* tail = nullptr;
  uint32_t tail_len = 0;
  if (op != O_BIT_AND) {
    // The tail comes from the original text, even when result is that operand.
    tail = blen > alen ? b + n : a + n;
    tail_len = (blen > alen ? blen : alen) - n;
    total += tail_len;
  }
  mem_grow(&buf, &buf_size, total + 1);
  for (uint32_t i = 0; i < n; i++) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    buf[i] = static_cast<char>(op == O_BIT_AND ? x & y : op == O_BIT_OR ? x | y : x ^ y);
  }
  if (tail_len) std::memcpy(buf + n, tail, tail_len);
  str_set_bytes(result, buf, total);
}

}  // namespace vesk
