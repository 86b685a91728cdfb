// sort: a merge sort over the value-stack slots with the default byte order or a comparison
// run as script code on a comparison stack of its own.
#include "builtins/sort.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "builtins/listops.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// How a comparison is made.
enum CompareKind {
  COMPARE_DEFAULT,
  COMPARE_CODE,     // the command list runs with $a and $b aliased
  COMPARE_NUMBERS,  // { $a <=> $b } (or reversed): compared without running it
  COMPARE_TEXTS,    // { $a cmp $b } (or reversed)
};

struct Comparison {
  CompareKind kind;
  bool reversed;  // the fast forms with $b first
  bool aborted;   // a loop jump left the comparison: the sort just finishes
  CMD* cmd;
  StabRecord* a;
  StabRecord* b;
};

// One nesting level of sort: its comparison stack and the merge buffer (kept for reuse).
struct SortLevel {
  ARRAY* stack;
  STRVAL** scratch;
  uint32_t scratch_size;
};

SortLevel* levels = nullptr;
int level_count = 0;
int sort_depth = 0;  // the sorts running with a comparison

// The symbols a and b of the package last used.
HASH* cached_package = nullptr;
STAB* cached_a = nullptr;
STAB* cached_b = nullptr;

SortLevel& level_at(int depth) {
  if (depth >= level_count) {
    int wanted = depth + 4;
    uint32_t bytes = static_cast<uint32_t>(wanted * sizeof(SortLevel));
    levels = static_cast<SortLevel*>(levels ? mem_realloc(levels, bytes) : mem_alloc(bytes));
    for (int i = level_count; i < wanted; i++) levels[i] = SortLevel{nullptr, nullptr, 0};
    level_count = wanted;
  }
  SortLevel& level = levels[depth];
  if (!level.stack) {
    level.stack = array_new(nullptr);
    level.stack->flags &= static_cast<uint8_t>(~OWNER);
    array_set_last_index(level.stack, 63);
    array_set_last_index(level.stack, -1);
  }
  return level;
}

STRVAL** scratch_for(SortLevel& level, uint32_t n) {
  if (level.scratch_size < n) {
    mem_free(level.scratch);
    level.scratch = static_cast<STRVAL**>(mem_alloc_slots(n, sizeof(STRVAL*)));
    level.scratch_size = n;
  }
  return level.scratch;
}

void find_ab(HASH* package) {
  if (package == cached_package && cached_a && cached_b) return;
  const char* name = package && package->name ? package->name : "main";
  STRVAL* full = str_new(0);
  str_set_text(full, name);
  str_append_text(full, "'a");
  cached_a = stab_lookup(full->text, 1);
  str_set_text(full, name);
  str_append_text(full, "'b");
  cached_b = stab_lookup(full->text, 1);
  str_release(full);
  cached_package = package;
  interp.sym.dollar_a = cached_a;
  interp.sym.dollar_b = cached_b;
}

// A block that is just `$a <=> $b` or `$a cmp $b` (either order) is compared directly.
void choose_fast_form(Comparison& c) {
  CMD* cmd = c.cmd;
  if (!cmd || cmd->next || cmd->type != C_EXPR || cmd->body.e.expr || !cmd->cond_expr) return;
  if (cmd->flags & (INVERTED | DEBUG_HOOK)) return;
  ARG* e = cmd->cond_expr;
  uint16_t op = arg_op(e);
  if ((op != O_NCMP && op != O_SCMP) || arg_count(e) != 2) return;
  if (e[1].type != A_STAB || e[2].type != A_STAB) return;
  STAB* first = e[1].ptr.stab;
  STAB* second = e[2].ptr.stab;
  if ((stab_rec(first)->stab_flags | stab_rec(second)->stab_flags) & VMAGIC) return;
  StabRecord* x = stab_rec(first);
  StabRecord* y = stab_rec(second);
  if (x == c.a && y == c.b)
    c.reversed = false;
  else if (x == c.b && y == c.a)
    c.reversed = true;
  else
    return;
  c.kind = op == O_NCMP ? COMPARE_NUMBERS : COMPARE_TEXTS;
}

// The orders that run no script code sort (key, value) pairs: the keys sit next to each other
// and no comparison goes through a value. The vectors are kept for the next sort.
struct NumberKey {
  double key;
  STRVAL* value;
};
struct TextKey {
  const char* text;
  uint32_t length;
  STRVAL* value;
};
std::vector<NumberKey> number_keys;
std::vector<TextKey> text_keys;

inline bool text_before(const TextKey& x, const TextKey& y) {
  uint32_t n = x.length < y.length ? x.length : y.length;
  int diff = std::memcmp(x.text, y.text, n);
  return diff ? diff < 0 : x.length < y.length;
}

