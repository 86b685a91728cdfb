// Pattern operators: m//, ??, s/// and tr/// (y///), the pattern record's constant prefix and
// must-have string, and the translation table.
#include <cstring>

#include "builtins/trans.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "front/spat.h"
#include "regex/regexp.h"
#include "values/interp_string.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// Turns the text of pattern operators into nodes left in lex.value.arg. A pattern is first
// collected up to its delimiter in a shared scratch string and searched for variables: a text that
// has one is kept in an ITEM node for compiling at run time, while a constant text is compiled at
// once. For constant patterns a pre-check string is chosen too, and the prefix scan has to run
// before promote_must_have, which weighs that prefix against the strings the compiled program
// offers. Transliterations take another path: two lists are read and become a translation table.
STRVAL* pattern_text;  // scratch: the text of the pattern being scanned
NameBuffer name_buffer;

// Each call empties and returns the same string, so a text needed beyond the next read_pattern
// must be copied first, as scan_substitution does.
STRVAL* scratch() {
  if (!pattern_text) pattern_text = str_new(80);
  str_set_text(pattern_text, "");
  return pattern_text;
}

ARG* default_subject() {
  return symbol_operand(A_STAB, interp.sym.underscore);
}

// Reads a pattern up to delim into the scratch text; null when the delimiter is missing.
char* read_pattern(char* from, int delim) {
  char* end = lex.buf_end;
  STRVAL* text = scratch();
  char* q = const_cast<char*>(str_append_until(text, from, end, delim, PATTERN_KEEP));
  if (q >= end) return nullptr;
  // Without a script file the whole text is already in the buffer, so newlines inside the pattern
  // are counted here to keep line numbers right.
  if (!lex.script_file)
    for (char* s = from; s < q; s++)
      if (*s == '\n') count_line();
  return q + 1;
}

// The first variable reference of a pattern text, skipping backslash pairs; null when none.
const char* find_variable(const char* t, const char* e) {
  // A `$` at the end or before `|` or `)` is an end anchor, not a variable. So `a$|b` yields null,
  // while `\$x$y` yields the position of `$y`, the first `$` being skipped with its backslash.
  for (const char* s = t; s < e; s++) {
    if (*s == '\\') {
      s++;
      continue;
    }
    if (*s == '@') return s;
    if (*s == '$' && s + 1 < e && s[1] != '\0' && s[1] != '|' && s[1] != ')') return s;
  }
  return nullptr;
}

bool is_global_array(const char* name) {
  return !strcmp(name, "ARGV") || !strcmp(name, "ENV") || !strcmp(name, "SIG") ||
         !strcmp(name, "INC");
}

// A pattern with variables is compiled at run time; the symbols it names exist from now on.
void make_runtime(SPAT* spat, const char* t, const char* e, const char* first) {
  // The text is stored uncompiled as an ITEM operand marked DOUBLE_IS_PATTERN, and spat->regexp
  // stays unset.
  ARG* item = empty_node(1);
  item[0].type = O_ITEM;
  item[1].type = A_DOUBLE;
  item[1].len = DOUBLE_IS_PATTERN;
  item[1].ptr.str = str_make(t, static_cast<uint32_t>(e - t));
  if (e == t) str_set_text(item[1].ptr.str, "");
  spat->runtime = item;
  char* end = const_cast<char*>(e);
  // Starts at the first variable, since nothing before it can name a symbol. For `@name` a symbol
  // is made only if the name is one of the four global arrays; otherwise the name is just stepped
  // over.
  for (char* s = const_cast<char*>(first); s < end;) {
    if (*s == '\\') {
      s += 2;
      continue;
    }
    if (*s == '$' && s + 1 < end && s[1] != '|' && s[1] != ')' && s[1] != '\0') {
      s = scan_identifier(s, end, &name_buffer, nullptr);
      stab_lookup(name_buffer.text, 1);
      continue;
    }
    if (*s == '@') {
      s = scan_identifier(s, end, &name_buffer, nullptr);
      if (is_global_array(name_buffer.text)) stab_array(stab_lookup(name_buffer.text, 1));
      continue;
    }
    s++;
  }
}

void compile_text(SPAT* spat, const STRVAL* text) {
  unsigned flags = (spat->flags & SPAT_FOLD) ? unsigned{COMPILE_FOLD} : 0u;
  if (lex.study_count) flags |= COMPILE_STUDIED;
  spat->regexp = compile_pattern(text->text, text->text + text->length, flags);
}

