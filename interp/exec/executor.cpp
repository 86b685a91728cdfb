// The command executor: runs command lists with their fast tests, loops, switch tables, loop
// control and the label search of goto.
#include "exec/executor.h"

#include <sys/resource.h>

#include <cmath>
#include <cstring>

#include "builtins/listops.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "exec/evaluate.h"
#include "exec/fast_test.h"
#include "exec/op_routines.h"
#include "exec/read_test.h"
#include "exec/savestack.h"
#include "exec/statement_plan.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Native stack kept free below the limit for the fatal error's own work.
constexpr unsigned long NATIVE_STACK_MARGIN = 256 * 1024;
constexpr unsigned long NATIVE_STACK_MAX = 64ul * 1024 * 1024;

// The flags of a plain statement: a condition without a fast test, not repeated.
constexpr uint16_t PLAIN_MASK = TEST_KIND_MASK | HAS_COND | RETEST | FLIPFLOP;
constexpr uint16_t PLAIN_STATEMENT = static_cast<uint16_t>(TEST_NONE) | HAS_COND;

int context_for(const ExecFrame& f, uint16_t flags) {
  return (f.context == LIST_CONTEXT && (flags & LAST_VALUE)) ? LIST_CONTEXT : SCALAR_CONTEXT;
}

// Whether a planned statement may run by its plan here: its plan gives the value of a scalar
// evaluation.
inline bool planned_context(const ExecFrame& f, const CMD* cmd) {
  return f.context != LIST_CONTEXT || !(cmd->flags & LAST_VALUE);
}

// Runs cmd and the planned statements right after it (a loop body often is a row of them);
// returns the first command that is not one, for the command loop to take on. Only the first
// statement boundary of the row has work: a planned statement makes no temporaries, and the
// value each later boundary would record is replaced before anything can read it (the
// boundary after the row records the row's value).
[[gnu::always_inline]] inline CMD* run_planned_statements(ExecFrame& f, CMD* cmd) {
  ExecState& e = interp.exec;
  e.cur_cmd = cmd;
  poll_signals();
  statement_boundary(f);
  f.result_pos = -2;
  for (;;) {
    f.result = run_planned_statement(cmd);
    cmd = cmd->next;
    if (!cmd || cmd->run_kind <= RUN_STATEMENT || !planned_context(f, cmd)) return cmd;
    e.cur_cmd = cmd;
    poll_signals();
  }
}

// run_planned_statements for an if block's list (kept out of run_commands, whose own loops
// inline the row).
[[gnu::noinline]] void run_planned_block(ExecFrame& f, CMD* first) {
  run_planned_statements(f, first);
}

// Whether the list is a row of statements already decided to be planned (none: false).
bool planned_row(const CMD* c) {
  if (!c) return false;
  for (; c; c = c->next) {
    if (c->run_kind <= RUN_STATEMENT) return false;
  }
  return true;
}

// The op of an unlabelled last, next or redo that is a command's whole expression, or 0.
inline uint16_t loop_control_op(const CMD* cmd) {
  const ARG* expr = cmd->type == C_EXPR ? cmd->body.e.expr : nullptr;
  if (!expr || expr[0].len != 0) return 0;
  uint16_t op = expr[0].type;
  return op == O_LAST || op == O_NEXT || op == O_REDO ? op : 0;
}


// A statement of kind RUN_SUB_STATEMENT at sp: its direct routine, or the evaluator for a
// return whose value has since become magic.
inline int run_sub_statement(ARG* node, int context, int sp) {
  if (node[0].type == O_AASSIGN) return assign_local_scalars(node, context, sp);
  if (!is_direct_return(node)) return evaluate(node, context, sp);
  stack_extend(sp, 2);
  return return_direct(node, sp);
}

// Takes the value of a body run or evaluation that returned top.
void take_result(ExecFrame& f, int top, int context) {
  f.result = top > f.sp ? stack_base()[top] : &str_undef;
  f.result_pos = context == LIST_CONTEXT ? top : -2;
}

// Before a scope is unwound, the values it returns are copied so that restoring a `local`
// cannot change them.
void keep_results(ExecFrame& f) {
  if (f.result_pos > f.sp) {
    STRVAL** base = stack_base();
    for (int i = f.sp + 1; i <= f.result_pos; i++) base[i] = str_temp_copy(base[i]);
    f.result = base[f.result_pos];
  } else if (f.result_pos == -2 && f.result != &str_undef && f.result != &str_yes &&
             f.result != &str_no) {
    f.result = str_temp_copy(f.result);
  }
}

// Puts the save stack back to fill, keeping the returned values when the command gives its
// list its value.
void unwind_scope(ExecFrame& f, uint16_t flags, int fill) {
  if (save_stack_fill() <= fill) return;
  if (flags & LAST_VALUE) keep_results(f);
  restore_saved_state(fill);
}

// Whether a statement's expression is a block run as an expression (`do BLOCK`).
bool runs_block(const ARG* expr) {
  return arg_op(expr) == O_ITEM && arg_count(expr) >= 1 && arg_kind(expr, 1) == A_CMD;
}

// Step 1: the end of the list gives its value.
int list_end(ExecFrame& f) {
  if (f.context == LIST_CONTEXT && f.result_pos > -2) return f.result_pos;
  return stack_push(f.sp, f.result);
}

// loop_pop_to, inline for the executor's own loops.
[[gnu::always_inline]] inline void pop_loops_to(int top) {
  ExecState& e = interp.exec;
  if (top < -1) top = -1;
  if (top < e.loop_top) e.loop_top = top;
  if (e.deferred_count) release_deferred_above(top);
}

// A new loop-stack entry, the stack having room: the index.
inline int fill_loop_entry(const char* label, int sp, bool is_eval, bool is_sub) {
  ExecState& e = interp.exec;
  LoopEntry& entry = e.loops[++e.loop_top];
  entry.label = label;
  entry.sp = sp;
  entry.is_eval = is_eval;
  entry.is_sub = is_sub;
  entry.foreach_var = nullptr;
  return e.loop_top;
}

// loop_push for an unlabelled loop while the loop stack has room (the common case), inline.
inline int push_unlabelled_loop(int sp) {
  return fill_loop_entry(nullptr, sp, false, false);
}

// A loop jump that targets this frame's loop entry is taken here; anything else passes on.
int claim_jump(ExecFrame& f) {
  ExecState& e = interp.exec;
  if (e.jump_op == JUMP_RESTART || f.loop_entry < 0 || e.jump_target != f.loop_entry) return 0;
  int op = e.jump_op;
  e.jump_op = 0;
  pop_loops_to(f.loop_entry);
  return op;
}

// Pops the frame's loop entry (ENTERED) when its command ends.
void leave_loop(ExecFrame& f, uint16_t flags) {
  if (!(flags & ENTERED)) return;
  pop_loops_to(f.loop_entry - 1);
  f.loop_entry = -1;
  if ((flags & TEST_KIND_MASK) == TEST_FOREACH) restore_saved_state(f.foreach_mark);
}

int switch_entry(CMD* cmd) {
  STRVAL* v = stab_value(cmd->stab);
  int i;
  if (cmd->type == C_CHAR_SWITCH) {
    i = static_cast<unsigned char>(str_text(v)[0]);
  } else {
    double x = std::floor(str_num(v));
    i = x < -32768.0 ? -32768 : x > 32767.0 ? 32767 : static_cast<int>(x);
  }
  i -= cmd->body.s.offset;
  if (i < 0) i = 0;
  if (i > cmd->body.s.max) i = cmd->body.s.max;
  return i;
}

