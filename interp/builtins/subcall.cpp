// Subroutine calls with their call frames on the save stack, @_ aliasing the arguments, the
// recursion bookkeeping, the debugger's hook, caller, and retired subroutine records.
#include "builtins/subcall.h"

#include "builtins/listops.h"
#include "builtins/number_sub.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/operators.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

int retired_sub_count = 0;

namespace {

// Subroutine records replaced while a call of theirs was running (retired_sub_count of them).
SUBR** retired = nullptr;
int retired_max = 0;

void free_sub(SUBR* sub) {
  free_number_body(sub->number_body);
  free_command_list(sub->cmd);
  array_free(sub->save_list);
  mem_free(sub);
}

[[noreturn]] void undefined_sub(STAB* stab) {
  STRVAL* name = str_new(0);
  stab_full_name(name, stab);
  str_make_temp(name);
  fatal("Undefined subroutine \"%s\" called", str_text(name));
}

// The symbol the node calls: the bare name, or the symbol named by the variable's value.
STAB* call_target(ARG* node) {
  if ((node[1].type & A_KIND_MASK) == A_WORD && node[1].ptr.stab) return node[1].ptr.stab;
  STRVAL* name = node[1].ptr.stab ? stab_value(node[1].ptr.stab) : &str_undef;
  if (!str_defined(name)) fatal("Undefined subroutine called");
  if (is_stab(name)) return name;
  return stab_lookup(str_text(name), 1);
}

}  // namespace

void warn_deep_recursion(STAB* stab) {
  warn("Deep recursion on subroutine \"%s\"", stab_name(stab));
}

void check_call_room_closely(STAB* stab, int sp, int saves, uintptr_t here) {
  ExecState& e = interp.exec;
  if (!e.native_stack_origin || !e.native_stack_room) note_native_stack_origin();
  bool native_full = here < e.native_stack_origin &&
                     e.native_stack_origin - here + CALL_STACK_RESERVE > e.native_stack_room;
  bool slots_full = sp + CALL_SLOT_RESERVE > static_cast<int>(MAX_SLOTS) ||
                    interp.values.temps_top + CALL_SLOT_RESERVE > static_cast<int>(MAX_SLOTS) ||
                    save_stack_fill() + saves + CALL_SLOT_RESERVE > static_cast<int>(MAX_SLOTS) ||
                    e.loop_top + 2 > LOOP_ENTRY_LIMIT;
  if (native_full || slots_full) fatal("Recursion too deep in subroutine \"%s\"", stab_name(stab));
}