// A constant pattern: its pre-check string and its compiled program.
void compile_match(SPAT* spat, const STRVAL* text) {
  bool fold = spat->flags & SPAT_FOLD;
  // The snapshot lets the fold case below undo const_str, const_len and the flags together.
  SPAT before = *spat;
  set_constant_prefix(spat, text->text, text->length);
  // Both flags mean the pattern is one plain string that may occur anywhere, such as `foo`. The
  // search table can honour folding, so the prefix is kept even under `i`, and there is no better
  // string left to promote.
  if ((spat->flags & (SPAT_WHOLE | SPAT_FLOATING)) == (SPAT_WHOLE | SPAT_FLOATING)) {
    compile_for_search(spat->const_str, fold);
    compile_text(spat, text);
    return;
  }
  if (fold) {
    // A folded match cannot use the exact prefix.
    str_release(spat->const_str);
    *spat = before;
  }
  if (spat->const_str) compile_for_search(spat->const_str, false);
  compile_text(spat, text);
  promote_must_have(spat);
}

// Constant means independent of the match, not free of variables: `$name` passes, but `$&`, `$1`
// and `${1}` fail because their value changes with each match. An escaped `\$1` passes as well.
bool is_constant_replacement(const ARG* item) {
  if (arg_op(item) != O_ITEM) return false;
  int kind = arg_kind(item, 1);
  if (kind == A_SINGLE) return true;
  if (kind != A_DOUBLE) return false;
  const STRVAL* v = item[1].ptr.str;
  const char* t = v->text;
  const char* e = t + v->length;
  for (const char* s = t; s < e; s++) {
    if (*s == '\\') {
      s++;
      continue;
    }
    if (*s != '$' || s + 1 >= e) continue;
    int c = static_cast<unsigned char>(s[1]);
    if (c && strchr("`'&+0123456789", c)) return false;
    if (c == '{' && s + 2 < e && is_digit(s[2])) return false;
  }
  return true;
}

// The `e` modifier: the replacement is code, evaluated for each substitution.
ARG* evaluated_replacement(ARG* repl) {
  // The text becomes single-quoted so that its variables are left for the evaluated code rather
  // than interpolated beforehand.
  if (arg_op(repl) == O_ITEM && arg_kind(repl, 1) == A_DOUBLE)
    repl[1].type = static_cast<uint16_t>((repl[1].type & ~A_KIND_MASK) | A_SINGLE);
  bool constant = arg_op(repl) == O_ITEM && arg_kind(repl, 1) == A_SINGLE;
  return new_node(constant ? O_EVALONCE : O_EVAL, 2, repl, nullptr);
}

char* substitution_modifiers(char* s, SPAT* spat) {
  char* end = lex.buf_end;
  for (; s < end; s++) {
    switch (*s) {
      case 'e':
        // Each further `e` wraps the previous result. With `ee` on a plain text the first gives
        // O_EVALONCE around the ITEM; the second sees a node that is no ITEM and puts O_EVAL
        // around it.
        spat->replacement = evaluated_replacement(spat->replacement);
        spat->flags &= static_cast<uint16_t>(~SPAT_CONST);
        continue;
      case 'g': spat->flags |= SPAT_GLOBAL; continue;
      case 'i':
        spat->flags |= SPAT_FOLD;
        lex.fold_seen = true;
        // An anchored prefix is compared exactly and is useless under folding, so `^foo` loses it.
        // A floating one stays, because scan_substitution builds its search table after the
        // modifiers are known.
        if (!(spat->flags & SPAT_FLOATING)) {
          str_release(spat->const_str);
          spat->const_str = nullptr;
          spat->const_len = 0;
        }
        continue;
      case 'o': spat->flags |= SPAT_KEEP; continue;
      default: return s;
    }
  }
  return s;
}

// A list of tr/// read by the string scanner: its text (the item is released).
char* read_trans_list(char* p, STRVAL** text) {
  char* after = scan_string(p, SCAN_TRANS);
  ARG* item = lex.value.arg;
  STRVAL* v = item[1].ptr.str;
  *text = str_make(v->text ? v->text : "", v->length);
  if (!v->length) str_set_text(*text, "");
  free_node(item);
  return after;
}

}  // namespace