// A `last` (or a return) arrived: what it carries is the list's value.
void take_last_result(ExecFrame& f) {
  ExecState& e = interp.exec;
  if (e.last_result) {
    f.result = e.last_result;
    f.result_pos = -2;
  } else {
    f.result_pos = f.sp + e.last_result_count;
    f.result = e.last_result_count > 0 ? stack_base()[f.result_pos] : &str_undef;
  }
}

// The loop's exit command ("last unless the condition") starts a new pass of a ring: the
// pass's locals are undone and the current pattern comes back.
void start_ring_pass(ExecFrame& f) {
  interp.pattern.cur_spat = f.entry_pattern;
  if (save_stack_fill() > f.entry_mark) restore_saved_state(f.entry_mark);
}

// The most commands a simple ring is searched for (a longer body runs as a list of its own).
constexpr int MAX_SIMPLE_RING = 256;

// Whether cmd is a loop's exit command whose condition reads a line (`last unless <HANDLE>`):
// its read is decided by read_line_test.
inline bool line_read_exit(const CMD* cmd) {
  uint16_t kind = cmd->flags & (TEST_KIND_MASK | FLIPFLOP | RETEST);
  return cmd->shares_parts && (kind == TEST_READ || kind == TEST_INDREAD) &&
         loop_control_op(cmd) == O_LAST;
}

// A line-read exit command's answer in a ring: 1 when the loop ends (the end of input), 0 when
// a line was read, with the condition's value in *value, -1 when the condition must be
// evaluated (nothing was read). The value goes through the caller's local, so that the ring's
// frame stays in registers whether or not this is inlined.
inline int line_read_answer(CMD* cmd, STRVAL** value) {
  uint16_t flags = cmd->flags;
  int read = read_line_test_inline(cmd, (flags & TEST_KIND_MASK) == TEST_INDREAD, value);
  if (read < 0) return -1;
  return (flags & INVERTED) ? read == 0 : read > 0;
}

// What a ring returns when a signal handler run during a pass started a loop jump: the loop's
// test is done, and the caller takes the jump as it would after the condition's evaluation.
CMD jump_after_read;

// The loop-stack entry of a nested loop (see nestable_loop), pushed only when a signal
// subroutine is about to run: nothing else that runs in its ring searches the loop stack.
struct LazyLoopEntry {
  int sp;     // the loop's stack position
  int index;  // the entry's index once pushed, else -1
};

// Runs the signal subroutines pending between a ring's commands (the entry of the nested loop
// whose ring it is, if any, pushed first), then releases the temporaries they left above the
// floor as a statement boundary would, the ring's value kept (the ring's own commands make
// none).
[[gnu::noinline]] void take_ring_signals(STRVAL* value, LazyLoopEntry* lazy) {
  if (lazy && lazy->index < 0) lazy->index = loop_push(nullptr, lazy->sp);
  run_pending_signals();
  if (interp.values.temps_top > interp.values.temps_floor) {
    interp.exec.last_result = value;
    release_statement_temps(SCALAR_CONTEXT);
  }
}

// poll_signals between the commands of a ring whose value so far is g.result (lazy: the entry
// of its nested loop, or null).
[[gnu::always_inline]] inline void poll_ring_signals(const ExecFrame& g, LazyLoopEntry* lazy) {
  if (signals_pending) take_ring_signals(g.result, lazy);
}

// run_planned_statements within a ring: the ring's frame is scalar and its commands close the
// circle, so the row ends only at a command that is no planned statement (the ring's test, a
// `next` or a `last`), which is returned. Signals are taken between its statements, as a list
// takes them. The frame's result position stays -2 in a ring: every test sets it so. A ring
// makes no temporaries (only a signal subroutine may leave some), so its statement boundaries
// have nothing to release; only a `last` reads the recorded value, and it records its own.
// A step followed by a comparison of its variable with a constant (StatementPlan::step_test_op)
// decides that test here from the number it has just stepped, when no signal is pending and the
// variable has no magic: *answer is then the test's answer (else it stays -2).
[[gnu::always_inline]] inline CMD* run_ring_statements(ExecFrame& g, CMD* cmd, LazyLoopEntry* lazy,
                                                       int* answer) {
  ExecState& e = interp.exec;
  for (;;) {
    e.cur_cmd = cmd;
    poll_ring_signals(g, lazy);
    StatementPlan* plan = cmd->plan;
    STRVAL* target;
    if (cmd->run_kind == RUN_STEP && plan->value_use == VALUE_UNREAD &&
        (target = stab_scalar(plan->target)) && plain_step_target(target)) {
      // The common case of step_target, as run_planned_statement runs it.
      double x = target->u.num + plan->step_delta;
      target->u.num = x;
      target->flags = 0;
      g.result = target;
      cmd = cmd->next;
      if (plan->step_test_op && !signals_pending &&
          !(stab_rec(plan->target)->stab_flags & VMAGIC)) {
        // The test's value is read only when it passes (by a `last`): a failed test is
        // followed by a command that replaces it.
        e.cur_cmd = cmd;
        bool passes = step_test_answer(plan, x);
        if (passes) g.result = plan->step_test_inverted ? &str_no : &str_yes;
        *answer = passes;
        return cmd;
      }
    } else {
      g.result = run_planned_statement(cmd);
      cmd = cmd->next;
    }
    if (cmd->run_kind <= RUN_STATEMENT) return cmd;
  }
}

bool simple_ring(CMD* loop);

// Whether a guarded command's quick test always gives the answer, but for `==` under -w (whose
// evaluation only warns).
bool decided_test(const CMD* c) {
  constexpr uint16_t BOTH = PASS_DECIDES | FAIL_DECIDES;
  return (c->flags & TEST_KIND_MASK) == TEST_NONE || (c->flags & BOTH) == BOTH;
}

// Whether a loop met in a ring runs there as one of its commands (a nested ring): an
// unlabelled while loop on a quick condition whose body is a simple ring of planned statements
// and quick tests only, so that nothing in it hands the ring over to a command list.
bool nestable_loop(CMD* loop) {
  CMD* first = loop->body.c.then_cmd;
  if (loop->type != C_WHILE || loop->label || !first || !decided_test(loop) || !simple_ring(loop))
    return false;
  const CMD* c = first;
  do {
    if (c->run_kind == RUN_GENERAL || (c->run_kind == RUN_GUARDED && !decided_test(c)))
      return false;
    c = c->next;
  } while (c != first);
  return true;
}

// How a walk over a list of commands ended (see scan_commands).
enum ScanEnd {
  SCAN_UNDECIDED,  // at a command not yet known well enough
  SCAN_REFUSED,    // at a command the walk does not accept, or past its limit
  SCAN_CIRCLE,     // back at its first command: the list is a ring
  SCAN_END,        // off the list's end
};

// Walks the commands from first along their next links, at most limit of them, until it comes
// back to first or off the end, asking known whether each is decided and accepts whether it
// may stand there.
ScanEnd scan_commands(CMD* first, int limit, bool (*known)(CMD*), bool (*accepts)(CMD*)) {
  CMD* c = first;
  do {
    if (!known(c)) return SCAN_UNDECIDED;
    if (!accepts(c) || --limit < 0) return SCAN_REFUSED;
    c = c->next;
  } while (c && c != first);
  return c ? SCAN_CIRCLE : SCAN_END;
}

// Whether the command has run once (its run kind is decided).
bool command_has_run(CMD* c) {
  return c->run_kind != RUN_UNDECIDED;
}