namespace {

// The debugger's hook: $DB'sub gets the called subroutine's full name (saved first), and the
// hook runs instead of it.
SUBR* debugger_hook_sub(STAB* target) {
  STAB* hook = interp.sym.db_sub ? interp.sym.db_sub : stab_lookup("DB'sub", 1);
  STRVAL* name = stab_scalar(hook);
  save_scalar(name);
  stab_full_name(name, target);
  if (name->link) str_set_magic(name);
  SUBR* sub = stab_rec(hook)->sub;
  if (!sub) fatal("No DBsub routine");
  return sub;
}

// A native routine: its frame is removed as soon as it returns. The scratch value is placed
// just below the arguments (at first - 1). A result left in the scratch value is copied out of
// it, so that the value holds nothing of the caller's when a recursive call evaluates the same
// node again (the recursion saves leave call nodes out).
int call_native(SUBR* sub, STRVAL* scratch, int first, int count, bool has_args, int fill) {
  int at = first - 1;
  stack_base()[at] = scratch;
  int top = sub->native_sub(sub->native_index, at, has_args ? count : 0);
  STRVAL** base = stack_base();
  for (int i = at; i <= top; i++) {
    if (base[i] == scratch) base[i] = str_temp_copy(scratch);
  }
  restore_saved_state(fill);
  return top;
}

// Whether the argument list is at most sixteen leaves (scalar variables and constants), so that
// the count values are the leaves' own, in order.
bool leaf_arguments(const ARG* literals, int count) {
  if (!literals || literals->type != A_EXPR || count > 16) return false;
  const ARG* list = literals->ptr.arg;
  if ((arg_op(list) != O_LIST && arg_op(list) != O_ITEM) || arg_count(list) != count) return false;
  for (int i = 1; i <= count; i++) {
    if (list[i].type != A_STAB && list[i].type != A_SINGLE) return false;
  }
  return true;
}

// copy_literals and copy_node_results for leaf arguments: a constant is copied, a shared value
// is replaced (no leaf has a result value of its own).
void copy_leaf_arguments(const ARG* list, STRVAL** args, int count) {
  for (int j = 0; j < count; j++) {
    STRVAL* v = args[j];
    const ARG& leaf = list[j + 1];
    if (leaf.type == A_SINGLE && v && v == leaf.ptr.str && v->state == STATE_NORMAL) {
      args[j] = str_temp_copy(v);
    } else if (!v || v == &str_undef || v == &str_yes || v == &str_no) {
      args[j] = aliasable(v);
    }
  }
}

// @_ becomes an array over the argument values themselves. Constants and shared values are
// copied first, so the callee cannot change them for later runs; so are the result values of
// the argument's nodes, so that each call keeps the values it was given. A lone computed
// argument goes into the frame's own value, under the frame's own @_ (nothing refers to
// either once the call has ended).
void alias_arguments(CallFrame* frame, const SubCall& call) {
  const ARG* literals = call.literals;
  int count = call.count;
  STRVAL** args = stack_base() + call.first;
  bool tree = literals && literals->type == A_EXPR;
  STAB* underscore = interp.sym.underscore;
  ARRAY* array;
  if (call.lone_number || (tree && count == 1 && args[0] == literals->ptr.arg[0].ptr.str)) {
    // A number computed for the call, or a value that is its expression's own result value
    // (`$n . "x"`).
    STRVAL* own = frame->own_copy;
    if (!own) own = frame->own_copy = str_new(0);
    if (call.lone_number)
      set_number(own, call.number);
    else
      assign_value(own, args[0]);
    args[0] = own;
    array = frame_own_arguments(frame, underscore);
  } else {
    if (leaf_arguments(literals, count)) {
      copy_leaf_arguments(literals->ptr.arg, args, count);
    } else {
      copy_literals(literals, args, count);
      copy_node_results(literals, args, count);
    }
    array = frame_argument_array(underscore, count, args);
  }
  StabRecord* rec = stab_rec(underscore);
  frame->saved_args = rec->array;
  frame->args = array;
  frame->has_args = 1;
  rec->array = array;
}

// A single result that is the body's newest temporary (a return's copy) is already a copy of
// its own: it stays, and only the temporaries below it down to floor go.
bool keep_last_temp(STRVAL* result, int32_t floor) {
  ValueState& values = interp.values;
  if (values.temps_top <= floor || values.temps[values.temps_top] != result) return false;
  if (result->link || result->state != STATE_NORMAL) return false;
  if (values.temps_top == floor + 1) return true;  // nothing below it to release
  values.temps[values.temps_top--] = nullptr;
  temps_free_to(floor);
  temps_push(result);
  return true;
}

// The body of a script subroutine, run with the depth raised (its node values saved from depth
// 2 on) and the caller's temporaries protected; results above sp.
int run_body(STAB* stab, SUBR* sub, int context, int sp) {
  sub->depth++;
  if (sub->depth >= 2) {
    if (sub->depth == 100 && interp.settings.warnings) warn_deep_recursion(stab);
    ARRAY* saves = sub->save_list;
    if (saves && saves->fill > 0) save_scalar_list(saves->items, saves->fill);
  }
  ValueState& values = interp.values;
  int32_t floor = values.temps_floor;
  int32_t raised = values.temps_top;
  values.temps_floor = raised;
  int top = run_sub_body(sub->cmd, context, sp);
  if (jump_pending()) {
    // A loop jump may carry values among the body's temporaries: the caller's statement
    // releases them.
    values.temps_floor = floor;
    return top;
  }
  // The results become copies of their own; the temporaries the body left (its last
  // statement's, a return's) go now, not at the end of the caller's statement.
  STRVAL** base = stack_base();
  if (top == sp + 1 && base[top] == interp.exec.cur_frame->result_value) {
    // A return copied its value into the caller's value: nothing to copy, no temporaries.
    if (values.temps_top > raised) temps_free_to(raised);
    values.temps_floor = floor;
    return top;
  }
  if (top == sp + 1 && keep_last_temp(base[top], raised)) {
    values.temps_floor = floor;
    return top;
  }
  for (int i = sp + 1; i <= top; i++) {
    STRVAL* copy = str_new(0);
    if (base[i]) assign_value(copy, base[i]);
    base[i] = copy;
  }
  temps_free_to(raised);
  values.temps_floor = floor;
  for (int i = sp + 1; i <= top; i++) str_make_temp(base[i]);
  return top;
}

}  // namespace

