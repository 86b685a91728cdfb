// The string operators: concatenation, repetition, substr, index, length, ord, hex and oct,
// join and chop, and the string forms of the bit operators.
#include <cstring>

#include "builtins/vec.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "front/lexer.h"
#include "values/hash.h"
#include "values/stab.h"

namespace vesk {

namespace {

// Store-back and push of str.
int text_result(OpFrame& f) {
  // The setter sees the value as it is now, so callers finish the text before coming here.
  if (f.str->link) str_set_magic(f.str);
  return push_result(f, f.str);
}

// Value 1, or $_ when the operator was given no operand.
STRVAL* value_or_default(OpFrame& f) {
  if (f.n == 0 || (f.node[1].type & A_KIND_MASK) == A_NULL) {
    return stab_value(interp.sym.underscore);
  }
  return f.value(1);
}

}  // namespace

void repeat_text(STRVAL* result, STRVAL* source, int count) {
  if (count < 1) {
    str_set_text(result, "");
    return;
  }
  if (result != source) str_assign(result, source);
  char* text = str_text(result);
  uint32_t len = result->length;
  uint32_t total = static_cast<uint32_t>(count) * len;
  // The source bytes are kept apart because growing the result may move or overwrite the buffer
  // that text points into.
  char* copy = mem_save_bytes(text, len);
  str_grow(result, total + 1);  // the allocator refuses anything over its limit
  repeat_copy(result->text, copy, len, count);
  // The bytes are already in place, so only the length is given.
  str_set_bytes(result, nullptr, total);
  mem_free(copy);
}

void join_values(STRVAL* result, STRVAL* sep, STRVAL** values, int count) {
  if (count <= 0) {
    str_set_text(result, "");
    return;
  }
  bool aliased = result == sep;
  uint32_t total = 0;
  for (int i = 0; i < count; i++) {
    if (values[i] == result) aliased = true;
    // This pass only measures and looks for aliases, so that one block of the full size can be
    // taken before any byte is written.
    total += str_length(values[i]);
  }
  const char* s = "";
  uint32_t sl = 0;
  if (sep && count > 1) {
    s = str_text(sep);
    sl = sep->length;
  }
  // Three values of 2 bytes with a 1-byte separator need 6 + 2 = 8 bytes, and one more for the
  // terminator.
  total += sl * static_cast<uint32_t>(count - 1);
  // Joined into a block of its own when the result is also an input; else straight into it.
  char* block = aliased ? static_cast<char*>(mem_alloc(total + 1)) : str_grow(result, total + 1);
  char* out = block;
  for (int i = 0; i < count; i++) {
    if (i > 0 && sl) {
      std::memcpy(out, s, sl);
      out += sl;
    }
    const char* t = str_text(values[i]);
    std::memcpy(out, t, values[i]->length);
    out += values[i]->length;
  }
  if (aliased) {
    // The result is written only now, when every input that might be the same value has been read.
    str_set_bytes(result, block, total);
    mem_free(block);
  } else {
    str_set_bytes(result, nullptr, total);
  }
}

void chop_value(STRVAL* result, STRVAL* v) {
  if (v->state == STATE_ARRAY_MARK) {
    ARRAY* a = stab_array(v->u.owner);
    // Null slots are skipped. With no elements at all result is left untouched, which is why
    // op_chop empties it beforehand.
    for (int i = 0; i <= a->fill; i++) {
      if (a->items[i]) chop_value(result, a->items[i]);
    }
    return;
  }
  if (v->state == STATE_HASH_MARK) {
    HASH* h = stab_hash(v->u.owner);
    hash_iter_start(h);
    while (HASHENT* e = hash_iter_next(h)) chop_value(result, hash_iter_value(h, e));
    return;
  }
  // The undefined value is shared, so it must not be edited.
  if (v == &str_undef) {
    str_set_text(result, "");
    return;
  }
  refuse_entry_edit(v);
  char* t = str_text(v);
  uint32_t len = v->length;
  if (len == 0) {
    str_set_text(result, "");
    return;
  }
  // The last character is taken before the terminator overwrites it: "abc" gives "c" and leaves
  // "ab".
  str_set_bytes(result, t + len - 1, 1);
  v->length = static_cast<uint16_t>(len - 1);
  v->text[len - 1] = '\0';
  // The old number no longer fits the text: "12" cut to "1" must not go on counting as 12. Of the
  // flags only TEMP survives, with the text marked valid.
  v->num_ok = 0;
  v->flags = static_cast<uint8_t>((v->flags & TEMP) | TEXT_OK);
  if (v->link) str_set_magic(v);
}

int op_concat(OpFrame& f) {
  STRVAL* a = f.value(1);
  STRVAL* b = f.value(2);
  STRVAL* str = f.str;
  if (b == str) {
    // $x .= $x: the source is copied aside before the buffer grows.
    const char* t = str_text(b);
    uint32_t n = b->length;
    char* saved = mem_save_bytes(t, n);
    // In $x = $y . $x this assignment destroys the right operand, which lives on in saved.
    if (str != a) str_assign(str, a);
    str_append_bytes(str, saved, n);
    mem_free(saved);
  } else if (str != a && is_stab(a)) {
    // A symbol entry joins as its name, never as its record.
    str_set_text(str, "");
    str_append_shown(str, a);
    str_append_shown(str, b);
  } else {
    // For $x .= $y the left text is already in place and only the right one is added.
    if (str != a) str_assign(str, a);
    str_append_shown(str, b);
  }
  return text_result(f);
}

int op_repeat(OpFrame& f) {
  if (f.context == LIST_CONTEXT && (f.node[1].flags & LIST_OK)) not_available("repeating a list");
  STRVAL** base = stack_base();
  // Operand k fills the stack slots from ends[k-1] + 1 to ends[k]. The last of them is used, and
  // an empty list counts as undefined.
  STRVAL* source = f.ends[1] > f.ends[0] ? base[f.ends[1]] : &str_undef;
  STRVAL* count = f.ends[2] > f.ends[1] ? base[f.ends[2]] : &str_undef;
  // The count wraps to 16 bits: 65537 repeats once, and 40000 turns negative and gives "".
  repeat_text(f.str, source, int16_value(num_of(count)));
  return text_result(f);
}

int op_length(OpFrame& f) {
  return number_result(f, static_cast<double>(str_length(value_or_default(f))));
}

int op_substr(OpFrame& f) {
  STRVAL* v = f.value(1);
  int base = interp.values.array_base;
  int start = int32_value(num_of(f.value(2))) - base;
  const char* text = str_text(v);
  int len = v->length;
  // Assigned to (operand 1 is the target): the result binds to the range it was taken from.
  bool lvalue = v == f.str;
  if (lvalue) refuse_entry_edit(v);
  // When f.str is the target itself, writing the piece into it would destroy the text being cut,
  // so the scratch value takes it.
  STRVAL* result = lvalue ? f.scratch() : f.str;
  // The base was already subtracted, so it is added back and a negative offset counts from the
  // end: -2 in "hello" gives 3 whatever the base.
  if (start < 0) start += len + base;
  // A start equal to len is allowed and gives an empty piece at the end; beyond that the empty
  // result is pushed without being bound to the target.
  if (start < 0 || start > len) {
    str_set_text(result, "");
    return push_result(f, result);
  }
  int wanted = f.n >= 3 ? int16_value(num_of(f.value(3))) : len;
  if (wanted < 0) wanted = 0;
  // The length is clipped to what is left: 5 wanted from offset 3 of "hello" takes 2.
  int take = len - start < wanted ? len - start : wanted;
  str_set_bytes(result, text + start, static_cast<uint32_t>(take));
  if (lvalue) {
    // The binding holds the target and an offset with a length, not a pointer into the text, so it
    // does not depend on where the buffer lies.
    result->link = v;
    v->kind = 's';
    result->kind = BOUND_SUBSTR;
    result->range_offset = static_cast<uint16_t>(start);
    result->range_length = static_cast<uint16_t>(take);
  }
  return push_result(f, result);
}

int op_index(OpFrame& f, bool reverse) {
  STRVAL* big = f.value(1);
  STRVAL* little = f.value(2);
  int base = interp.values.array_base;
  const char* t = str_text(big);
  int len = big->length;
  const char* w = str_text(little);
  int wl = little->length;
  const char* hit;
  if (!reverse) {
    int start = f.n < 3 ? 0 : int32_value(num_of(f.value(3))) - base;
    if (start < 0) start = 0;
    if (start > len) start = len;
    hit = skip_search(t + start, t + len, little);
  } else {
    // The given position is the last one where a match may start, so the search range ends wl
    // bytes later: "abc" in "abcabc" from 2 searches "abcab" and finds 0.
    int end = f.n < 3 ? len : int32_value(num_of(f.value(3))) - base + wl;
    if (end < 0) end = 0;
    if (end > len) end = len;
    hit = find_last_in_range(t, t + end, w, w + wl);
  }
  // A miss gives one less than the lowest position: -1 with base 0, 0 with base 1.
  return number_result(f, hit ? static_cast<double>(hit - t + base) : base - 1.0);
}

int op_ord(OpFrame& f) {
  STRVAL* v = value_or_default(f);
  const char* t = str_text(v);
  // Without the unsigned cast a byte such as 200 could come out negative.
  return number_result(f, v->length ? static_cast<unsigned char>(t[0]) : 0);
}

int op_hex(OpFrame& f, bool octal) {
  const char* p = str_text(value_or_default(f));
  int used = 0;
  unsigned long x;
  if (!octal) {
    x = read_hex(p, 99, &used);
  } else {
    while (*p == ' ' || *p == '\t' || *p == '0') p++;
    // The leading zeros are gone by now, so "0x1F" arrives as "x1F" and is read as hex, giving 31,
    // while "0755" arrives as "755" and gives 493.
    x = *p == 'x' ? read_hex(p + 1, 99, &used)
                  : static_cast<unsigned long>(read_octal(p, 99, &used));
  }
  return number_result(f, static_cast<double>(static_cast<uint32_t>(x)));
}

int op_join(OpFrame& f) {
  STRVAL** base = stack_base();
  join_values(f.str, f.value(1), base + f.ends[1] + 1, f.ends[2] - f.ends[1]);
  return text_result(f);
}

int op_chop(OpFrame& f) {
  STRVAL* result = f.scratch();
  str_set_text(result, "");
  STRVAL** base = stack_base();
  // A list operand has each of its values chopped in turn, and the result keeps the last character
  // removed.
  for (int i = f.ends[0] + 1; i <= f.ends[1]; i++) chop_value(result, base[i]);
  return push_result(f, result);
}

int op_complement(OpFrame& f) {
  STRVAL* v = f.value(1);
  // Bytes are complemented only when vec_seen is set and the value has no valid number; otherwise
  // the 32-bit rule applies.
  if (!lex.vec_seen || v->num_ok) return number_result(f, complement_of(num_of(v)));
  // The copy keeps the operand unchanged unless it is itself the destination.
  if (f.str != v) str_assign(f.str, v);
  char* t = str_text(f.str);
  for (uint32_t i = 0; i < f.str->length; i++) t[i] = static_cast<char>(~t[i]);
  f.str->num_ok = 0;
  f.str->flags = static_cast<uint8_t>((f.str->flags & TEMP) | TEXT_OK);
  return text_result(f);
}

int op_bit(OpFrame& f, uint16_t op) {
  STRVAL* a = f.value(1);
  STRVAL* b = f.value(2);
  // Both operands must lack a valid number: a single numeric one sends the pair to the 32-bit
  // rules.
  if (lex.vec_seen && !a->num_ok && !b->num_ok) {
    do_string_bitop(op, f.str, a, b);
    return text_result(f);
  }
  double l = num_of(a);
  double r = num_of(b);
  double x = op == O_BIT_AND  ? bit_and_of(l, r)
             : op == O_BIT_OR ? bit_or_of(l, r)
                              : bit_xor_of(l, r);
  return number_result(f, x);
}

}  // namespace vesk