char* scan_pattern(char* p) {
  char* end = lex.buf_end;
  lex.value.arg = nullptr;
  int delim = *p;
  char* from = p + 1;
  if (delim == 'm') {
    if (p + 1 >= end) {
      report_error("Search pattern not terminated");
      return end;
    }
    // After `m` the next character is the delimiter, whatever it is; `/` and `?` are delimiters
    // themselves.
    delim = static_cast<unsigned char>(p[1]);
    from = p + 2;
  }
  SPAT* spat = new_spat();
  if (delim == '?') spat->flags |= SPAT_ONCE;
  char* s = read_pattern(from, delim);
  if (!s) {
    report_error("Search pattern not terminated");
    free_pattern(spat);
    return end;
  }
  for (; s < end; s++) {
    if (*s == 'i') {
      spat->flags |= SPAT_FOLD;
      lex.fold_seen = true;
    } else if (*s == 'o') {
      spat->flags |= SPAT_KEEP;
    } else if (*s == 'g') {
      spat->flags |= SPAT_GLOBAL;
    } else {
      break;
    }
  }
  STRVAL* text = pattern_text;
  const char* t = text->text;
  const char* e = t + text->length;
  // Single quotes as delimiter turn variables off, so such a pattern is compiled now even if it
  // contains `$x`.
  const char* var = delim == '\'' ? nullptr : find_variable(t, e);
  HeldPattern held{spat};  // a compile error in an eval releases it
  if (var)
    make_runtime(spat, t, e, var);
  else
    compile_match(spat, text);
  lex.value.arg = match_node(O_MATCH, default_subject(), held.let_go());
  return s;
}

char* scan_substitution(char* p) {
  char* end = lex.buf_end;
  lex.value.arg = nullptr;
  if (p >= end) {
    report_error("Substitution pattern not terminated");
    return end;
  }
  SPAT* spat = new_spat();
  char* middle = read_pattern(p + 1, static_cast<unsigned char>(*p));
  if (!middle) {
    report_error("Substitution pattern not terminated");
    free_pattern(spat);
    return end;
  }
  HeldPattern held{spat};  // released if the replacement or the compilation fails in an eval
  // A private copy, because the text is used again after the replacement has been scanned and the
  // scratch string is shared.
  HeldValue held_text{str_dup(pattern_text)};
  STRVAL* text = held_text.value;
  const char* t = text->text;
  const char* e = t + text->length;
  const char* var = find_variable(t, e);
  if (var)
    make_runtime(spat, t, e, var);
  else
    set_constant_prefix(spat, t, text->length);
  // The middle delimiter closes the pattern and opens the replacement, so the scan restarts on it,
  // one before the returned position.
  char* s = scan_string(middle - 1, SCAN_REPLACEMENT);
  spat->replacement = lex.value.arg;
  if (is_constant_replacement(spat->replacement)) spat->flags |= SPAT_CONST;
  s = substitution_modifiers(s, spat);
  // Table and program are both built only here, since `i` follows the replacement and affects
  // both.
  if (spat->const_str && (spat->flags & SPAT_FLOATING))
    compile_for_search(spat->const_str, spat->flags & SPAT_FOLD);
  if (!var) {
    compile_text(spat, text);
    promote_must_have(spat);
  }
  lex.value.arg = match_node(O_SUBST, default_subject(), held.let_go());
  return s;
}

char* scan_transliteration(char* p) {
  char* end = lex.buf_end;
  lex.value.arg = nullptr;
  if (p >= end) {
    report_error("Translation pattern not terminated");
    return end;
  }
  STRVAL* from = nullptr;
  STRVAL* to = nullptr;
  char* s = read_trans_list(p, &from);
  // From here until let_go the guard owns the first list; afterwards both lists are released by
  // hand once the table is built.
  HeldValue held_from{from};  // released if the second list fails in an eval
  s = read_trans_list(s - 1, &to);
  held_from.let_go();
  bool complement = false, del = false, squash = false;
  // The end is fetched again because scan_string may have read further lines and changed the
  // buffer.
  for (end = lex.buf_end; s < end; s++) {
    if (*s == 'c')
      complement = true;
    else if (*s == 'd')
      del = true;
    else if (*s == 's')
      squash = true;
    else
      break;
  }
  uint16_t flags = 0;
  int16_t* table = build_translation_table(from->text, from->length, to->text, to->length,
                                           complement, del, squash, &flags);
  str_release(from);
  str_release(to);
  ARG* node = lvalue(new_node(O_TRANS, 2, default_subject(), nullptr));
  // The second operand carries the table pointer instead of an expression, with the table's flags
  // in len. Its kind is A_NULL so that it is not taken for an ordinary operand.
  node[2].type = static_cast<uint16_t>((node[2].type & ~A_KIND_MASK) | A_NULL);
  node[2].ptr.table = table;
  node[2].len = flags;
  lex.value.arg = node;
  return s;
}

