// Subroutine and format definitions, native subroutines, the recursion save scan and the
// debugger hooks.
#include <cstdio>
#include <cstring>

#include "builtins/subcall.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/formline.h"
#include "front/spat.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

const char* file_name_of(STAB* file_sym) {
  if (!file_sym || !is_stab(file_sym)) return "-";
  return str_text(stab_scalar(file_sym));
}

// Drops the symbol's subroutine, warning under -w that it is redefined (at the new body).
void replace_sub(STAB* stab, const char* name, CMD* new_body) {
  SUBR* old = stab_rec(stab)->sub;
  if (!old) return;
  if (interp.settings.warnings) {
    CMD* here = interp.exec.cur_cmd;
    if (new_body) interp.exec.cur_cmd = new_body;
    warn("Subroutine %s redefined", name);
    interp.exec.cur_cmd = here;
  }
  // A body that is running (a definition compiled by an eval inside it) is released only when
  // its last call has ended.
  retire_sub(stab);
}

// A save list that does not own its entries (they belong to the nodes); entry 0 stays empty.
ARRAY* new_save_list() {
  ARRAY* list = array_new(nullptr);
  list->flags &= static_cast<uint8_t>(~OWNER);
  array_set_last_index(list, 0);
  return list;
}

// Appends to an array that does not own its entries (whose stores leave its fill alone).
void push_unowned(ARRAY* list, STRVAL* value) {
  array_set_last_index(list, list->fill + 1);
  list->items[list->fill] = value;
}

// Under -d: %DB'sub gets "FILE:FIRST-LAST" for the subroutine.
void record_for_debugger(STAB* stab) {
  STAB* db_sub = interp.sym.db_sub ? interp.sym.db_sub : stab_lookup("DB'sub", 1);
  if (!db_sub) return;
  STRVAL* key = str_new(0);
  stab_full_name(key, stab);
  char range[64];
  std::snprintf(range, sizeof range, ":%ld-%ld", static_cast<long>(interp.front.sub_line),
                static_cast<long>(interp.exec.cur_cmd ? interp.exec.cur_cmd->line : 0));
  STRVAL* value =
      str_make(file_name_of(interp.exec.cur_cmd ? interp.exec.cur_cmd->file_sym : nullptr), 0);
  str_append_text(value, range);
  hash_store(stab_hash(db_sub), key->text ? key->text : "", key->length, value, 0);
  str_release(key);
}

}  // namespace

void define_sub(char* name, CMD* body) {
  STAB* stab = stab_lookup(name ? name : "", 1);
  replace_sub(stab, name ? name : "", body);
  SUBR* sub = new_record<SUBR>();
  if (interp.exec.cur_cmd) sub->file_sym = interp.exec.cur_cmd->file_sym;
  interp.front.saw_return = false;
  sub->save_list = new_save_list();
  interp.front.save_list = sub->save_list;
  collect_saves(body, false);
  if (interp.front.saw_return) {
    // `return` leaves through the block labelled "_SUB_".
    CMD* block =
        add_label(mem_save_text("_SUB_"), compound_command(C_BLOCK, nullptr, body, nullptr));
    block->flags |= LAST_VALUE;
    body = block->head ? block->head : block;
    interp.front.saw_return = false;
  }
  sub->cmd = body;
  stab_rec(stab)->sub = sub;
  if (interp.settings.debugger) record_for_debugger(stab);
  interp.front.save_list = nullptr;
  mem_free(name);
}

void free_format_lines(FORMLINE* lines) {
  while (lines) {
    FORMLINE* next = lines->next;
    free_node(lines->value_expr);
    str_release(lines->values);
    mem_free(lines->literal);
    mem_free(lines);
    lines = next;
  }
}

void define_format(STAB* stab, FORMLINE* lines) {
  if (!stab) {
    free_format_lines(lines);
    return;
  }
  free_format_lines(stab_rec(stab)->format);
  stab_rec(stab)->format = lines;
}

void bind_native_sub(const char* name, int index, NativeSub routine, const char* file_name) {
  bool all_symbols = interp.front.all_symbols;
  STAB* stab = stab_lookup(name, all_symbols ? 1 : 0);
  if (!stab) return;
  replace_sub(stab, name, nullptr);
  SUBR* sub = new_record<SUBR>();
  sub->native_sub = routine;
  sub->native_index = static_cast<int16_t>(index);
  sub->file_sym = stab_file_entry(file_name);
  stab_rec(stab)->sub = sub;
}

// ---- save scan ------------------------------------------------------------------------------