int call_sub(const SubCall& call) {
  ExecState& e = interp.exec;
  STAB* stab = call.stab;
  SUBR* sub = call.sub;
  check_call_room(stab, sub, call.first + call.count);
  int fill = save_stack_fill();
  if (call.debug && !sub->native_sub) sub = debugger_hook_sub(stab);

  CallFrame* frame = save_call_frame(sub, stab, call.context);
  frame->result_value = call.result_value;
  e.cur_frame = frame;
  e.wantarray = call.context;  // the frame's unwinding gives the caller's back
  int top;
  if (sub->native_sub) {
    top = call_native(sub, call.scratch, call.first, call.count, call.has_args, fill);
  } else {
    if (call.has_args) alias_arguments(frame, call);
    top = run_body(stab, sub, call.context, call.sp);
    restore_saved_state(fill);
    // Once its commands have run, the body may run as a number body (a record replaced while
    // it ran is released here, and needs no decision).
    if (sub->number_state == NUMBER_UNDECIDED && stab_rec(stab)->sub == sub)
      decide_number_body(sub);
    if (retired_sub_count) release_retired_subs();
  }
  return top;
}

namespace {

// The call of the subroutine of stab by the SUBR node node; the caller sets where the arguments
// are. An undefined subroutine is fatal here.
SubCall call_of(STAB* stab, ARG* node, int context) {
  SubCall call;
  call.stab = stab;
  call.sub = stab_rec(stab)->sub;
  if (!call.sub) undefined_sub(stab);
  call.context = context;
  call.debug = false;
  call.scratch = node[0].ptr.str;
  call.result_value = nullptr;
  call.lone_number = false;
  return call;
}

}  // namespace

int do_subr(ARG* node, int context, int* ends) {
  SubCall call = call_of(call_target(node), node, context);
  call.sp = ends[0];
  call.first = ends[1] + 1;
  call.count = ends[2] - ends[1];
  call.has_args = (node[2].type & A_KIND_MASK) != A_NULL;
  call.debug = arg_op(node) == O_DBSUBR;
  call.literals = &node[2];
  return call_sub(call);
}

