// The fast tests: conditions of a few simple shapes decided without evaluating their expression,
// with the scan scores that retire a test that keeps failing to decide.
#include "exec/fast_test.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/search.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/read_test.h"
#include "exec/savestack.h"
#include "exec/statement_plan.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// What a fast test found.
enum Outcome { FAST_FALSE, FAST_TRUE, EVALUATE, SKIP };

// The value a fast test gives the condition (used only when its answer is), and the frame.
struct FastResult {
  ExecFrame& frame;
  STRVAL* value;
};

inline Outcome answer(bool yes) {
  return yes ? FAST_TRUE : FAST_FALSE;
}

// The answer decides when it is final for its value; otherwise the condition is evaluated.
inline Outcome decided(bool yes, uint16_t flags) {
  if (yes ? (flags & PASS_DECIDES) : (flags & FAIL_DECIDES)) return answer(yes);
  return EVALUATE;
}

// The match variables after a fast pattern test found the constant at [hit, hit + n) of
// [text, end): the pre-match, the match and the post-match text.
void set_match_variables(const char* text, const char* hit, uint32_t n, const char* end) {
  interp.pattern.cur_spat = nullptr;
  struct Part {
    const char* name;
    const char* p;
    uint32_t n;
  } parts[3] = {{"`", text, static_cast<uint32_t>(hit - text)},
                {"&", hit, n},
                {"'", hit + n, static_cast<uint32_t>(end - (hit + n))}};
  for (const Part& part : parts) {
    STAB* s = stab_lookup(part.name, 0);
    if (s) str_set_bytes(stab_scalar(s), part.p, part.n);
  }
}

// A found constant of a pattern with the pattern's sureness: the pattern succeeded.
Outcome pattern_succeeded(CMD* cmd, uint16_t flags, FastResult& out) {
  if (cmd->spat) interp.pattern.last_spat = cmd->spat;
  bool yes = !(flags & NEGATED);
  out.value = yes ? &str_yes : &str_no;
  return answer(yes);
}

// TEST_STRCMP, and TEST_PREFIX while $* is 0: equality with, or a prefix of, the constant.
Outcome string_test(FastResult& out, CMD* cmd, uint16_t flags, bool prefix) {
  STRVAL* v = stab_value(cmd->stab);
  const char* s = str_text(v);
  uint32_t len = v->length;
  const char* c = cmd->const_str->text;
  uint32_t n = cmd->const_len;
  bool same = prefix ? len >= n : n == len + 1;
  if (same && n > 0) same = s[0] == c[0] && std::memcmp(s, c, n) == 0;
  if (same) {
    if (!(flags & PASS_DECIDES)) return EVALUATE;
    if (prefix && interp.values.saw_match_vars) set_match_variables(s, s, n, s + len);
    return pattern_succeeded(cmd, flags, out);
  }
  if (!(flags & FAIL_DECIDES)) return EVALUATE;
  bool yes = flags & NEGATED;
  out.value = yes ? &str_yes : &str_no;
  return answer(yes);
}

// Lowers the scan's score; a negative score retires the scan for good.
void lower_score(CMD* cmd) {
  if (--cmd->const_str->u.score < 0) {
    cmd->flags = static_cast<uint16_t>((cmd->flags & ~(TEST_KIND_MASK | ENTERED)) | TEST_NONE);
  }
}

// TEST_SEARCH: the constant anywhere in the variable's text.
Outcome search_test(FastResult& out, CMD* cmd, uint16_t flags) {
  STRVAL* v = stab_value(cmd->stab);
  char* s = str_text(v);
  uint32_t len = v->length;
  STRVAL* c = cmd->const_str;
  const char* hit;
  if (v->flags & STUDIED) {
    unsigned char rare = c->kind;
    hit = study_tables.first[rare] < 0 ? nullptr : studied_search(v, c);
  } else {
    hit = skip_search(s, s + len, c);
  }
  if (hit) {
    if (flags & PASS_DECIDES) {
      c->u.score++;
      if (interp.values.saw_match_vars) set_match_variables(s, hit, c->length, s + len);
      return pattern_succeeded(cmd, flags, out);
    }
    interp.exec.match_hint = hit;
    lower_score(cmd);
    return EVALUATE;
  }
  if (flags & FAIL_DECIDES) {
    c->u.score++;
    bool yes = flags & NEGATED;
    out.value = yes ? &str_yes : &str_no;
    return answer(yes);
  }
  lower_score(cmd);
  return EVALUATE;
}

