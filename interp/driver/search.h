// Substring searches (plain, bounded, reverse, skip table, studied) and small text helpers.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// Case-fold table: each ASCII letter maps to its other case, every other byte to itself.
extern const unsigned char fold_table[256];
// Frequency ranks (1..255, higher = more common in ordinary text) that pick the rarest byte.
extern const unsigned char frequency_table[256];

// First occurrence of the NUL-terminated word in the NUL-terminated text; an empty or null word
// yields text. Null when absent.
const char* find_text(const char* text, const char* word);

// First occurrence of [word, word_end) in [start, end); null when absent or the subject is shorter.
const char* find_in_range(const char* start, const char* end, const char* word,
                          const char* word_end);

// Last occurrence of [word, word_end) in [start, end), scanning from the right; null when absent.
const char* find_last_in_range(const char* start, const char* end, const char* word,
                               const char* word_end);

// Appends the 256-byte skip table after the value's text and sets SKIPTAB (and FOLD when fold);
// records the rarest byte in `kind` and its offset in `rare_offset`.
void compile_for_search(STRVAL* value, bool fold);

// First occurrence of the compiled value in [start, end) (honouring FOLD and TAIL); without
// SKIPTAB it falls back to find_in_range; a value with no text matches at start. Null when none.
const char* skip_search(const char* start, const char* end, STRVAL* value);

// First occurrence of the compiled value in the string last studied (subject), using the study
// tables; null when none.
const char* studied_search(STRVAL* subject, STRVAL* value);

// The study tables of the string last studied (built by `study`): first offsets per byte
// (negative when absent) and, per offset, the distance to the next offset of the same byte
// (an entry leading back to 0 means none).
struct StudyTables {
  int16_t first[256];
  int16_t* next;       // one entry per offset of the studied string
  uint32_t next_size;  // entries allocated in next
};
extern StudyTables study_tables;

// Copies from [from, from_end) into dest until delim: "\" + delim copies delim, "\\" copies both,
// any other backslash is copied. At most dest_size - 1 bytes are written, then NUL. Returns the
// position of the delimiter (or from_end) in the source; *written receives the bytes written.
const char* copy_until(char* dest, uint32_t dest_size, const char* from, const char* from_end,
                       int delim, uint32_t* written);

// Value of up to max_digits octal digits; *used receives the digits consumed.
long read_octal(const char* text, int max_digits, int* used);

// Value of up to max_chars characters of "0123456789abcdef0123456789ABCDEFx" (each worth its
// position mod 16, so "0x" passes); *used receives the characters consumed.
unsigned long read_hex(const char* text, int max_chars, int* used);

// Writes count copies of [source, source + length) at dest.
void repeat_copy(char* dest, const char* source, uint32_t length, long count);

// Byte-order exchanges of 16- and 32-bit values (network order is big-endian).
uint16_t swap16(uint16_t v);
uint32_t swap32(uint32_t v);

// Sets (value non-null) or removes (null) an environment variable of this process; the vector
// given to the process is copied before the first change. Names are case-sensitive here.
void set_environment(const char* name, const char* value);

// Index of the environment entry "name=..." (case-sensitive), or the number of entries.
int environment_index(const char* name);

// The current environment vector (after any changes), NUL-terminated.
char** environment_vector();

// Empties the process environment (reset 'E' and clearing %ENV); copies the given vector first.
void clear_environment();

}  // namespace vesk
