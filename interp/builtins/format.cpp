// Formats at run time: values lines compiled on first use, report records filled field by
// field, pages with their top-of-page format, and the write operator.
#include "builtins/format.h"

#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/formline.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/interp_string.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// ---- compiling a values line ----

// Puts the current command's line back however the compilation ends (an error caught by an
// eval included).
struct LineKeeper {
  CMD* cmd;
  uint16_t line;
  ~LineKeeper() {
    if (cmd) cmd->line = line;
  }
};

// Releases the values text and the parsed list however the compilation ends.
struct ValuesKeeper {
  STRVAL* text = nullptr;
  ARG* list = nullptr;
  ~ValuesKeeper() {
    free_node(list);
    if (text) str_release(text);
  }
};

bool assignable_kind(uint16_t kind) {
  return kind == A_STAB || kind == A_EXPR || kind == A_ARYSTAB;
}

// The checks of the whole line come before any field takes its expression, so a line with an
// error is left as it was.
void check_field_count(FORMLINE* first, ARG* list) {
  int elements = arg_count(list) - 1;  // the last one is the $$ placeholder
  FORMLINE* r = first;
  for (int i = 1; i <= elements; i++) {
    if (!r || r->kind == LINE_END) fatal("Too many field values");
    if ((r->flags & CONSUMING) && !assignable_kind(arg_kind(list, i))) {
      fatal("^ field requires scalar lvalue");
    }
    r = r->next;
  }
  if (r && r->kind != LINE_END) fatal("Not enough field values");
}

// A ^ field's operand becomes an assignment target: the variable itself, a created element.
void make_assignable(ARG& a) {
  switch (a.type & A_KIND_MASK) {
    case A_STAB: a.type = A_LVAL; break;
    case A_ARYSTAB: a.type = A_LARYSTAB; break;
    default: {
      a.type = A_LEXPR;
      ARG* child = a.ptr.arg;
      if (arg_op(child) == O_AELEM) child[0].type = O_LAELEM;
      if (arg_op(child) == O_HELEM) child[0].type = O_LHELEM;
      break;
    }
  }
}

// Element i of the list moves into an ITEM node of its own, evaluated in scalar context.
ARG* take_element(ARG* list, int i, bool consuming) {
  ARG* item = empty_node(1);
  item[0].type = O_ITEM;
  item[1] = list[i];
  item[1].flags &= static_cast<uint16_t>(~LIST_OK);
  item[1].type &= static_cast<uint16_t>(~DONT_EVAL);
  if (consuming) make_assignable(item[1]);
  list[i].type = A_NULL;
  list[i].ptr.arg = nullptr;
  return item;
}

// ---- filling a record ----

// The state of one filling: the record, the first record of the picture line being formatted,
// whether a ^ field of this pass took text from its value, and the break characters.
struct Filling {
  OutputRecord* rec;
  FORMLINE* line_start;
  bool pass_consumed;
  bool repeating;  // this pass repeats a ~~ line
  int sp;
  bool breaks[256];
};

// Makes room for n more bytes and the NUL, counting in 32 bits.
void reserve(OutputRecord* rec, uint32_t n) {
  uint64_t want = static_cast<uint64_t>(rec->length) + n + 1;
  if (want > RECORD_LIMIT) fatal("Format record too long");
  if (want <= rec->buffer_size) return;
  uint64_t grown = static_cast<uint64_t>(rec->buffer_size) * 2;
  if (grown < want) grown = want;
  if (grown < 128) grown = 128;
  if (grown > RECORD_LIMIT) grown = RECORD_LIMIT;
  mem_grow(&rec->buffer, &rec->buffer_size, static_cast<uint32_t>(grown));
}

void append(OutputRecord* rec, const char* p, uint32_t n) {
  reserve(rec, n);
  std::memcpy(rec->buffer + rec->length, p, n);
  rec->length += n;
}

void append_spaces(OutputRecord* rec, uint32_t n) {
  reserve(rec, n);
  std::memset(rec->buffer + rec->length, ' ', n);
  rec->length += n;
}

