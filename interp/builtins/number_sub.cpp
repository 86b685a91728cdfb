// Number bodies: the subroutine body compiled from its planned commands into steps (the local,
// guarded returns) and terms (the numbers they return), and the call that runs them.
#include "builtins/number_sub.h"

#include "builtins/listops.h"
#include "builtins/subcall.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/fast_test.h"
#include "exec/op_routines.h"
#include "exec/savestack.h"
#include "exec/statement_plan.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

constexpr int MAX_STEPS = 16;
constexpr int MAX_TERMS = 24;

// The general calls after which a body some of whose commands have still not run is left to
// the general way for good.
constexpr int MAX_LOOKS = 200;

// What a term computes: a variable's number, a constant's, a compiled tree's, a call's (given
// its argument tree's number), or an operator over two terms (where a call lies below it).
enum TermKind : uint8_t { TERM_VAR, TERM_CONST, TERM_TREE, TERM_CALL, TERM_BINARY };

struct NumberTerm {
  uint8_t kind;
  uint16_t op;           // TERM_BINARY: the operator
  STAB* stab;            // TERM_VAR
  STRVAL* constant;      // TERM_CONST
  StatementPlan* plan;   // owned. TERM_TREE: the tree; TERM_CALL: its argument's tree
  ARG* call;             // TERM_CALL: the SUBR node
  bool reads_local;      // TERM_VAR, or the argument's variable: the body's local variable
  STAB* arg_stab;        // TERM_CALL: an argument `$x op constant` (op + - or *), else null
  double arg_constant;
  uint16_t arg_op;
  const NumberTerm* left;
  const NumberTerm* right;
};

enum StepKind : uint8_t { STEP_LOCAL, STEP_RETURN };

// How a return is guarded: not at all, by a variable compared with a constant number (what the
// command's truth routine computes), by a variable `==` a constant (its fast test, which may
// warn), by a compiled tree's number, or by a constant.
enum GuardKind : uint8_t { GUARD_NONE, GUARD_TRUTH, GUARD_EQUAL, GUARD_TREE, GUARD_CONSTANT };

// What a return gives: a variable's value, a constant, or a term's number.
enum ValueKind : uint8_t { VALUE_VAR, VALUE_CONST, VALUE_TERM };

struct NumberStep {
  CMD* cmd;
  CMD* value_cmd;  // the command whose return gives the value (cmd, or an if block's return)
  uint8_t kind;
  uint8_t guard;
  bool inverted;      // GUARD_TRUTH, GUARD_TREE: the condition is inverted (`unless`)
  bool constant_yes;  // GUARD_CONSTANT: the answer, inversion included
  uint8_t value_kind;
  const StatementPlan* guard_plan;
  bool guard_reads_local;  // GUARD_TRUTH, GUARD_EQUAL: the variable is the body's local variable
  STAB* guard_stab;        // GUARD_TRUTH: the variable compared with guard_limit by guard_op
  double guard_limit;      // GUARD_EQUAL: the constant's number, when guard_limit_known
  bool guard_limit_known;
  uint16_t guard_op;
  STAB* stab;         // VALUE_VAR; STEP_LOCAL: the variable
  STRVAL* constant;   // VALUE_CONST
  const NumberTerm* term;
};

}  // namespace

struct NumberBody {
  CMD* block;   // the "_SUB_" block
  STAB* local;  // the variable of `local($x) = @_`, or null
  int step_count;
  int term_count;
  NumberStep steps[MAX_STEPS];
  NumberTerm terms[MAX_TERMS];
};

