// Condition analysis: the fast test each command's condition gets, and the jump tables made
// from runs of tests on one variable.
#include <cmath>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/search.h"
#include "driver/state.h"
#include "exec/read_test.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/spat.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

void set_test_kind(CMD* cmd, uint16_t kind) {
  cmd->flags = static_cast<uint16_t>((cmd->flags & ~TEST_KIND_MASK) | kind);
}

bool is_variable(const ARG* node, int i) {
  int kind = arg_kind(node, i);
  return kind == A_STAB || kind == A_LVAL;
}

// A copy of a pattern's constant, compiled for search as the original is.
STRVAL* copy_search_constant(STRVAL* v) {
  STRVAL* copy = copy_value(v);
  if (v->flags & SKIPTAB) {
    compile_for_search(copy, (v->flags & FOLD) != 0);
    copy->flags |= v->flags & TAIL;
    copy->u.score = v->u.score;
  }
  return copy;
}

// Context bits of the walk: 1 below `&&`, 2 below `||`.
constexpr int BELOW_AND = 1;
constexpr int BELOW_OR = 2;

// Keeps only the sureness the enclosing `&&` or `||` leaves: below `&&` only the answer that
// makes the whole condition false, below `||` only the one that makes it true.
uint16_t apply_context(uint16_t sure, int context, bool negated) {
  if (context & BELOW_AND)
    sure &= static_cast<uint16_t>(negated ? ~FAIL_DECIDES : ~PASS_DECIDES);
  else if (context & BELOW_OR)
    sure &= static_cast<uint16_t>(negated ? ~PASS_DECIDES : ~FAIL_DECIDES);
  return sure;
}

// Whether the node assigns to its first operand (`$a ||= 1`, `$a &&= 1`).
bool assigns(const ARG* node) {
  switch (arg_kind(node, 1)) {
    case A_LVAL:
    case A_LEXPR:
    case A_LARYLEN:
    case A_LARYSTAB:
    case A_LSTAR: return true;
    default: return false;
  }
}

// Plain `a && b;` / `a || b;` statements run as `b if a;` / `b unless a;`.
void turn_into_conditional(CMD* cmd) {
  ARG* arg = cmd->cond_expr;
  if (arg_count(arg) < 2) return;
  arg[2].type &= static_cast<uint16_t>(~DONT_EVAL);
  dehoist(arg, 1);
  dehoist(arg, 2);
  if (arg_kind(arg, 1) != A_EXPR || arg_kind(arg, 2) != A_EXPR) return;
  cmd->cond_expr = arg[1].ptr.arg;
  cmd->body.e.expr = arg[2].ptr.arg;
  if (arg_op(arg) == O_OR) cmd->flags ^= INVERTED;
  release_node(arg);
}

// `if (!x)` runs as `unless (x)`.
void strip_negations(CMD* cmd) {
  ARG* arg = cmd->cond_expr;
  while (arg && arg_op(arg) == O_NOT && arg_count(arg) >= 1) {
    cmd->flags ^= INVERTED;
    if (arg_kind(arg, 1) != A_EXPR) {
      arg[0].type = O_ITEM;
      arg[1].type &= static_cast<uint16_t>(~DONT_EVAL);
      break;
    }
    ARG* inner = arg[1].ptr.arg;
    release_node(arg);
    arg = inner;
    cmd->cond_expr = arg;
  }
}

// A constant or a variable tested for truth (ITEM, AND, OR).
uint16_t literal_test(CMD* cmd, ARG* arg, int half, int context) {
  uint16_t kind;
  if (arg_kind(arg, half) == A_SINGLE) {
    kind = str_true(arg[half].ptr.str) ? TEST_TRUE : TEST_FALSE;
    cmd->const_str = copy_value(arg[half].ptr.str);
  } else if (is_variable(arg, half)) {
    kind = TEST_VAR;
    cmd->stab = arg[half].ptr.stab;
  } else {
    return TEST_NONE;
  }
  if (!context) {
    free_node(cmd->cond_expr);
    cmd->cond_expr = nullptr;
  }
  if (!(context & BELOW_AND)) cmd->flags |= PASS_DECIDES;
  if (!(context & BELOW_OR)) cmd->flags |= FAIL_DECIDES;
  return kind;
}

