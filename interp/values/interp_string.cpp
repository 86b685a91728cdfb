// Interpolated strings: compiling a string into a template and a list expression, and
// evaluating it with the case modifiers.
#include "values/interp_string.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// A growing byte buffer for the template and the source text being built.
struct Builder {
  char* text = nullptr;
  uint32_t length = 0;
  uint32_t size = 0;
  ~Builder() { mem_free(text); }
  void add(const char* p, uint32_t n) {
    if (length + n + 1 > size) {
      uint32_t wanted = (length + n + 1) * 2;
      if (wanted > BLOCK_LIMIT) wanted = length + n + 1;
      text = static_cast<char*>(text ? mem_realloc(text, wanted) : mem_alloc(wanted));
      size = wanted;
    }
    std::memcpy(text + length, p, n);
    length += n;
    text[length] = '\0';
  }
  void add(const char* p) { add(p, static_cast<uint32_t>(std::strlen(p))); }
  void add(char c) { add(&c, 1); }
  void cookie(char kind, char c) {
    char pair[3] = {'$', kind, c};
    add(pair, c ? 3 : 2);
  }
};

// The current package becomes the executing command's for a compilation, and comes back.
struct PackageScope {
  HASH* saved;
  PackageScope() : saved(interp.values.cur_package) {
    CMD* cmd = interp.exec.cur_cmd;
    if (cmd && cmd->symtab) interp.values.cur_package = cmd->symtab;
  }
  ~PackageScope() { interp.values.cur_package = saved; }
};

bool in_list(const char* list, char c) {
  return c && std::strchr(list, c);
}

// {2} {12} {2,} {2,5} {2,15}: a repetition count in a pattern, not a subscript. [p, end) is the
// content between the braces: one digit, then optionally a comma right after it, then digits.
bool is_repetition_count(const char* p, const char* end) {
  if (p >= end || !is_digit(*p)) return false;
  p++;
  if (p < end && *p == ',') p++;
  while (p < end && is_digit(*p)) p++;
  return p == end;
}

// Skips a quoted part of a subscript from its opening quote at p; returns the closing quote.
const char* skip_quoted(const char* p, const char* end) {
  char quote = *p++;
  while (p < end && *p != quote) {
    if (*p == '\\' && p + 1 < end) p++;
    p++;
  }
  if (p >= end) fatal("Unterminated string");
  return p;
}

// The end of the subscript that starts with the bracket at p.
const char* subscript_end(const char* p, const char* end) {
  int depth = 0;
  const char* q = p;
  do {
    char c = *q;
    bool after_dollar = q > p && q[-1] == '$';
    if ((c == '[' || c == ']') && !after_dollar) {
      depth += c == '[' ? 1 : -1;
    } else if (c == '{') {
      depth++;
    } else if (c == '}') {
      depth--;
    } else if ((c == '\'' || c == '"') && !after_dollar) {
      q = skip_quoted(q, end);
    }
    q++;
  } while (depth > 0 && q < end);
  if (depth > 0) fatal("Unmatched brackets in string");
  return q;
}

// Whether the symbol has the array (bracket '[') or hash ('{') a subscript would reach.
bool has_aggregate(STAB* s, char bracket) {
  if (!s) return false;
  return bracket == '[' ? stab_rec(s)->array != nullptr : stab_rec(s)->hash != nullptr;
}

// The compiled state of one string: its template and the source of its list expression.
struct Compiler {
  const char* exclusions;
  bool pattern;
  Builder tmpl;
  Builder source;
  bool case_seen = false;
  NameBuffer name{};
  ~Compiler() { mem_free(name.text); }

  // A backslash before one of the escapable characters, at s (the backslash).
  const char* escape(const char* s, const char* e) {
    char c = s[1];
    if (c == 'l' || c == 'L' || c == 'u' || c == 'U' || c == 'E') {
      tmpl.cookie(COOKIE_CASE, c);
      case_seen = c != 'E';
      return s + 2;
    }
    if (pattern && c != '@') {
      bool keep = true;
      if (c == '$' && s + 2 < e && !in_list(exclusions, s[2])) keep = false;
      if (keep) tmpl.add('\\');
    }
    tmpl.cookie(COOKIE_BYTE, c);
    return s + 2;
  }