// TEST_NUMCMP: the variable's number against the constant's by the op in const_len.
Outcome number_test(FastResult& out, CMD* cmd, uint16_t flags) {
  bool yes = numeric_comparison(cmd);
  if (yes ? !(flags & PASS_DECIDES) : !(flags & FAIL_DECIDES)) return EVALUATE;
  out.value = yes ? &str_yes : &str_no;
  return answer(yes);
}

// TEST_CHOP: chop of the variable, the removed character in the chop result.
Outcome chop_test(FastResult& out, CMD* cmd) {
  STRVAL* v = stab_scalar(cmd->stab);
  ExecState& e = interp.exec;
  if (!e.chop_result) e.chop_result = str_new(0);
  char* s = str_text(v);
  uint32_t len = v->length;
  out.value = e.chop_result;
  if (len == 0) {
    str_set_text(e.chop_result, "");
    return FAST_FALSE;
  }
  str_set_bytes(e.chop_result, s + len - 1, 1);
  v->length = static_cast<uint16_t>(len - 1);
  v->text[len - 1] = '\0';
  v->num_ok = 0;
  v->flags = static_cast<uint8_t>((v->flags & TEMP) | TEXT_OK);
  if (v->link) str_set_magic(v);
  return FAST_TRUE;
}

// Releases the kept value the alias pointed at when it moves on.
void release_deferred_value(STRVAL* old) {
  ExecState& e = interp.exec;
  for (int i = 0; i < e.deferred_count; i++) {
    if (e.deferred[i].value != old) continue;
    str_release(old);
    e.deferred[i] = e.deferred[--e.deferred_count];
    return;
  }
}

// TEST_FOREACH: the next element of the array becomes the loop variable (an alias).
Outcome foreach_test(FastResult& out, CMD* cmd) {
  ExecFrame& f = out.frame;
  int32_t& index = cmd->const_str->u.score;
  STAB* array_symbol = cmd->cond_expr[1].ptr.stab;
  StabRecord* var = stab_rec(cmd->stab);
  if (index < 0) {
    f.foreach_mark = save_stack_fill();
    save_pointer(&var->scalar);
    save_long(&index);
  } else if (cmd->type != C_WHILE) {
    interp.pattern.cur_spat = f.entry_pattern;
    if (save_stack_fill() > f.entry_mark) restore_saved_state(f.entry_mark);
  }
  ARRAY* a = stab_array(array_symbol);
  if (index + 1 > a->fill) {
    if (index == -1) restore_saved_state(f.foreach_mark);
    out.value = &str_undef;
    index = -1;
    return FAST_FALSE;
  }
  index++;
  STRVAL* element = array_fetch(a, index, true);
  STRVAL* old = var->scalar;
  var->scalar = element;
  if (interp.exec.deferred_count) release_deferred_value(old);
  out.value = element;
  return FAST_TRUE;
}

// TEST_DEBUG: the debugger's hook runs only while it single-steps, traces or has a signal.
bool debugger_active() {
  static const char* const names[] = {"DB'single", "DB'trace", "DB'signal"};
  for (const char* name : names) {
    STAB* s = stab_lookup(name, 0);
    if (s && str_true(stab_scalar(s))) return true;
  }
  return false;
}