// Removes spaces and tabs from the end of the output, never before its start.
void strip_trailing_blanks(OutputRecord* rec) {
  while (rec->length > 0 &&
         (rec->buffer[rec->length - 1] == ' ' || rec->buffer[rec->length - 1] == '\t')) {
    rec->length--;
  }
}

bool line_is_blank(const OutputRecord* rec) {
  return rec->length == 0 || rec->buffer[rec->length - 1] == '\n';
}

// Takes back the line being built (its text since the last newline).
void drop_line(OutputRecord* rec) {
  while (rec->length > 0 && rec->buffer[rec->length - 1] != '\n') rec->length--;
}

// The newline of a picture line: trailing blanks go, then the ~ and ~~ rules decide whether the
// line stays and what comes next. False when the line was dropped (nothing more of the literal
// is written). A ~~ line is formatted again while its ^ fields take text from their values; a
// repeated pass that took nothing is dropped like a blank line, so the repetition always ends.
bool end_line(Filling& fl, FORMLINE* r, FORMLINE** following) {
  strip_trailing_blanks(fl.rec);
  bool repeat = false;
  if (r->flags & DROP_BLANK) {
    if (line_is_blank(fl.rec) || (fl.repeating && !fl.pass_consumed)) {
      drop_line(fl.rec);
      fl.rec->line_count--;
      fl.line_start = r->next;
      fl.pass_consumed = fl.repeating = false;
      return false;
    }
    repeat = (r->flags & REPEAT_NONBLANK) && fl.pass_consumed;
  }
  if (repeat) {
    *following = fl.line_start;
  } else {
    fl.line_start = r->next;
  }
  fl.repeating = repeat;
  fl.pass_consumed = false;
  append(fl.rec, "\n", 1);
  return true;
}

// The literal text of r up to its NUL, with the line-end rules at a newline.
void append_literal(Filling& fl, FORMLINE* r, FORMLINE** following) {
  const char* p = r->literal;
  if (!p) return;
  const char* end = p + strnlen(p, r->literal_length);
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl : end;
    append(fl.rec, p, static_cast<uint32_t>(stop - p));
    if (!nl) return;
    if (!end_line(fl, r, following)) return;
    p = nl + 1;
  }
}

// The field's value (slot sp + 1 after evaluating its expression), or null when the expression
// left a jump pending.
STRVAL* field_value(Filling& fl, FORMLINE* r) {
  evaluate(r->value_expr, SCALAR_CONTEXT, fl.sp);
  if (jump_pending()) return nullptr;
  return stack_base()[fl.sp + 1];
}

// The text a value shows in a field; a symbol entry shows as "*package'name". A ^ field may
// change the value only when it is a plain one (not shared, not a symbol entry, not a marker
// of a whole array or hash); a symbol entry's text is a scratch copy.
STRVAL* shown_value(STRVAL* v, bool* writable) {
  static STRVAL* entry_name;
  *writable = v != &str_undef && v != &str_yes && v != &str_no &&
              (v->state == STATE_NORMAL || v->state == STATE_ADVANCED);
  if (!is_stab(v)) {
    str_text(v);
    *writable = *writable && (v->flags & TEXT_OK) && v->text;
    return v;
  }
  *writable = false;
  if (!entry_name) entry_name = str_new(32);
  STRVAL* full = str_new(32);
  // A copy of an entry names it through its key; only the entry itself holds a record.
  stab_full_name(full, v->link->u.owner);
  str_set_text(entry_name, "*");
  str_append_value(entry_name, full);
  str_release(full);
  return entry_name;
}