uint16_t pattern_test(CMD* cmd, ARG* arg, int context) {
  int op = arg_op(arg);
  if (!is_variable(arg, 1) || arg_count(arg) < 2 || arg_kind(arg, 2) != A_SPAT) return TEST_NONE;
  SPAT* spat = arg[2].ptr.spat;
  bool is_match = op == O_MATCH || op == O_NMATCH;
  if (!spat || !spat->const_str || (is_match && (spat->flags & SPAT_GLOBAL))) return TEST_NONE;
  bool negated = op == O_NMATCH || op == O_NSUBST;
  uint16_t sure = FAIL_DECIDES;
  if ((spat->flags & SPAT_WHOLE) && !(spat->flags & SPAT_ONCE) && is_match) sure |= PASS_DECIDES;
  sure = apply_context(sure, context, negated);
  if (!sure) return TEST_NONE;
  cmd->stab = arg[1].ptr.stab;
  cmd->const_str = copy_search_constant(spat->const_str);
  cmd->const_len = spat->const_len;
  cmd->spat = spat;
  if (negated) cmd->flags |= NEGATED;
  cmd->flags |= sure;
  // The fast test checks the constant; the matcher need not check it again.
  if (op != O_SUBST) {
    str_release(spat->const_str);
    spat->const_str = nullptr;
    spat->const_len = 0;
  }
  return (spat->flags & SPAT_FLOATING) ? TEST_SEARCH : TEST_PREFIX;
}

uint16_t string_compare_test(CMD* cmd, ARG* arg, int context) {
  if (!is_variable(arg, 1) || arg_count(arg) < 2 || arg_kind(arg, 2) != A_SINGLE) return TEST_NONE;
  STRVAL* constant = arg[2].ptr.str;
  int op = arg_op(arg);
  bool negated = op != O_SEQ;
  uint16_t sure = (op == O_SLT || op == O_SGT) ? PASS_DECIDES : (PASS_DECIDES | FAIL_DECIDES);
  sure = apply_context(sure, context, negated);
  if (!sure) return TEST_NONE;
  str_text(constant);
  cmd->stab = arg[1].ptr.stab;
  cmd->const_str = copy_value(constant);
  cmd->const_len = static_cast<uint16_t>(cmd->const_str->length + 1);
  if (negated) cmd->flags |= NEGATED;
  cmd->flags |= sure;
  return TEST_STRCMP;
}

uint16_t number_compare_test(CMD* cmd, ARG* arg, int context) {
  if (!is_variable(arg, 1) || arg_count(arg) < 2 || arg_kind(arg, 2) != A_SINGLE) return TEST_NONE;
  STRVAL* constant = arg[2].ptr.str;
  uint16_t sure = PASS_DECIDES | FAIL_DECIDES;
  if (context & BELOW_AND)
    sure &= static_cast<uint16_t>(~PASS_DECIDES);
  else if (context & BELOW_OR)
    sure &= static_cast<uint16_t>(~FAIL_DECIDES);
  if (!sure) return TEST_NONE;
  if (interp.settings.warnings && !constant->num_ok && !looks_like_number(constant))
    warn("Possible use of == on string value");
  cmd->stab = arg[1].ptr.stab;
  cmd->const_str = str_make_num(str_num(constant));
  cmd->const_len = arg_op(arg);
  cmd->flags |= sure;
  return TEST_NUMCMP;
}

