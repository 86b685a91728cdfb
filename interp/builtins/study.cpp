// study: the per-byte first-occurrence table and the per-position next-occurrence chain of the
// value last studied.
#include "builtins/study.h"

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "exec/evaluate.h"
#include "front/arg.h"
#include "front/lexer.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Indexes one value at a time so that searches can step between occurrences of a byte. do_study
// drops the previous value's mark, sizes and fills the shared tables, and only then records the
// value's identity, text pointer and length in study_state. studied_subject compares a value with
// that record before vouching for the tables.
StudyState study_state{nullptr, nullptr, 0, -1};

namespace {

constexpr int32_t STUDY_CAPACITY_LIMIT = 32767;

// Makes the next-occurrence table hold at least length entries.
void reserve_next_table(uint32_t length) {
  // Capacity -1 is tested before the cast, which would turn it into 4294967295 and let every
  // length pass.
  if (study_state.capacity >= 0 && length <= static_cast<uint32_t>(study_state.capacity)) return;
  int32_t wanted = study_state.capacity < 0 ? static_cast<int32_t>(length) + 80
                                            : static_cast<int32_t>(length + length / 4);
  // Growth can exceed 16 bits: length 30000 asks for 37500 entries and gets 32767, still enough
  // since STUDY_LIMIT is lower.
  if (wanted > STUDY_CAPACITY_LIMIT) wanted = STUDY_CAPACITY_LIMIT;
  uint32_t bytes = static_cast<uint32_t>(wanted) * sizeof(int16_t);
  void* block = study_tables.next ? mem_realloc(study_tables.next, bytes) : mem_alloc(bytes);
  if (!block) fatal("do_study: out of memory");
  study_tables.next = static_cast<int16_t*>(block);
  study_tables.next_size = static_cast<uint32_t>(wanted);
  study_state.capacity = static_cast<int16_t>(wanted);
}

void build_index(const unsigned char* text, uint32_t length) {
  int16_t* first = study_tables.first;
  int16_t* next = study_tables.next;
  for (int c = 0; c < 256; c++) first[c] = -1;
  bool fold = lex.fold_seen;
  for (int32_t pos = static_cast<int32_t>(length) - 1; pos >= 0; pos--) {
    unsigned char c = text[pos];
    // Going backwards, first[c] holds the following occurrence. The last one stores -pos, so
    // position plus entry gives 0: "abca" yields 3, -1, -2, -3.
    next[pos] = static_cast<int16_t>(first[c] >= 0 ? first[c] - pos : -pos);
    first[c] = static_cast<int16_t>(pos);
    // The fold partner's entry moves too, so an earlier partner byte links to this position.
    if (fold) first[fold_table[c]] = static_cast<int16_t>(pos);
  }
}

int answer(ARG* node, int sp, bool yes) {
  STRVAL* result = node[0].ptr.str;
  str_set_num(result, yes ? 1 : 0);
  stack_extend(sp, 1);
  stack_base()[sp + 1] = result;
  return sp + 1;
}

}  // namespace

STRVAL* studied_subject(STRVAL* value) {
  if (!(value->flags & STUDIED)) return nullptr;
  if (value == study_state.studied && value->text == study_state.text &&
      value->length == study_state.length && (value->flags & TEXT_OK)) {
    return value;
  }
  value->flags = static_cast<uint8_t>(value->flags & ~STUDIED);
  return nullptr;
}

int do_study(STRVAL* value, ARG* node, int sp) {
  STRVAL* old = study_state.studied;
  if (old && old != value && old->state != STATE_FREE) {
    old->flags = static_cast<uint8_t>(old->flags & ~STUDIED);
  }
  // Cleared before the early return, so a refused value leaves nothing recorded as studied.
  study_state.studied = nullptr;
  value->flags = static_cast<uint8_t>(value->flags & ~STUDIED);
  const char* text = str_text(value);
  // Read after str_text, so that it matches the text returned.
  uint32_t length = value->length;
  if (length == 0 || length > STUDY_LIMIT || value == &str_undef) return answer(node, sp, false);
  reserve_next_table(length);
  build_index(reinterpret_cast<const unsigned char*>(text), length);
  value->flags |= STUDIED;
  study_state.studied = value;
  study_state.text = value->text;
  study_state.length = value->length;
  return answer(node, sp, true);
}

}  // namespace vesk