bool is_white(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Whether the literal after the field starts the end of its line (no padding is written then).
bool line_ends_after(const FORMLINE* r) {
  return r->next && r->next->literal && r->next->literal[0] == '\n';
}

// A text field's scan: how much of the value fits, where a ^ field breaks it, and the bytes a
// left-aligned field writes as it goes.
struct Scan {
  char* start;
  char* end;      // end of the examined text (its length, or a NUL byte before it)
  char* p;        // end of the text shown
  char* brk;      // a ^ field's break point: its value keeps the text from here
  char* newline;  // where a newline became a space in a ^ field's value, or null
  uint32_t room;
  uint32_t field_start;  // output position where the field starts
};

void scan_text(Filling& fl, FORMLINE* r, Scan& s, bool writable) {
  bool consuming = r->flags & CONSUMING;
  bool left = r->kind == ALIGN_LEFT;
  OutputRecord* rec = fl.rec;
  while (s.room > 0 && s.p < s.end && *s.p != '\n') {
    unsigned char c = static_cast<unsigned char>(*s.p);
    if (c == '\t') {
      c = ' ';
      if (consuming && writable) *s.p = ' ';
    }
    s.room--;
    if (left) rec->buffer[rec->length++] = static_cast<char>(c);
    s.p++;
    if (fl.breaks[c]) s.brk = s.p;
  }
  // A ^ field flows on over a newline inside its value.
  if (consuming && writable && s.p < s.end && *s.p == '\n') {
    *s.p = ' ';
    s.newline = s.p;
  }
  if (s.room > 0 || s.p >= s.end) {
    s.brk = s.p;
  } else if (s.brk && s.brk < s.p && fl.breaks[static_cast<unsigned char>(*s.p)]) {
    s.brk = s.p;
  }
}

// Whether what a ^ field leaves in its value is worth "...": not empty and not only the
// newline that ended the value.
bool text_remains(const Scan& s) {
  if (s.brk >= s.end) return false;
  bool only_newline = s.brk + 1 == s.end && (*s.brk == '\n' || s.brk == s.newline);
  return !only_newline;
}

// "..." at the end of a left field whose value goes on, within the field.
void write_ellipsis(OutputRecord* rec, FORMLINE* r, Scan& s) {
  while (s.room < 3 && rec->length > s.field_start) {
    rec->length--;
    s.room++;
  }
  while (rec->length > s.field_start && rec->buffer[rec->length - 1] == ' ' && s.room < r->width) {
    rec->length--;
    s.room++;
  }
  uint32_t dots = s.room < 3 ? s.room : 3;
  std::memcpy(rec->buffer + rec->length, "...", dots);
  rec->length += dots;
  s.room -= dots;
}

// A ^ field gives back the part of a word that did not fit and finds where its value goes on.
void break_consumed(Filling& fl, FORMLINE* r, Scan& s) {
  if (!s.brk) s.brk = s.p;
  uint32_t back = static_cast<uint32_t>(s.p - s.brk);
  s.room += back;
  if (r->kind == ALIGN_LEFT) {
    fl.rec->length -= back;
    if ((r->flags & ELLIPSIS) && text_remains(s)) write_ellipsis(fl.rec, r, s);
  } else {
    s.p = s.brk;
  }
  while (s.brk < s.end && fl.breaks[static_cast<unsigned char>(*s.brk)] &&
         is_white(static_cast<unsigned char>(*s.brk))) {
    s.brk++;
  }
}

// The shown text from the start to p, a tab as a space.
void append_shown(OutputRecord* rec, const char* from, const char* to) {
  uint32_t n = static_cast<uint32_t>(to - from);
  char* out = rec->buffer + rec->length;
  for (uint32_t i = 0; i < n; i++) out[i] = from[i] == '\t' ? ' ' : from[i];
  rec->length += n;
}

void place_text(Filling& fl, FORMLINE* r, Scan& s) {
  OutputRecord* rec = fl.rec;
  bool ends = line_ends_after(r);
  switch (r->kind) {
    case ALIGN_LEFT:
      if (ends) s.room = 0;
      std::memset(rec->buffer + rec->length, ' ', s.room);
      rec->length += s.room;
      break;
    case ALIGN_RIGHT:
      std::memset(rec->buffer + rec->length, ' ', s.room);
      rec->length += s.room;
      append_shown(rec, s.start, s.p);
      break;
    default: {
      uint32_t half = s.room / 2;
      std::memset(rec->buffer + rec->length, ' ', s.room - half);
      rec->length += s.room - half;
      append_shown(rec, s.start, s.p);
      if (!ends) {
        std::memset(rec->buffer + rec->length, ' ', half);
        rec->length += half;
      }
      break;
    }
  }
}

// @<<< @>>> @||| and their ^ forms.
void fill_text_field(Filling& fl, FORMLINE* r, STRVAL* value) {
  bool writable = false;
  STRVAL* v = shown_value(value, &writable);
  char* text = str_text(v);
  // Every byte the field writes lies within its width.
  reserve(fl.rec, r->width);
  Scan s{};
  s.start = s.p = text;
  char* nul = static_cast<char*>(std::memchr(text, '\0', v->length));
  s.end = nul ? nul : text + v->length;
  s.room = r->width;
  s.field_start = fl.rec->length;
  scan_text(fl, r, s, writable);
  bool consuming = r->flags & CONSUMING;
  if (consuming) break_consumed(fl, r, s);
  place_text(fl, r, s);
  if (consuming && writable && s.brk > s.start) {
    str_chop_front(v, s.brk);
    fl.pass_consumed = true;
  }
}

// The scratch area a number is printed into before the field's width is kept.
struct NumberScratch {
  char* text;
  uint32_t size;
};
NumberScratch number_scratch;

void fill_numeric_field(Filling& fl, FORMLINE* r, STRVAL* value) {
  if ((r->flags & CONSUMING) && !str_defined(value)) {
    append_spaces(fl.rec, r->width);
    return;
  }
  double x = is_stab(value) ? 0.0 : str_num(value);
  int width = r->width;
  int places = r->places;
  bool point = r->flags & HAS_POINT;
  int n = point ? std::snprintf(nullptr, 0, "%#*.*f", width, places, x)
                : std::snprintf(nullptr, 0, "%*.0f", width, x);
  if (n < 0) n = 0;
  if (static_cast<uint64_t>(n) + 1 > RECORD_LIMIT) fatal("Format record too long");
  mem_grow(&number_scratch.text, &number_scratch.size, static_cast<uint32_t>(n) + 1);
  if (point) {
    std::snprintf(number_scratch.text, number_scratch.size, "%#*.*f", width, places, x);
  } else {
    std::snprintf(number_scratch.text, number_scratch.size, "%*.0f", width, x);
  }
  // A number wider than the field is cut to its first characters.
  uint32_t keep = static_cast<uint32_t>(n) < r->width ? static_cast<uint32_t>(n) : r->width;
  append(fl.rec, number_scratch.text, keep);
  if (keep < r->width) append_spaces(fl.rec, r->width - keep);
}

uint32_t count_newlines(const char* p, uint32_t n) {
  uint32_t count = 0;
  const char* end = p + n;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    if (!nl) break;
    count++;
    p = nl + 1;
  }
  return count;
}

