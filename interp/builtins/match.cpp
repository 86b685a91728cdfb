// Matching: do_match and its /g walk, run-time patterns and their cache, the start-position
// rules, the walks that keep a REGEXP alive, and the match variables.
#include "builtins/match.h"

#include <cstring>

#include "builtins/study.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/interp_string.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

MatchState match_state{};

namespace {

// Address order of two positions that may lie in different blocks.
inline bool within(const char* p, const char* begin, const char* end) {
  auto address = [](const char* q) { return reinterpret_cast<uintptr_t>(q); };
  return p && address(p) >= address(begin) && address(p) <= address(end);
}

inline void add_score(STRVAL* c, int32_t delta) {
  if (delta > 0 && c->u.score == INT32_MAX) return;
  c->u.score += delta;
}

// A new value holding the n bytes at p (the empty string when n is 0).
STRVAL* new_text_value(const char* p, uint32_t n) {
  STRVAL* v = str_new(n);
  str_set_bytes(v, n ? p : "", n);
  return v;
}

// ---- the /g position ----

void forget_walk(SPAT* spat) {
  spat->walk_subject = nullptr;
  spat->walk_text = nullptr;
  spat->walk_offset = 0;
  spat->walk_empty = false;
}

void remember_walk(SPAT* spat, const STRVAL* subject, const char* text, uint32_t offset,
                   bool empty) {
  spat->walk_subject = subject;
  spat->walk_text = text;
  spat->walk_offset = static_cast<uint16_t>(offset);
  spat->walk_empty = empty;
}

// Whether the copy of the subject that rx kept from the previous pass differs from the text
// now (no copy kept: the text is taken as unchanged).
bool changed_since_copy(const REGEXP* rx, const char* text, uint32_t length) {
  if (!rx->saved_subject || rx->subject_begin != rx->saved_subject) return false;
  if (static_cast<uint32_t>(rx->subject_end - rx->subject_begin) != length) return true;
  return std::memcmp(rx->subject_begin, text, length) != 0;
}

// Where a /g search of the subject resumes: after the previous pass in the same, unchanged
// subject, else at its start (the position is forgotten).
void resume_walk(SPAT* spat, const REGEXP* rx, const STRVAL* subject, char* text, char** floor,
                 int* min_end) {
  if (spat->walk_subject != subject || spat->walk_text != text ||
      spat->walk_offset > subject->length || changed_since_copy(rx, text, subject->length)) {
    forget_walk(spat);
    return;
  }
  *floor = text + spat->walk_offset;
  *min_end = spat->walk_empty ? 1 : 0;
}

// ---- answers ----

int scalar_answer(STRVAL* result, int sp, bool yes) {
  str_assign(result, yes ? &str_yes : &str_no);
  if (result->link) str_set_magic(result);
  stack_base()[sp + 1] = result;
  return sp + 1;
}

int push_text(int top, const char* begin, const char* end) {
  uint32_t n = end > begin ? static_cast<uint32_t>(end - begin) : 0;
  return stack_push(top, str_make_temp(new_text_value(begin, n)));
}

// Pushes the groups of the last match of rx: group 0 alone for a /g pattern without groups,
// else groups 1..n (one that did not take part gives the empty string).
int push_groups(REGEXP* rx, int top, bool global) {
  int first = 1;
  int last = rx->group_count;
  if (global && last == 0) first = 0;
  stack_extend(top, last - first + 1);
  for (int n = first; n <= last; n++) {
    char* b = nullptr;
    char* e = nullptr;
    if (!pattern_group(rx, n, &b, &e)) b = e = nullptr;
    top = push_text(top, b, e);
  }
  return top;
}

// ---- the start-position rules ----

const char* find_constant(STRVAL* c, STRVAL* studied, const char* begin, const char* floor,
                          const char* end) {
  if (studied && floor == begin) {
    if (study_tables.first[c->kind] < 0) return nullptr;
    return studied_search(studied, c);
  }
  if (c->length == 1 && !(c->flags & (FOLD | TAIL))) {
    return static_cast<const char*>(
        std::memchr(floor, c->text[0], static_cast<size_t>(end - floor)));
  }
  return skip_search(floor, end, c);
}

bool begins_with(const char* p, const char* end, STRVAL* c, bool fold) {
  uint32_t n = c->length;
  if (static_cast<size_t>(end - p) < n) return false;
  const unsigned char* a = reinterpret_cast<const unsigned char*>(p);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(c->text);
  if (!fold) return n == 0 || (a[0] == b[0] && std::memcmp(a, b, n) == 0);
  for (uint32_t i = 0; i < n; i++) {
    if (a[i] != b[i] && fold_table[a[i]] != b[i]) return false;
  }
  return true;
}

inline char* backed_off(char* at, char* floor, int16_t distance) {
  if (distance < 0) return floor;
  return at - floor >= distance ? at - distance : floor;
}

// ---- the walk registry ----

bool still_walked(const REGEXP* rx) {
  for (int i = 0; i < match_state.walk_count; i++) {
    if (match_state.walks[i].rx == rx) return true;
  }
  return false;
}

const char* detached_copy_of(const REGEXP* rx) {
  for (int i = match_state.walk_count - 1; i >= 0; i--) {
    const ActiveWalk& w = match_state.walks[i];
    if (w.rx == rx && w.detached) return w.detached;
  }
  return nullptr;
}

// ---- run-time patterns ----

// The condition of the command being run is analysed again when it is this very node and was
// left to plain evaluation: a pattern made permanent by /o can now have a fast test. Other
// shapes are left alone, since the analysis may rewrite nodes that are being evaluated.
void reanalyse_condition(ARG* node) {
  CMD* cmd = interp.exec.cur_cmd;
  if (!cmd || cmd->cond_expr != node || cmd_test_kind(cmd) != TEST_NONE) return;
  if (cmd->flags & FLIPFLOP) return;
  cmd->flags =
      static_cast<uint16_t>(cmd->flags & ~(TEST_KIND_MASK | NEGATED | FAIL_DECIDES | PASS_DECIDES));
  cmd->analysed = false;
  analyse_condition(cmd, 1, false);
}

// /o: the pattern just compiled is never compiled again; it gets the constant a compiled
// pattern would have had.
void make_permanent(SPAT* spat, ARG* node) {
  REGEXP* rx = spat->regexp;
  str_release(spat->const_str);
  spat->const_str = nullptr;
  spat->const_len = 0;
  spat->flags = static_cast<uint16_t>(spat->flags & ~(SPAT_FLOATING | SPAT_WHOLE));
  set_constant_prefix(spat, rx->source, rx->source_length);
  if (STRVAL* c = spat->const_str) {
    bool fold = spat->flags & SPAT_FOLD;
    bool whole_floating = (spat->flags & SPAT_WHOLE) && (spat->flags & SPAT_FLOATING);
    if (fold && !whole_floating) {
      // A folded match cannot use the exact prefix.
      str_release(c);
      spat->const_str = nullptr;
      spat->const_len = 0;
      spat->flags = static_cast<uint16_t>(spat->flags & ~(SPAT_FLOATING | SPAT_WHOLE));
    } else if (spat->flags & SPAT_FLOATING) {
      compile_for_search(c, fold);
    }
  }
  promote_must_have(spat);
  free_node(spat->runtime);
  spat->runtime = nullptr;
  reanalyse_condition(node);
}

// ---- the match ----

// One evaluation of a match: the pattern, the subject and the text being searched (the
// subject's own text, or the copy of it that the REGEXP keeps once a folded /g walk moved
// into it).
struct MatchRun {
  SPAT* own;  // the node's SPAT (its ?...? mark)
  SPAT* used;
  REGEXP* rx;
  STRVAL* subject;
  char* text;   // the subject's own text (the /g position refers to it)
  char* begin;  // the text searched and its end
  char* end;
  STRVAL* studied;  // the subject when its study tables are current
  STRVAL* result;
  int sp;   // entry position: answers go from sp + 1
  int top;  // list context: the last value pushed
  int context;
  bool global;
  bool safe_base;
};

int failed(MatchRun& r) {
  if (r.global) {
    forget_walk(r.used);
    r.rx->group_start[0] = nullptr;
  }
  if (r.context == LIST_CONTEXT) return r.top;
  return scalar_answer(r.result, r.sp, false);
}

// Moves the walk into the copy of the subject the matcher kept (a folded match), so that the
// next passes search the copy and no further copy is made.
void follow_copy(MatchRun& r) {
  if (!kept_private_copy(r.rx) || r.rx->subject_begin == r.begin) return;
  r.begin = r.rx->subject_begin;
  r.end = r.rx->subject_end;
  r.studied = nullptr;
}

// The REGEXP keeps a copy of the subject with group 0 at [at, at + n) of [begin, end).
void keep_whole_copy(REGEXP* rx, const char* begin, const char* end, const char* at, uint32_t n) {
  uint32_t len = static_cast<uint32_t>(end - begin);
  char* copy = mem_save_bytes(begin, len);
  mem_free(rx->saved_subject);
  rx->saved_subject = copy;
  rx->subject_begin = copy;
  rx->subject_end = copy + len;
  rx->group_start[0] = copy + (at - begin);
  rx->group_end[0] = rx->group_start[0] + n;
  rx->last_group = 0;
}

// A WHOLE constant found at `at`: that is the match. Returns the answer, or -1 to go on with the
// next /g pass (list context).
int whole_found(MatchRun& r, char* at, char** floor) {
  STRVAL* c = r.used->const_str;
  uint32_t n = c->length;
  add_score(c, 1);
  interp.pattern.last_spat = r.used;
  if (r.own->flags & SPAT_ONCE) r.own->flags |= SPAT_USED;
  bool keep_copy = interp.values.saw_match_vars && r.context != LIST_CONTEXT;
  if (r.global) {
    REGEXP* rx = r.rx;
    if (keep_copy) {
      keep_whole_copy(rx, r.begin, r.end, at, n);
    } else {
      rx->subject_begin = r.begin;
      rx->subject_end = r.end;
      rx->group_start[0] = at;
      rx->group_end[0] = at + n;
      rx->last_group = 0;
    }
    interp.pattern.cur_spat = r.used;
    if (r.context == LIST_CONTEXT) {
      r.top = push_text(r.top, at, at + n);
      *floor = at + n;
      return -1;
    }
    remember_walk(r.used, r.subject, r.text, static_cast<uint32_t>(at + n - r.begin), n == 0);
    return scalar_answer(r.result, r.sp, true);
  }
  if (keep_copy) {
    keep_whole_copy(r.rx, r.begin, r.end, at, n);
    interp.pattern.cur_spat = r.used;
  }
  return scalar_answer(r.result, r.sp, true);
}

// The matcher found a match. Returns the answer, or -1 to go on with the next /g pass.
int matched(MatchRun& r, char** floor, int* min_end) {
  REGEXP* rx = r.rx;
  note_success(r.used, rx, r.global);
  if (r.own->flags & SPAT_ONCE) r.own->flags |= SPAT_USED;
  follow_copy(r);
  char* m_start = rx->group_start[0];
  char* m_end = rx->group_end[0];
  if (r.context != LIST_CONTEXT) {
    if (r.global) {
      remember_walk(r.used, r.subject, r.text, static_cast<uint32_t>(m_end - r.begin),
                    m_start == m_end);
    }
    return scalar_answer(r.result, r.sp, true);
  }
  r.top = push_groups(rx, r.top, r.global);
  if (!r.global) return r.top;
  *floor = m_end;
  *min_end = m_start == m_end ? 1 : 0;
  return -1;
}

int walk(MatchRun& r, const char* hint) {
  char* floor = r.begin;
  int min_end = 0;
  if (r.global) resume_walk(r.used, r.rx, r.subject, r.text, &floor, &min_end);
  for (;;) {
    char* start = floor;
    Precheck pc =
        find_search_start(r.used, r.rx, r.studied, r.begin, floor, r.end, hint, true, &start);
    hint = nullptr;
    int answer;
    if (pc == PRECHECK_FAIL) {
      count_rejection(r.used);
      return failed(r);
    }
    if (pc == PRECHECK_WHOLE) {
      answer = whole_found(r, start, &floor);
      min_end = 0;
    } else {
      // Every pass judges ^ and \b against the whole subject: its start is the true beginning.
      if (!match_pattern(r.rx, start, r.end, r.begin, min_end, r.studied, r.safe_base)) {
        return failed(r);
      }
      answer = matched(r, &floor, &min_end);
    }
    if (answer >= 0) return answer;
  }
}

}  // namespace

