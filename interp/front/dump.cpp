// A readable dump of command lists and expression trees.
#include "front/dump.h"

#include <cstdio>

#include "front/arg.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Indexed by a command's type, so the order must follow the C_ constants. A new type needs a name
// here and a change to the "< 10" checks that guard each lookup.
const char* const TYPE_NAMES[] = {"NULL", "IF",   "ELSE",  "WHILE",       "BLOCK",
                                  "EXPR", "NEXT", "ELSIF", "CHAR_SWITCH", "NUM_SWITCH"};
// Indexed by the test kind masked with 15, so there must be 16 names in the order of the TEST_
// constants.
const char* const TEST_NAMES[] = {"TEST_FALSE",  "TEST_TRUE",   "TEST_VAR",     "TEST_PREFIX",
                                  "TEST_STRCMP", "TEST_SEARCH", "TEST_READ",    "TEST_NONE",
                                  "TEST_FLOP",   "TEST_CHOP",   "TEST_FOREACH", "TEST_INDREAD",
                                  "TEST_NUMCMP", "TEST_CLASS",  "TEST_DEBUG",   "TEST_BREAK"};

void put(STRVAL* out, const char* text) {
  str_append_text(out, text);
}

// Whole numbers print without a decimal point, and fractions show the stored double: 3 gives 3,
// but 0.1 gives 0.10000000000000000555.
void put_number(STRVAL* out, double x) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.20g", x);
  put(out, buf);
}

void put_int(STRVAL* out, long x) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", x);
  put(out, buf);
}

// A value as "text" (escaping newlines) or as a bare number; the value is not changed.
void put_value(STRVAL* out, STRVAL* v) {
  // Text wins when a value has both forms, so "3" that was also used as a number still prints in
  // quotes. A null pointer prints none, which keeps it apart from a value that is merely
  // undefined.
  if (!v) {
    put(out, "none");
  } else if (v->flags & TEXT_OK) {
    put(out, "\"");
    for (uint32_t i = 0; i < v->length; i++) {
      char c = v->text[i];
      if (c == '\n')
        put(out, "\\n");
      else if (c == '"' || c == '\\') {
        char pair[3] = {'\\', c, 0};
        put(out, pair);
      } else {
        // A single char has no ending zero byte, so it is added by length and not through put.
        str_append_bytes(out, &c, 1);
      }
    }
    put(out, "\"");
  } else if (v->num_ok) {
    put_number(out, v->u.num);
  } else {
    put(out, "undef");
  }
}

void put_symbol(STRVAL* out, STAB* s) {
  if (s && is_stab(s))
    put(out, stab_name(s));
  else
    put(out, "none");
}

// bits and names are parallel arrays of n entries. The brace opens at the first set flag, so a
// word with none of them prints nothing, while LIST_OK with PRE in an operand prints {L,PRE}.
void put_flag_list(STRVAL* out, uint16_t flags, const uint16_t* bits, const char* const* names,
                   int n) {
  bool any = false;
  for (int i = 0; i < n; i++) {
    if (!(flags & bits[i])) continue;
    put(out, any ? "," : "{");
    put(out, names[i]);
    any = true;
  }
  if (any) put(out, "}");
}

void put_operand(STRVAL* out, ARG* node, int i);

void put_commands_inline(STRVAL* out, CMD* cmd);

}  // namespace

// Works in mutual recursion with put_operand, which calls back here for child expressions, so a
// whole tree comes out as nested parentheses on one line.
void dump_node(STRVAL* out, ARG* node) {
  if (!node) {
    put(out, "-");
    return;
  }
  uint16_t op = arg_op(node);
  put(out, op < MAX_OP ? op_names[op] : "?");
  static const uint16_t bits[] = {SHARED, OLD_CALL, LIST_WANTED, LOCAL};
  static const char* const names[] = {"SHARED", "OLD_CALL", "LIST_WANTED", "LOCAL"};
  put_flag_list(out, node[0].flags, bits, names, 4);
  put(out, "(");
  // Slot 0 holds the node's own operator and flags, so the operands start at 1.
  for (int i = 1; i <= arg_count(node); i++) {
    if (i > 1) put(out, ", ");
    put_operand(out, node, i);
  }
  put(out, ")");
}

