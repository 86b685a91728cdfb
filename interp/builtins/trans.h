// Transliteration (tr/// and y///): the 256-entry translation table the lexer builds for each
// operator, and the run-time rewrite of a value through it.
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct STRVAL;

// Entries of a translation table other than a replacement byte (0..255).
constexpr int16_t TRANS_KEEP = -1;    // not in the search list: the byte stays
constexpr int16_t TRANS_DELETE = -2;  // the byte is dropped

// Bits of the flag word kept in the TRANS node's operand 2 `len`.
enum : uint16_t {
  TRANS_SQUASH = 0x01,  // s: a run of equal translated bytes becomes one
  TRANS_DEL = 0x02,     // d: search bytes without a replacement are deleted
};

// The translation table for the search and replacement lists (escapes already processed by the
// string scanner; ranges like "a-z" are expanded here, at most 256 bytes per list) and the
// modifiers c, d and s. *flags receives the flag word (TRANS_DEL, TRANS_SQUASH). The caller
// owns the 256-entry table (allocator memory); the lexer hangs it on the TRANS node.
int16_t* build_translation_table(const char* from, uint32_t from_length, const char* to,
                                 uint32_t to_length, bool complement, bool del, bool squash,
                                 uint16_t* flags);

// tr/// at run time. The evaluator passes the target (the value to rewrite, already made
// assignable; operand 1 of the node) and the TRANS or NTRANS node, whose operand 2 holds the
// table (`ptr.table`) and the flag word (`len`). Rewrites the target in place (its magic runs
// afterwards) and returns the count: bytes found in the search list. The evaluator turns the
// count into the node's answer. A node without a table is fatal "panic: do_trans".
int do_trans(STRVAL* target, ARG* node);

}  // namespace vesk
