// Substitution: the in-place rewrite for a constant replacement no longer than the shortest
// match, the new-text method for everything else, and the evaluation of the replacement.
#include "builtins/subst.h"

#include <cstring>

#include "builtins/match.h"
#include "builtins/study.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "front/arg.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Keeps the REGEXP allocated while the substitution walks it (the replacement code may make
// the SPAT compile a new one).
struct WalkScope {
  int index;
  explicit WalkScope(REGEXP* rx) : index(walk_begin(rx)) {}
  ~WalkScope() { walk_end(index); }
  WalkScope(const WalkScope&) = delete;
  WalkScope& operator=(const WalkScope&) = delete;
};

// The saved state of the pattern around one run of the replacement code: the copy of the
// subject is detached so that matches inside the code (also with this pattern) cannot free it,
// and the groups come back afterwards, also when the code ends in a fatal error.
class Detached {
 public:
  Detached(REGEXP* rx, int walk, char** room) : rx_(rx), walk_(walk), room_(room) {
    int n = rx->group_count + 1;
    std::memcpy(room_, rx->group_start, static_cast<size_t>(n) * sizeof(char*));
    std::memcpy(room_ + n, rx->group_end, static_cast<size_t>(n) * sizeof(char*));
    saved_ = rx->saved_subject;
    begin_ = rx->subject_begin;
    end_ = rx->subject_end;
    last_group_ = rx->last_group;
    match_state.walks[walk_].detached = saved_;
    rx->saved_subject = nullptr;
  }
  ~Detached() {
    if (rx_->saved_subject && rx_->saved_subject != saved_) mem_free(rx_->saved_subject);
    int n = rx_->group_count + 1;
    std::memcpy(rx_->group_start, room_, static_cast<size_t>(n) * sizeof(char*));
    std::memcpy(rx_->group_end, room_ + n, static_cast<size_t>(n) * sizeof(char*));
    rx_->saved_subject = saved_;
    rx_->subject_begin = begin_;
    rx_->subject_end = end_;
    rx_->last_group = last_group_;
    match_state.walks[walk_].detached = nullptr;
  }
  Detached(const Detached&) = delete;
  Detached& operator=(const Detached&) = delete;

 private:
  REGEXP* rx_;
  int walk_;
  char** room_;
  char* saved_;
  char* begin_;
  char* end_;
  int8_t last_group_;
};

// Groups (with group 0) whose saved positions fit on the C stack.
constexpr uint32_t NEAR_GROUPS = 16;

// A block of the allocator freed when the substitution ends.
struct OwnedBlock {
  void* block = nullptr;
  ~OwnedBlock() { mem_free(block); }
};

// One substitution: the pattern, the target and the text walked (the target's own text, or a
// private copy of it once the matcher kept one or the replacement code could change the
// target).
struct SubstRun {
  ARG* node;
  SPAT* spat;
  SPAT* used;
  REGEXP* rx;
  STRVAL* target;
  char* base;  // the text walked: the true beginning of every search
  char* end;
  char* from;  // the first byte not yet copied (or written)
  bool safe_base;
  int top;  // where expressions are evaluated
  int walk;
  uint32_t bound;    // the loop guard: subject length + 10
  const char* repl;  // constant replacement text
  uint32_t repl_length;
};

int count_answer(ARG* node, int sp, int count) {
  STRVAL* answer = node[0].ptr.str;
  str_set_num(answer, count);
  stack_extend(sp, 1);
  stack_base()[sp + 1] = answer;
  return sp + 1;
}

inline void check_loop(uint32_t* iterations, uint32_t bound) {
  if (*iterations > bound) fatal("Substitution loop");
  ++*iterations;
}

// The text of a constant replacement: the single-quoted constant itself, or the replacement
// evaluated once. Returns false when a loop jump is pending.
bool constant_replacement(SubstRun& r) {
  ARG* repl = r.spat->replacement;
  STRVAL* value;
  if (repl && arg_op(repl) == O_ITEM && arg_count(repl) >= 1 && arg_kind(repl, 1) == A_SINGLE) {
    value = repl[1].ptr.str;
  } else {
    int top = evaluate(repl, SCALAR_CONTEXT, r.top);
    if (jump_pending()) return false;
    value = top > r.top ? stack_base()[top] : &str_undef;
  }
  r.repl = str_text(value);
  r.repl_length = str_length(value);
  return true;
}