// A command a simple ring may hold: a planned statement, a guarded `next` (turned into a jump
// within the ring) or unlabelled `last`, a nested loop, or the loop's exit test (a quick
// condition or a line read).
bool simple_ring_command(CMD* c) {
  if (c->run_kind > RUN_STATEMENT) return true;
  if (c->run_kind == RUN_GENERAL) return line_read_exit(c);
  if (c->run_kind != RUN_GUARDED) return false;
  return c->type == C_NEXT || loop_control_op(c) == O_LAST ||
         (c->type == C_WHILE && nestable_loop(c));
}

// Whether a command is known well enough for its ring to be decided: it has run, and a while
// loop on a quick condition has its body's kind decided.
bool ring_command_known(CMD* c) {
  if (c->run_kind == RUN_UNDECIDED) return false;
  if (c->type != C_WHILE || c->run_kind != RUN_GUARDED || !c->body.c.then_cmd) return true;
  simple_ring(c);
  return c->body_kind != BODY_UNKNOWN;
}

// Whether the ring of commands from first round to first again is simple, the answer kept in
// holder->body_kind once every command of it has run.
bool ring_is_simple(CMD* holder, CMD* first) {
  if (holder->body_kind) return holder->body_kind == BODY_SIMPLE_RING;
  ScanEnd end = scan_commands(first, MAX_SIMPLE_RING, ring_command_known, simple_ring_command);
  if (end == SCAN_UNDECIDED) return false;
  holder->body_kind = end == SCAN_CIRCLE ? BODY_SIMPLE_RING : BODY_GENERAL;
  return end == SCAN_CIRCLE;
}

// Whether a while loop's body is a simple ring (decided once every command of it has run).
// Such a body makes no temporaries, saves nothing, calls nothing and enters no loop but the
// nested loops it runs itself, so it runs without a command list of its own, and its `last`
// needs no search of the loop stack.
bool simple_ring(CMD* loop) {
  if (loop->body_kind) return loop->body_kind == BODY_SIMPLE_RING;
  if (loop->type != C_WHILE || (loop->flags & TEST_KIND_MASK) == TEST_FOREACH) {
    loop->body_kind = BODY_GENERAL;
    return false;
  }
  return ring_is_simple(loop, loop->body.c.then_cmd);
}

CMD* run_nested_loop(CMD* loop, int sp, STRVAL** value);
int decide_in_nested_ring(CMD* cmd, int sp, STRVAL** value);

// Runs a simple ring from cmd in the scalar frame g (which owns no loop) as run_commands
// would run it, until its `last` is taken: null, with the value it carries recorded as `last
// result`, or &jump_after_read when a loop jump is pending after the loop's test. A condition its
// quick test cannot decide (a comparison that must warn under -w, a line read the fast test
// leaves to the evaluation) hands the ring over: the command is returned, for run_commands to
// decide it and go on (the ring has saved nothing and kept the pattern, so the list goes on as the
// ring did). The ring of a nested loop (lazy, its loop entry) has no list to hand over to: it
// evaluates such a condition itself. A nested loop met in the ring runs as one of its commands.
[[gnu::always_inline]] inline CMD* run_ring_in(ExecFrame& g, CMD* cmd, LazyLoopEntry* lazy) {
  ExecState& e = interp.exec;
  bool nested = lazy != nullptr;
  for (;;) {
    int answer = -2;
    if (cmd->run_kind > RUN_STATEMENT) cmd = run_ring_statements(g, cmd, lazy, &answer);
    if (answer == -2) {
      // A new pass (the exit command) has nothing to undo: the ring saves nothing and leaves
      // the current pattern alone.
      e.cur_cmd = cmd;
      poll_ring_signals(g, lazy);
      if (cmd->constant_answer == 1) {
        // A test that never passes (the exit of `while (1)`) does nothing: the next command
        // replaces its value before anything reads it.
        if (jump_pending()) return &jump_after_read;
        cmd = cmd->next;
        continue;
      }
      if (cmd->run_kind == RUN_GUARDED) {
        answer = quick_condition_inline(g, cmd, true);
      } else {
        STRVAL* value;
        answer = line_read_answer(cmd, &value);
        if (answer >= 0) g.result = value;
      }
    }
    // A nested ring has no list to hand a condition over to: it evaluates it.
    if (nested && answer < 0) {
      STRVAL* value = g.result;
      answer = decide_in_nested_ring(cmd, g.sp, &value);
      g.result = value;
    }
    // A handler run between the statements of the pass or before the test left a jump.
    if (jump_pending() && answer >= 0) return &jump_after_read;
    if (answer < 0) return cmd;
    if (!answer) {
      cmd = cmd->next;
      // A test that never passes after it has nothing to do when no signal is pending (its
      // poll would take none).
      if (cmd->constant_answer == 1 && !signals_pending) cmd = cmd->next;
    } else if (cmd->type == C_NEXT) {
      cmd = cmd->body.c.else_cmd;
    } else if (cmd->type == C_WHILE) {
      STRVAL* value;
      cmd = run_nested_loop(cmd, g.sp, &value);
      if (cmd == &jump_after_read) return cmd;
      g.result = value;
    } else {
      statement_boundary(g);  // the `last` records the value it carries
      return nullptr;
    }
  }
}

// A statement of a reading loop's body adding the line's length to a variable (`$b +=
// length($_)`): while the line is one the ring read quickly, its length is read in place.
struct LengthUpdate {
  const CMD* cmd;  // null when there is none
  STRVAL* target;  // the updated variable
};

// The general way of running the body (no statement's operand is known).
constexpr LengthUpdate NO_LENGTH_UPDATE = {nullptr, nullptr};

bool run_body_after_signals(ExecFrame& g, CMD* cmd, const CMD* exit);

// The planned statements of a reading loop's ring from cmd up to its exit command, as
// run_ring_statements runs them (line: the line's value, when lu may be used); true when a
// signal subroutine ran meanwhile.
[[gnu::always_inline]] inline bool run_read_ring_body(ExecFrame& g, CMD* cmd, const CMD* exit,
                                                      const LengthUpdate& lu, const STRVAL* line) {
  ExecState& e = interp.exec;
  do {
    e.cur_cmd = cmd;
    if (signals_pending) return run_body_after_signals(g, cmd, exit);
    g.result = cmd == lu.cmd ? finish_update(cmd->plan, lu.target, line->length)
                             : run_planned_statement(cmd);
    cmd = cmd->next;
  } while (cmd != exit);
  return false;
}

// run_read_ring_body from cmd once signals are pending: they are taken, then the rest runs the
// general way (a signal subroutine may have changed the line's variable). Returns true.
[[gnu::noinline]] bool run_body_after_signals(ExecFrame& g, CMD* cmd, const CMD* exit) {
  take_ring_signals(g.result, nullptr);
  run_read_ring_body(g, cmd, exit, NO_LENGTH_UPDATE, nullptr);
  return true;
}

// The exit command of the simple ring from first when it is a reading loop's: a line-read exit
// and otherwise planned statements only; else null. The answer is kept in first->read_ring.
CMD* read_ring_exit(CMD* first) {
  CMD* exit = nullptr;
  bool reading = true;
  CMD* c = first;
  do {
    if (c->run_kind <= RUN_STATEMENT) {
      reading = reading && !exit && line_read_exit(c);
      exit = c;
    }
    c = c->next;
  } while (c != first);
  if (!reading || !exit || exit->next == exit) exit = nullptr;
  first->read_ring = exit ? READ_RING : NOT_READ_RING;
  return exit;
}