namespace {

void put_operand(STRVAL* out, ARG* node, int i) {
  ARG& a = node[i];
  int kind = a.type & A_KIND_MASK;
  put(out, kind < MAX_KIND ? kind_names[kind] : "?");
  static const uint16_t bits[] = {DONT_EVAL, LIST_OK, POST, PRE, UP};
  static const char* const names[] = {"D", "L", "POST", "PRE", "UP"};
  // DONT_EVAL is kept in the type word and the other four in the flags word. They are merged so
  // that one list can show them, which relies on the five bits being distinct.
  uint16_t flags =
      static_cast<uint16_t>((a.flags & (LIST_OK | POST | PRE | UP)) | (a.type & DONT_EVAL));
  put_flag_list(out, flags, bits, names, 5);
  switch (kind) {
    case A_NULL:
    case A_WANTARRAY: return;
    case A_EXPR:
    case A_LEXPR:
      put(out, ":");
      dump_node(out, a.ptr.arg);
      return;
    case A_CMD:
      put(out, ":");
      put_commands_inline(out, a.ptr.cmd);
      return;
    case A_SINGLE:
    case A_DOUBLE:
    case A_BACKTICK:
      put(out, ":");
      put_value(out, a.ptr.str);
      return;
    case A_ARYSTAB:
    case A_LARYSTAB:
      put(out, ":");
      put_symbol(out, a.ptr.stab);
      put(out, "[");
      put_int(out, a.len);
      put(out, "]");
      return;
    case A_SPAT:
      put(out, ":/");
      // The constant may be gone by now: when condition analysis picks a fast pattern test, it
      // moves the constant to the command for every operator but O_SUBST. Such a pattern prints as
      // // and its text appears after const= on the command's line.
      if (a.ptr.spat && a.ptr.spat->const_str) put_value(out, a.ptr.spat->const_str);
      put(out, "/");
      return;
    default:
      put(out, ":");
      put_symbol(out, a.ptr.stab);
      return;
  }
}

// Names the target by type and line, as in else->EXPR@12, and does not follow it, so a command
// reached by several jumps is not printed again at each one.
void put_reference(STRVAL* out, const char* what, CMD* target) {
  put(out, " ");
  put(out, what);
  put(out, "->");
  if (!target) {
    put(out, "end");
    return;
  }
  put(out, target->type < 10 ? TYPE_NAMES[target->type] : "?");
  put(out, "@");
  put_int(out, target->line);
}

// The first line of a command: its type, fast test, flags and operands.
void put_command_line(STRVAL* out, CMD* c) {
  put(out, c->type < 10 ? TYPE_NAMES[c->type] : "?");
  put(out, " ");
  put(out, TEST_NAMES[cmd_test_kind(c) & 15]);
  static const uint16_t bits[] = {NEGATED,  FAIL_DECIDES, PASS_DECIDES, HAS_COND,  RETEST,
                                  INVERTED, FLIPFLOP,     LAST_VALUE,   DEBUG_HOOK};
  static const char* const names[] = {"NEGATED",  "FAIL",     "PASS", "COND", "RETEST",
                                      "INVERTED", "FLIPFLOP", "LAST", "HOOK"};
  put_flag_list(out, c->flags, bits, names, 9);
  if (c->label) {
    put(out, " label=");
    put(out, c->label);
  }
  if (c->stab) {
    put(out, " stab=");
    put_symbol(out, c->stab);
  }
  // For TEST_FOREACH this field holds the loop's index, not a constant to compare with, so it is
  // left out.
  if (c->const_str && cmd_test_kind(c) != TEST_FOREACH) {
    put(out, " const=");
    put_value(out, c->const_str);
  }
  // The meaning depends on the test. A string comparison stores the length plus one, so 'abc'
  // gives len=4; a numeric comparison stores its operator, and a read into a variable stores the
  // form of the read.
  if (c->const_len) {
    put(out, " len=");
    put_int(out, c->const_len);
  }
  if (c->cond_expr) {
    put(out, " cond=");
    dump_node(out, c->cond_expr);
  }
  switch (c->type) {
    case C_EXPR:
      if (c->body.e.expr) {
        put(out, " expr=");
        dump_node(out, c->body.e.expr);
      }
      break;
    case C_IF:
    case C_NEXT: put_reference(out, "else", c->body.c.else_cmd); break;
    case C_CHAR_SWITCH:
    case C_NUM_SWITCH:
      put(out, " offset=");
      put_int(out, c->body.s.offset);
      put(out, " table=[");
      // max is the last valid slot, not the count, hence <=. Tests on 'a', 'b' and 'c' give offset
      // 96 and max 4: slots 1 to 3 are the letters, and slots 0 and 4 take whatever falls below or
      // above.
      for (int i = 0; i <= c->body.s.max; i++) {
        if (i) put(out, " ");
        CMD* t = c->body.s.table[i];
        if (!t) {
          put(out, "-");
        } else {
          put(out, t->type < 10 ? TYPE_NAMES[t->type] : "?");
          put(out, "@");
          put_int(out, t->line);
        }
      }
      put(out, "]");
      break;
    default: break;
  }
}

// Prints only each command's own line, so the body of a nested block or loop does not appear in
// this form.
void put_commands_inline(STRVAL* out, CMD* cmd) {
  put(out, "{");
  CMD* first = cmd;
  for (CMD* c = cmd; c;) {
    if (c != first) put(out, "; ");
    put_command_line(out, c);
    c = c->next;
    if (c == first) break;
  }
  put(out, "}");
}

void indent(STRVAL* out, int depth) {
  for (int i = 0; i < depth; i++) put(out, "  ");
}

}  // namespace

// Each nested list goes two levels deeper, because its "then:" or "continue:" heading takes the
// level between.
void dump_commands(STRVAL* out, CMD* cmd, int depth) {
  CMD* first = cmd;
  for (CMD* c = cmd; c;) {
    indent(out, depth);
    put_command_line(out, c);
    put(out, "\n");
    bool compound =
        c->type == C_IF || c->type == C_ELSE || c->type == C_BLOCK || c->type == C_WHILE;
    if (compound && c->body.c.then_cmd) {
      indent(out, depth + 1);
      put(out, "then:\n");
      dump_commands(out, c->body.c.then_cmd, depth + 2);
    }
    // The else command of a C_IF is not expanded here; put_command_line has already named it as a
    // reference.
    bool separate_else = c->type == C_BLOCK || (c->type == C_WHILE && !c->body.c.then_cmd);
    if (separate_else && c->body.c.else_cmd) {
      indent(out, depth + 1);
      put(out, "continue:\n");
      dump_commands(out, c->body.c.else_cmd, depth + 2);
    }
    c = c->next;
    // A loop's list can be a ring whose last command points back to the first, so the walk must
    // end there as well as at null.
    if (c == first) break;
  }
}

}  // namespace vesk