// A value's text was changed in place: its number, study mark, search table and tail mark
// no longer describe it.
inline void text_changed(STRVAL* v) {
  v->num_ok = 0;
  v->flags = static_cast<uint8_t>((v->flags & TEMP) | TEXT_OK);
}

int finish(STRVAL* target, ARG* node, int sp, int count) {
  if (target->state != STATE_FREE && target->link) str_set_magic(target);
  return count_answer(node, sp, count);
}

// One substitution in the target's own buffer: the cheaper side (head or tail) moves, and
// bytes removed at the front only advance the start.
void replace_once_in_place(SubstRun& r) {
  STRVAL* t = r.target;
  char* s = r.base;
  char* m = r.rx->group_start[0];
  char* e = r.rx->group_end[0];
  uint32_t rl = r.repl_length;
  uint32_t head = static_cast<uint32_t>(m - s);
  uint32_t tail = static_cast<uint32_t>(r.end - e);
  if (head > tail) {
    if (rl) std::memcpy(m, r.repl, rl);
    std::memmove(m + rl, e, tail);
    m[rl + tail] = '\0';
    t->length = static_cast<uint16_t>(head + rl + tail);
  } else if (head) {
    char* d = e - rl;
    if (rl) std::memcpy(d, r.repl, rl);
    std::memmove(d - head, s, head);
    str_chop_front(t, d - head);
  } else if (rl) {
    std::memcpy(e - rl, r.repl, rl);
    str_chop_front(t, e - rl);
  } else {
    str_chop_front(t, e);
  }
}

// s///g in the target's own buffer; returns the number of substitutions. Each search after
// the first sees the byte before its start as it was, so \b, \B and ^ judge the original text.
int replace_all_in_place(SubstRun& r) {
  REGEXP* rx = r.rx;
  char* s = r.base;
  char* d = r.from;  // the write position
  uint32_t iterations = 0;
  for (;;) {
    check_loop(&iterations, r.bound);
    char* m = rx->group_start[0];
    char* e = rx->group_end[0];
    char before = e > s ? e[-1] : '\0';
    uint32_t keep = static_cast<uint32_t>(m - r.from);
    if (keep && d != r.from) std::memmove(d, r.from, keep);
    d += keep;
    if (r.repl_length) std::memcpy(d, r.repl, r.repl_length);
    d += r.repl_length;
    r.from = e;
    int found;
    if (e > s) {
      char written = e[-1];
      e[-1] = before;
      found = match_pattern(rx, e, r.end, s, m == e ? 1 : 0, nullptr, true);
      e[-1] = written;
    } else {
      found = match_pattern(rx, e, r.end, s, m == e ? 1 : 0, nullptr, true);
    }
    if (!found) break;
  }
  uint32_t rest = static_cast<uint32_t>(r.end - r.from);
  std::memmove(d, r.from, rest + 1);  // the terminating NUL too
  r.target->length = static_cast<uint16_t>((d - s) + rest);
  return static_cast<int>(iterations);
}

// Moves the walk into the copy of the subject the matcher kept.
void follow_copy(SubstRun& r) {
  REGEXP* rx = r.rx;
  if (!kept_private_copy(rx) || rx->subject_begin == r.base) return;
  r.from = rx->subject_begin + (r.from - r.base);
  r.base = rx->subject_begin;
  r.end = rx->subject_end;
}

// Appends the replacement for the current match; false when a loop jump is pending.
bool append_replacement(SubstRun& r, STRVAL* built, char** room) {
  if (r.spat->flags & SPAT_CONST) {
    if (r.repl_length) str_append_bytes(built, r.repl, r.repl_length);
    return true;
  }
  Detached keep(r.rx, r.walk, room);
  int top = evaluate(r.spat->replacement, SCALAR_CONTEXT, r.top);
  if (jump_pending()) return false;
  STRVAL* value = top > r.top ? stack_base()[top] : &str_undef;
  const char* text = str_text(value);
  str_append_bytes(built, text, value->length);
  return true;
}

