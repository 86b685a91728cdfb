// Format bodies: picture lines cut into FORMLINE records, each followed by its values line.
#include <cstring>

#include "driver/memory.h"
#include "driver/state.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/formline.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "values/strval.h"

namespace vesk {

namespace {

NameBuffer values_name;

// The next line of the format: [*begin, *end) including its newline. False at the end of input.
bool next_format_line(char** begin, char** end) {
  if (lex.script_file) {
    if (!read_next_line()) return false;
  } else {
    if (lex.pos >= lex.buf_end) return false;
    count_line();
  }
  char* p = lex.pos;
  char* nl = static_cast<char*>(memchr(p, '\n', static_cast<size_t>(lex.buf_end - p)));
  char* e = nl ? nl + 1 : lex.buf_end;
  *begin = p;
  *end = e;
  if (!lex.script_file) lex.pos = e;
  return true;
}

// Puts the position back at the start of the line just read (the terminating "." line).
void leave_at(char* begin) {
  lex.pos = begin;
}

bool is_end_line(const char* p, const char* e) {
  if (p >= e || *p != '.') return false;
  p++;
  while (p < e && (*p == ' ' || *p == '\t')) p++;
  return p < e && *p == '\n' && p + 1 == e;
}

FORMLINE* append_record(FORMLINE*** tail) {
  FORMLINE* r = vesk::new_record<FORMLINE>();
  **tail = r;
  *tail = &r->next;
  return r;
}

// The field after `@` or `^` at s; returns the position after it.
char* read_field(FORMLINE* r, char* s, char* eol) {
  char* start = s;
  if (*s++ == '^') r->flags |= CONSUMING;
  int c = s < eol ? static_cast<unsigned char>(*s) : 0;
  if (s < eol) s++;
  switch (c) {
    case '*':
      r->kind = MULTI_LINE;
      s[-1] = '\0';
      s--;
      break;
    case '<':
      r->kind = ALIGN_LEFT;
      while (s < eol && *s == '<') s++;
      break;
    case '>':
      r->kind = ALIGN_RIGHT;
      while (s < eol && *s == '>') s++;
      break;
    case '|':
      r->kind = ALIGN_CENTRE;
      while (s < eol && *s == '|') s++;
      break;
    case '#':
    case '.':
      if (s + 1 < eol && s[0] == '.' && s[1] == '.') {
        r->kind = ALIGN_LEFT;
        break;
      }
      r->kind = NUMERIC;
      while (c == '#' && s < eol && *s == '#') s++;
      // A point right after the `@` starts the decimals at once (`@.##`).
      if (c == '.' || (s < eol && *s == '.')) {
        if (c == '#') s++;
        char* f = s;
        while (s < eol && *s == '#') s++;
        r->places = static_cast<uint16_t>(s - f);
        r->flags |= HAS_POINT;
      }
      break;
    default:
      r->kind = ALIGN_LEFT;
      if (c) s--;
      break;
  }
  if ((r->flags & CONSUMING) && s < eol && *s == '.') {
    r->flags |= ELLIPSIS;
    while (s < eol && *s == '.') s++;
  }
  r->width = static_cast<uint16_t>(s - start);
  return s;
}

// Cuts a picture line into records; returns the first field record, or null when it has none.
FORMLINE* cut_picture(char* s, char* eol, FORMLINE*** tail) {
  bool suppress = false, repeat = false;
  FORMLINE* first_field = nullptr;
  for (;;) {
    FORMLINE* r = append_record(tail);
    char* t = s;
    while (t < eol && *t != '@' && *t != '^') {
      if (*t == '~') {
        suppress = true;
        *t = ' ';
        if (t + 1 < eol && t[1] == '~') {
          repeat = true;
          t[1] = ' ';
        }
      }
      t++;
    }
    r->literal = mem_save_bytes(s, static_cast<uint32_t>(t - s));
    r->literal_length = static_cast<uint16_t>(t - s);
    s = t;
    if (s >= eol) {
      r->kind = LINE_END;
      if (suppress) r->flags |= DROP_BLANK;
      if (repeat) r->flags |= REPEAT_NONBLANK;
      return first_field;
    }
    s = read_field(r, s, eol);
    if (!first_field) first_field = r;
  }
}

bool starts_field_break(int c) {
  return c == '$' || c == '\'' || c == '"';
}

// A values line without commas: its fields, separated by spaces, tabs and `;`, become a list.
void split_values(STRVAL* out, char* s, char* eol) {
  bool reported = false;
  while (s < eol && is_space(*s)) s++;
  char* t = s;
  while (s < eol) {
    switch (*s) {
      case ' ':
      case '\t':
      case '\n':
      case ';':
        str_append_bytes(out, t, static_cast<uint32_t>(s - t));
        str_append_text(out, ",");
        while (s < eol && (is_space(*s) || *s == ';')) s++;
        t = s;
        break;
      case '$':
        str_append_bytes(out, t, static_cast<uint32_t>(s - t));
        t = s;
        s = scan_identifier(s, eol, &values_name, nullptr);
        str_append_bytes(out, t, static_cast<uint32_t>(s - t));
        t = s;
        if (s < eol && starts_field_break(*s)) str_append_text(out, ",");
        break;
      case '"':
      case '\'': {
        str_append_bytes(out, t, static_cast<uint32_t>(s - t));
        t = s;
        s++;
        while (s < eol && (*s != *t || s[-1] == '\\')) s++;
        if (s < eol) s++;
        str_append_bytes(out, t, static_cast<uint32_t>(s - t));
        t = s;
        if (s < eol && starts_field_break(*s)) str_append_text(out, ",");
        break;
      }
      default:
        if (!reported) report_error("Please use commas to separate fields");
        reported = true;
        t = ++s;
        break;
    }
  }
  if (t < eol) str_append_bytes(out, t, static_cast<uint32_t>(eol - t));
  // The end of the line ends the last field too.
  char last = out->text[out->length - 1];
  if (last != ',' && last != '(') str_append_text(out, ",");
}

// The values text of a picture line: "(" the fields ",$$);" for the run-time list parser.
STRVAL* values_text(char* s, char* eol) {
  char* line_end = eol > s && eol[-1] == '\n' ? eol - 1 : eol;
  STRVAL* out = str_new(static_cast<uint32_t>(eol - s) + 8);
  str_set_text(out, "(");
  size_t n = line_end > s ? static_cast<size_t>(line_end - s) : 0;
  if (n && memchr(s, ',', n)) {
    str_append_bytes(out, s, static_cast<uint32_t>(line_end - s));
    str_append_text(out, ",$$);");
  } else {
    split_values(out, s, line_end);
    str_append_text(out, "$$);");
  }
  out->u.parts = interp.values.cur_package;
  return out;
}

}  // namespace

FORMLINE* compile_format_body() {
  FORMLINE* head = nullptr;
  FORMLINE** tail = &head;
  char* s;
  char* eol;
  for (;;) {
    if (!next_format_line(&s, &eol)) {
      report_error("Format not terminated");
      return head;
    }
    if (is_end_line(s, eol)) {
      leave_at(s);
      return head;
    }
    if (*s == '#') continue;
    FORMLINE* field = cut_picture(s, eol, &tail);
    if (!field) continue;
    do {
      if (!next_format_line(&s, &eol)) {
        report_error("Format not terminated");
        return head;
      }
    } while (*s == '#');
    if (is_end_line(s, eol) && s[1] == '\n') {
      report_error("Missing values line");
      leave_at(s);
      return head;
    }
    field->values = values_text(s, eol);
    field->line = current_line();
  }
}

}  // namespace vesk