// The handle an assignment's right side reads a line of: the READ operand may sit in slot 2
// directly or in a child ITEM. Null for any other right side.
STAB* read_operand_handle(ARG* arg) {
  if (arg_count(arg) < 2) return nullptr;
  if (arg_kind(arg, 2) == A_READ) return arg[2].ptr.stab;
  if (arg_kind(arg, 2) != A_EXPR) return nullptr;
  ARG* right = arg[2].ptr.arg;
  if (arg_op(right) == O_ITEM && arg_kind(right, 1) == A_READ) return right[1].ptr.stab;
  return nullptr;
}

// `while ($l = <FH>)`: the line goes into the plain variable $l; the assignment stays as the
// condition, for the cases the fast test leaves to evaluation.
uint16_t read_into_variable_test(CMD* cmd, ARG* arg, uint16_t form) {
  STAB* handle = read_operand_handle(arg);
  if (!handle || cmd->type != C_WHILE) return TEST_NONE;
  cmd->stab = handle;
  cmd->const_len = form;
  return TEST_READ;
}

// `while (($_ = <FH>))`, and the assignment to another variable.
uint16_t read_assignment_test(CMD* cmd, ARG* arg, int context) {
  if (context || arg_count(arg) < 2 || !is_variable(arg, 1)) return TEST_NONE;
  if (arg[1].ptr.stab != interp.sym.underscore) {
    if (arg_kind(arg, 1) != A_LVAL || (arg[1].flags & LIST_OK)) return TEST_NONE;
    return read_into_variable_test(cmd, arg, READ_ASSIGNED);
  }
  STAB* handle = read_operand_handle(arg);
  if (!handle) return TEST_NONE;
  cmd->stab = handle;
  if (handle != interp.io.argv_stab) {
    free_node(cmd->cond_expr);
    cmd->cond_expr = nullptr;
  }
  return TEST_READ;
}

// `while (defined($l = <FH>))`.
uint16_t defined_read_test(CMD* cmd, ARG* arg, int context) {
  if (context || arg_count(arg) < 1 || arg_kind(arg, 1) != A_LEXPR || (arg[1].type & DONT_EVAL))
    return TEST_NONE;
  ARG* assign = arg[1].ptr.arg;
  if (arg_op(assign) != O_ASSIGN || arg_count(assign) < 2 || arg_kind(assign, 1) != A_LVAL ||
      (assign[1].flags & (PRE | POST | LIST_OK)))
    return TEST_NONE;
  return read_into_variable_test(cmd, assign, READ_DEFINED);
}

uint16_t chop_test(CMD* cmd, ARG* arg, int context) {
  if (context || !is_variable(arg, 1)) return TEST_NONE;
  cmd->stab = arg[1].ptr.stab;
  free_node(cmd->cond_expr);
  cmd->cond_expr = nullptr;
  return TEST_CHOP;
}

uint16_t choose_test(CMD* cmd, ARG* arg, int half, int context) {
  switch (arg_op(arg)) {
    case O_ITEM:
    case O_AND:
    case O_OR: return literal_test(cmd, arg, half, context);
    case O_MATCH:
    case O_NMATCH:
    case O_SUBST:
    case O_NSUBST: return pattern_test(cmd, arg, context);
    case O_SEQ:
    case O_SNE:
    case O_SLT:
    case O_SGT: return string_compare_test(cmd, arg, context);
    case O_EQ:
    case O_NE:
    case O_LT:
    case O_GT:
    case O_LE:
    case O_GE: return number_compare_test(cmd, arg, context);
    case O_ASSIGN: return read_assignment_test(cmd, arg, context);
    case O_DEFINED: return defined_read_test(cmd, arg, context);
    case O_CHOP: return chop_test(cmd, arg, context);
    default: return TEST_NONE;
  }
}

}  // namespace

