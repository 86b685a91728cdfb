// study: the first/next occurrence index of one value, which the pattern searches use instead
// of scanning the text.
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct STRVAL;

// The longest text study indexes: the index's size is counted in signed 16 bits.
constexpr uint32_t STUDY_LIMIT = 32767 - 80;

// The state of the value last studied (the tables themselves are `study_tables`, search.h).
struct StudyState {
  STRVAL* studied;   // the value the tables describe (compared by identity), or null
  const char* text;  // its text and length when it was studied
  uint16_t length;
  int16_t capacity;  // entries of study_tables.next; -1 before the first study
};
extern StudyState study_state;

// STUDY at run time. The evaluator passes the value (operand 1, `$_` by default), the node and
// the entry position sp. Builds the index for the value, clears the previous value's study mark,
// stores the answer (1, or 0 for an empty or over-long value, which is left unstudied) in the
// node's scratch value and places it at sp + 1; returns sp + 1.
int do_study(STRVAL* value, ARG* node, int sp);

// The value itself when the study tables describe it as it is now (its mark is set and its
// text has not moved or changed length since), else null; a stale mark is cleared.
STRVAL* studied_subject(STRVAL* value);

}  // namespace vesk