namespace {

bool scan_expression(ARG* node, bool will_save);

bool scan_pattern(SPAT* spat) {
  if (!spat) return false;
  bool should = false;
  if (spat->runtime) should |= scan_expression(spat->runtime, false);
  if (spat->replacement) should |= scan_expression(spat->replacement, false);
  return should;
}

bool scan_expression(ARG* node, bool will_save) {
  if (!node) return false;
  bool should = false;
  for (int i = arg_count(node); i >= 1; i--) {
    switch (arg_kind(node, i)) {
      case A_EXPR:
      case A_LEXPR: should |= scan_expression(node[i].ptr.arg, should); break;
      case A_CMD: should |= collect_saves(node[i].ptr.cmd, should); break;
      case A_SPAT: should |= scan_pattern(node[i].ptr.spat); break;
      default: break;
    }
  }
  switch (arg_op(node)) {
    case O_RETURN: interp.front.saw_return = true; break;
    case O_EVAL:
    case O_EVALONCE:
    case O_TRY:
    case O_SUBR:
    case O_DBSUBR:
      should = true;  // the code run there may call this subroutine again
      break;
    default: break;
  }
  // A call's own scratch value carries nothing of its caller's from one evaluation to the next
  // (a native routine's results are copied out of it), so a recursive call need not save it.
  bool is_call = arg_op(node) == O_SUBR || arg_op(node) == O_DBSUBR;
  if (will_save && !is_call && interp.front.save_list) {
    push_unowned(interp.front.save_list, node[0].ptr.str);
  }
  return should;
}

bool is_generated_array_assignment(const CMD* c) {
  if (!c || c->type != C_EXPR || !c->cond_expr) return false;
  ARG* arg = c->cond_expr;
  if (arg_op(arg) != O_ASSIGN || arg_kind(arg, 1) != A_LEXPR) return false;
  ARG* place = arg[1].ptr.arg;
  if (arg_op(place) != O_LARRAY || arg_kind(place, 1) != A_STAB) return false;
  STAB* s = place[1].ptr.stab;
  return s && is_stab(s) && std::strncmp(stab_name(s), "_GEN_", 5) == 0;
}

}  // namespace

bool collect_saves(CMD* list, bool will_save) {
  bool should = false;
  CMD* previous = nullptr;
  for (CMD* c = list; c;) {
    if (c->cond_expr && !c->shares_parts) should |= scan_expression(c->cond_expr, will_save);
    switch (c->type) {
      case C_WHILE:
        if (c->body.c.then_cmd) {
          bool inner = collect_saves(c->body.c.then_cmd, will_save);
          if (inner && cmd_test_kind(c) == TEST_FOREACH) {
            // A recursive call must not reuse the generated array or the loop index.
            if (is_generated_array_assignment(previous)) make_local(previous->cond_expr);
            if (interp.front.save_list) push_unowned(interp.front.save_list, c->const_str);
          }
          should |= inner;
        }
        break;
      case C_IF:
      case C_ELSE:
      case C_BLOCK:
        if (c->body.c.then_cmd) should |= collect_saves(c->body.c.then_cmd, will_save);
        break;
      case C_EXPR:
        if (c->body.e.expr) should |= scan_expression(c->body.e.expr, will_save);
        break;
      default: break;
    }
    previous = c;
    c = c->next;
    if (c == list) break;  // back at the start of a loop's ring
  }
  return should;
}

// ---- debugger hooks -------------------------------------------------------------------------

CMD* debugger_line_command(STRVAL* line_value) {
  if (!line_value || !line_value->link || line_value->link->kind != 'l') return nullptr;
  return static_cast<CMD*>(line_value->link->u.parts);
}

CMD* debugger_hook(CMD* cmd) {
  if (!cmd) return cmd;
  CMD* first = cmd->head ? cmd->head : cmd;
  if (first->line == 0) return cmd;
  STAB* file = interp.exec.cur_cmd ? interp.exec.cur_cmd->file_sym : nullptr;
  if (!file || !is_stab(file) || !stab_rec(file)->array) return cmd;
  ARRAY* lines = stab_rec(file)->array;
  if (first->line > array_last_index(lines)) return cmd;
  STRVAL* line = array_fetch(lines, first->line, false);
  if (!line || line == &str_undef || line->num_ok) return cmd;
  // One hook per line: the line's number marks it as breakable.
  line->u.num = first->line;
  line->num_ok = 1;
  CMD* hook = new_record<CMD>();
  hook->type = C_EXPR;
  hook->head = hook;
  STAB* db = interp.sym.db_sub_entry ? interp.sym.db_sub_entry : stab_lookup("DB'DB", 1);
  hook->cond_expr = new_node(O_SUBR, 2, symbol_operand(A_WORD, db));
  hook->flags = HAS_COND | DEBUG_HOOK | TEST_DEBUG;
  hook->analysed = true;
  hook->line = first->line;
  if (first->label) hook->label = mem_save_text(first->label);
  hook->file_sym = file;
  hook->symtab = interp.values.cur_package;
  str_attach_magic(line, file, 'l', nullptr, 0);
  if (line->link) line->link->u.parts = hook;
  return append_command(hook, cmd);
}

}  // namespace vesk