// Looks at the planned statements of the reading loop's body from exit->next: false when one
// may change what r holds (it assigns to the line's variable or to the variable naming the
// handle), else true with *lu the body's first update by the line's length, if any.
bool load_ring_body(const CMD* exit, const LoopRead& r, LengthUpdate* lu) {
  bool indirect = (exit->flags & TEST_KIND_MASK) == TEST_INDREAD;
  STRVAL* name = indirect ? stab_scalar(exit->stab) : nullptr;
  *lu = NO_LENGTH_UPDATE;
  for (const CMD* c = exit->next; c != exit; c = c->next) {
    STRVAL* target = stab_scalar(c->plan->target);
    if (target == r.line || target == name) return false;
    STAB* measured = length_update_operand(c);
    if (!lu->cmd && target && measured && stab_scalar(measured) == r.line) *lu = {c, target};
  }
  return true;
}

// How a pass of a reading loop's ring taken the general way ended (see general_read_pass).
enum ReadPassEnd { PASS_DONE, PASS_SIGNALLED, RING_LEFT };

// One pass of a reading loop's ring from its exit command the general way: the read as
// run_ring_in decides it, then the body. RING_LEFT with *left what run_read_ring returns when
// the ring ends; PASS_SIGNALLED when a signal subroutine ran in the body.
[[gnu::noinline]] ReadPassEnd general_read_pass(ExecFrame& g, CMD* exit, CMD** left) {
  interp.exec.cur_cmd = exit;
  poll_ring_signals(g, nullptr);
  STRVAL* value;
  int read = read_line_test(exit, (exit->flags & TEST_KIND_MASK) == TEST_INDREAD, &value);
  *left = exit;
  if (read < 0) return RING_LEFT;
  g.result = value;
  *left = &jump_after_read;
  if (jump_pending()) return RING_LEFT;
  *left = nullptr;
  if ((exit->flags & INVERTED) ? read == 0 : read > 0) {
    statement_boundary(g);
    return RING_LEFT;
  }
  return run_read_ring_body(g, exit->next, exit, NO_LENGTH_UPDATE, nullptr) ? PASS_SIGNALLED
                                                                            : PASS_DONE;
}

// run_ring_in for the ring of a reading loop (see read_ring_exit) from its exit command: what
// cannot change between passes (the handle, its stream, the line's variable) is loaded once,
// and again after each pass that ran something else (a signal subroutine, a read the general
// way). quick is false when a signal subroutine has just run: the first pass then takes the
// general way. Returns as run_ring_in does.
[[gnu::noinline]] CMD* run_read_ring(ExecFrame& g, CMD* exit, bool quick) {
  bool indirect = (exit->flags & TEST_KIND_MASK) == TEST_INDREAD;
  bool defined_form = exit->const_len == READ_DEFINED;
  bool inverted = exit->flags & INVERTED;
  for (;;) {
    LoopRead r;
    LengthUpdate lu;
    quick = quick && load_loop_read(exit, indirect, &r) && load_ring_body(exit, r, &lu);
    while (quick && !signals_pending && read_loop_line(r)) {
      g.result = defined_form ? &str_yes : r.line;
      // A last line that is exactly "0" (no newline) is false, as its value would be.
      bool zero = !defined_form && r.line->length == 1 && r.line->text[0] == '0';
      if (inverted ? zero : !zero) {
        interp.exec.cur_cmd = exit;
        statement_boundary(g);
        return nullptr;
      }
      quick = !run_read_ring_body(g, exit->next, exit, lu, r.line);
    }
    // The next pass's read follows a signal subroutine's run when quick is false: it takes the
    // general way, which looks for the jump the subroutine may have left.
    CMD* left;
    ReadPassEnd end = general_read_pass(g, exit, &left);
    if (end == RING_LEFT) return left;
    quick = end == PASS_DONE;
  }
}

// A frame for a command list in context at sp, owning no loop yet and with nothing saved in it:
// result is the value before its first command, goto_copy the label a goto is searching for.
[[gnu::always_inline]] inline void start_frame(ExecFrame& f, int context, int sp, STRVAL* result,
                                               const char* goto_copy) {
  f.context = context;
  f.sp = sp;
  f.entry_mark = save_stack_fill();
  f.entry_pattern = interp.pattern.cur_spat;
  f.result = result;
  f.result_pos = -2;
  f.goto_copy = goto_copy;
  f.loop_entry = -1;
  f.pass_fill = f.entry_mark;
  f.pass_pattern = f.entry_pattern;
  f.foreach_mark = f.entry_mark;
  interp.exec.last_result_count = 0;
}

// A frame for a ring (scalar context at sp, owning no loop), *result the value of the
// command before the ring's first.
void start_ring_frame(ExecFrame& g, int sp, STRVAL* result) {
  start_frame(g, SCALAR_CONTEXT, sp, result, nullptr);
}

// run_simple_ring for a reading loop's ring (see read_ring_exit) whose exit command is exit, in
// a frame of its own, so that the frame of run_ring_in's other callers stays in registers.
[[gnu::noinline]] CMD* run_simple_read_ring(CMD* body, CMD* exit, int sp) {
  ExecFrame g;
  start_ring_frame(g, sp, &str_undef);
  // The pass begun by the loop's command runs up to the exit command first.
  bool signalled = body != exit && run_read_ring_body(g, body, exit, NO_LENGTH_UPDATE, nullptr);
  return run_read_ring(g, exit, !signalled);
}

// run_ring_in for a loop's body, in a frame of its own at sp.
CMD* run_simple_ring(CMD* body, int sp) {
  if (CMD* exit = body->read_ring != NOT_READ_RING ? read_ring_exit(body) : nullptr)
    return run_simple_read_ring(body, exit, sp);
  ExecFrame g;
  start_ring_frame(g, sp, &str_undef);
  return run_ring_in(g, body, nullptr);
}

// The condition of a test in a nested ring at sp that its quick test left open (`==` under -w):
// 1 or 0, *value (the ring's value so far) replaced by the condition's.
[[gnu::noinline]] int decide_in_nested_ring(CMD* cmd, int sp, STRVAL** value) {
  ExecFrame f;
  start_ring_frame(f, sp, *value);
  statement_boundary(f);  // the temporaries of the last evaluation go
  uint16_t flags = cmd->flags;
  int answer = decide_condition(f, cmd, flags) ? 1 : 0;
  *value = f.result;
  return answer;
}

// Runs a nested loop (see nestable_loop) whose condition was found true, as its loop command
// would: its body runs as a ring in a frame of its own at sp until its `last`, whose value goes
// to *value, its loop entry pushed only if a signal subroutine runs meanwhile. Returns the
// command after the loop, or &jump_after_read when a signal subroutine left a jump for an
// outer loop. A jump to this loop itself is taken here.
[[gnu::noinline]] CMD* run_nested_loop(CMD* loop, int sp, STRVAL** value) {
  ExecState& e = interp.exec;
  LazyLoopEntry lazy{sp, -1};
  ExecFrame g;
  start_ring_frame(g, sp, &str_undef);
  CMD* from = loop->body.c.then_cmd;
  while (run_ring_in(g, from, &lazy)) {
    // A handler's jump, after the test at which the ring stopped.
    int entry = lazy.index;
    if (e.jump_op == JUMP_RESTART || entry < 0 || e.jump_target != entry) return &jump_after_read;
    int op = e.jump_op;
    e.jump_op = 0;
    pop_loops_to(entry);
    interp.pattern.cur_spat = g.entry_pattern;
    if (save_stack_fill() > g.entry_mark) restore_saved_state(g.entry_mark);
    if (op == JUMP_LAST) break;
    from = op == JUMP_NEXT ? loop->body.c.else_cmd : loop->body.c.then_cmd;
    g.result = &str_undef;
  }
  if (lazy.index >= 0) pop_loops_to(lazy.index - 1);
  *value = e.last_result             ? e.last_result
           : e.last_result_count > 0 ? stack_base()[sp + e.last_result_count]
                                     : &str_undef;
  return loop->next;
}