Outcome fast_test(FastResult& out, CMD* cmd, uint16_t flags) {
  switch (flags & TEST_KIND_MASK) {
    case TEST_FALSE:
      out.value = cmd->const_str ? cmd->const_str : &str_no;
      return decided(false, flags);
    case TEST_TRUE:
      out.value = cmd->const_str ? cmd->const_str : &str_yes;
      return decided(true, flags);
    case TEST_VAR: {
      STRVAL* v = stab_value(cmd->stab);
      out.value = v;
      return decided(str_true(v), flags);
    }
    case TEST_PREFIX:
      if (interp.values.multiline) {
        if (cmd->const_len == 0 || (flags & PASS_DECIDES)) return EVALUATE;
        return search_test(out, cmd, flags);
      }
      return string_test(out, cmd, flags, true);
    case TEST_STRCMP: return string_test(out, cmd, flags, false);
    case TEST_SEARCH: return search_test(out, cmd, flags);
    case TEST_NUMCMP: return number_test(out, cmd, flags);
    case TEST_CHOP: return chop_test(out, cmd);
    case TEST_FOREACH: return foreach_test(out, cmd);
    case TEST_READ:
    case TEST_INDREAD: {
      int read = read_line_test(cmd, (flags & TEST_KIND_MASK) == TEST_INDREAD, &out.value);
      return read < 0 ? EVALUATE : answer(read > 0);
    }
    case TEST_DEBUG: return debugger_active() ? EVALUATE : SKIP;
    default:  // TEST_NONE, TEST_FLOP, TEST_CLASS, TEST_BREAK and anything above
      return EVALUATE;
  }
}

// The default evaluation of the condition (and TEST_FLOP's).
bool evaluate_condition(ExecFrame& f, CMD* cmd, uint16_t flags) {
  statement_boundary(f);
  int ctx = (f.context == LIST_CONTEXT && (flags & LAST_VALUE) && cmd->type == C_EXPR &&
             !cmd->body.e.expr)
                ? LIST_CONTEXT
                : SCALAR_CONTEXT;
  if (has_condition_plan(cmd, cmd->run_kind) && ctx == SCALAR_CONTEXT) {
    // A numeric condition computed by its program.
    bool yes;
    STRVAL* value = planned_condition_value(cmd, &yes);
    if (value) {
      f.result = value;
      f.result_pos = -2;
      return yes;
    }
  }
  int top = evaluate(cmd->cond_expr, ctx, f.sp);
  if (jump_pending()) return false;
  f.result = top > f.sp ? stack_base()[top] : nullptr;
  f.result_pos = ctx == LIST_CONTEXT ? top : -2;
  if (!f.result) {
    f.result = &str_undef;
    return false;
  }
  return truth_of(f.result);
}

// A used fast answer on a flip-flop condition: the range's node still keeps its state, and the
// command takes the fast test of the half that is now current. A true answer only says that
// the current end may have been reached: the node's own value answers (a constant end is a
// line number, whose fast test is merely "true").
bool flip_flop_answer(ExecFrame& f, CMD* cmd, uint16_t& flags, bool yes) {
  ARG* node = cmd->cond_expr;
  if (!yes) return arg_op(node) == O_FLOP;
  temps_free_to(interp.values.temps_floor);
  bool was_flop = arg_op(node) == O_FLOP;
  int top = evaluate(node, SCALAR_CONTEXT, f.sp);
  if (jump_pending()) return false;
  if (was_flop) {
    flags = copy_fast_test(cmd, node[3].ptr.cmd);
  } else if (arg_op(node) == O_FLOP) {
    flags = copy_fast_test(cmd, node[4].ptr.cmd);
  }
  return top > f.sp && str_true(stack_base()[top]);
}

// A condition with a fast test, or a flip-flop.
[[gnu::noinline]] bool decide_with_test(ExecFrame& f, CMD* cmd, uint16_t& flags) {
  FastResult out{f, nullptr};
  Outcome outcome = fast_test(out, cmd, flags);
  bool yes;
  if (outcome == SKIP) return false;
  if (outcome == EVALUATE) {
    uint16_t kind = flags & TEST_KIND_MASK;
    yes = evaluate_condition(f, cmd, flags);
    if (jump_pending()) return false;
    if (kind == TEST_FLOP && arg_op(cmd->cond_expr) == O_FLIP) {
      flags = copy_fast_test(cmd, cmd->cond_expr[3].ptr.cmd);
    }
  } else {
    yes = outcome == FAST_TRUE;
    f.result = out.value;
    f.result_pos = -2;
    if (flags & FLIPFLOP) {
      yes = flip_flop_answer(f, cmd, flags, yes);
      if (jump_pending()) return false;
    }
  }
  if (flags & INVERTED) yes = !yes;
  return yes;
}

}  // namespace