// Sorts v[0..n) by number; false when a key is not a number (the caller's merge sort copes with
// the inconsistent answers such a key gives).
bool sort_by_numbers(STRVAL** v, int n, bool reversed) {
  number_keys.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) {
    double k = num_of(v[i]);
    if (std::isnan(k)) return false;
    number_keys[i] = NumberKey{k, v[i]};
  }
  if (reversed) {
    std::sort(number_keys.begin(), number_keys.end(),
              [](const NumberKey& x, const NumberKey& y) { return y.key < x.key; });
  } else {
    std::sort(number_keys.begin(), number_keys.end(),
              [](const NumberKey& x, const NumberKey& y) { return x.key < y.key; });
  }
  for (int i = 0; i < n; i++) v[i] = number_keys[i].value;
  return true;
}

// Sorts v[0..n) by the unsigned bytes of their texts (every value has its text already).
void sort_by_texts(STRVAL** v, int n, bool reversed) {
  text_keys.resize(static_cast<size_t>(n));
  for (int i = 0; i < n; i++) text_keys[i] = TextKey{str_text(v[i]), v[i]->length, v[i]};
  if (reversed) {
    std::sort(text_keys.begin(), text_keys.end(),
              [](const TextKey& x, const TextKey& y) { return text_before(y, x); });
  } else {
    std::sort(text_keys.begin(), text_keys.end(), text_before);
  }
  for (int i = 0; i < n; i++) v[i] = text_keys[i].value;
}

inline int sign_of(double d) {
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

int run_comparison(Comparison& c, STRVAL* x, STRVAL* y) {
  if (c.aborted) return 0;
  c.a->scalar = x;
  c.b->scalar = y;
  int top = run_commands(c.cmd, SCALAR_CONTEXT, -1);
  if (jump_pending()) {
    c.aborted = true;
    return 0;
  }
  STRVAL* r = top >= 0 ? stack_base()[top] : &str_undef;
  return sign_of(num_of(r ? r : &str_undef));
}

inline int compare(Comparison& c, STRVAL* x, STRVAL* y) {
  switch (c.kind) {
    case COMPARE_DEFAULT: return default_compare(x, y);
    case COMPARE_NUMBERS: {
      double l = c.reversed ? num_of(y) : num_of(x);
      double r = c.reversed ? num_of(x) : num_of(y);
      return l < r ? -1 : l > r ? 1 : 0;
    }
    case COMPARE_TEXTS: return c.reversed ? str_compare(y, x) : str_compare(x, y);
    default: return run_comparison(c, x, y);
  }
}

// Sorts v[0..n) with the merge buffer tmp: any answers of the comparison, even inconsistent
// ones, keep every access inside the two vectors.
void merge_sort(Comparison& c, STRVAL** v, STRVAL** tmp, int n) {
  if (n < 2) return;
  if (n <= 8) {
    for (int i = 1; i < n; i++) {
      STRVAL* x = v[i];
      int j = i;
      while (j > 0 && compare(c, v[j - 1], x) > 0) {
        v[j] = v[j - 1];
        j--;
      }
      v[j] = x;
    }
    return;
  }
  int half = n / 2;
  merge_sort(c, v, tmp, half);
  merge_sort(c, v + half, tmp, n - half);
  if (compare(c, v[half - 1], v[half]) <= 0) return;
  std::memcpy(tmp, v, static_cast<size_t>(half) * sizeof(STRVAL*));
  int i = 0, j = half, k = 0;
  while (i < half && j < n) v[k++] = compare(c, tmp[i], v[j]) <= 0 ? tmp[i++] : v[j++];
  while (i < half) v[k++] = tmp[i++];
}

// A `return` of a list out of a comparison left its values on the comparison stack, above the
// position of the loop entry it goes to: they are moved to the same slots of the value stack.
void carry_list_result(ARRAY* compare_stack) {
  ExecState& e = interp.exec;
  if (e.jump_op != JUMP_LAST || e.last_result || e.last_result_count <= 0) return;
  if (e.jump_target < 0 || e.jump_target > e.loop_top) return;
  int to = e.loops[e.jump_target].sp;
  int count = e.last_result_count;
  stack_extend(to, count);
  STRVAL** base = stack_base();
  for (int i = 1; i <= count; i++) base[to + i] = compare_stack->items[to + i];
}

// The comparison of operand 1: a block, a named subroutine, or none.
void choose_comparison(Comparison& c, ARG* node, int* ends, SUBR** sub) {
  ARG& op1 = node[1];
  int kind = op1.type & A_KIND_MASK;
  *sub = nullptr;
  if (kind == A_CMD) {
    c.kind = COMPARE_CODE;
    c.cmd = op1.ptr.cmd;
    CMD* here = interp.exec.cur_cmd;
    find_ab(here && here->symtab ? here->symtab : interp.values.main_table);
    return;
  }
  STAB* stab = nullptr;
  if (kind == A_WORD) {
    stab = op1.ptr.stab;
  } else if (kind != A_NULL && ends[1] > ends[0]) {
    STRVAL* name = stack_base()[ends[1]];
    if (name && is_stab(name))
      stab = name;
    else if (name && str_defined(name))
      stab = stab_lookup(str_text(name), 1);
  }
  if (!stab) return;
  SUBR* s = stab_rec(stab)->sub;
  if (!s || !s->cmd) fatal("Undefined subroutine \"%s\" in sort", stab_name(stab));
  c.kind = COMPARE_CODE;
  c.cmd = s->cmd;
  *sub = s;
  find_ab(stab_rec(stab)->symtab);
}

// The sorted values move down to start just above sp.
int move_down(STRVAL** base, int sp, int first, int n) {
  for (int i = 0; i < n; i++) base[++sp] = base[first + i];
  return sp;
}

}  // namespace