namespace {

// The call of a direct call's node whose arguments lie in sp + 2..top.
inline int call_direct_sub(SubCall& call, ARG* node, int sp, int top, STRVAL* result_value) {
  call.sp = sp;
  call.first = sp + 2;
  call.count = top - (sp + 1);
  call.has_args = node[2].type == A_EXPR;
  call.literals = &node[2];
  call.result_value = result_value;
  return call_sub(call);
}

// The call of a direct call's node whose argument tree gave the number x: a script's call takes
// it into its frame's own value; a native routine gets it in the tree's scratch value.
inline int call_with_number(SubCall& call, ARG* node, double x, int sp, STRVAL* result_value) {
  if (call.sub->native_sub) {
    return call_direct_sub(call, node, sp, push_argument_number(node[2].ptr.arg, x, sp + 1),
                           result_value);
  }
  stack_extend(sp + 1, 1);
  call.lone_number = true;
  call.number = x;
  return call_direct_sub(call, node, sp, sp + 2, result_value);
}

// call_direct, a scalar return's value going into result_value when that is not null.
inline int call_direct_into(ARG* node, int context, int sp, STRVAL* result_value) {
  // The slots as the operand loop fills them: the word's (a native routine's scratch goes
  // there), then the arguments.
  stack_base()[sp + 1] = &str_undef;
  int top;
  const ARG& args = node[2];
  double x;
  if (args.type == A_EXPR && argument_number(args.ptr.arg, &x)) {
    // One number: a number body's call, read at once, runs without the command loop.
    SubCall call = call_of(node[1].ptr.stab, node, context);
    if (result_value) {
      int top = try_number_call(node, call.sub, x, sp, result_value);
      if (top != NOT_NUMBER_CALL) return top;
    }
    return call_with_number(call, node, x, sp, result_value);
  }
  if (args.type == A_EXPR) {
    top = evaluate_arguments(args.ptr.arg, (args.flags & LIST_OK) ? LIST_CONTEXT : SCALAR_CONTEXT,
                             sp + 1);
    if (jump_pending()) return top;
  } else {
    stack_base()[sp + 2] = &str_undef;
    top = sp + 2;
  }
  SubCall call = call_of(node[1].ptr.stab, node, context);
  return call_direct_sub(call, node, sp, top, result_value);
}

}  // namespace

int call_direct(ARG* node, int context, int sp) {
  return call_direct_into(node, context, sp, nullptr);
}

int call_direct_number(ARG* node, double x, int sp) {
  STRVAL* scratch = node[0].ptr.str;
  stack_base()[sp + 1] = &str_undef;
  SubCall call = call_of(node[1].ptr.stab, node, SCALAR_CONTEXT);
  return call_with_number(call, node, x, sp, scratch->link ? nullptr : scratch);
}

int call_direct_operand(ARG* node, int sp) {
  // The node's scratch value is free for it: a native routine's results are copied out of it,
  // and a recursive call does not save it.
  STRVAL* scratch = node[0].ptr.str;
  return call_direct_into(node, SCALAR_CONTEXT, sp, scratch->link ? nullptr : scratch);
}

namespace {

// Value stacks for signal subroutines, one per nesting level (kept for reuse).
ARRAY* signal_stacks[8];
int signal_depth = 0;

}  // namespace

void call_signal_sub(STAB* stab, SUBR* sub, const char* name) {
  if (signal_depth >= static_cast<int>(sizeof signal_stacks / sizeof signal_stacks[0])) {
    fatal("Recursion too deep in subroutine \"%s\"", stab_name(stab));
  }
  ARRAY*& own = signal_stacks[signal_depth];
  if (!own) {
    own = array_new(nullptr);
    own->flags = static_cast<uint8_t>(own->flags & ~OWNER);
    array_set_last_index(own, 31);
    array_set_last_index(own, -1);
  }
  // The interrupted evaluation's stack, the current command and the nesting level come back
  // on every way out (a die caught by an eval included).
  int fill = save_stack_fill();
  save_pointer(&interp.exec.stack);
  save_pointer(&interp.exec.cur_cmd);
  save_long(&signal_depth);
  signal_depth++;
  interp.exec.stack = own;
  STRVAL* arg = str_make_temp(str_make(name, 0));
  own->items[1] = arg;
  SubCall call;
  call.stab = stab;
  call.sub = sub;
  call.context = SCALAR_CONTEXT;
  call.sp = 0;
  call.first = 1;
  call.count = 1;
  call.has_args = true;
  call.debug = false;
  call.literals = nullptr;
  call.scratch = arg;
  call.result_value = nullptr;
  call.lone_number = false;
  call_sub(call);
  restore_saved_state(fill);
}