// A number body's call in progress. Its call frame is made only when something may look at it:
// before the body calls a subroutine the general way (which may ask `caller`, die, or jump),
// the frames of every number call in progress that has none are made, oldest first. Until
// then the call keeps what unwinding it needs here, and the command loop's state (the current
// frame, @_, wantarray) stays as the caller left it, as nothing that runs can see it.
struct NumberFrame {
  NumberFrame* prev;  // the call below (older), or null
  NumberFrame* next;  // the call above, when there is one
  CallFrame* frame;   // the call frame once made, else null
  SUBR* sub;
  STAB* stab;
  CMD* caller;        // the command that made the call
  STRVAL* into;       // the value a scalar return may copy into, or null
  STRVAL* local;      // the local variable whose number or nothing is saved here, or null
  decltype(STRVAL::u) local_u;
  uint8_t local_num_ok;
  double x;           // the argument
  int32_t depth;      // sub's depth before the call
  int32_t sp;         // the call's stack position
  int32_t fill;       // once the frame is made: the save-stack fill below it
  // Set once the body has called the general way or a call of it left a jump pending; only then
  // are the fields below it set.
  bool general;
  uint8_t end;          // how the run goes on (RunEnd)
  int32_t entry;        // the block's loop-stack entry, or -1
  SPAT* pattern;        // the current pattern when the entry was pushed
  STRVAL* ended_value;  // ENDED_BY_JUMP: the body's value
};

