// Building commands: statements, lists, if-chains, statement modifiers and loop rings.
#include "front/build_cmd.h"

#include <cstring>

#include "driver/memory.h"
#include "driver/state.h"
#include "exec/read_test.h"
#include "front/build_expr.h"
#include "front/spat.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// A zeroed command of the type at the current position.
CMD* new_command(int type) {
  CMD* cmd = new_record<CMD>();
  cmd->type = static_cast<uint8_t>(type);
  cmd->head = cmd;
  CMD* here = interp.exec.cur_cmd;
  if (interp.front.lowest_line != -1) {
    cmd->line = static_cast<uint16_t>(interp.front.lowest_line);
    interp.front.lowest_line = -1;
  } else if (here) {
    cmd->line = here->line;
  }
  if (here) cmd->file_sym = here->file_sym;
  cmd->symtab = interp.values.cur_package;
  return cmd;
}

void set_condition(CMD* cmd, ARG* cond) {
  cmd->cond_expr = cond;
  if (cond) cmd->flags |= HAS_COND;
}

CMD* compound(int type, ARG* cond, CMD* then_cmd, CMD* else_cmd) {
  CMD* cmd = new_command(type);
  set_condition(cmd, cond);
  cmd->body.c.then_cmd = then_cmd;
  cmd->body.c.else_cmd = else_cmd;
  return cmd;
}

CMD* first_of(CMD* cmd) {
  return cmd->head ? cmd->head : cmd;
}

// The first command of cmd's list that is not a debugger hook.
CMD* first_real(CMD* cmd) {
  CMD* first = first_of(cmd);
  if ((first->flags & DEBUG_HOOK) && first->next) first = first->next;
  return first;
}

}  // namespace

CMD* expr_command(int type, STAB* stab, ARG* cond, ARG* body) {
  CMD* cmd = new_command(type);
  set_condition(cmd, cond);
  cmd->body.e.stab = stab;
  cmd->body.e.expr = body;
  if (interp.settings.debugger) cmd = debugger_hook(cmd);
  return cmd;
}

CMD* compound_command(int type, ARG* cond, CMD* then_cmd, CMD* else_cmd) {
  CMD* cmd = compound(type, cond, then_cmd, else_cmd);
  // An elsif part is hooked through the if-chain it joins.
  if (interp.settings.debugger && type != C_ELSIF) cmd = debugger_hook(cmd);
  return cmd;
}

CMD* if_command(int type, ARG* cond, CMD* then_cmd, CMD* else_cmd) {
  CMD* cmd = compound(type, cond, then_cmd, else_cmd);
  CMD* last = cmd;
  while (last->body.c.else_cmd && last->body.c.else_cmd->type == C_ELSIF)
    last = last->body.c.else_cmd;
  CMD* end = last;
  if (last->body.c.else_cmd) {
    end = compound(C_ELSE, nullptr, last->body.c.else_cmd, nullptr);
    last->body.c.else_cmd = end;
  }
  for (CMD* c = cmd;;) {
    c->head = cmd;
    if (c == end) break;
    if (c->type == C_ELSIF) c->type = C_IF;
    CMD* following = c->body.c.else_cmd;
    c->body.c.else_cmd = end;
    c->next = following;
    c = following;
  }
  if (end->type == C_ELSIF || end->type == C_IF) {
    end->type = C_IF;
    end->body.c.else_cmd = end;
  }
  if (interp.settings.debugger) end = debugger_hook(end);
  return end;
}

CMD* append_command(CMD* list, CMD* tail) {
  if (!tail) return list;
  if (!tail->head) tail->head = tail;
  if (!list) return tail;
  CMD* first = first_of(list);
  CMD* tail_first = tail->head;
  list->next = tail_first;
  for (CMD* c = tail_first; c; c = c->next) {
    c->head = first;
    if (c == tail) break;
  }
  return tail;
}