// @*: the value's lines as they are, ending with a newline.
void fill_multi_line(Filling& fl, FORMLINE* r, STRVAL* value) {
  bool writable = false;
  STRVAL* v = shown_value(value, &writable);
  const char* text = str_text(v);
  uint32_t n = v->length;
  OutputRecord* rec = fl.rec;
  rec->line_count += static_cast<int32_t>(count_newlines(text, n)) - 1;
  append(rec, text, n);
  if (n > 0 && text[n - 1] != '\n') {
    append(rec, "\n", 1);
    rec->line_count++;
  } else if (n == 0 && !line_is_blank(rec)) {
    // The literal text before an empty value still makes a line.
    strip_trailing_blanks(rec);
    append(rec, "\n", 1);
    rec->line_count++;
  }
  fl.line_start = r->next;
}

// Steps 2 and 3 for one record: its values compiled on first use, then its field. False when a
// jump is pending.
bool fill_field(Filling& fl, FORMLINE* r) {
  if (r->values) compile_field_values(r);
  if (r->kind == LINE_END) {
    fl.rec->line_count++;
    return true;
  }
  STRVAL* value = field_value(fl, r);
  if (!value) return false;
  switch (r->kind) {
    case MULTI_LINE: fill_multi_line(fl, r, value); break;
    case NUMERIC: fill_numeric_field(fl, r, value); break;
    default: fill_text_field(fl, r, value); break;
  }
  return true;
}