void analyse_condition(CMD* cmd, int half, bool plain) {
  if (!cmd) return;
  cmd->analysed = true;
  if (!cmd->cond_expr) {
    cmd->flags &= static_cast<uint16_t>(~HAS_COND);
    return;
  }
  bool bare = plain && cmd->type == C_EXPR && !cmd->body.e.expr && !(cmd->flags & LAST_VALUE);
  uint16_t top = arg_op(cmd->cond_expr);
  if (bare && (top == O_AND || top == O_OR) && !assigns(cmd->cond_expr)) turn_into_conditional(cmd);
  if (!(cmd->flags & LAST_VALUE)) strip_negations(cmd);
  ARG* arg = cmd->cond_expr;
  if (arg_count(arg) == 0) {
    set_test_kind(cmd, TEST_NONE);
    return;
  }
  // A range in a condition (a flip-flop, made at run time) finds no rule and gets TEST_NONE.
  int context = 0;
  int operand = half;
  for (;;) {
    uint16_t op = arg_op(arg);
    if (op == O_AND)
      context |= BELOW_AND;
    else if (op == O_OR)
      context |= BELOW_OR;
    else
      break;
    if (arg_count(arg) < operand || arg_kind(arg, operand) != A_EXPR) break;
    arg = arg[operand].ptr.arg;
    operand = 1;
  }
  if ((context & (BELOW_AND | BELOW_OR)) == (BELOW_AND | BELOW_OR) || arg_count(arg) < operand) {
    set_test_kind(cmd, TEST_NONE);
    return;
  }
  if (arg[operand].flags & (PRE | POST)) {
    set_test_kind(cmd, TEST_NONE);
    // `$i++;` alone is done as `++$i;`, which needs no copy of the old value.
    bool still_bare = bare && !cmd->body.e.expr;
    if (still_bare && arg_op(cmd->cond_expr) == O_ITEM && (arg[operand].flags & POST)) {
      arg[operand].flags &= static_cast<uint16_t>(~POST);
      arg[operand].flags |= PRE;
    }
    return;
  }
  set_test_kind(cmd, choose_test(cmd, arg, operand, context));
}

// ---- jump tables ------------------------------------------------------------------------------