CMD* add_label(char* label, CMD* cmd) {
  if (!label) return cmd;
  if (!cmd) {
    mem_free(label);
    return cmd;
  }
  // An if-chain is named by its first command.
  CMD* target = (cmd->type == C_IF || cmd->type == C_ELSE) ? first_real(cmd) : cmd;
  mem_free(target->label);
  target->label = label;
  return cmd;
}

CMD* add_condition(CMD* cmd, ARG* expr) {
  if (!cmd) {
    free_node(expr);
    return cmd;
  }
  set_condition(cmd, expr);
  return cmd;
}

CMD* invert(CMD* cmd) {
  if (cmd) first_real(cmd)->flags ^= INVERTED;
  return cmd;
}

namespace {

// The assignment of a line read into the place of the symbol.
ARG* assign_line(STAB* target, ARG* read) {
  return lvalue(new_node(O_ASSIGN, 2, symbol_operand(A_LVAL, target), read));
}

void set_kind(CMD* cmd, uint16_t kind) {
  cmd->flags = static_cast<uint16_t>((cmd->flags & ~TEST_KIND_MASK) | kind);
}

// `while (<FH>)`, `while (<$fh>)` and `while (<*.c>)`.
void rewrite_handle_read(CMD* cmd) {
  ARG* cond = cmd->cond_expr;
  if (!cond || arg_op(cond) != O_ITEM || arg_count(cond) < 1) return;
  switch (arg_kind(cond, 1)) {
    case A_READ:
      set_kind(cmd, TEST_READ);
      cmd->stab = cond[1].ptr.stab;
      if (cmd->stab == interp.io.argv_stab) {
        // Reading the argument files needs the assignment that opens the next one.
        cmd->cond_expr = assign_line(interp.sym.underscore, cond);
      } else {
        free_node(cond);
        cmd->cond_expr = nullptr;
      }
      break;
    case A_INDREAD:
      set_kind(cmd, TEST_INDREAD);
      cmd->stab = cond[1].ptr.stab;
      // Made now, so that the loop's exit command shares it.
      if (!cmd->handle_cache) cmd->handle_cache = new_handle_cache();
      free_node(cond);
      cmd->cond_expr = nullptr;
      break;
    case A_GLOB: {
      STAB* target = cmd_test_kind(cmd) == TEST_FOREACH ? cmd->stab : interp.sym.underscore;
      cmd->cond_expr = assign_line(target, cond);
      set_kind(cmd, 0);
      cmd->analysed = false;
      break;
    }
    default: break;
  }
}

bool is_old_style_call(const ARG* expr) {
  uint16_t op = arg_op(expr);
  return (op == O_SUBR || op == O_DBSUBR) && (expr[0].flags & OLD_CALL);
}

}  // namespace

CMD* add_loop(CMD* cmd, ARG* expr) {
  if (!cmd) {
    free_node(expr);
    return cmd;
  }
  cmd->cond_expr = expr;
  cmd->flags |= HAS_COND | RETEST;
  if (!(cmd->flags & INVERTED)) rewrite_handle_read(cmd);
  // `do {...} while ...` and `do sub() while ...` run once before the first test.
  bool runs_first = cmd->type == C_BLOCK;
  if (cmd->type == C_EXPR && cmd->body.e.expr) {
    ARG* body = cmd->body.e.expr;
    runs_first = (arg_op(body) == O_ITEM && arg_kind(body, 1) == A_CMD) || is_old_style_call(body);
  }
  if (runs_first) cmd->flags &= static_cast<uint16_t>(~HAS_COND);
  return cmd;
}