// Builds the new text from the match the matcher just found; returns the count, or -1 when a
// loop jump is pending (the target is left as it was).
int rebuild(SubstRun& r, bool once) {
  REGEXP* rx = r.rx;
  note_success(r.used, rx, false);
  // Room for the group arrays saved around the replacement code: on the C stack for the
  // usual group counts.
  char* near_room[2 * NEAR_GROUPS];
  char** room = near_room;
  OwnedBlock far_room;
  uint32_t n = static_cast<uint32_t>(rx->group_count) + 1;
  if (!(r.spat->flags & SPAT_CONST) && n > NEAR_GROUPS) {
    far_room.block = mem_alloc_slots(2 * n, sizeof(char*));
    room = static_cast<char**>(far_room.block);
  }
  STRVAL* built = str_new(static_cast<uint32_t>(r.end - r.base) + r.repl_length);
  str_set_bytes(built, "", 0);
  uint32_t iterations = 0;
  for (;;) {
    check_loop(&iterations, r.bound);
    follow_copy(r);
    char* m = rx->group_start[0];
    char* e = rx->group_end[0];
    str_append_bytes(built, r.from, static_cast<uint32_t>(m - r.from));
    r.from = e;
    if (!append_replacement(r, built, room)) {
      str_release(built);
      return -1;
    }
    if (once) break;
    if (!match_pattern(rx, e, r.end, r.base, m == e ? 1 : 0, nullptr, r.safe_base)) break;
  }
  str_append_bytes(built, r.from, static_cast<uint32_t>(r.end - r.from));
  if (r.target->state == STATE_FREE) {
    // The replacement code released the target itself: there is nothing left to rewrite.
    str_release(built);
  } else {
    str_take_over(r.target, built);
  }
  return static_cast<int>(iterations);
}

}  // namespace

int do_subst(STRVAL* target, ARG* node, int sp) {
  const char* hint = interp.exec.match_hint;
  interp.exec.match_hint = nullptr;
  SPAT* spat = arg_count(node) >= 2 && arg_kind(node, 2) == A_SPAT ? node[2].ptr.spat : nullptr;
  if (!spat || !target || target == &str_undef) fatal("panic: do_subst");
  refuse_entry_edit(target);
  SubstRun r{};
  r.node = node;
  r.spat = spat;
  r.top = sp + arg_count(node);
  if (spat->runtime) {
    hint = nullptr;
    if (!prepare_runtime_pattern(spat, node, r.top)) return sp;
  }
  r.used = pattern_in_use(spat);
  r.rx = r.used->regexp;
  if (!r.rx) fatal("panic: do_subst");
  WalkScope walk(r.rx);
  r.walk = walk.index;
  // The choice is made from the pattern actually used (the last successful one for s//.../).
  r.safe_base = r.rx->group_count == 0 && !interp.values.saw_match_vars;
  r.target = target;
  char* s = str_text(target);
  uint32_t length = target->length;
  STRVAL* studied = studied_subject(target);
  char* start = s;
  if (find_search_start(r.used, r.rx, studied, s, s, s + length, hint, false, &start) ==
      PRECHECK_FAIL) {
    count_rejection(r.used);
    return count_answer(node, sp, 0);
  }
  uint32_t start_offset = static_cast<uint32_t>(start - s);
  bool once = !(spat->flags & SPAT_GLOBAL);
  bool constant = spat->flags & SPAT_CONST;
  if (constant) {
    if (!constant_replacement(r)) return sp;
    // The evaluation may have changed the target: its text is taken again.
    s = str_text(target);
    length = target->length;
    studied = studied_subject(target);
    if (start_offset > length) start_offset = length;
  }
  r.base = s;
  r.end = s + length;
  r.from = s;
  r.bound = length + 10;
  OwnedBlock own_copy;
  if (!constant && r.safe_base) {
    // The replacement code may change the target: the walk reads a private copy.
    char* copy = static_cast<char*>(mem_alloc(length + 1));
    std::memcpy(copy, s, length);
    copy[length] = '\0';
    own_copy.block = copy;
    r.base = r.from = copy;
    r.end = copy + length;
    studied = nullptr;
  }
  if (!match_pattern(r.rx, r.base + start_offset, r.end, r.base, 0, studied, r.safe_base)) {
    return count_answer(node, sp, 0);
  }
  int count;
  if (constant &&
      r.repl_length <= static_cast<uint32_t>(r.rx->min_length > 0 ? r.rx->min_length : 0) &&
      !kept_private_copy(r.rx)) {
    interp.pattern.last_spat = r.used;
    text_changed(target);
    if (once) {
      replace_once_in_place(r);
      count = 1;
    } else {
      r.from = r.base + start_offset;
      count = replace_all_in_place(r);
    }
  } else {
    count = rebuild(r, once);
    if (count < 0) return sp;
  }
  return finish(target, node, sp, count);
}

}  // namespace vesk