bool numeric_comparison(const CMD* cmd) {
  STRVAL* v = stab_value(cmd->stab);
  if (cmd->const_len == O_EQ && interp.settings.warnings && !v->num_ok && !looks_like_number(v)) {
    warn("Possible use of == on string value");
  }
  double l = v->num_ok ? v->u.num : str_num(v);
  double r = cmd->const_str->num_ok ? cmd->const_str->u.num : str_num(cmd->const_str);
  return numeric_compare(cmd->const_len, l, r);
}

bool decide_condition(ExecFrame& f, CMD* cmd, uint16_t& flags) {
  // Most conditions (and every plain statement) have no fast test: they are evaluated. Loop
  // exits on a constant and numeric comparisons with a final answer are decided here.
  uint16_t kind = flags & (TEST_KIND_MASK | FLIPFLOP);
  bool yes;
  STRVAL* value = nullptr;
  if (kind == TEST_NONE) {
    yes = evaluate_condition(f, cmd, flags);
    if (jump_pending()) return false;
    return (flags & INVERTED) ? !yes : yes;
  }
  if (kind == TEST_TRUE || kind == TEST_FALSE) {
    yes = kind == TEST_TRUE;
    value = cmd->const_str ? cmd->const_str : yes ? &str_yes : &str_no;
  } else if (kind == TEST_READ || kind == TEST_INDREAD) {
    // `while (<HANDLE>)`: the line goes into $_ and its truth answers, as the fast test says.
    int read = read_line_test(cmd, kind == TEST_INDREAD, &f.result);
    if (read < 0) return decide_with_test(f, cmd, flags);
    f.result_pos = -2;
    return (flags & INVERTED) ? read == 0 : read > 0;
  } else if (kind == TEST_NUMCMP && !(cmd->const_len == O_EQ && interp.settings.warnings)) {
    STRVAL* v = stab_value(cmd->stab);
    STRVAL* c = cmd->const_str;
    yes = numeric_compare(cmd->const_len, v->num_ok ? v->u.num : str_num(v),
                          c->num_ok ? c->u.num : str_num(c));
    value = yes ? &str_yes : &str_no;
  } else {
    return decide_with_test(f, cmd, flags);
  }
  if (!(yes ? (flags & PASS_DECIDES) : (flags & FAIL_DECIDES))) {
    yes = evaluate_condition(f, cmd, flags);
    if (jump_pending()) return false;
  } else {
    f.result = value;
    f.result_pos = -2;
  }
  return (flags & INVERTED) ? !yes : yes;
}

bool decide_line_read(ExecFrame& f, CMD* cmd, uint16_t& flags) {
  int read = read_line_test_inline(cmd, false, &f.result);
  if (read < 0) return decide_condition(f, cmd, flags);
  f.result_pos = -2;
  return (flags & INVERTED) ? read == 0 : read > 0;
}

void release_statement_temps(int context) {
  ExecState& e = interp.exec;
  ValueState& v = interp.values;
  int count = context == LIST_CONTEXT ? e.last_result_count : 0;
  // The recorded value must live until a `last` uses it: a list of values waits for the next
  // boundary, a single temporary is kept at the bottom of the list.
  if (count > 0) return;
  STRVAL* keep = e.last_result;
  for (int i = v.temps_top; keep && i > v.temps_floor; i--) {
    if (v.temps[i] != keep) continue;
    int bottom = v.temps_floor + 1;
    v.temps[i] = v.temps[bottom];
    v.temps[bottom] = keep;
    temps_free_to(bottom);
    return;
  }
  temps_free_to(v.temps_floor);
}

void release_deferred_above(int top) {
  ExecState& e = interp.exec;
  for (int i = 0; i < e.deferred_count;) {
    if (e.deferred[i].loop_index <= top) {
      i++;
      continue;
    }
    str_release(e.deferred[i].value);
    e.deferred[i] = e.deferred[--e.deferred_count];
  }
}

}  // namespace vesk