void set_constant_prefix(SPAT* spat, const char* text, uint32_t length) {
  const char* e = text + length;
  // Alternatives share no certain prefix. The test is coarse: even an escaped `\|` gives up the
  // prefix, which costs only the pre-check.
  if (memchr(text, '|', length)) return;
  const char* p = text;
  bool anchored = p < e && *p == '^';
  if (anchored) p++;
  STRVAL* prefix = str_new(length);
  char* d = str_grow(prefix, length + 1);
  uint32_t n = 0;
  while (p < e) {
    int c = static_cast<unsigned char>(*p);
    if (strchr("$()+.[^|", c) && c) break;
    if (c == '{' && p + 1 < e && is_digit(p[1])) break;
    const char* next = p + 1;
    if (c == '\\') {
      if (p + 1 >= e) break;
      int x = static_cast<unsigned char>(p[1]);
      if (x && strchr("wWbB0123456789sSdDlLuUExc", x)) break;
      switch (x) {
        case 'n': c = '\n'; break;
        case 't': c = '\t'; break;
        case 'f': c = '\f'; break;
        case 'r': c = '\r'; break;
        case 'e': c = 27; break;
        case 'a': c = 7; break;
        default: c = x; break;
      }
      next = p + 2;
    }
    // A character that may occur zero times cannot be required. `ab*c` stops at `b` and gives "a",
    // whereas `ab+c` gives "ab", since `+` needs one `b` and ends the scan on the next round.
    if (next < e &&
        (*next == '*' || *next == '?' || (*next == '{' && next + 1 < e && next[1] == '0')))
      break;
    d[n++] = static_cast<char>(c);
    p = next;
  }
  if (n == 0) {
    str_release(prefix);
    return;
  }
  str_set_bytes(prefix, nullptr, n);
  spat->const_str = prefix;
  spat->const_len = static_cast<uint16_t>(n);
  // Reaching the end means that nothing but literals was seen: `^a\.b` gives "a.b" with length 3,
  // WHOLE set and FLOATING clear.
  if (p >= e) spat->flags |= SPAT_WHOLE;
  if (!anchored) spat->flags |= SPAT_FLOATING;
}

void promote_must_have(SPAT* spat) {
  REGEXP* rx = spat->regexp;
  if (!rx) return;
  // With no prefix, the start literal serves if it has no must-have rival or the match is
  // anchored. An anchored folded pattern gets none, as its comparison would be exact.
  if (!spat->const_str && rx->start_literal && (!rx->must_string || (rx->anchor & ANCHORED))) {
    if (!(rx->anchor & ANCHORED))
      spat->flags |= SPAT_FLOATING;
    else if (spat->flags & SPAT_FOLD)
      return;
    spat->const_str = str_dup(rx->start_literal);  // with its (folded) search table
    return;
  }
  if (!rx->must_string) return;
  // Equal strings need only one check. A floating prefix gives way to must_string, which the last
  // step then moves in; an anchored prefix is stricter and stays.
  if (spat->const_str && str_equal(spat->const_str, rx->must_string)) {
    if (spat->flags & SPAT_FLOATING) {
      str_release(spat->const_str);
      spat->const_str = nullptr;
    } else {
      str_release(rx->must_string);
      rx->must_string = nullptr;
      return;
    }
  }
  // A longer floating string rejects more subjects: "hello" replaces a floating "ab", but never an
  // anchored prefix. The string moves from the program to the pattern, so rx->must_string is
  // cleared to keep a single owner.
  if (!spat->const_str ||
      ((spat->flags & SPAT_FLOATING) && spat->const_str->length < rx->must_string->length)) {
    str_release(spat->const_str);
    spat->const_str = rx->must_string;
    rx->must_string = nullptr;
    spat->flags |= SPAT_FLOATING;
  }
}

}  // namespace vesk