int default_compare(STRVAL* a, STRVAL* b) {
  const char* x = str_text(a);
  const char* y = str_text(b);
  uint32_t n = a->length < b->length ? a->length : b->length;
  int diff = std::memcmp(x, y, n);
  if (diff) return diff < 0 ? -1 : 1;
  return a->length == b->length ? 0 : a->length < b->length ? -1 : 1;
}

namespace {

// The values get a valid text and lose their temporary flag (they appear in the result list).
void keep_values(STRVAL** values, int n) {
  for (int i = 0; i < n; i++) {
    STRVAL* v = values[i];
    str_text(v);
    v->flags = static_cast<uint8_t>(v->flags & ~TEMP);
  }
}

}  // namespace

int do_sort(STRVAL* result, ARG* node, int context, int* ends) {
  if (context != LIST_CONTEXT) {
    str_assign(result, &str_undef);
    return stack_push(ends[0], result);
  }
  STRVAL** base = stack_base();
  int first = ends[1] + 1;
  int n = 0;
  for (int i = first; i <= ends[2]; i++) {
    if (base[i]) base[first + n++] = base[i];
  }
  copy_literals(&node[2], base + first, n);
  keep_values(base + first, n);
  Comparison c{COMPARE_DEFAULT, false, false, nullptr, nullptr, nullptr};
  SUBR* sub = nullptr;
  if (n >= 2) choose_comparison(c, node, ends, &sub);
  if (n >= 2 && c.kind == COMPARE_DEFAULT) {
    sort_by_texts(base + first, n, false);
  } else if (n >= 2) {
    c.a = stab_rec(cached_a);
    c.b = stab_rec(cached_b);
    choose_fast_form(c);
    if (c.kind == COMPARE_TEXTS) {
      sort_by_texts(base + first, n, c.reversed);
      return move_down(base, ends[0], first, n);
    }
    if (c.kind == COMPARE_NUMBERS && sort_by_numbers(base + first, n, c.reversed)) {
      return move_down(base, ends[0], first, n);
    }
    // The comparison may run this sort again (through a call): $a and $b alias values of the
    // caller's own, not the list's node results.
    if (copy_node_results(&node[2], base + first, n)) keep_values(base + first, n);
    // A sort inside a comparison may move the level table: only what this level holds is kept.
    SortLevel& level = level_at(sort_depth);
    STRVAL** tmp = scratch_for(level, static_cast<uint32_t>(n));
    ARRAY* compare_stack = level.stack;
    int fill = save_stack_fill();
    if (c.kind == COMPARE_CODE) {
      ExecState& e = interp.exec;
      save_pointer(&e.stack);
      save_long(&interp.values.temps_floor);
      save_pointer(&c.a->scalar);
      save_pointer(&c.b->scalar);
      save_long(&sort_depth);
      if (sub) {
        save_long(&sub->depth);
        sub->depth++;  // a body that is comparing is not released by a redefinition
      }
      sort_depth++;
      e.stack = compare_stack;
      interp.values.temps_floor = interp.values.temps_top;
    }
    merge_sort(c, base + first, tmp, n);
    restore_saved_state(fill);
    if (c.aborted) {
      carry_list_result(compare_stack);
      return ends[2];
    }
  }
  return move_down(base, ends[0], first, n);
}

}  // namespace vesk