  // An interpolation at s ("$" or "@" with at least one character after it). Returns where
  // the scan goes on; sets *literal when the "@" stays literal.
  const char* variable(const char* s, const char* e, bool* literal) {
    char sigil = *s;
    const char* id = s;
    if (sigil == '$' && s[1] == '#' && s + 2 < e && (is_alpha(s[2]) || s[2] == '_')) id = s + 1;
    char* reparse = nullptr;
    const char* after =
        scan_identifier(const_cast<char*>(id), const_cast<char*>(e), &name, &reparse);
    STAB* symbol = name.length ? stab_lookup(name.text, 0) : nullptr;
    char next = after < e ? *after : '\0';
    if (sigil == '@') {
      bool has = symbol && has_aggregate(symbol, next == '{' ? '{' : '[');
      if (!has) {
        *literal = true;
        return s + 1;
      }
    }
    tmpl.cookie(COOKIE_VALUE, 0);
    source.add(',');
    bool braced = s[1] == '{';
    const char* end_of = after;
    if (!braced && (next == '[' || next == '{') && has_aggregate(symbol, next)) {
      const char* sub_end = subscript_end(after, e);
      bool taken = true;
      if (pattern) {
        if (next == '{' && is_repetition_count(after + 1, sub_end - 1)) taken = false;
        if (next == '[' && bracket_is_class(after + 1, sub_end - 1)) taken = false;
      }
      if (taken) end_of = sub_end;
    }
    if (sigil == '@') source.add("join($\",");
    if (braced) {
      source.add(sigil);
      const char* open = s + 2;
      const char* close = after - 1;
      if (close > open) source.add(open, static_cast<uint32_t>(close - open));
    } else {
      source.add(s, static_cast<uint32_t>(end_of - s));
    }
    if (sigil == '@') source.add(')');
    return end_of;
  }

  void run(const char* s, const char* e) {
    const char* t = s;
    auto flush = [&](const char* upto) {
      if (upto > t) tmpl.add(t, static_cast<uint32_t>(upto - t));
    };
    while (s < e) {
      char c = *s;
      if (c == '\\' && s + 1 < e && in_list("$@[{\\]}lLuUE", s[1])) {
        flush(s);
        s = t = escape(s, e);
        continue;
      }
      if (c == '$' && pattern && s + 1 < e && in_list(exclusions, s[1])) {
        flush(s);
        tmpl.cookie(COOKIE_BYTE, '$');
        tmpl.add(s[1]);
        s = t = s + 2;
        continue;
      }
      if ((c == '@' || c == '$') && s + 1 < e) {
        flush(s);
        bool literal = false;
        const char* next = variable(s, e, &literal);
        if (literal) {
          tmpl.add('@');
        }
        s = t = next;
        continue;
      }
      s++;
    }
    // A literal "$" at the very end stays itself only as the template's last character; a
    // closing case cookie after it would make it start a cookie.
    if (case_seen && e > t && e[-1] == '$') {
      flush(e - 1);
      tmpl.cookie(COOKIE_BYTE, '$');
    } else {
      flush(e);
    }
    if (case_seen) tmpl.cookie(COOKIE_CASE, 'E');
  }
};

// The case modifiers applied while a template is copied.
struct CaseState {
  int32_t start = -1;
  bool upper_first = false;
  bool lower_first = false;
  bool upper_all = false;
  bool lower_all = false;

  void cookie(STRVAL* result, char letter) {
    if (start >= 0 && result->length >= static_cast<uint32_t>(start)) {
      char* p = result->text + start;
      char* end = result->text + result->length;
      if (lower_all) {
        lower_range(p, end);
      } else if (upper_all) {
        upper_range(p, end);
      }
      if (p < end) {
        if (upper_first) {
          upper_range(p, p + 1);
        } else if (lower_first) {
          lower_range(p, p + 1);
        }
      }
      upper_first = lower_first = false;
    }
    start = result->length;
    switch (letter) {
      case 'u':
        upper_first = true;
        lower_first = false;
        break;
      case 'l':
        lower_first = true;
        upper_first = false;
        break;
      case 'U':
        upper_all = true;
        lower_all = false;
        break;
      case 'L':
        lower_all = true;
        upper_all = false;
        break;
      default:
        upper_first = lower_first = upper_all = lower_all = false;
        start = -1;
        break;
    }
  }
};

}  // namespace