// run_read_ring from a reading loop's exit command, as run_ring_from_exit runs a ring, in a
// frame of its own (see run_simple_read_ring).
[[gnu::noinline]] CMD* run_read_ring_from_exit(CMD* exit, int sp, STRVAL** result) {
  ExecFrame g;
  start_ring_frame(g, sp, *result);
  CMD* cmd = run_read_ring(g, exit, true);
  *result = g.result;
  return cmd;
}

// run_ring_in from a loop's exit command in the body's own list (see ring_from_exit), in a
// frame of its own with the list's marks; a command handed over leaves its previous value in
// *result.
[[gnu::noinline]] CMD* run_ring_from_exit(CMD* exit, int sp, STRVAL** result) {
  if (exit->read_ring != NOT_READ_RING && read_ring_exit(exit) == exit)
    return run_read_ring_from_exit(exit, sp, result);
  ExecFrame g;
  start_ring_frame(g, sp, *result);
  statement_boundary(g);  // the list's last statement may have left temporaries
  CMD* cmd = run_ring_in(g, exit, nullptr);
  *result = g.result;
  return cmd;
}

// A loop's exit command reached in the body's own list, on a later pass of the loop (its loop
// command took the body as a list before all its commands had run): whether the rest of the
// loop may run as a simple ring in this frame. Once the ring is known not to be simple, the
// answer costs one test.
[[gnu::noinline]] bool ring_from_exit_slow(const ExecFrame& f, CMD* exit) {
  return f.context == SCALAR_CONTEXT && f.loop_entry < 0 && ring_is_simple(exit, exit);
}
inline bool ring_from_exit(const ExecFrame& f, CMD* exit) {
  return exit->body_kind != BODY_GENERAL && ring_from_exit_slow(f, exit);
}

// Whether the loop is a line read into $_ with neither body nor continue block (`while (<F>)
// {}`): its passes are its reads.
inline bool bodiless_read_loop(const CMD* loop, uint16_t flags) {
  return (flags & (TEST_KIND_MASK | FLIPFLOP)) == TEST_READ && !loop->body.c.then_cmd &&
         !loop->body.c.else_cmd;
}

// The passes of a bodiless read loop, as its command would run them: 0 once its condition is
// false (its value in f.result), 1 when a signal handler left a loop jump after a read, -1 when
// the fast test leaves the read to the condition's evaluation (nothing was read).
[[gnu::noinline]] int run_read_passes(ExecFrame& f, CMD* loop) {
  ExecState& e = interp.exec;
  bool inverted = loop->flags & INVERTED;
  for (;;) {
    e.cur_cmd = loop;
    poll_signals();
    int read = read_line_test_inline(loop, false, &f.result);
    if (read < 0) return -1;
    f.result_pos = -2;
    if (jump_pending()) return 1;
    if (inverted ? read != 0 : read == 0) return 0;
  }
}

// Whether the label is "_SUB_", compared byte by byte (each test stops at a shorter label's NUL).
bool is_sub_label(const char* label) {
  return label && label[0] == '_' && label[1] == 'S' && label[2] == 'U' && label[3] == 'B' &&
         label[4] == '_' && label[5] == '\0';
}

}  // namespace

uint16_t copy_fast_test(CMD* target, CMD* source) {
  uint16_t flags =
      static_cast<uint16_t>((target->flags & (HAS_COND | RETEST | ENTERED)) | source->flags);
  target->flags = flags;
  target->const_str = source->const_str;
  target->const_len = source->const_len;
  target->stab = source->stab;
  return flags;
}

