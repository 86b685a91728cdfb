// SPAT: the record of one pattern operator (match, substitution, split pattern).
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
struct ARG;
struct REGEXP;
struct HASH;

enum : uint16_t {
  SPAT_USED = 0x001,        // a once-only match has succeeded since the last reset
  SPAT_ONCE = 0x002,        // ?...?
  SPAT_FLOATING = 0x004,    // const_str may occur anywhere in the subject
  SPAT_WHOLE = 0x008,       // const_str is the whole pattern
  SPAT_SKIP_SPACE = 0x010,  // split skips leading white space
  SPAT_FOLD = 0x020,        // i
  SPAT_CONST = 0x040,       // the replacement does not depend on the match
  SPAT_KEEP = 0x080,        // o: compile a run-time pattern once
  SPAT_GLOBAL = 0x100,      // g
};

struct SPAT {
  SPAT* next;         // next pattern of the same package
  SPAT** prev_link;   // the link that points at this record (list head or a next), for unlinking
  REGEXP* regexp;     // the compiled pattern; null while it must be compiled at run time
  ARG* replacement;   // substitution: the expression yielding the replacement
  ARG* runtime;       // pattern text with variables: an ITEM whose DOUBLE operand holds it
  STRVAL* const_str;  // a constant every match must contain
  HASH* package;      // the package whose pattern list holds this record
  uint16_t flags;
  uint16_t const_len;  // length of the constant prefix found by the prefix scan
  // Run time, /g: where the last successful pass ended, in which subject. The subject and its
  // text are compared by identity only, never read; a different subject starts at 0.
  const STRVAL* walk_subject;
  const char* walk_text;
  uint16_t walk_offset;
  bool walk_empty;  // that pass matched the empty string
};

}  // namespace vesk
