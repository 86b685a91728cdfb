// The scalar value STRVAL: text and number at once, with its free list and temporaries.
#pragma once

#include <cstdint>

namespace vesk {

struct STREAM;

// Flag bits of STRVAL::flags.
enum : uint8_t {
  TEXT_OK = 0x01,  // text valid
  SKIPTAB = 0x02,  // a 256-byte skip table follows the text's NUL
  STUDIED = 0x04,
  FOLD = 0x08,    // skip table compiled for case-insensitive search
  INTERP = 0x10,  // u.parts holds a compiled interpolated string
  TAIL = 0x20,    // a match must end at the subject's end (or before a final newline)
  MULTI = 0x40,   // symbol entry seen more than once
  TEMP = 0x80,    // a temporary whose buffer may be taken over
};

// Values of STRVAL::state.
enum : uint8_t {
  STATE_NORMAL = 0,
  STATE_ADVANCED = 1,       // text advanced by u.offset bytes (chop front)
  STATE_FREE = 0xFF,        // on the free list
  STATE_ARRAY_MARK = 0xFE,  // stands for a whole array in a list assignment (symbol in u.owner)
  STATE_HASH_MARK = 0xFD,   // stands for a whole hash in a list assignment
  // 2..10 tag save-stack records kept in STRVALs (9: a subroutine call frame).
};

// The scalar value. The field order of the 16-bit machine is not visible to scripts; the host
// order below packs the record.
struct STRVAL {
  char* text;  // owned buffer, NUL-terminated when TEXT_OK; for a symbol entry its StabRecord
  union {
    double num;
    int32_t offset;  // state 1: bytes by which text has been advanced
    int32_t score;   // a pattern's constant string: its success counter
    void* parts;     // INTERP: the compiled interpolated string
    STRVAL* owner;   // magic key: the symbol entry it belongs to; array/hash marker: the symbol
  } u;
  STRVAL* link;       // free: next free value; in use: the magic key, else null
  uint16_t capacity;  // bytes allocated for text (0 = no buffer)
  uint16_t length;    // current text length
  uint8_t flags;
  uint8_t num_ok;  // 1 when u.num is valid
  uint8_t kind;    // magic key: kind letter; compiled search string: rarest byte
  uint8_t state;
  uint16_t rare_offset;   // compiled search string: offset of the rarest byte
  uint16_t range_offset;  // substring / vec target: start of the range in the changed value
  uint16_t range_length;  // substring / vec target: length of the range
};

// The shared undefined value (read-only), and the yes ("1") and no ("") values.
extern STRVAL str_undef;
extern STRVAL str_yes;
extern STRVAL str_no;

// A value is undefined when it has neither text nor number.
inline bool str_defined(const STRVAL* v) {
  return v && (v->flags & TEXT_OK || v->num_ok);
}

// A new undefined value from the free list (or zeroed memory) with room for n + 1 bytes when
// n > 0. The caller owns it.
STRVAL* str_new(uint32_t n);
// A new value holding n bytes of text (n = 0: the length of the NUL-terminated text).
STRVAL* str_make(const char* text, uint32_t n);
// A new value holding the number x.
STRVAL* str_make_num(double x);
// A new value with all fields and its own copy of the buffer; not TEMP. Null for null; a freed
// value warns "semi-panic: attempt to dup freed string" and gives null.
STRVAL* str_dup(STRVAL* v);
// A new value assigned from v and entered on the temporaries list (TEMP when it has text).
STRVAL* str_temp_copy(STRVAL* v);
// Enters v on the temporaries list and marks it TEMP when it has text; returns v.
STRVAL* str_make_temp(STRVAL* v);
// Returns v to the free list (its magic key too); null and str_undef are ignored.
void str_release(STRVAL* v);

// Makes the buffer hold at least n bytes; returns the text. Over 65535: allocator message, exit 1.
char* str_grow(STRVAL* v, uint32_t n);
// The text becomes the n bytes at p (null p keeps the buffer contents), NUL-terminated; TEXT_OK
// only.
void str_set_bytes(STRVAL* v, const char* p, uint32_t n);
// As str_set_bytes with the NUL-terminated text (null counts as "").
void str_set_text(STRVAL* v, const char* p);
// The value becomes the number x (flags cleared, num_ok set).
void str_set_num(STRVAL* v, double x);
// Assignment with buffer take-over from temporaries (see the value's rules); magic is not run.
void str_assign(STRVAL* dest, STRVAL* src);
// Appending; the value becomes text first; TEXT_OK only afterwards.
void str_append_bytes(STRVAL* v, const char* p, uint32_t n);
void str_append_text(STRVAL* v, const char* p);
void str_append_value(STRVAL* v, STRVAL* other);
// Appends [from, end) up to the first unescaped delim (lexer use; see keep-list rules); returns
// the position of the delimiter or end.
const char* str_append_until(STRVAL* v, const char* from, const char* end, int delim,
                             const char* keep);
// Drops the text before p (inside the text) by advancing the start (state 1).
void str_chop_front(STRVAL* v, char* p);
// Replaces the n bytes at offset by the m bytes at p; runs the magic setter when v is magic.
void str_replace_range(STRVAL* v, uint32_t offset, uint32_t n, const char* p, uint32_t m);
// dest takes src's buffer and fields; src's emptied record goes back to the free list.
void str_take_over(STRVAL* dest, STRVAL* src);
// Puts a value that holds nothing left to release (no buffer, no key, no parts) straight back
// on the free list.
void str_recycle_empty(STRVAL* v);
// Moves an advanced text (state 1) back to its buffer's start.
void str_normalise(STRVAL* v);

// The text, converting a number with "%.20g" (an undefined variable becomes "" with a warning
// under -w). Never null.
char* str_text(STRVAL* v);
// The number: the leading decimal prefix of the text, or the cached number.
double str_num(STRVAL* v);
// "" and "0" are false, every other text is true; a number is true when not 0.
bool str_true(STRVAL* v);
// Text length after conversion; 0 without a buffer.
uint32_t str_length(STRVAL* v);
bool str_equal(STRVAL* a, STRVAL* b);
// -1, 0 or 1, comparing unsigned bytes.
int str_compare(STRVAL* a, STRVAL* b);
// Magic increment ("az" -> "ba", "zz" -> "aaa") and plain decrement.
void str_increment(STRVAL* v);
void str_decrement(STRVAL* v);

// Appends one record from the stream after the first keep bytes of v, up to and including the
// record separator. Returns the text, or null when no byte was added (end of input).
char* str_read_record(STRVAL* v, STREAM* stream, uint32_t keep);
// The usual record: a one-byte separator, the whole line among the stream's buffered bytes and
// room for it in v's plain buffer. Copies the line into v and returns true; false changes nothing.
bool str_read_buffered_line(STRVAL* v, STREAM* stream);

// Upper / lower case of the ASCII letters in [p, end).
void upper_range(char* p, char* end);
void lower_range(char* p, char* end);

// Gives v a magic key (when it has none) of the kind letter, owned by the symbol entry owner,
// with an n-byte name when name is given.
void str_attach_magic(STRVAL* v, STRVAL* owner, int kind, const char* name, uint32_t n);

// The leading decimal number of a text ("12abc" is 12, "abc" 0).
double text_to_number(const char* p);
// Whether the text looks like a number (used by the "==" on string warning).
bool looks_like_number(STRVAL* v);

// Hooks set by the code that owns each concept, so that the values do not depend on it
// (each is null until set, and then the matching step is skipped).
// The symbol code sets this to is_stab: assignment of a symbol entry copies its whole record
// and gives the destination an "X" key.
extern bool (*symbol_entry_test)(STRVAL* v);
// The symbol code sets this: str_assign runs it before it writes over the text of a value
// with a magic link (for a symbol entry, the record about to be replaced).
extern void (*entry_overwrite_hook)(STRVAL* v);
// The symbol code sets this to magic_set: str_replace_range runs it for a magic value.
extern void (*magic_set_hook)(STRVAL* key, STRVAL* value);
// The expression builder sets this: releasing an INTERP value releases its compiled parts.
extern void (*interp_parts_release)(void* parts);
// The save stack sets this: a released value that a scope saved is not restored into later.
extern void (*saved_value_release)(STRVAL* v);
// The bit a value sets in the mask of values the save stack will restore: a release looks for
// its value on the save stack only when its bit is set, so most releases cost one test.
inline uint64_t saved_value_bit(const STRVAL* v) {
  return uint64_t{1} << ((reinterpret_cast<uintptr_t>(v) * 0x9E3779B97F4A7C15u) >> 58);
}

// A magic link of kind "s" or "v" (a substring or vec target) points at the value being
// changed, which belongs to someone else: such a link is neither released nor copied. Every
// other magic key belongs to its value; str_dup gives the copy its own copy of the key, so
// no key is ever released twice.
inline bool str_owns_link(const STRVAL* v) {
  return v->link && v->link->kind != 's' && v->link->kind != 'v';
}

// The temporaries list: values released by the executor at statement boundaries.
// Enters v; the list grows in steps of 128.
void temps_push(STRVAL* v);
// Releases every temporary above floor.
void temps_free_to(int32_t floor);

}  // namespace vesk