int run_commands(CMD* cmd, int context, int sp) {
  check_native_stack();
  ExecState& e = interp.exec;
  ExecFrame f;
  start_frame(f, context, sp, &str_undef, e.goto_target);
  uint16_t flags = 0;
  int top;
  int jump;

// A pending jump: taken when it targets this frame's loop, else the frame returns at once (a
// list with no loop of its own, as a subroutine body's, at once).
#define ON_JUMP()                                               \
  if (jump_pending()) {                                         \
    if (f.loop_entry < 0 || !(jump = claim_jump(f))) return sp; \
    goto take_jump;                                             \
  }

  for (;;) {
    if (!cmd) return list_end(f);
    if (!f.goto_copy) {
      // Plain statements and simple conditions run by their kind, decided on their first run;
      // the rest below.
      uint8_t kind = cmd->run_kind;
      if (kind == RUN_UNDECIDED) kind = decide_run_kind(cmd);
      if (kind == RUN_GUARDED) {
        flags = cmd->flags;
        e.cur_cmd = cmd;
        poll_signals();
        if (cmd->shares_parts) {
          start_ring_pass(f);
          if (ring_from_exit(f, cmd)) goto ring;
        }
        int answer = quick_condition(f, cmd);
        if (answer > 0) {
          // `last if ...`, `next if ...` (to a loop outside this list): the jump starts here.
          uint16_t op = loop_control_op(cmd);
          if (!op && guarded_return(cmd)) {
            statement_boundary(f);
            stack_extend(sp, 2);
            top = return_direct(cmd->body.e.expr, sp);
            ON_JUMP();
            take_result(f, top, context_for(f, flags));
            goto next_command;  // not reached: a return's jump is pending
          }
          if (!op) goto run_body;
          statement_boundary(f);
          start_loop_jump(nullptr, op);
          ON_JUMP();
          goto run_body;  // not reached: a loop jump is pending
        }
        if (answer < 0) goto decide;
        cmd = cmd->next;
        continue;
      }
      if (kind >= RUN_SUB_STATEMENT) {
        if (kind > RUN_STATEMENT && planned_context(f, cmd)) {
          cmd = run_planned_statements(f, cmd);
          continue;
        }
        e.cur_cmd = cmd;
        poll_signals();
        statement_boundary(f);
        int ctx = context_for(f, cmd->flags);
        top = kind == RUN_SUB_STATEMENT ? run_sub_statement(cmd->cond_expr, ctx, sp)
                                        : evaluate(cmd->cond_expr, ctx, sp);
        flags = cmd->flags;
        ON_JUMP();
        take_result(f, top, ctx);
        cmd = cmd->next;
        continue;
      }
    }
    flags = cmd->flags;
    if (f.goto_copy) {
      if (!cmd->label || std::strcmp(cmd->label, f.goto_copy) != 0) goto search;
      f.goto_copy = nullptr;
      e.goto_target = nullptr;
    }

  retest:
    e.cur_cmd = cmd;
    poll_signals();
    if ((flags & PLAIN_MASK) == PLAIN_STATEMENT && cmd->type == C_EXPR && !cmd->body.e.expr &&
        !cmd->shares_parts) {
      // A plain statement: its expression is evaluated as the condition would be, and
      // whatever its truth, the next command follows.
      statement_boundary(f);
      int ctx = context_for(f, flags);
      top = evaluate(cmd->cond_expr, ctx, sp);
      ON_JUMP();
      take_result(f, top, ctx);
      goto next_command;
    }
    if (flags & HAS_COND) {
      if (cmd->shares_parts && cmd->type == C_EXPR) {
        start_ring_pass(f);
        if (line_read_exit(cmd) && ring_from_exit(f, cmd)) goto ring;
      }
    decide:
      // A line-read loop's condition has a shorter way.
      bool answer = (flags & (TEST_KIND_MASK | FLIPFLOP)) == TEST_READ
                        ? decide_line_read(f, cmd, flags)
                        : decide_condition(f, cmd, flags);
      ON_JUMP();
      if (!answer) goto next_command;
    }

  run_body:
    switch (cmd->type) {
      case C_IF:
      case C_ELSE: {
        SPAT* pattern = interp.pattern.cur_spat;
        int fill = save_stack_fill();
        f.result = cmd->type == C_IF ? &str_yes : &str_undef;
        f.result_pos = -2;
        if (f.context == SCALAR_CONTEXT && planned_row(cmd->body.c.then_cmd)) {
          // A block of planned statements runs here, without a command list of its own: it
          // makes no temporaries, saves nothing and jumps nowhere, and leaves its value.
          run_planned_block(f, cmd->body.c.then_cmd);
        } else if (cmd->body.c.then_cmd) {
          int ctx = context_for(f, flags);
          top = run_commands(cmd->body.c.then_cmd, ctx, sp);
          ON_JUMP();
          take_result(f, top, ctx);
        }
        interp.pattern.cur_spat = pattern;
        unwind_scope(f, flags, fill);
        if (cmd->type == C_ELSE) goto after_body;
        cmd = cmd->body.c.else_cmd;
        continue;
      }
      case C_EXPR:
        if (cmd->body.e.expr) {
          statement_boundary(f);
          int ctx = context_for(f, flags);
          int fill = save_stack_fill();
          SPAT* pattern = interp.pattern.cur_spat;
          top = evaluate(cmd->body.e.expr, ctx, sp);
          ON_JUMP();
          take_result(f, top, ctx);
          if ((flags & RETEST) && runs_block(cmd->body.e.expr)) {
            // `do BLOCK while ...`: every run of the block undoes its locals, as a loop pass
            // does, so that the save stack does not grow with the passes.
            interp.pattern.cur_spat = pattern;
            unwind_scope(f, flags, fill);
          }
        }
        goto after_body;
      case C_WHILE:
      case C_BLOCK: goto loop_body;
      case C_NEXT: cmd = cmd->body.c.else_cmd; continue;
      case C_CHAR_SWITCH:
      case C_NUM_SWITCH: cmd = cmd->body.s.table[switch_entry(cmd)]; continue;
      case C_ELSIF: fatal("panic: ELSIF");
      default: fatal("panic: cmd_exec");
    }

  loop_body:
    if (!(flags & ENTERED)) {
      bool plain = !cmd->label && e.loop_top + 1 < e.loop_max;
      f.loop_entry = plain ? push_unlabelled_loop(sp) : loop_push(cmd->label, sp);
      if ((flags & TEST_KIND_MASK) == TEST_FOREACH) e.loops[f.loop_entry].foreach_var = cmd->stab;
      flags |= ENTERED;
    }
    f.pass_pattern = interp.pattern.cur_spat;
    f.pass_fill = save_stack_fill();

  redo_point:
    if (cmd->body.c.then_cmd) {
      int ctx = context_for(f, flags);
      CMD* first = cmd->body.c.then_cmd;
      if (ctx == SCALAR_CONTEXT && simple_ring(cmd)) {
        first = run_simple_ring(first, sp);
        if (first == &jump_after_read) ON_JUMP();
        if (!first) {
          // The body's own `last` ends it as a jump to this loop would.
          if (e.loop_top > f.loop_entry || e.deferred_count) loop_pop_to(f.loop_entry);
          jump = JUMP_LAST;
          goto take_jump;
        }
      }
      top = run_commands(first, ctx, sp);
      ON_JUMP();
      take_result(f, top, ctx);
    }
  next_point:
    if (cmd->body.c.else_cmd) {
      int ctx = context_for(f, flags);
      top = run_commands(cmd->body.c.else_cmd, ctx, sp);
      ON_JUMP();
      take_result(f, top, ctx);
    }
  pass_end:
    interp.pattern.cur_spat = f.pass_pattern;
    unwind_scope(f, flags, f.pass_fill);
    if (cmd->type == C_WHILE) {
      if (bodiless_read_loop(cmd, flags)) {
        int outcome = run_read_passes(f, cmd);
        if (outcome == 0) goto next_command;
        if (outcome > 0) ON_JUMP();
      }
      goto retest;
    }

  after_body:
    if (flags & RETEST) {
      flags |= HAS_COND;
      goto retest;
    }

  next_command:
    leave_loop(f, flags);
    cmd = cmd->next;
    continue;

  search:
    // A goto label is being searched for: nothing runs until it is found.
    switch (cmd->type) {
      case C_IF:
      case C_ELSE: {
        SPAT* pattern = interp.pattern.cur_spat;
        int fill = save_stack_fill();
        f.result = cmd->type == C_IF ? &str_yes : &str_undef;
        f.result_pos = -2;
        if (cmd->body.c.then_cmd) {
          int ctx = context_for(f, flags);
          top = run_commands(cmd->body.c.then_cmd, ctx, sp);
          ON_JUMP();
          take_result(f, top, ctx);
        }
        bool found = !e.goto_target;
        interp.pattern.cur_spat = pattern;
        unwind_scope(f, flags, fill);
        if (found) {
          f.goto_copy = nullptr;
          cmd = cmd->type == C_IF ? cmd->body.c.else_cmd : cmd->next;
          continue;
        }
        // The rest of the chain is searched too, so labels in elsif and else blocks are found.
        break;
      }
      case C_WHILE:
      case C_BLOCK:
        if (!(flags & ENTERED)) {
          f.loop_entry = loop_push(cmd->label, sp);
          flags |= ENTERED;
        }
        f.pass_pattern = interp.pattern.cur_spat;
        f.pass_fill = save_stack_fill();
        if (cmd->body.c.then_cmd) {
          int ctx = context_for(f, flags);
          top = run_commands(cmd->body.c.then_cmd, ctx, sp);
          ON_JUMP();
          if (!e.goto_target) {
            f.goto_copy = nullptr;
            take_result(f, top, ctx);
            goto next_point;
          }
        }
        if (cmd->body.c.else_cmd) {
          int ctx = context_for(f, flags);
          top = run_commands(cmd->body.c.else_cmd, ctx, sp);
          ON_JUMP();
          if (!e.goto_target) {
            f.goto_copy = nullptr;
            take_result(f, top, ctx);
            goto pass_end;
          }
        }
        break;
      default: break;
    }
    {
      CMD* following = cmd->next;
      if (following && following->head == following) return sp;
      if (flags & ENTERED) {
        loop_pop_to(f.loop_entry - 1);
        f.loop_entry = -1;
      }
      cmd = following;
    }
    continue;

  ring:
    // The loop goes on as a simple ring; its `last` leaves this list as the exit command's own.
    // Its marks and pattern are this list's own, put back by the exit command.
    f.result_pos = -2;
    cmd = run_ring_from_exit(cmd, sp, &f.result);
    if (cmd == &jump_after_read) ON_JUMP();
    if (!cmd) {
      start_loop_jump(nullptr, O_LAST);
      ON_JUMP();
    }
    flags = cmd->flags;
    goto decide;

  take_jump:
    // Loop control arrives at its loop: the pass's scope is undone, then the pass goes on.
    flags = static_cast<uint16_t>(cmd->flags | ENTERED);
    f.goto_copy = e.goto_target;
    if (save_stack_fill() > f.pass_fill) restore_saved_state(f.pass_fill);
    switch (jump) {
      case JUMP_REDO:
        f.result = &str_undef;
        f.result_pos = -2;
        goto redo_point;
      case JUMP_NEXT:
        f.result = &str_undef;
        f.result_pos = -2;
        goto next_point;
      case JUMP_LAST:
        take_last_result(f);
        interp.pattern.cur_spat = f.pass_pattern;
        goto next_command;
      default: fatal("longjmp returned bad value (%d)", jump);
    }
  }
#undef ON_JUMP
}