// ---- run-time patterns ----

STRVAL* runtime_pattern_text(SPAT* spat, int sp) {
  // Pattern text (a DOUBLE marked as a pattern) is interpolated with the pattern exclusions;
  // any other expression yields a string as usual.
  int top = evaluate(spat->runtime, SCALAR_CONTEXT, sp);
  if (jump_pending()) return nullptr;
  return top > sp ? stack_base()[top] : &str_undef;
}

bool compile_if_changed(SPAT* spat, const char* text, uint32_t length) {
  REGEXP* rx = spat->regexp;
  if (rx && rx->source_length == length && std::memcmp(rx->source, text, length) == 0) {
    return false;
  }
  spat->regexp = nullptr;
  forget_walk(spat);
  release_regexp(rx);
  unsigned flags = 0;
  if (spat->flags & SPAT_FOLD) flags |= COMPILE_FOLD;
  if (lex.study_count > 0) flags |= COMPILE_STUDIED;
  spat->regexp = compile_pattern(text, text + length, flags);
  return true;
}

bool prepare_runtime_pattern(SPAT* spat, ARG* node, int sp) {
  STRVAL* value = runtime_pattern_text(spat, sp);
  if (!value) return false;
  const char* text = str_text(value);
  if (compile_if_changed(spat, text, value->length) && (spat->flags & SPAT_KEEP)) {
    make_permanent(spat, node);
  }
  return true;
}