namespace {

// The compiler's state around a parse of interpolated text: the lexer (with buffers of its own
// for the parse), the compiler registers, the current command, the in-eval count and the
// debugger flag are kept and put back, whether the parse ends normally or by a fatal error.
struct ParseScope {
  Lexer lexer;
  FrontState front;
  CMD* cmd;
  uint16_t compile_line;
  int eval_count;
  bool debugger;
  bool compiling_string;
  int loop_top;

  ParseScope()
      : lexer(lex),
        front(interp.front),
        cmd(interp.exec.cur_cmd),
        compile_line(interp.settings.compile_cmd ? interp.settings.compile_cmd->line : 0),
        eval_count(interp.settings.eval_count),
        debugger(interp.settings.debugger),
        compiling_string(interp.front.compiling_string),
        loop_top(interp.exec.loop_top) {
    lex.line_buffer = str_new(0);
    lex.token = NameBuffer{};
    lex.sub_name = nullptr;
  }
  ~ParseScope() {
    str_release(lex.line_buffer);
    mem_free(lex.token.text);
    str_release(lex.sub_name);
    lex = lexer;
    interp.front = front;
    interp.exec.cur_cmd = cmd;
    if (interp.settings.compile_cmd) interp.settings.compile_cmd->line = compile_line;
    interp.settings.eval_count = eval_count;
    interp.settings.debugger = debugger;
    interp.front.compiling_string = compiling_string;
    loop_pop_to(loop_top);
  }
};

// The statement a parse of "(...);" gives must be one plain statement over a list.
ARG* list_of_statement(CMD* cmd) {
  ARG* expr = nullptr;
  if (cmd && cmd->type == C_EXPR) expr = cmd->body.e.expr ? cmd->body.e.expr : cmd->cond_expr;
  if (!cmd || cmd->type != C_EXPR || cmd->next || !expr || arg_op(expr) != O_LIST) {
    fatal("panic: error in parselist %d %x %d", cmd ? cmd->type : 0, cmd && cmd->next ? 1 : 0,
          expr ? arg_op(expr) : -1);
  }
  if (cmd->body.e.expr == expr) {
    cmd->body.e.expr = nullptr;
  } else {
    cmd->cond_expr = nullptr;
  }
  free_command_list(cmd);
  return expr;
}

}  // namespace

ARG* parse_list(STRVAL* text) {
  CMD* root = nullptr;
  bool failed = false;
  bool raised = false;
  {
    ParseScope scope;
    Settings& settings = interp.settings;
    uint16_t line = scope.cmd ? scope.cmd->line : 0;
    settings.debugger = false;
    // Syntax errors go to $@ instead of standard error while an eval is counted.
    settings.eval_count++;
    interp.front.compiling_string = true;
    if (!interp.sym.eval_error) interp.sym.eval_error = stab_lookup("@", 1);
    loop_push("_EVAL_", -1);
    if (settings.compile_cmd) {
      settings.compile_cmd->line = line;
      interp.exec.cur_cmd = settings.compile_cmd;
    }
    lexer_from_text(str_text(text), text->length);
    eval_root = nullptr;
    try {
      failed = !parse_program();
    } catch (FatalError&) {
      // The error is raised again, outside the parse, with its message.
      failed = raised = true;
    }
    root = eval_root;
    eval_root = nullptr;
  }
  if (raised) fatal("%s", str_text(stab_scalar(interp.sym.eval_error)));
  if (failed) {
    if (root) free_command_list(root);
    fatal("Invalid component in string or format");
  }
  return list_of_statement(root);
}

void interp_compile(STRVAL* value, const char* exclusions) {
  PackageScope package;
  Compiler c;
  c.exclusions = exclusions ? exclusions : "";
  c.pattern = *c.exclusions != '\0';
  const char* s = str_text(value);
  c.run(s, s + value->length);
  ARG* parts = nullptr;
  if (c.source.length) {
    c.source.text[0] = '(';
    c.source.add(",$$);");
    STRVAL* text = str_make(c.source.text, c.source.length);
    str_make_temp(text);
    parts = parse_list(text);
    // The added `$$` element is never evaluated.
    parts[0].len = static_cast<uint16_t>(parts[0].len - 1);
  }
  str_set_bytes(value, c.tmpl.text ? c.tmpl.text : "", c.tmpl.length);
  value->flags |= INTERP;
  value->num_ok = 0;
  value->u.parts = parts;
}