namespace {

// A new loop-stack entry (its is_sub left false): the index.
int push_loop_entry(const char* label, int sp) {
  ExecState& e = interp.exec;
  if (e.loop_top + 1 >= e.loop_max) {
    uint32_t wanted = static_cast<uint32_t>(e.loop_max) + 128;
    e.loops = static_cast<LoopEntry*>(e.loops ? mem_realloc(e.loops, wanted * sizeof(LoopEntry))
                                              : mem_alloc(wanted * sizeof(LoopEntry)));
    e.loop_max = static_cast<int32_t>(wanted);
  }
  bool is_eval = label && label[0] == '_' && label[1] == 'E' && std::strcmp(label, "_EVAL_") == 0;
  return fill_loop_entry(label, sp, is_eval, false);
}

// The loop-stack entry of a subroutine body's block, the target of its returns (no eval's
// mark): the index.
int push_sub_entry(const char* label, int sp) {
  ExecState& e = interp.exec;
  if (e.loop_top + 1 >= e.loop_max) {
    int grown = push_loop_entry(label, sp);
    e.loops[grown].is_sub = true;
    return grown;
  }
  return fill_loop_entry(label, sp, false, true);
}

// Whether the body is the one block labelled "_SUB_" that a subroutine with `return` is
// wrapped in, with nothing else to do (no condition, no goto label searched for). The shape is
// kept in the block's body kind once seen.
bool is_sub_block(CMD* cmd) {
  if (cmd->body_kind < BODY_SUB_BLOCK) {
    if (cmd->type != C_BLOCK || cmd->next || !is_sub_label(cmd->label) ||
        (cmd->flags & (HAS_COND | RETEST | ENTERED)) || cmd->body.c.else_cmd ||
        !cmd->body.c.then_cmd) {
      return false;
    }
    cmd->body_kind = BODY_SUB_BLOCK;
  }
  return !interp.exec.goto_target;
}

// The most commands a subroutine's block is searched for to run as a planned list.
constexpr int MAX_PLANNED_LIST = 32;

// Whether a command of a subroutine's block may run in a planned list: `local(scalars) = @_`,
// a plain return, a plain or planned statement, or a plain return its quick condition guards.
bool planned_list_command(CMD* c) {
  if (c->shares_parts) return false;
  if (c->run_kind >= RUN_SUB_STATEMENT) return true;
  return c->run_kind == RUN_GUARDED && guarded_return(c);
}

// Whether the commands of the subroutine's block run as a planned list (run_planned_list),
// decided once every command of it has run and kept in the block's body kind.
bool planned_list(CMD* block) {
  if (block->body_kind != BODY_SUB_BLOCK) return block->body_kind == BODY_PLANNED_SUB;
  ScanEnd end = scan_commands(block->body.c.then_cmd, MAX_PLANNED_LIST, command_has_run,
                              planned_list_command);
  if (end == SCAN_UNDECIDED) return false;
  block->body_kind = end == SCAN_END ? BODY_PLANNED_SUB : BODY_GENERAL_SUB;
  return end == SCAN_END;
}

// A plain return in a planned list: its copy in *returned when it ends the call without a
// loop jump (a scalar call, the body's entry the innermost), else as return_direct.
inline int run_list_return(ARG* node, int sp, int entry, STRVAL** returned) {
  ExecState& e = interp.exec;
  stack_extend(sp, 2);
  CallFrame* frame = e.cur_frame;
  if (e.loop_top != entry || !frame || frame->context == LIST_CONTEXT) {
    return return_direct(node, sp);
  }
  *returned = return_copy_direct(node, sp);
  return sp;
}

// Runs a subroutine block's planned list (see planned_list) from cmd as run_commands would run
// it, in the block's frame f (its context the list's); the block's loop entry is entry. A
// return that ends the call without a loop jump leaves its value in *returned.
int run_planned_list(ExecFrame& f, CMD* cmd, int entry, STRVAL** returned) {
  ExecState& e = interp.exec;
  int sp = f.sp;
  f.result = &str_undef;
  f.result_pos = -2;
  e.last_result_count = 0;
  for (; cmd; cmd = cmd->next) {
    e.cur_cmd = cmd;
    poll_signals();
    uint8_t kind = cmd->run_kind;
    uint16_t flags = cmd->flags;
    int ctx = context_for(f, flags);
    int top;
    if (kind == RUN_GUARDED) {
      int answer = quick_condition(f, cmd);
      if (answer < 0) {
        answer = decide_condition(f, cmd, flags);
        if (jump_pending()) return sp;
      }
      if (!answer) continue;
      statement_boundary(f);
      top = run_list_return(cmd->body.e.expr, sp, entry, returned);
    } else if (kind > RUN_STATEMENT && planned_context(f, cmd)) {
      statement_boundary(f);
      f.result = run_planned_statement(cmd);
      f.result_pos = -2;
      continue;
    } else {
      statement_boundary(f);
      ARG* node = cmd->cond_expr;
      if (kind == RUN_SUB_STATEMENT && node[0].type == O_RETURN && is_direct_return(node)) {
        top = run_list_return(node, sp, entry, returned);
      } else {
        top =
            kind == RUN_SUB_STATEMENT ? run_sub_statement(node, ctx, sp) : evaluate(node, ctx, sp);
      }
    }
    if (*returned || jump_pending()) return sp;
    take_result(f, top, ctx);
  }
  return list_end(f);
}

// The end of the block's pass: its locals undone (its results kept), the pattern back, its
// loop entry popped; the list's value goes above the frame's position.
int end_sub_block(ExecFrame& f, uint16_t flags) {
  interp.pattern.cur_spat = f.pass_pattern;
  unwind_scope(f, flags, f.pass_fill);
  loop_pop_to(f.loop_entry - 1);
  return list_end(f);
}

}  // namespace