SPAT* pattern_in_use(SPAT* spat) {
  SPAT* last = interp.pattern.last_spat;
  if (spat->regexp && spat->regexp->source_length == 0 && last && last->regexp) return last;
  return spat;
}

// ---- the start-position rules ----

Precheck find_search_start(SPAT* used, REGEXP* rx, STRVAL* studied, char* begin, char* floor,
                           char* end, const char* hint, bool whole_ok, char** start) {
  *start = floor;
  if (hint) {
    if (!within(hint, floor, end)) fatal("panic: hint in do_match");
    *start = backed_off(floor + (hint - floor), floor, rx->must_offset);
    return PRECHECK_RUN;
  }
  STRVAL* c = used->const_str;
  if (!c) return PRECHECK_RUN;
  bool fold = used->flags & SPAT_FOLD;
  if (used->flags & SPAT_FLOATING) {
    // The search and the studied search need the compiled form (skip table, rarest byte).
    if (!(c->flags & SKIPTAB)) compile_for_search(c, fold);
    const char* found = find_constant(c, studied, begin, floor, end);
    if (!found || found < floor) return PRECHECK_FAIL;
    char* at = floor + (found - floor);
    if (whole_ok && (used->flags & SPAT_WHOLE)) {
      *start = at;
      return PRECHECK_WHOLE;
    }
    if (rx->must_offset >= 0) {
      add_score(c, 1);
      *start = backed_off(at, floor, rx->must_offset);
    }
  } else if (!interp.values.multiline && !begins_with(floor, end, c, fold)) {
    return PRECHECK_FAIL;
  }
  add_score(c, -1);
  if (c->u.score < 0) {
    // The pre-check has stopped paying for itself.
    str_release(c);
    used->const_str = nullptr;
  }
  return PRECHECK_RUN;
}