void set_break_table(bool* breaks) {
  std::memset(breaks, 0, 256);
  const char* chars = interp.values.break_chars;
  if (!chars) return;
  for (const char* c = chars; *c; c++) breaks[static_cast<unsigned char>(*c)] = true;
}

// ---- writing ----

// Marks a shared record busy while it is filled; a write made from inside one of its fields
// gets a record of its own, released at the end.
struct RecordClaim {
  OutputRecord* rec;
  bool own;
  explicit RecordClaim(OutputRecord* shared) : rec(shared), own(shared->busy) {
    if (own) rec = new_record<OutputRecord>();
    rec->busy = true;
  }
  ~RecordClaim() {
    rec->busy = false;
    if (own) {
      mem_free(rec->buffer);
      mem_free(rec);
    }
  }
  RecordClaim(const RecordClaim&) = delete;
  RecordClaim& operator=(const RecordClaim&) = delete;
};

bool write_text(STREAM* out, const OutputRecord* rec) {
  if (!out || rec->length == 0) return true;
  return stream_write(out, rec->buffer, rec->length) == static_cast<long>(rec->length);
}

// The text a page break writes: $^L when the script has set it, else a form feed.
void write_form_feed(STREAM* out) {
  if (!out) return;
  STAB* s = stab_lookup("\014", 0);
  STRVAL* v = s ? stab_scalar(s) : nullptr;
  if (v && str_defined(v)) {
    const char* text = str_text(v);
    if (v->length) stream_write(out, text, v->length);
    return;
  }
  stream_write(out, "\f", 1);
}

// Finds the handle's top-of-page format: $^, else NAME_TOP, else "top". Null when there is
// none (the name found is kept either way).
STAB* find_top_format(FILEIO* io, STAB* handle) {
  if (!io->top_format_name) {
    if (!io->format_name) io->format_name = mem_save_text(stab_name(handle));
    uint32_t n = static_cast<uint32_t>(std::strlen(io->format_name));
    char* candidate = static_cast<char*>(mem_alloc(n + 5));
    std::snprintf(candidate, n + 5, "%s_TOP", io->format_name);
    STAB* s = stab_lookup(candidate, 0);
    if (s && stab_rec(s)->format) {
      io->top_format_name = candidate;
    } else {
      mem_free(candidate);
      io->top_format_name = mem_save_text("top");
    }
  }
  STAB* s = stab_lookup(io->top_format_name, 0);
  return s && stab_rec(s)->format ? s : nullptr;
}

// A new page: form feed (not before the first page, nor after a page that overflowed), the
// page count, and the top-of-page format.
void start_page(FILEIO* io, int sp) {
  if (io->page_room >= 0 && io->page_number > 0) write_form_feed(io->output);
  io->page_room = io->page_length;
  io->page_number++;
  RecordClaim top(&interp.formats.top);
  FORMLINE* list = stab_rec(io->top_format)->format;
  if (!format_record(top.rec, list, sp)) return;
  write_text(io->output, top.rec);
  io->page_room -= top.rec->line_count;
}

FILEIO* handle_state_of(STAB* handle) {
  return handle ? stab_rec(handle)->io : nullptr;
}

// The handle write names: none or an empty bare word is the default output handle.
STAB* write_handle(ARG* node, int* ends) {
  if (arg_count(node) < 1 || arg_kind(node, 1) == A_NULL) return interp.io.def_out;
  if (arg_kind(node, 1) == A_WORD) {
    STAB* s = node[1].ptr.stab;
    return s ? s : interp.io.def_out;
  }
  STRVAL* v = ends[1] > ends[0] ? stack_base()[ends[0] + 1] : nullptr;
  if (v && is_stab(v)) return v;
  return operand_handle(node, 1, v);
}