int run_sub_body(CMD* body, int context, int sp) {
  if (!body || !is_sub_block(body)) return run_commands(body, context, sp);
  ExecState& e = interp.exec;
  e.cur_cmd = body;
  poll_signals();
  ExecFrame f;
  start_frame(f, context, sp, &str_undef, nullptr);
  uint16_t flags = static_cast<uint16_t>(body->flags | ENTERED);
  f.loop_entry = push_sub_entry(body->label, sp);
  int ctx = context_for(f, flags);
  bool planned = planned_list(body);
  // The list's value takes the place of the block's: the list's context serves both.
  if (planned) f.context = ctx;
  for (;;) {
    STRVAL* returned = nullptr;
    CMD* list = body->body.c.then_cmd;
    int top =
        planned ? run_planned_list(f, list, f.loop_entry, &returned) : run_commands(list, ctx, sp);
    if (returned) {
      // A scalar return ended the list: as below, without its loop jump (the return made room
      // for its value above sp).
      interp.pattern.cur_spat = f.pass_pattern;
      pop_loops_to(f.loop_entry - 1);
      stack_base()[sp + 1] = returned;
      return sp + 1;
    }
    if (!jump_pending()) {
      take_result(f, top, ctx);
      break;
    }
    // A jump to the body's own entry (a return, or a loop control meant for it) ends here.
    if (e.jump_op == JUMP_RESTART || e.jump_target != f.loop_entry) return sp;
    if (e.jump_op == JUMP_LAST && e.return_copy && e.last_result == e.return_copy) {
      // A scalar return: the value is the return's own copy, which no restore reaches, so
      // the locals are left to the call's unwinding, which follows at once.
      e.jump_op = 0;
      e.return_copy = nullptr;
      interp.pattern.cur_spat = f.pass_pattern;
      pop_loops_to(f.loop_entry - 1);
      return stack_push(sp, e.last_result);
    }
    int jump = e.jump_op;
    e.jump_op = 0;
    loop_pop_to(f.loop_entry);
    f.result = &str_undef;
    f.result_pos = -2;
    if (save_stack_fill() > f.pass_fill) restore_saved_state(f.pass_fill);
    if (jump == JUMP_REDO) continue;
    if (jump == JUMP_LAST) take_last_result(f);
    break;
  }
  return end_sub_block(f, flags);
}

int push_body_entry(CMD* block, int sp) {
  return push_sub_entry(block->label, sp);
}

BodyJumpEnd end_body_jump(int entry, int fill, int sp, SPAT* pattern, STRVAL** value) {
  ExecState& e = interp.exec;
  if (e.jump_op == JUMP_RESTART || e.jump_target != entry) return BODY_JUMP_OUT;
  if (e.jump_op == JUMP_LAST && e.return_copy && e.last_result == e.return_copy) {
    // A scalar return: its own copy is the value.
    e.jump_op = 0;
    e.return_copy = nullptr;
    interp.pattern.cur_spat = pattern;
    pop_loops_to(entry - 1);
    *value = e.last_result;
    return BODY_JUMP_RETURNED;
  }
  int jump = e.jump_op;
  e.jump_op = 0;
  loop_pop_to(entry);
  if (save_stack_fill() > fill) restore_saved_state(fill);
  if (jump == JUMP_REDO) return BODY_JUMP_REDO;
  // A `last` carries its value; a `next` ends the block with the undefined value.
  STRVAL* v = &str_undef;
  if (jump == JUMP_LAST) {
    if (e.last_result)
      v = e.last_result;
    else if (e.last_result_count > 0)
      v = stack_base()[sp + e.last_result_count];
  }
  interp.pattern.cur_spat = pattern;
  loop_pop_to(entry - 1);
  *value = v;
  return BODY_JUMP_ENDED;
}

int loop_push(const char* label, int sp) {
  int entry = push_loop_entry(label, sp);
  interp.exec.loops[entry].is_sub = is_sub_label(label);
  return entry;
}

void loop_pop_to(int top) {
  pop_loops_to(top);
}

int loop_find(const char* label) {
  ExecState& e = interp.exec;
  for (int i = e.loop_top; i >= 0; i--) {
    const LoopEntry& entry = e.loops[i];
    if (!label) {
      if (!entry.is_eval) return i;
    } else if (entry.label == label || (entry.label && entry.label[0] == label[0] &&
                                        std::strcmp(entry.label, label) == 0)) {
      return i;
    }
  }
  return -1;
}

int loop_find_sub() {
  const ExecState& e = interp.exec;
  for (int i = e.loop_top; i >= 0; i--) {
    if (e.loops[i].is_sub) return i;
  }
  return -1;
}

void loop_jump(int entry, int op) {
  ExecState& e = interp.exec;
  e.return_copy = nullptr;  // a scalar return names its copy after this
  if (op == JUMP_LAST && !e.last_result && e.last_result_count > 0) {
    int to = e.loops[entry].sp;
    int count = e.last_result_count;
    stack_extend(to, count);
    STRVAL** base = stack_base();
    int from = e.last_result_base;
    for (int i = 1; i <= count; i++) base[to + i] = str_temp_copy(base[from + i]);
  }
  e.jump_op = op;
  e.jump_target = entry;
}

bool defer_if_aliased(STRVAL* value) {
  ExecState& e = interp.exec;
  for (int i = e.loop_top; i >= 0; i--) {
    STAB* var = e.loops[i].foreach_var;
    if (!var || stab_rec(var)->scalar != value) continue;
    if (e.deferred_count >= e.deferred_max) {
      uint32_t wanted = static_cast<uint32_t>(e.deferred_max) + 16;
      e.deferred = static_cast<DeferredValue*>(
          e.deferred ? mem_realloc(e.deferred, wanted * sizeof(DeferredValue))
                     : mem_alloc(wanted * sizeof(DeferredValue)));
      e.deferred_max = static_cast<int32_t>(wanted);
    }
    e.deferred[e.deferred_count++] = DeferredValue{value, i};
    return true;
  }
  // An argument of a running call (an element of its @_) stays until the outermost call that
  // has it ends: its @_ keeps it.
  CallFrame* holder = nullptr;
  for (CallFrame* frame = e.cur_frame; frame; frame = frame->prev) {
    ARRAY* args = frame->has_args ? frame->args : nullptr;
    if (!args || !(args->flags & ALIASES)) continue;
    for (int j = 0; j <= args->fill; j++) {
      if (args->items[j] != value) continue;
      holder = frame;
      break;
    }
  }
  if (!holder) return false;
  array_keep(holder->args, value);
  return true;
}

void note_native_stack_origin() {
  ExecState& e = interp.exec;
  e.native_stack_origin = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  unsigned long room = 8ul * 1024 * 1024;
  struct rlimit limit;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    room = static_cast<unsigned long>(limit.rlim_cur);
  }
  if (room > NATIVE_STACK_MAX) room = NATIVE_STACK_MAX;
  e.native_stack_room = room > 4 * NATIVE_STACK_MARGIN ? room - NATIVE_STACK_MARGIN : room / 2;
}

void native_stack_exhausted(uintptr_t here) {
  ExecState& e = interp.exec;
  if (!e.native_stack_origin || !e.native_stack_room) note_native_stack_origin();
  if (here > e.native_stack_origin) {
    // Called from above the recorded start (an embedding that evaluates directly).
    e.native_stack_origin = here;
    return;
  }
  if (e.native_stack_origin - here > e.native_stack_room) fatal("Recursion too deep");
}

void run_main_program() {
  ExecState& e = interp.exec;
  if (!e.main_root) {
    // An empty program: nothing runs, but a pending goto label is still an error.
    if (e.goto_target) fatal("Can't find label \"%s\"--aborting", e.goto_target);
    return;
  }
  note_native_stack_origin();
  e.startup_save_fill = save_stack_fill();
  int startup_floor = interp.values.temps_floor;
  for (;;) {
    loop_pop_to(-1);
    run_commands(e.main_root, SCALAR_CONTEXT, -1);
    if (e.jump_op != JUMP_RESTART) break;
    // goto: the main program starts again from its first command with the label pending.
    e.jump_op = 0;
    interp.settings.eval_count = 0;
    restore_saved_state(e.startup_save_fill);
    interp.values.temps_floor = startup_floor;
    temps_free_to(startup_floor);
  }
  e.jump_op = 0;
  if (e.goto_target) fatal("Can't find label \"%s\"--aborting", e.goto_target);
}

}  // namespace vesk
