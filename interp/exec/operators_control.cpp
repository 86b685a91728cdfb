// The control operators: last, next, redo and return, goto and dump, die, warn and exit,
// defined and undef of a scalar, reset, the ends of a scalar range, and print.
#include <cstdlib>
#include <cstring>

#include <unistd.h>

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

// print's handle: operand 1 names it (a bare word, or a value naming the symbol), else the
// default output handle.
STAB* print_handle(OpFrame& f) {
  const ARG& a = f.node[1];
  uint16_t kind = a.type & A_KIND_MASK;
  if (kind == A_WORD) return a.ptr.stab ? a.ptr.stab : interp.io.def_out;
  if (kind == A_NULL) return interp.io.def_out;
  return stab_lookup(str_text(f.value(1)), 1);
}

// The output stream of the handle; until the handle code attaches the standard streams, the
// standard handles write to them directly. Warns and gives null when there is none.
STREAM* print_stream(STAB* handle) {
  FILEIO* io = handle ? stab_rec(handle)->io : nullptr;
  if (io && io->output) return io->output;
  if (!io) {
    if (handle && handle == interp.io.stdout_stab) return stream_stdout;
    if (handle && handle == interp.io.stderr_stab) return stream_stderr;
    if (interp.settings.warnings) warn("Filehandle never opened");
    return nullptr;
  }
  if (interp.settings.warnings) {
    warn(io->input ? "Filehandle opened only for input" : "Print on closed filehandle");
  }
  return nullptr;
}

// One value as print writes it: its text, or "*" and the full name of a symbol entry.
bool write_value(STRVAL* v, STREAM* stream) {
  if (!v || v == &str_undef) return true;
  if (is_stab(v)) {
    STRVAL* name = str_new(0);
    stab_full_name(name, v);
    bool ok = stream_write(stream, "*", 1) == 1 &&
              stream_write(stream, name->text, name->length) == name->length;
    str_release(name);
    return ok;
  }
  const char* t = str_text(v);
  if (v->length == 0) return true;
  return stream_write(stream, t, v->length) == v->length && !stream_error(stream);
}

bool write_text(STREAM* stream, const char* p, uint32_t n) {
  return !p || n == 0 || stream_write(stream, p, n) == static_cast<long>(n);
}

}  // namespace

bool range_end_matches(ARG* operand, STRVAL* value) {
  STAB* last = interp.io.last_read;
  if ((operand->type & A_KIND_MASK) == A_SINGLE && last && stab_rec(last)->io) {
    return int16_value(num_of(value)) == stab_rec(last)->io->line_number;
  }
  return str_true(value);
}

int op_loop_control(OpFrame& f, uint16_t op) {
  const char* label = constant_label(f);
  int entry = loop_find(label);
  if (entry < 0) fatal("Bad label: %s", label ? label : "<null>");
  loop_jump(entry, op);
  return push_result(f, &str_undef);
}

int op_return(OpFrame& f) {
  ExecState& e = interp.exec;
  int first, count;
  list_operand(f, 2, &first, &count);
  if (e.cur_frame && e.cur_frame->context == LIST_CONTEXT) {
    e.last_result = nullptr;
    e.last_result_base = first - 1;
    e.last_result_count = count;
  } else {
    e.last_result = str_temp_copy(count > 0 ? stack_base()[first + count - 1] : &str_undef);
  }
  int entry = loop_find("_SUB_");
  if (entry < 0) fatal("Can't return outside a subroutine");
  loop_jump(entry, JUMP_LAST);
  return push_result(f, &str_undef);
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
  int status = f.n >= 1 && (f.node[1].type & A_KIND_MASK) != A_NULL
                   ? int16_value(num_of(f.value(1)))
                   : 0;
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

int op_print(OpFrame& f) {
  STAB* handle = print_handle(f);
  STREAM* stream = print_stream(handle);
  if (!stream) return number_result(f, 0);
  int first, count;
  list_operand(f, 2, &first, &count);
  const ValueState& v = interp.values;
  bool ok = true;
  for (int i = 0; ok && i < count; i++) {
    if (i > 0) ok = write_text(stream, v.ofs, v.ofs_len);
    if (ok) ok = write_value(stack_base()[first + i], stream);
  }
  if (ok) ok = write_text(stream, v.ors, v.ors_len);
  FILEIO* io = handle ? stab_rec(handle)->io : nullptr;
  if (ok && io && (io->handle_flags & AUTOFLUSH)) ok = stream_flush(stream) == 0;
  return number_result(f, ok ? 1 : 0);
}

}  // namespace vesk