// The format a write uses: the one $~ named, else the handle's own.
FORMLINE* format_of(FILEIO* io, STAB* handle) {
  if (io->format) return stab_rec(io->format)->format;
  return stab_rec(handle)->format;
}

// The warning of a write that cannot go ahead (warnings on).
void warn_unwritable(FILEIO* io, FORMLINE* list) {
  if (!interp.settings.warnings) return;
  if (!list) {
    warn("No format for filehandle");
  } else if (io->input) {
    warn("Filehandle only opened for input");
  } else {
    warn("Write on closed filehandle");
  }
}

int push_answer(STRVAL* result, int sp, bool ok) {
  str_set_text(result, ok ? "1" : "");
  if (result->link) str_set_magic(result);
  return stack_push(sp, result);
}

}  // namespace

void compile_field_values(FORMLINE* first) {
  CMD* cmd = interp.exec.cur_cmd;
  LineKeeper keeper{cmd, cmd ? cmd->line : static_cast<uint16_t>(0)};
  int fill = save_stack_fill();
  if (cmd) cmd->line = first->line;
  ValuesKeeper values;
  values.text = first->values;
  first->values = nullptr;
  save_package(&interp.values.cur_package);
  if (values.text->u.parts) interp.values.cur_package = static_cast<HASH*>(values.text->u.parts);
  values.list = parse_list(values.text);
  restore_saved_state(fill);
  check_field_count(first, values.list);
  FORMLINE* r = first;
  for (int i = 1; i < arg_count(values.list); i++, r = r->next) {
    free_node(r->value_expr);
    r->value_expr = take_element(values.list, i, r->flags & CONSUMING);
  }
}

bool format_record(OutputRecord* rec, FORMLINE* list, int sp) {
  Filling fl;
  fl.rec = rec;
  fl.line_start = list;
  fl.pass_consumed = false;
  fl.repeating = false;
  fl.sp = sp;
  set_break_table(fl.breaks);
  rec->line_count = 0;
  rec->length = 0;
  reserve(rec, 0);
  // A field's value is done with once it is placed: the temporaries its expression made go at
  // once, so a ~~ line repeated many times does not pile them up until the statement ends.
  int32_t temps_mark = interp.values.temps_top;
  bool complete = true;
  for (FORMLINE* r = list; r;) {
    FORMLINE* following = r->next;
    append_literal(fl, r, &following);
    if (!fill_field(fl, r)) {
      complete = false;
      break;
    }
    if (interp.values.temps_top > temps_mark) temps_free_to(temps_mark);
    r = following;
  }
  rec->buffer[rec->length] = '\0';
  return complete;
}

void write_record(OutputRecord* rec, STAB* handle, int sp) {
  FILEIO* io = stab_rec(handle)->io;
  if (io->page_room < rec->line_count) {
    if (!io->top_format) io->top_format = find_top_format(io, handle);
    if (!io->top_format) {
      // No top-of-page format: no page breaks for a long while.
      io->page_room = 100000000;
    } else {
      start_page(io, sp);
      if (jump_pending()) return;
    }
  }
  write_text(io->output, rec);
  io->page_room -= rec->line_count;
}

int do_write(STRVAL* result, ARG* node, int* ends) {
  int sp = ends[0];
  int top = ends[arg_count(node) >= 1 ? 1 : 0];
  STAB* handle = write_handle(node, ends);
  FILEIO* io = handle_state_of(handle);
  if (!io) return push_answer(result, sp, false);
  interp.io.cur_out = handle;
  FORMLINE* list = format_of(io, handle);
  if (!list || !io->output) {
    warn_unwritable(io, list);
    return push_answer(result, sp, false);
  }
  RecordClaim body(&interp.formats.body);
  if (!format_record(body.rec, list, top)) return top;
  write_record(body.rec, handle, top);
  if (jump_pending()) return top;
  STREAM* out = io->output;
  if (out && (io->handle_flags & AUTOFLUSH)) stream_flush(out);
  return push_answer(result, sp, out && !stream_error(out));
}

}  // namespace vesk