namespace {

// How a body's run goes on: on, out with a jump pending for an outer loop, again from its first
// step (a `redo`), or ended by a jump that gave its value.
enum RunEnd : uint8_t { GOING_ON, JUMPED_OUT, RUN_AGAIN, ENDED_BY_JUMP };

// ---- compiling ------------------------------------------------------------------------------

bool plain_symbol(STAB* s) {
  return s && !(stab_rec(s)->stab_flags & VMAGIC);
}

// A call by a bare name given one computed number (`&f($n - 1)`), which the general way
// passes as a lone number too.
bool number_call_node(ARG* node) {
  return node[0].type == O_SUBR && is_direct_call(node) && node[2].type == A_EXPR &&
         is_numeric_tree(node[2].ptr.arg);
}

NumberTerm* new_term(NumberBody* body, uint8_t kind) {
  if (body->term_count >= MAX_TERMS) return nullptr;
  NumberTerm* t = &body->terms[body->term_count++];
  *t = NumberTerm{};
  t->kind = kind;
  return t;
}

NumberTerm* compile_binary(NumberBody* body, ARG* node);

// A term of the kind over the numeric tree node (its plan compiled: a tree's number, a call's
// argument), or null.
NumberTerm* tree_term(NumberBody* body, uint8_t kind, ARG* node) {
  StatementPlan* plan = number_node_plan(node);
  if (!plan) return nullptr;
  NumberTerm* t = new_term(body, kind);
  if (!t) {
    free_statement_plan(plan);
    return nullptr;
  }
  t->plan = plan;
  return t;
}

// The term of an operator's operand, read as the evaluator's quick operands are read.
NumberTerm* compile_operand(NumberBody* body, ARG* a) {
  if (a->type == A_STAB) {
    if (!a->ptr.stab) return nullptr;
    NumberTerm* t = new_term(body, TERM_VAR);
    if (t) {
      t->stab = a->ptr.stab;
      t->reads_local = t->stab == body->local;
    }
    return t;
  }
  if (a->type == A_SINGLE) {
    NumberTerm* t = new_term(body, TERM_CONST);
    if (t) t->constant = a->ptr.str;
    return t;
  }
  if (a->type != A_EXPR || (a->flags & LIST_OK)) return nullptr;
  ARG* child = a->ptr.arg;
  if (is_numeric_tree(child) || length_item(child)) return tree_term(body, TERM_TREE, child);
  if (number_call_node(child)) {
    NumberTerm* t = tree_term(body, TERM_CALL, child[2].ptr.arg);
    if (!t) return nullptr;
    t->call = child;
    const ARG* arg = child[2].ptr.arg;
    uint16_t op = arg[0].type;
    if ((op == O_ADD || op == O_SUBTRACT || op == O_MULTIPLY) && arg[1].type == A_STAB &&
        arg[2].type == A_SINGLE && arg[2].ptr.str->num_ok) {
      // `$n - 1`, the usual argument of a recursion, computed inline.
      t->arg_stab = arg[1].ptr.stab;
      t->reads_local = t->arg_stab == body->local;
      t->arg_constant = arg[2].ptr.str->u.num;
      t->arg_op = op;
    }
    return t;
  }
  return compile_binary(body, child);
}

// The term of an operator node whose operands are terms, or null.
NumberTerm* compile_binary(NumberBody* body, ARG* node) {
  if (!tree_op(node[0].type) || node[0].len != 2 || node[0].ptr.str->link) return nullptr;
  NumberTerm* t = new_term(body, TERM_BINARY);
  if (!t) return nullptr;
  t->op = node[0].type;
  t->left = compile_operand(body, &node[1]);
  t->right = t->left ? compile_operand(body, &node[2]) : nullptr;
  return t->right ? t : nullptr;
}

// The value of a return node into the step; false when it is not one a number body gives.
bool compile_value(NumberBody* body, ARG* node, NumberStep* s) {
  const ARG& values = node[2];
  if (values.type == A_STAB) {
    s->value_kind = VALUE_VAR;
    s->stab = values.ptr.stab;
    return plain_symbol(s->stab);
  }
  if (values.type == A_SINGLE) {
    s->value_kind = VALUE_CONST;
    s->constant = values.ptr.str;
    return true;
  }
  ARG* child = values.ptr.arg;
  if ((child[0].type == O_LIST || child[0].type == O_ITEM) && child[0].len == 1) {
    // `return $x` and `return 1`: the lone value of the list.
    if (child[1].type == A_STAB && plain_symbol(child[1].ptr.stab)) {
      s->value_kind = VALUE_VAR;
      s->stab = child[1].ptr.stab;
      return true;
    }
    if (child[1].type == A_SINGLE) {
      s->value_kind = VALUE_CONST;
      s->constant = child[1].ptr.str;
      return true;
    }
    return false;
  }
  s->value_kind = VALUE_TERM;
  s->term = compile_binary(body, child);
  return s->term != nullptr;
}

// The guard of a guarded return into the step, as quick_condition decides it; false when that
// may take the general way.
bool compile_guard(const NumberBody* body, const CMD* c, NumberStep* s) {
  uint16_t flags = c->flags;
  uint16_t kind = flags & TEST_KIND_MASK;
  const StatementPlan* plan = c->plan;
  s->inverted = (flags & INVERTED) != 0;
  s->guard_plan = plan;
  constexpr uint16_t BOTH = PASS_DECIDES | FAIL_DECIDES;
  if (kind == TEST_NUMCMP && c->const_len == O_EQ) {
    // `$n == 0`: its fast test decides both ways.
    s->guard = GUARD_EQUAL;
    if ((flags & BOTH) != BOTH || !c->stab || !c->const_str) return false;
    s->guard_stab = c->stab;
    s->guard_reads_local = c->stab == body->local;
    s->guard_limit_known = c->const_str->num_ok;
    s->guard_limit = c->const_str->num_ok ? c->const_str->u.num : 0.0;
    return true;
  }
  if (kind == TEST_NUMCMP) {
    // The truth routine compares a variable with a constant number (the plan's root).
    s->guard = GUARD_TRUTH;
    if (!plan || !plan->truth) return false;
    s->guard_stab = plan->root->left.stab;
    s->guard_reads_local = s->guard_stab == body->local;
    s->guard_limit = plan->root->right.num;
    s->guard_op = plan->root->op;
    return s->guard_op == O_LT || s->guard_op == O_LE || s->guard_op == O_GT ||
           s->guard_op == O_GE || s->guard_op == O_NE;
  }
  if (c->constant_answer) {
    s->guard = GUARD_CONSTANT;
    s->constant_yes = c->constant_answer == 2;
    return true;
  }
  s->guard = GUARD_TREE;
  return kind == TEST_NONE && plan && plan->root && !plan->compares_equal;
}

// The return of `if (...) { return X; }` without else (the block's one command), or null.
CMD* if_block_return(const CMD* c) {
  if (c->type != C_IF || c->body.c.else_cmd != c->next) return nullptr;
  CMD* then = c->body.c.then_cmd;
  if (!then || then->next || then->type != C_EXPR || then->shares_parts) return nullptr;
  return then;
}

// What first_look found: perhaps a number body, not one, or commands that have not run yet.
enum Shape { SHAPE_NUMBER, SHAPE_OTHER, SHAPE_NOT_RUN };

// A first look at the block's commands, in order, by their run kinds alone: SHAPE_NOT_RUN when
// one a number body may hold has not run yet (a body is decided once every command has run),
// SHAPE_OTHER when one cannot be a number body's, else SHAPE_NUMBER (compile_steps decides).
// It allocates nothing, as it runs after every general call of a body still undecided.
Shape first_look(const CMD* first) {
  int count = 0;
  for (const CMD* c = first; c; c = c->next) {
    if (c->run_kind == RUN_UNDECIDED) return SHAPE_NOT_RUN;
    if (++count > MAX_STEPS || c->shares_parts) return SHAPE_OTHER;
    if (c->run_kind == RUN_SUB_STATEMENT || (c->run_kind == RUN_GUARDED && c->type == C_EXPR))
      continue;
    const CMD* if_return = c->run_kind == RUN_GUARDED ? if_block_return(c) : nullptr;
    if (!if_return) return SHAPE_OTHER;
    if (if_return->run_kind == RUN_UNDECIDED) return SHAPE_NOT_RUN;
  }
  return SHAPE_NUMBER;
}

// The steps of the block's commands into body, in order (first_look found that each has run);
// false when one is not a number body's.
bool compile_steps(NumberBody* body, CMD* first) {
  for (CMD* c = first; c; c = c->next) {
    NumberStep* s = &body->steps[body->step_count++];
    s->cmd = c;
    s->value_cmd = c;
    s->kind = STEP_RETURN;
    ARG* node = c->cond_expr;
    CMD* if_return = c->run_kind == RUN_GUARDED ? if_block_return(c) : nullptr;
    if (c->run_kind == RUN_SUB_STATEMENT && node[0].type == O_AASSIGN) {
      // `local($x) = @_`, first.
      if (c != first || !is_local_scalars(node) || arg_count(node[1].ptr.arg) != 1 ||
          node[2].ptr.arg[1].ptr.stab != interp.sym.underscore) {
        return false;
      }
      s->kind = STEP_LOCAL;
      s->stab = node[1].ptr.arg[1].ptr.stab;
      body->local = s->stab;
      if (!plain_symbol(s->stab)) return false;
    } else if (c->run_kind == RUN_SUB_STATEMENT && node[0].type == O_RETURN) {
      // The unguarded return ends the body.
      s->guard = GUARD_NONE;
      if (c->next || !is_direct_return(node) || !compile_value(body, node, s)) return false;
    } else if (c->run_kind == RUN_GUARDED && guarded_return(c)) {
      if (!compile_guard(body, c, s) || !compile_value(body, c->body.e.expr, s)) return false;
    } else if (if_return) {
      // `if (...) { return X; }`: the return is a command of its own, for the messages' line.
      ARG* ret = if_return->cond_expr;
      if (if_return->run_kind != RUN_SUB_STATEMENT || ret[0].type != O_RETURN ||
          !is_direct_return(ret) || !compile_guard(body, c, s) || !compile_value(body, ret, s)) {
        return false;
      }
      s->value_cmd = if_return;
    } else {
      return false;
    }
  }
  if (body->step_count == 0) return false;
  const NumberStep& last = body->steps[body->step_count - 1];
  return last.kind == STEP_RETURN && last.guard == GUARD_NONE;
}

// ---- running --------------------------------------------------------------------------------

// Whether a call of sub may run as a number body's now (the call checks its local's variable:
// see plain_target).
inline bool number_call_ready(const SUBR* sub) {
  return sub && sub->number_state == NUMBER_BODY && !signals_pending && !interp.exec.goto_target;
}

// `local($x) = @_` with @_ the frame's own value holding x, as the planned statement runs it.
inline void local_number(STAB* stab, double x) {
  STRVAL* target = stab_scalar(stab);
  save_scalar(target);
  if (target->state == STATE_NORMAL) {
    target->u.num = x;
    target->num_ok = 1;
    target->flags = 0;
  } else {
    assign_value(target, interp.exec.cur_frame->own_copy);
  }
}

// The number of a variable the body reads: its local variable's is the call's argument as long
// as nothing but number bodies ran since the local took it (the call has no frame yet).
inline double read_number(STAB* s, bool is_local, const NumberFrame& run) {
  if (is_local && !run.frame) return run.x;
  return variable_number(s);
}

// A guard's comparison (its op one a truth routine has: not `==`), the commonest first.
inline bool compare_with(uint16_t op, double l, double r) {
  if (op == O_LT) [[likely]]
    return l < r;
  if (op == O_LE) return l <= r;
  if (op == O_GT) return l > r;
  if (op == O_GE) return l >= r;
  return l != r;
}

inline bool guard_truth(const NumberStep& s, const NumberFrame& run) {
  bool yes;
  if (s.guard == GUARD_TRUTH)
    yes = compare_with(s.guard_op, read_number(s.guard_stab, s.guard_reads_local, run),
                       s.guard_limit);
  else if (s.guard == GUARD_EQUAL)
    yes = s.guard_reads_local && !run.frame && s.guard_limit_known
              ? run.x == s.guard_limit
              : numeric_comparison(s.cmd);
  else if (s.guard == GUARD_TREE)
    yes = plan_number(s.guard_plan->root) != 0.0;
  else
    return s.constant_yes;
  return yes != s.inverted;
}

// Makes the call frames of the number calls in progress that have none, oldest first: each is
// pushed as its call would have pushed it, with its local.
[[gnu::noinline]] void make_number_frames() {
  NumberFrame* nf = interp.exec.number_frames;
  if (!nf || nf->frame) return;
  while (nf->prev && !nf->prev->frame) nf = nf->prev;
  for (; nf; nf = nf == interp.exec.number_frames ? nullptr : nf->next) {
    nf->fill = save_stack_fill();
    if (nf->fill + 3 + CALL_SLOT_RESERVE > static_cast<int>(MAX_SLOTS))
      fatal("Recursion too deep in subroutine \"%s\"", stab_name(nf->stab));
    nf->frame = make_number_frame(nf->sub, nf->stab, nf->caller, nf->depth, nf->x, nf->into,
                                  nf->local, nf->local_u, nf->local_num_ok);
  }
}

// Puts back what a number call without a frame changed: its local, sub's depth and the current
// command. Nothing but number bodies ran since the local took its number (anything else makes
// the frame): the value is in its normal state and without magic, and holds the number, with
// its text too when a `length` of it made that.
inline void unwind_frameless(const NumberFrame& nf) {
  if (STRVAL* v = nf.local) {
    v->length = 0;
    v->flags = 0;
    v->num_ok = nf.local_num_ok;
    v->u = nf.local_u;
  }
  nf.sub->depth = nf.depth;
  interp.exec.cur_cmd = nf.caller;
}

// A fatal error unwinding through a number call: one without a frame is put back here (it is
// newer than anything the save stack holds); one with a frame is left to the save stack.
struct NumberFrameUnwind {
  NumberFrame* nf;
  ~NumberFrameUnwind() {
    if (!nf) return;
    if (!nf->frame) unwind_frameless(*nf);
    interp.exec.number_frames = nf->prev;
  }
};

template <bool INTO>
bool run_number_call(ARG* node, SUBR* sub, double x, int sp, STRVAL* into, double* out);

// The value a return of a variable or a constant gives; null for a number.
inline STRVAL* step_value(const NumberStep& s) {
  if (s.value_kind == VALUE_TERM) return nullptr;
  return s.value_kind == VALUE_VAR ? stab_scalar(s.stab) : s.constant;
}

// check_room for a number call, which leaves the value stack and the loop stack as they are and
// pushes nothing on the save stack until its frame is made (make_number_frames checks then).
[[gnu::always_inline]] inline void check_number_room(STAB* stab) {
  ExecState& e = interp.exec;
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  constexpr int most = static_cast<int>(MAX_SLOTS) - CALL_SLOT_RESERVE;
  if (e.native_stack_origin - here + CALL_STACK_RESERVE > e.native_stack_room ||
      interp.values.temps_top > most) [[unlikely]] {
    check_call_room_closely(stab, 0, 3, here);
  }
}

// A jump is pending after a call the body made: it is the body's when it reaches the block's
// entry.
[[gnu::noinline]] void take_jump(NumberFrame& run) {
  run.end = JUMPED_OUT;
  if (!run.general) {
    // A number body's call passes it on: this body has no entry for it.
    run.general = true;
    run.entry = -1;
    return;
  }
  if (run.entry < 0) return;
  STRVAL* value;
  switch (end_body_jump(run.entry, run.fill + 1, run.sp, run.pattern, &value)) {
    case BODY_JUMP_OUT: return;
    case BODY_JUMP_REDO: run.end = RUN_AGAIN; break;
    case BODY_JUMP_RETURNED:
      // The locals are left to the call's unwinding.
      run.end = ENDED_BY_JUMP;
      run.ended_value = value;
      run.entry = -1;
      return;
    case BODY_JUMP_ENDED:
      run.end = ENDED_BY_JUMP;
      run.ended_value = value;
      run.entry = -1;
      break;
  }
  // The jump's end undid the body's locals: the one its frame keeps as well.
  CallFrame* frame = interp.exec.cur_frame;
  if (frame->local_saved) restore_frame_local(frame);
}

// A call of a subroutine that is no number body (or not now), made the general way above the
// body's stack position; its value's number in *out. False with a jump pending.
[[gnu::noinline]] bool general_number_call(ARG* node, double x, NumberFrame& run, double* out) {
  make_number_frames();
  if (!run.general) {
    run.general = true;
    run.end = GOING_ON;
    run.entry = -1;
  }
  if (run.entry < 0) {
    run.entry = push_body_entry(run.sub->number_body->block, run.sp);
    run.pattern = interp.pattern.cur_spat;
  }
  int sp = run.sp + 1;
  stack_extend(sp, 2);
  int top = call_direct_number(node, x, sp);
  if (jump_pending()) return false;
  *out = num_of(top > sp ? stack_base()[sp + 1] : &str_undef);
  return true;
}

bool term_number(const NumberTerm* t, NumberFrame& run, double* out);

// The number a call's argument gives.
inline double argument_of(const NumberTerm* t, const NumberFrame& run) {
  if (!t->arg_stab) return plan_number(t->plan->root);
  double l = read_number(t->arg_stab, t->reads_local, run);
  if (t->arg_op == O_SUBTRACT) return l - t->arg_constant;
  return t->arg_op == O_ADD ? l + t->arg_constant : l * t->arg_constant;
}

inline bool call_number(const NumberTerm* t, NumberFrame& run, double* out) {
  double x = argument_of(t, run);
  ARG* node = t->call;
  SUBR* sub = stab_rec(node[1].ptr.stab)->sub;
  bool done = number_call_ready(sub) ? run_number_call<false>(node, sub, x, run.sp, nullptr, out)
                                     : general_number_call(node, x, run, out);
  if (!done) take_jump(run);
  return done;
}

// An operand's number in *out (the leaves and calls here, an operator by term_number); false
// when a call in it left a jump pending (run.end says how the body goes on).
inline bool operand_number(const NumberTerm* t, NumberFrame& run, double* out) {
  switch (t->kind) {
    case TERM_VAR: *out = read_number(t->stab, t->reads_local, run); return true;
    case TERM_CONST: *out = num_of(t->constant); return true;
    case TERM_TREE: *out = plan_number(t->plan->root); return true;
    case TERM_CALL: return call_number(t, run, out);
    default: return term_number(t, run, out);
  }
}

// An operator term's number, its operands left first.
inline bool binary_number(const NumberTerm* t, NumberFrame& run, double* out) {
  double l, r;
  if (!operand_number(t->left, run, &l) || !operand_number(t->right, run, &r)) return false;
  *out = t->op == O_ADD ? l + r : apply_numeric(t->op, l, r);
  return true;
}

[[gnu::noinline]] bool term_number(const NumberTerm* t, NumberFrame& run, double* out) {
  return binary_number(t, run, out);
}

// A call of sub, a number body, with the number x at sp in scalar context: its value goes into
// into (INTO) or its number into *out. Made as call_sub makes it, and unwound the same way
// (results copied before the locals come back, temporaries the body made released). False
// with a jump pending for an outer loop.
template <bool INTO>
bool run_number_call(ARG* node, SUBR* sub, double x, int sp, STRVAL* into, double* out) {
  ExecState& e = interp.exec;
  ValueState& values = interp.values;
  STAB* stab = node[1].ptr.stab;
  const NumberBody* body = sub->number_body;
  STRVAL* local = body->local ? stab_scalar(body->local) : nullptr;
  if constexpr (!INTO) {
    // The general way, as the caller would have taken it (try_number_call checks this itself).
    if (local && !plain_target(local)) [[unlikely]]
      return general_number_call(node, x, *e.number_frames, out);
  }
  check_number_room(stab);
  NumberFrame nf;
  nf.prev = e.number_frames;
  nf.frame = nullptr;
  nf.sub = sub;
  nf.stab = stab;
  nf.sp = sp;
  nf.general = false;
  nf.caller = e.cur_cmd;
  nf.into = into;
  nf.x = x;
  nf.depth = sub->depth;
  nf.local = nullptr;
  if (nf.prev) nf.prev->next = &nf;
  e.number_frames = &nf;
  NumberFrameUnwind unwind{&nf};
  if (++sub->depth == 100 && interp.settings.warnings) warn_deep_recursion(stab);
  if (local) {
    // `local($x) = @_`: a number or nothing is saved here, a text on the save stack.
    if (!(local->flags & TEXT_OK)) [[likely]] {
      nf.local = local;
      nf.local_u = local->u;
      nf.local_num_ok = local->num_ok;
    } else {
      make_number_frames();
      save_scalar(local);
    }
    if (local->state == STATE_NORMAL) [[likely]] {
      local->u.num = x;
      local->num_ok = 1;
      local->flags = 0;
    } else {
      make_number_frames();
      str_assign(local, e.cur_frame->own_copy);
    }
  }
  // The body makes no statement temporaries, and a call it makes the general way raises the
  // floor for its own; what calls leave above the mark (copies of values) goes at the end.
  int32_t raised = values.temps_top;
  NumberFrame& run = nf;
  // The local has its number: the run starts after it.
  const NumberStep* first = body->steps + (local ? 1 : 0);
  const NumberStep* s = first;
  double number = 0.0;
  for (;;) {
    e.cur_cmd = s->cmd;
    if (s->guard != GUARD_NONE && !guard_truth(*s, run)) {
      s++;
      continue;
    }
    e.cur_cmd = s->value_cmd;
    if (s->value_kind != VALUE_TERM || binary_number(s->term, run, &number) ||
        run.end != RUN_AGAIN) {
      break;
    }
    // A `redo` runs the body again from its first command, the local too.
    run.end = GOING_ON;
    if (local) {
      e.cur_cmd = body->steps[0].cmd;
      local_number(body->local, x);
    }
    s = first;
  }
  STRVAL* v;
  if (!run.general) [[likely]] {
    // A number wanted of the local variable, which holds the argument while the call has no
    // frame, is the argument.
    if constexpr (!INTO) {
      if (s->value_kind == VALUE_VAR && s->stab == body->local && !nf.frame) {
        if (values.temps_top > raised) temps_free_to(raised);
        unwind_frameless(nf);
        e.number_frames = nf.prev;
        unwind.nf = nullptr;
        *out = x;
        return true;
      }
    }
    v = step_value(*s);
  } else {
    if (run.end == JUMPED_OUT) {
      // Temporaries may carry what the jump takes along: the caller's statement releases
      // them. A jump comes from a call made the general way: the frame is made.
      restore_saved_state(nf.fill);
      e.number_frames = nf.prev;
      unwind.nf = nullptr;
      if (retired_sub_count) release_retired_subs();
      return false;
    }
    if (run.entry >= 0) {
      loop_pop_to(run.entry - 1);
      interp.pattern.cur_spat = run.pattern;
    }
    v = run.end == ENDED_BY_JUMP ? run.ended_value : step_value(*s);
  }
  // The value is taken before the locals come back. A number wanted of a value that holds
  // none is taken after, from a copy, as a caller reading the call's value would take it.
  STRVAL* copy = nullptr;
  if constexpr (INTO) {
    if (!v)
      set_number(into, number);
    else if (v != into)
      assign_value(into, v);
  } else if (v) {
    if (v->num_ok) {
      number = v->u.num;
    } else {
      copy = str_new(0);
      assign_value(copy, v);
    }
  }
  if (values.temps_top > raised) temps_free_to(raised);
  if (copy) str_make_temp(copy);
  if (nf.frame) [[unlikely]] {
    pop_number_frame(nf.frame, nf.fill);
    // Only what runs the general way may have replaced a subroutine.
    if (retired_sub_count) release_retired_subs();
  } else {
    unwind_frameless(nf);
  }
  e.number_frames = nf.prev;
  unwind.nf = nullptr;
  if constexpr (INTO) {
    e.last_result = into;
    e.last_result_count = 0;
  } else {
    *out = copy ? num_of(copy) : number;
  }
  return true;
}

}  // namespace

