// The control operators: last, next, redo and return, goto and dump, die, warn and exit,
// defined and undef of a scalar, reset, and the ends of a scalar range.
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "dbm/binding.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "exec/savestack.h"
#include "front/cmd.h"
#include "host/host.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/stab.h"

namespace vesk {

namespace {

// The values of list operand k: slots *first .. *first + *count - 1.
void list_operand(const OpFrame& f, int k, int* first, int* count) {
  if (f.n < k) {
    *first = f.sp + 1;
    *count = 0;
    return;
  }
  *first = f.ends[k - 1] + 1;
  *count = f.ends[k] - f.ends[k - 1];
}

// The text of operand 1's constant (loop labels and goto labels are never evaluated), or null.
const char* constant_label(const OpFrame& f) {
  if (f.n < 1) return nullptr;
  const ARG& a = f.node[1];
  if ((a.type & A_KIND_MASK) != A_SINGLE || !a.ptr.str) return nullptr;
  return str_text(a.ptr.str);
}

// The message of die and warn: one value's text, or the values joined into str.
const char* message_of(OpFrame& f) {
  int first, count;
  list_operand(f, 2, &first, &count);
  if (count == 1) return str_text(stack_base()[first]);
  join_values(f.str, f.value(1), stack_base() + first, count);
  return str_text(f.str);
}

}  // namespace

bool range_end_matches(ARG* operand, STRVAL* value) {
  STAB* last = interp.io.last_read;
  if ((operand->type & A_KIND_MASK) == A_SINGLE && last && stab_rec(last)->io) {
    return int16_value(num_of(value)) == stab_rec(last)->io->line_number;
  }
  return str_true(value);
}

void start_loop_jump(const char* label, uint16_t op) {
  int entry = loop_find(label);
  // An eval's mark is no loop, even when a script names it.
  if (entry >= 0 && interp.exec.loops[entry].is_eval) entry = -1;
  if (entry < 0) fatal("Bad label: %s", label ? label : "<null>");
  loop_jump(entry, op);
}

int op_loop_control(OpFrame& f, uint16_t op) {
  start_loop_jump(constant_label(f), op);
  return push_result(f, &str_undef);
}

namespace {

// The copy a scalar return gives: into the value the call's frame names for it (the caller
// reads it at once), else a temporary.
STRVAL* returned_copy(STRVAL* value) {
  CallFrame* frame = interp.exec.cur_frame;
  STRVAL* into = frame ? frame->result_value : nullptr;
  if (!into) return str_temp_copy(value);
  assign_value(into, value);
  return into;
}

// The values first..first+count-1 go back to the call (a list call takes them all, any other
// the copy of the last), and the jump to the subroutine's body entry starts.
int return_values(int entry, int first, int count) {
  ExecState& e = interp.exec;
  if (e.cur_frame && e.cur_frame->context == LIST_CONTEXT) {
    e.last_result = nullptr;
    e.last_result_base = first - 1;
    e.last_result_count = count;
  } else {
    e.last_result = returned_copy(count > 0 ? stack_base()[first + count - 1] : &str_undef);
  }
  int target = loop_find_sub();
  if (target < 0) fatal("Can't return outside a subroutine");
  if (e.last_result) {
    // A scalar return: the jump starts as loop_jump starts it, naming its copy.
    e.jump_op = JUMP_LAST;
    e.jump_target = target;
    e.return_copy = e.last_result;
  } else {
    loop_jump(target, JUMP_LAST);
  }
  // The returned values may already lie just above the entry position: nothing is pushed.
  return entry;
}

}  // namespace

int op_return(OpFrame& f) {
  int first, count;
  list_operand(f, 2, &first, &count);
  return return_values(f.entry, first, count);
}

int return_direct(ARG* node, int sp) {
  // The word operand's slot, as the operand loop fills it; the values follow it.
  stack_base()[sp + 1] = &str_undef;
  int top;
  const ARG& values = node[2];
  if (values.type == A_STAB || values.type == A_SINGLE) {
    // A variable or a constant: the value itself, which the return copies.
    stack_base()[sp + 2] = values.type == A_STAB ? stab_scalar(values.ptr.stab) : values.ptr.str;
    top = sp + 2;
  } else {
    top =
        evaluate(values.ptr.arg, (values.flags & LIST_OK) ? LIST_CONTEXT : SCALAR_CONTEXT, sp + 1);
    if (jump_pending()) return top;
  }
  return return_values(sp, sp + 2, top - (sp + 1));
}

STRVAL* return_copy_direct(ARG* node, int sp) {
  stack_base()[sp + 1] = &str_undef;
  const ARG& values = node[2];
  STRVAL* into = interp.exec.cur_frame->result_value;
  if (into && values.type == A_EXPR) {
    // A number for the caller's value needs no result value of the operator's on the way.
    double x;
    int done = evaluate_number(values.ptr.arg, sp + 1, &x);
    if (done == 0) return nullptr;
    if (done > 0) {
      set_number(into, x);
      interp.exec.last_result = into;
      return into;
    }
  }
  STRVAL* value;
  if (values.type == A_STAB) {
    value = stab_scalar(values.ptr.stab);
  } else if (values.type == A_SINGLE) {
    value = values.ptr.str;
  } else {
    int top =
        evaluate(values.ptr.arg, (values.flags & LIST_OK) ? LIST_CONTEXT : SCALAR_CONTEXT, sp + 1);
    if (jump_pending()) return nullptr;
    value = top > sp + 1 ? stack_base()[top] : &str_undef;
  }
  interp.exec.last_result = returned_copy(value);
  return interp.exec.last_result;
}

int op_goto(OpFrame& f) {
  const char* label = constant_label(f);
  if (!label || !*label) fatal("Can't find label \"%s\"--aborting", label ? label : "");
  ExecState& e = interp.exec;
  char* copy = mem_save_text(label);
  mem_free(e.goto_label);
  e.goto_label = copy;
  e.goto_target = copy;
  e.jump_op = JUMP_RESTART;
  return push_result(f, &str_undef);
}

void op_dump(OpFrame& f) {
  const char* label = constant_label(f);
  interp.exec.goto_target = label && *label ? const_cast<char*>(label) : nullptr;
  stream_flush(stream_stderr);
  static const char text[] = "abnormal program termination\n";
  host_write_all(2, text, sizeof text - 1);
  // The abort signal: a handler the script set for it runs; no image of the program is made.
  int sig = host_signal(22);
  if (sig > 0 && !host_signal_is_default(sig)) {
    host_raise(sig);
    poll_signals();
  }
  host_temp_remove_all();
  // Bound dbm databases are closed even here, so what the script stored is not lost.
  dbm_close_all();
  _exit(3);
}

int op_die_warn(OpFrame& f, bool die) {
  const char* text = message_of(f);
  if (!*text) text = die ? "Died" : "Warning: something's wrong";
  if (die) fatal("%s", text);
  warn("%s", text);
  return push_result(f, &str_yes);
}

void op_exit(OpFrame& f) {
  int status =
      f.n >= 1 && (f.node[1].type & A_KIND_MASK) != A_NULL ? int16_value(num_of(f.value(1))) : 0;
  std::exit(status);
}

int op_defined(OpFrame& f) {
  if (f.n >= 1 && (f.node[1].type & DONT_EVAL)) {
    not_available("defined of an array, a hash or a subroutine");
  }
  STRVAL* v = f.assigning || f.n < 1 ? f.str : f.value(1);
  return push_result(f, str_defined(v) ? &str_yes : &str_no);
}

int op_undef(OpFrame& f) {
  if (f.n >= 1 && (f.node[1].type & DONT_EVAL)) {
    not_available("undef of an array, a hash or a subroutine");
  }
  STRVAL* v = f.str;
  bool shared = v == &str_undef || v == &str_yes || v == &str_no;
  if (!shared && v != stab_scalar(interp.sym.underscore) && !is_stab(v)) {
    if (v->state == STATE_ADVANCED) str_normalise(v);
    if (v->capacity) mem_free(v->text);
    v->text = nullptr;
    v->capacity = 0;
    v->length = 0;
    v->flags = 0;
    v->num_ok = 0;
    if (v->link) str_set_magic(v);
  }
  return push_result(f, &str_undef);
}

int op_reset(OpFrame& f) {
  const char* letters = "";
  if (f.n >= 1 && (f.node[1].type & A_KIND_MASK) != A_NULL) letters = str_text(f.value(1));
  CMD* cmd = interp.exec.cur_cmd;
  stab_reset(letters, cmd && cmd->symtab ? cmd->symtab : interp.values.main_table);
  return number_result(f, 1);
}

}  // namespace vesk