void count_rejection(SPAT* used) {
  if (used->const_str) add_score(used->const_str, 1);
}

bool kept_private_copy(const REGEXP* rx) {
  const char* b = rx->subject_begin;
  if (!b || !rx->group_start[0] || !rx->group_end[0]) return false;
  if (b != rx->saved_subject && b != detached_copy_of(rx)) return false;
  return within(rx->group_start[0], b, rx->subject_end) &&
         within(rx->group_end[0], b, rx->subject_end);
}

void note_success(SPAT* used, REGEXP* rx, bool global) {
  if (global || kept_private_copy(rx)) interp.pattern.cur_spat = used;
  interp.pattern.last_spat = used;
}

// ---- the match ----

int do_match(STRVAL* result, ARG* node, int context, int* ends) {
  int sp = ends[0];
  const char* hint = interp.exec.match_hint;
  interp.exec.match_hint = nullptr;
  SPAT* spat = arg_count(node) >= 2 && arg_kind(node, 2) == A_SPAT ? node[2].ptr.spat : nullptr;
  if (!spat) return context == LIST_CONTEXT ? sp : scalar_answer(result, sp, true);
  STRVAL* subject = stack_base()[sp + 1];
  if (spat->flags & SPAT_USED)
    return context == LIST_CONTEXT ? sp : scalar_answer(result, sp, false);
  if (spat->runtime) {
    hint = nullptr;
    if (!prepare_runtime_pattern(spat, node, ends[2])) return sp;
  }
  MatchRun r{};
  r.own = spat;
  r.used = pattern_in_use(spat);
  r.rx = r.used->regexp;
  if (!r.rx) fatal("panic: do_match");
  // The subject is taken after the pattern's evaluation, which may have changed it; a number
  // gets its text first.
  r.subject = subject;
  r.text = str_text(subject);
  if (!r.text) fatal("panic: do_match");
  r.begin = r.text;
  r.end = r.text + subject->length;
  r.studied = studied_subject(subject);
  r.result = result;
  r.sp = sp;
  r.top = sp;
  r.global = spat->flags & SPAT_GLOBAL;
  r.context = !r.global && r.rx->group_count == 0 ? SCALAR_CONTEXT : context;
  // In list context the groups are copied out at once; a scalar match keeps a copy of the
  // subject for the match variables (also for /g, whose groups stay readable afterwards).
  r.safe_base = r.context == LIST_CONTEXT;
  return walk(r, hint);
}