int do_caller(STRVAL* result, bool has_arg, int context, int* ends) {
  CallFrame* frame = interp.exec.cur_frame;
  if (!frame) fatal("There is no caller");
  int sp = ends[0];
  int count = has_arg ? int32_value(str_num(stack_base()[ends[1]])) : 0;
  STAB* hook = interp.sym.db_sub ? interp.sym.db_sub : stab_lookup("DB'sub", 0);
  SUBR* hook_sub = hook ? stab_rec(hook)->sub : nullptr;
  for (;;) {
    if (hook_sub && frame->prev && frame->prev->sub == hook_sub) count++;
    if (count == 0) break;
    count--;
    frame = frame->prev;
    if (!frame) return context == LIST_CONTEXT ? sp : stack_push(sp, &str_undef);
  }
  CMD* cmd = frame->caller;
  const char* package = cmd && cmd->symtab && cmd->symtab->name ? cmd->symtab->name : "main";
  if (context != LIST_CONTEXT) {
    str_set_text(result, package);
    return stack_push(sp, result);
  }
  sp = stack_push(sp, str_make_temp(str_make(package, 0)));
  STRVAL* file = cmd && cmd->file_sym ? stab_scalar(cmd->file_sym) : &str_undef;
  sp = stack_push(sp, str_temp_copy(file));
  sp = stack_push(sp, str_make_temp(str_make_num(cmd ? cmd->line : 0)));
  if (!has_arg) return sp;
  STRVAL* name = str_new(0);
  stab_full_name(name, frame->stab);
  sp = stack_push(sp, str_make_temp(name));
  sp = stack_push(sp, str_make_temp(str_make_num(frame->has_args ? 1 : 0)));
  sp = stack_push(sp, str_make_temp(str_make_num(frame->context)));
  if (frame->has_args && frame->args) {
    // @DB'args gets copies: the frame's own values may be gone when it is read.
    STAB* db_args = interp.sym.db_args ? interp.sym.db_args : stab_lookup("DB'args", 1);
    ARRAY* a = stab_array(db_args);
    if (!(a->flags & OWNER)) {
      a->fill = -1;
      a->flags |= OWNER;
    }
    array_clear(a);
    for (int i = 0; i <= frame->args->fill; i++) {
      STRVAL* v = frame->args->items[i];
      STRVAL* copy = str_new(0);
      if (v) str_assign(copy, v);
      array_store(a, i, copy);
    }
    array_set_last_index(a, frame->args->fill);
  }
  return sp;
}

void retire_sub(STAB* stab) {
  SUBR* sub = stab_rec(stab)->sub;
  stab_rec(stab)->sub = nullptr;
  if (!sub) return;
  if (!sub_is_active(sub)) {
    free_sub(sub);
    return;
  }
  if (retired_sub_count == retired_max) {
    int wanted = retired_max + 8;
    retired = retired ? resize_slots<SUBR>(retired, static_cast<uint32_t>(wanted))
                      : new_slots<SUBR>(static_cast<uint32_t>(wanted));
    retired_max = wanted;
  }
  retired[retired_sub_count++] = sub;
}

void remove_sub(STAB* stab) {
  SUBR* sub = stab_rec(stab)->sub;
  if (!sub) return;
  if (sub_is_active(sub)) fatal("Can't undef active subroutine");
  retire_sub(stab);
}

void release_retired_subs() {
  int kept = 0;
  for (int i = 0; i < retired_sub_count; i++) {
    SUBR* sub = retired[i];
    if (sub_is_active(sub))
      retired[kept++] = sub;
    else
      free_sub(sub);
  }
  retired_sub_count = kept;
}

}  // namespace vesk