STRVAL* interp_string(STRVAL* result, STRVAL* value, int sp, const char* exclusions) {
  if (result == &str_undef) return nullptr;
  if (!(value->flags & INTERP)) interp_compile(value, exclusions);
  int next = sp + 1;
  int top = sp;
  if (value->u.parts) {
    top = evaluate(static_cast<ARG*>(value->u.parts), LIST_CONTEXT, sp);
    if (jump_pending()) return result;
  }
  STRVAL** base = stack_base();
  const char* p = value->text;
  const char* end = p + value->length;
  // One allocation for the whole text: the template's bytes bound the literal part.
  uint32_t room = value->length;
  for (int i = next; i <= top; i++) room += str_length(base[i]);
  str_grow(result, room + 1);
  str_set_text(result, "");
  CaseState cases;
  while (p < end) {
    const char* dollar =
        static_cast<const char*>(std::memchr(p, '$', static_cast<size_t>(end - p)));
    if (!dollar || dollar + 1 == end) {
      str_append_bytes(result, p, static_cast<uint32_t>(end - p));
      break;
    }
    if (dollar > p) str_append_bytes(result, p, static_cast<uint32_t>(dollar - p));
    switch (dollar[1]) {
      case COOKIE_VALUE:
        if (next <= top) str_append_shown(result, base[next++]);
        p = dollar + 2;
        break;
      case COOKIE_BYTE:
        if (dollar + 2 < end) str_append_bytes(result, dollar + 2, 1);
        p = dollar + 3;
        break;
      case COOKIE_CASE:
        cases.cookie(result, dollar + 2 < end ? dollar[2] : 'E');
        p = dollar + 3;
        break;
      default: fatal("panic: unknown interp cookie\n");
    }
  }
  return result;
}

bool bracket_is_class(const char* p, const char* end) {
  int weight = 2;
  unsigned char seen[256] = {};
  if (p < end) {
    if (*p == '^') {
      weight += 150;
    } else if (*p == '$') {
      weight -= 3;
    }
    if (is_digit(*p)) {
      if (p + 1 == end) {
        weight -= 100;
      } else if (is_digit(p[1]) && p + 2 == end) {
        weight -= 10;
      }
    }
  }
  NameBuffer name{};
  unsigned char prev = 0;
  for (const char* q = p; q < end; q++) {
    unsigned char c = static_cast<unsigned char>(*q);
    unsigned char next = q + 1 < end ? static_cast<unsigned char>(q[1]) : 0;
    unsigned char counted = c;
    if (c == '&' || c == '$') {
      weight -= seen[c] * 10;
      if (is_word_char(next)) {
        const char* after =
            scan_identifier(const_cast<char*>(q), const_cast<char*>(end), &name, nullptr);
        weight -= name.length && stab_lookup(name.text, 0) ? 100 : 10;
        seen[c]++;
        prev = c;
        q = after;  // the character right after the name is skipped
        if (q >= end) break;
        continue;
      }
      if (c == '$' && next && in_list("[#!%*<>()-=", static_cast<char>(next))) {
        bool last = q + 2 >= end;
        weight -= last || in_list("])} =", q[2]) ? 10 : 1;
      }
    } else if (c == '\\') {
      counted = 254;
      if (!next) {
        weight += 100;
      } else if (in_list("wds", static_cast<char>(next))) {
        weight += 100;
      } else if (seen[uint8_t{'\''}] || seen[uint8_t{'"'}]) {
        weight += 1;
      } else if (in_list("rnftb", static_cast<char>(next))) {
        weight += 40;
      } else if (is_digit(next)) {
        weight += 40;
        while (q + 1 < end && is_digit(q[1])) q++;
      }
    } else {
      if (c == '-') {
        if (prev < next || next == '\\') {
          if (prev == 0 || in_list("aA01! ", static_cast<char>(prev))) weight += 30;
          if (next && in_list("zZ79~", static_cast<char>(next))) weight += 30;
        } else {
          weight -= 1;
        }
      }
      const char* token_end = nullptr;
      if (is_alpha(c) && is_alpha(next)) {
        token_end = scan_word(const_cast<char*>(q), const_cast<char*>(end), &name);
        if (is_keyword(name.text)) weight -= 150;
      }
      if (c == prev + 1) weight += 5;
      weight -= seen[c];
      if (token_end) {
        seen[counted]++;
        prev = c;
        q = token_end;  // the character right after the word is skipped
        if (q >= end) break;
        continue;
      }
    }
    seen[counted]++;
    prev = c;
  }
  mem_free(name.text);
  return weight >= 0;
}

}  // namespace vesk