CMD* finish_list(CMD* last) {
  if (!last) return nullptr;
  CMD* first = first_of(last);
  for (CMD* c = first; c; c = c->next) {
    if (c->type == C_IF) {
      CMD* past = c->body.c.else_cmd ? c->body.c.else_cmd->next : nullptr;
      c->body.c.else_cmd = past;
      if (!past) c->flags |= LAST_VALUE;
    } else if (c->type == C_EXPR) {
      ARG* expr = c->body.e.expr ? c->body.e.expr : c->cond_expr;
      if (expr && (arg_op(expr) == O_RETURN ||
                   (arg_op(expr) == O_ITEM && arg_count(expr) >= 1 && arg_kind(expr, 1) == A_CMD)))
        c->flags |= LAST_VALUE;
    }
    if (!c->next) c->flags |= LAST_VALUE;
    if (c->cond_expr && cmd_test_kind(c) == 0 && !c->analysed)
      analyse_condition(c, 1, c->type == C_EXPR);
  }
  make_switches(first);
  return first;
}

namespace {

bool names_this_loop(const ARG* next_node, const CMD* loop) {
  if (arg_count(next_node) == 0) return true;
  if (arg_kind(next_node, 1) != A_SINGLE || !loop->label) return false;
  STRVAL* name = next_node[1].ptr.str;
  return name && (name->flags & TEXT_OK) && std::strcmp(name->text, loop->label) == 0;
}

// Gives one command of a loop's ring its jump target for `next`.
void link_next(CMD* c, const CMD* loop, CMD* target) {
  switch (c->type) {
    case C_EXPR: {
      ARG* expr = c->body.e.expr;
      if (expr && arg_op(expr) == O_NEXT && names_this_loop(expr, loop)) {
        free_node(expr);
        c->type = C_NEXT;
        c->body.c.then_cmd = nullptr;
        c->body.c.else_cmd = target;
      }
      break;
    }
    case C_IF:
      if (!c->body.c.else_cmd) c->body.c.else_cmd = target;
      break;
    case C_CHAR_SWITCH:
    case C_NUM_SWITCH:
      for (int i = 0; i <= c->body.s.max; i++)
        if (!c->body.s.table[i]) c->body.s.table[i] = target;
      break;
    default: break;
  }
}

}  // namespace

namespace {

// Analyses the condition unless that was done (kind 0 is also TEST_FALSE).
void analyse_once(CMD* cmd) {
  if (cmd->cond_expr && cmd_test_kind(cmd) == 0 && !cmd->analysed)
    analyse_condition(cmd, 1, cmd->type == C_EXPR);
}

}  // namespace

CMD* optimise_loop(CMD* cmd) {
  if (!cmd) return cmd;
  analyse_once(cmd);
  rewrite_handle_read(cmd);
  analyse_once(cmd);  // `while (<*.c>)` has become an assignment
  CMD* body = cmd->body.c.then_cmd;
  if (!body) return cmd;
  CMD* cont = cmd->body.c.else_cmd;
  CMD* exit = new_record<CMD>();
  CMD* last = nullptr;
  for (CMD* c = body; c; c = c->next) {
    link_next(c, cmd, cont ? cont : exit);
    last = c;
  }
  if (cont) {
    last->next = cont;
    for (CMD* c = cont; c; c = c->next) {
      analyse_once(c);  // the third part of `for (;;)` is a statement of no finished list
      link_next(c, cmd, exit);
      last = c;
    }
  }
  last->next = exit;
  if (!cont) cmd->body.c.else_cmd = exit;
  // The exit command: `last unless the condition`, then round again.
  *exit = *cmd;
  exit->type = C_EXPR;
  exit->flags ^= INVERTED;
  exit->next = body;
  exit->body.e.stab = nullptr;
  exit->body.e.expr = new_node(O_LAST, 0);
  exit->shares_parts = true;
  exit->plan = nullptr;  // the exit command runs by a plan of its own
  return cmd;
}

CMD* foreach (STAB* stab, CMD * cmd) {
  if (!cmd) return cmd;
  set_kind(cmd, TEST_FOREACH);
  cmd->analysed = true;
  cmd->stab = stab;
  str_release(cmd->const_str);
  cmd->const_str = str_new(0);
  cmd->const_str->u.score = -1;
  return cmd;
}

}  // namespace vesk