void decide_number_body(SUBR* sub) {
  // A body that has run is known for a "_SUB_" block (with `return`) or not.
  CMD* block = sub->cmd;
  if (!block || block->body_kind < BODY_SUB_BLOCK || interp.settings.debugger) {
    sub->number_state = NOT_NUMBER_BODY;
    return;
  }
  Shape look = first_look(block->body.c.then_cmd);
  if (look == SHAPE_NOT_RUN && ++sub->number_looks < MAX_LOOKS) return;
  if (look != SHAPE_NUMBER) {
    sub->number_state = NOT_NUMBER_BODY;
    return;
  }
  auto* body = static_cast<NumberBody*>(mem_alloc_zeroed(sizeof(NumberBody)));
  body->block = block;
  if (!compile_steps(body, block->body.c.then_cmd)) {
    free_number_body(body);
    sub->number_state = NOT_NUMBER_BODY;
    return;
  }
  sub->number_body = body;
  sub->number_state = NUMBER_BODY;
}

int try_number_call(ARG* node, SUBR* sub, double x, int sp, STRVAL* into) {
  if (!number_call_ready(sub)) return NOT_NUMBER_CALL;
  STAB* local = sub->number_body->local;
  if (local && !plain_target(stab_scalar(local))) return NOT_NUMBER_CALL;
  double unused;
  if (!run_number_call<true>(node, sub, x, sp, into, &unused)) return sp;
  stack_base()[sp + 1] = into;
  return sp + 1;
}

void free_number_body(NumberBody* body) {
  if (!body) return;
  for (int i = 0; i < body->term_count; i++) {
    if (body->terms[i].plan) free_statement_plan(body->terms[i].plan);
  }
  mem_free(body);
}

}  // namespace vesk
