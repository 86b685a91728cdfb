// Releasing command lists: each command with what it owns, loops' rings followed once.
#include "driver/memory.h"
#include "exec/read_test.h"
#include "exec/statement_plan.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "values/strval.h"

namespace vesk {

namespace {

void free_command(CMD* c) {
  if (!c->shares_parts) {
    free_node(c->cond_expr);
    str_release(c->const_str);
    mem_free(c->label);
    free_handle_cache(c->handle_cache);
  }
  free_statement_plan(c->plan);
  // c->spat belongs to the pattern node of the condition.
  switch (c->type) {
    case C_EXPR: free_node(c->body.e.expr); break;
    case C_IF:
    case C_ELSE: free_command_list(c->body.c.then_cmd); break;
    case C_BLOCK:
      free_command_list(c->body.c.then_cmd);
      free_command_list(c->body.c.else_cmd);
      break;
    case C_WHILE:
      // With a body, the continue block and the exit command are part of its ring.
      if (c->body.c.then_cmd)
        free_command_list(c->body.c.then_cmd);
      else
        free_command_list(c->body.c.else_cmd);
      break;
    case C_CHAR_SWITCH:
    case C_NUM_SWITCH: mem_free(c->body.s.table); break;
    default: break;  // NEXT and ELSIF jump into lists owned elsewhere
  }
  mem_free(c);
}

}  // namespace

void free_command_list(CMD* cmd) {
  CMD* first = cmd;
  while (cmd) {
    CMD* next = cmd->next;
    free_command(cmd);
    if (next == first) break;  // a loop's ring comes back to its start
    cmd = next;
  }
}

void free_parsed_commands(CMD* cmd) {
  if (cmd) free_command_list(cmd->head ? cmd->head : cmd);
}

}  // namespace vesk