namespace {

enum SwitchClass { NO_CLASS, STRING_CLASS, NUMBER_CLASS };

SwitchClass switch_class(const CMD* cmd, bool star_exists) {
  uint16_t kind = cmd_test_kind(cmd);
  uint16_t flags = cmd->flags;
  if (kind == TEST_CLASS) return STRING_CLASS;
  if ((kind == TEST_STRCMP || (kind == TEST_PREFIX && !star_exists)) && (flags & FAIL_DECIDES) &&
      !(flags & (NEGATED | INVERTED)) && cmd->const_str)
    return STRING_CLASS;
  if (kind == TEST_NUMCMP && (flags & PASS_DECIDES) && (flags & FAIL_DECIDES) &&
      cmd->const_len != O_NE && !(flags & INVERTED) && cmd->const_str)
    return NUMBER_CLASS;
  return NO_CLASS;
}

// The first command of the run becomes the switch (so every pointer to it now reaches the
// switch); its record moves to a new command right after it, which is returned.
CMD* make_switch_head(CMD* first, uint8_t type) {
  CMD* copy = new_record<CMD>();
  *copy = *first;
  *first = CMD{};
  first->type = type;
  first->next = copy;
  first->stab = copy->stab;
  first->head = copy->head;
  first->symtab = copy->symtab;
  first->file_sym = copy->file_sym;
  first->line = copy->line;
  first->analysed = true;
  return copy;
}

int first_byte(const CMD* c) {
  const STRVAL* s = c->const_str;
  return s->length ? static_cast<unsigned char>(s->text[0]) : 0;
}

void char_switch(CMD** run, int count, CMD* after) {
  int min = 256, max = -1;
  for (int i = 0; i < count; i++) {
    int byte = first_byte(run[i]);
    if (byte < min) min = byte;
    if (byte > max) max = byte;
  }
  CMD* first = run[0];
  run[0] = make_switch_head(first, C_CHAR_SWITCH);
  int offset = min - 1;
  int size = max + 1 - offset + 1;
  CMD** table = new_slots<CMD>(static_cast<uint32_t>(size));
  for (int i = 0; i < count; i++) {
    int slot = first_byte(run[i]) - offset;
    if (!table[slot]) table[slot] = run[i];
  }
  for (int i = 0; i < size; i++)
    if (!table[i]) table[i] = after;
  first->body.s.table = table;
  first->body.s.offset = static_cast<int16_t>(offset);
  first->body.s.max = static_cast<int16_t>(size - 1);
}

// The integer a numeric test's constant stands for; false when it is not a small whole number.
bool switch_value(const CMD* c, int* value) {
  double x = str_num(c->const_str);
  if (!(std::fabs(x) <= 30000.0) || x != std::floor(x)) return false;
  *value = static_cast<int>(x);
  return true;
}

// Whether the test can pass for a variable whose floor is v.
bool claims(int op, int c, int v) {
  switch (op) {
    case O_EQ: return v == c;
    case O_LT: return v < c;
    case O_LE: return v <= c;
    case O_GT: return v >= c;  // 5.5 > 5, and its floor is 5
    case O_GE: return v >= c;
    default: return false;
  }
}

void num_switch(CMD** run, int count, CMD* after) {
  int* values = static_cast<int*>(mem_alloc(static_cast<uint32_t>(count * sizeof(int))));
  int min = 0, max = 0;
  for (int i = 0; i < count; i++) {
    int v = 0;
    if (!switch_value(run[i], &v)) {
      mem_free(values);
      return;
    }
    values[i] = v;
    if (run[i]->const_len == O_LE) v++;
    if (run[i]->const_len == O_GE) v--;
    if (i == 0 || v < min) min = v;
    if (i == 0 || v > max) max = v;
  }
  if (max - min > 2 * count + 10) {
    mem_free(values);
    return;
  }
  CMD* first = run[0];
  run[0] = make_switch_head(first, C_NUM_SWITCH);
  int offset = min - 1;
  int size = max + 1 - offset + 1;
  CMD** table = new_slots<CMD>(static_cast<uint32_t>(size));
  for (int i = 0; i < count; i++)
    for (int slot = 0; slot < size; slot++)
      if (!table[slot] && claims(run[i]->const_len, values[i], slot + offset)) table[slot] = run[i];
  for (int i = 0; i < size; i++)
    if (!table[i]) table[i] = after;
  first->body.s.table = table;
  first->body.s.offset = static_cast<int16_t>(offset);
  first->body.s.max = static_cast<int16_t>(size - 1);
  mem_free(values);
}

// At most this many commands go into one table (a longer run continues after it).
constexpr int MAX_RUN = 4096;

void make_switch(CMD* first, int n, SwitchClass cls) {
  if (n > MAX_RUN) n = MAX_RUN;
  CMD** run = new_slots<CMD>(static_cast<uint32_t>(n));
  CMD* c = first;
  CMD* after;
  for (int i = 0; i < n; i++, c = c->next) run[i] = c;
  // A shortened run goes on with the rest of it. At the end of the list the last test still
  // runs, so the list's value is still that test's answer.
  after = c ? c : run[n - 1];
  if (cls == STRING_CLASS)
    char_switch(run, n, after);
  else
    num_switch(run, n, after);
  mem_free(run);
}

}  // namespace

void make_switches(CMD* list_first) {
  bool star_exists = stab_lookup("*", 0) != nullptr;
  CMD* run_first = nullptr;
  int run_length = 0;
  SwitchClass run_class = NO_CLASS;
  for (CMD* c = list_first;; c = c->next) {
    SwitchClass cls = c ? switch_class(c, star_exists) : NO_CLASS;
    if (run_first && cls == run_class && c->stab == run_first->stab) {
      run_length++;
      continue;
    }
    if (run_first && run_length >= 3) make_switch(run_first, run_length, run_class);
    if (!c) break;
    run_first = cls == NO_CLASS ? nullptr : c;
    run_length = 1;
    run_class = cls;
  }
}

}  // namespace vesk