// ---- the walk registry ----

int walk_begin(REGEXP* rx) {
  MatchState& m = match_state;
  if (m.walk_count >= m.walk_max) {
    uint32_t wanted = static_cast<uint32_t>(m.walk_max) + 8;
    uint32_t bytes = wanted * static_cast<uint32_t>(sizeof(ActiveWalk));
    m.walks = static_cast<ActiveWalk*>(m.walks ? mem_realloc(m.walks, bytes) : mem_alloc(bytes));
    m.walk_max = static_cast<int32_t>(wanted);
  }
  m.walks[m.walk_count] = ActiveWalk{rx, nullptr, false};
  return m.walk_count++;
}

void walk_end(int index) {
  MatchState& m = match_state;
  while (m.walk_count > index) {
    ActiveWalk w = m.walks[--m.walk_count];
    if (w.retired && !still_walked(w.rx)) release_pattern(w.rx);
  }
}

void release_regexp(REGEXP* rx) {
  if (!rx) return;
  bool walked = false;
  for (int i = 0; i < match_state.walk_count; i++) {
    if (match_state.walks[i].rx != rx) continue;
    match_state.walks[i].retired = true;
    walked = true;
  }
  if (!walked) release_pattern(rx);
}

// ---- match variables ----

namespace {

// Which part of the last match a name reads: a group number (0 for $&), or one of these.
constexpr int VAR_NONE = -4;
constexpr int VAR_PRE = -3;
constexpr int VAR_POST = -2;
constexpr int VAR_LAST = -1;
constexpr int VAR_MAX_GROUP = 1000;  // beyond any group count (8-bit)

int variable_kind(const char* name) {
  if (!name || !name[0]) return VAR_NONE;
  if (name[1] == '\0') {
    switch (name[0]) {
      case '&': return 0;
      case '`': return VAR_PRE;
      case '\'': return VAR_POST;
      case '+': return VAR_LAST;
      default: break;
    }
  }
  if (name[0] < '1' || name[0] > '9') return VAR_NONE;
  int n = 0;
  for (const char* p = name; *p; p++) {
    if (*p < '0' || *p > '9') return VAR_NONE;
    if (n < VAR_MAX_GROUP) n = n * 10 + (*p - '0');
  }
  return n;
}

// The bytes the variable reads from the last match of rx; false when the group did not take
// part (or no copy of the subject is kept, for a group).
bool match_piece(const REGEXP* rx, int kind, const char** begin, const char** end) {
  if (!kept_private_copy(rx)) return false;
  const char* sb = rx->subject_begin;
  const char* se = rx->subject_end;
  if (kind == VAR_PRE) {
    *begin = sb;
    *end = rx->group_start[0];
    return true;
  }
  if (kind == VAR_POST) {
    *begin = rx->group_end[0];
    *end = se;
    return true;
  }
  int n = kind == VAR_LAST ? rx->last_group : kind;
  if (n < 0 || n > rx->group_count) return false;
  const char* gs = rx->group_start[n];
  const char* ge = rx->group_end[n];
  if (!within(gs, sb, se) || !within(ge, sb, se) || ge < gs) return false;
  *begin = gs;
  *end = ge;
  return true;
}

REGEXP* current_match() {
  SPAT* cur = interp.pattern.cur_spat;
  return cur ? cur->regexp : nullptr;
}

}  // namespace

bool match_variable_get(STRVAL* v, const char* name) {
  int kind = variable_kind(name);
  if (kind == VAR_NONE) return false;
  REGEXP* rx = current_match();
  if (!rx) return true;
  const char* b = nullptr;
  const char* e = nullptr;
  if (match_piece(rx, kind, &b, &e)) {
    str_set_bytes(v, b, static_cast<uint32_t>(e - b));
  } else if (kind == VAR_PRE || kind == VAR_POST) {
    str_set_bytes(v, "", 0);
  } else {
    v->flags = 0;
    v->num_ok = 0;
  }
  return true;
}

bool match_variable_length(const char* name, uint32_t* length) {
  int kind = variable_kind(name);
  if (kind == VAR_NONE) return false;
  REGEXP* rx = current_match();
  if (!rx) return false;
  const char* b = nullptr;
  const char* e = nullptr;
  *length = match_piece(rx, kind, &b, &e) ? static_cast<uint32_t>(e - b) : 0;
  return true;
}

}  // namespace vesk
