// Compiled regular expressions: the REGEXP record, its program's node kinds, and the calls the
// pattern operators make (compile, match, read groups, release) plus a debug dump for tests.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// Node kinds of a compiled program. ORDER RX_KIND: kind_names in regdump.cpp follows it.
enum : uint8_t {
  RX_END = 0,           // end of the program: success
  RX_LINE_START = 1,    // ^
  RX_LINE_END = 2,      // $
  RX_ANY = 3,           // .
  RX_CLASS = 4,         // [...]: 32-byte bitmap, a set bit rejects the byte
  RX_COUNT = 5,         // {n,m} of a one-character atom: 16-bit minimum, 16-bit maximum
  RX_ALT = 6,           // one alternative; its operand node follows 4 bytes on
  RX_LOOP = 7,          // no-op whose link points backwards
  RX_TEXT = 8,          // literal: length byte, the characters, a NUL
  RX_EMPTY = 9,         // the empty string
  RX_STAR = 10,         // one-character atom, 0 or more times
  RX_PLUS = 11,         // one-character atom, 1 or more times
  RX_WORD = 12,         // \w
  RX_NONWORD = 13,      // \W
  RX_BOUNDARY = 14,     // \b
  RX_NONBOUNDARY = 15,  // \B
  RX_SPACE = 16,        // \s
  RX_NONSPACE = 17,     // \S
  RX_DIGIT = 18,        // \d
  RX_NONDIGIT = 19,     // \D
  RX_BACKREF = 20,      // \1...: 16-bit group number
  RX_OPEN = 21,         // start of a group: 16-bit group number
  RX_CLOSE = 22,        // end of a group: 16-bit group number
};
constexpr uint8_t RX_LAST_KIND = RX_CLOSE;

// The first byte of every program, and the byte that keeps nodes at odd positions.
constexpr uint8_t RX_MAGIC = 156;
constexpr uint8_t RX_FILLER = 127;

// Bits of REGEXP::anchor.
enum : uint8_t {
  ANCHORED = 0x01,        // a match can only start where a line starts
  RUN_START = 0x02,       // only the first position of a run of the starting character is tried
  AFTER_NEWLINES = 0x04,  // try the start of every line, not only the start of the subject
};

// Flags of compile_pattern.
enum : unsigned {
  COMPILE_FOLD = 0x01,     // case-insensitive (the i modifier)
  COMPILE_STUDIED = 0x02,  // the script uses study: one-byte literals get a skip table too
};

// Limits taken from pattern text.
constexpr int RX_MAX_GROUPS = 127;         // groups in one pattern
constexpr int RX_MAX_COUNT = 32767;        // a count of {n,m}
constexpr uint32_t RX_SIZE_LIMIT = 32767;  // program bytes (links are signed 16-bit)

// Top-level alternatives whose literals the matcher looks for before any walk.
constexpr int RX_BRANCH_LITERALS = 4;

// One compiled pattern. The record and its program are one allocation; the REGEXP owns
// source, saved_subject, must_string, start_literal and the two group arrays.
struct REGEXP {
  char** group_start;         // group_count + 1 entries: where each capture begins (null: none)
  char** group_end;           // where each capture ends
  STRVAL* start_literal;      // text every match begins with, or null
  const uint8_t* start_node;  // first node when it is a one-character or boundary test, or null
  STRVAL* must_string;        // text every match contains (u.score: its usefulness), or null
  int16_t must_offset;        // distance from a match's start to must_string, -1 when it varies
  int16_t min_length;         // lower bound on the length of any match
  uint16_t source_length;
  char* source;         // private NUL-terminated copy of the pattern text
  char* saved_subject;  // private copy of the last subject (made by match_pattern)
  char* subject_begin;  // the subject text the group positions refer to
  char* subject_end;
  uint8_t anchor;     // ANCHORED, RUN_START, AFTER_NEWLINES
  uint8_t folded;     // 1 when compiled case-insensitive
  int8_t last_group;  // highest group that closed in the last match
  uint8_t group_count;
  uint16_t program_size;    // bytes in program
  bool first_known;         // first_bytes bounds the byte a match can begin with
  uint8_t first_bytes[32];  // bit (c % 8) of byte c / 8 set: a match can begin with byte c
  // Alternatives at the top level: each contains its literal (at branch_offsets from the
  // match's start, or -1), so a subject holding none of them cannot match.
  uint8_t branch_count;
  int16_t branch_offsets[RX_BRANCH_LITERALS];
  STRVAL* branch_literals[RX_BRANCH_LITERALS];
  uint8_t* program;  // RX_MAGIC, then the nodes (right after this record)
};

// Compiles the pattern [text, end) (it may contain NUL bytes); flags are COMPILE_*. Returns a
// new REGEXP owned by the caller (release_pattern). Every error is a fatal error. The text is
// not changed.
REGEXP* compile_pattern(const char* text, const char* end, unsigned flags);

// Releases the REGEXP with everything it owns; null is ignored.
void release_pattern(REGEXP* rx);

// Matches rx against the subject: search from search_start up to subject_end (the byte there
// is never read); true_begin is the start of the whole subject; min_end 1 forbids a match ending
// at search_start; studied is the value last studied when the subject is that value, else
// null; safe_base says the subject stays valid and unchanged while the results are used.
// Returns 1 on a match (groups, last_group and maybe saved_subject set in rx), else 0.
int match_pattern(REGEXP* rx, char* search_start, char* subject_end, char* true_begin, int min_end,
                  STRVAL* studied, bool safe_base);

// Whether group n (0: the whole match) took part in the last match; *begin and *end receive
// its text, which lies in the subject or in rx->saved_subject.
bool pattern_group(const REGEXP* rx, int n, char** begin, char** end);

// The program of rx as text, one node a line ("POS KIND operands ->TARGET"). A new value
// owned by the caller.
STRVAL* dump_program(const REGEXP* rx);

// The literal data of rx as one line (anchor, start_literal, start_node, must_string,
// must_offset, min_length, group_count). A new value owned by the caller.
STRVAL* dump_literal_data(const REGEXP* rx);

}  // namespace vesk
