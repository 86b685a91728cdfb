// A readable listing of a compiled program and its literal data, for tests and debugging.
#include <cstdio>
#include <cstring>

#include "regex/regexp.h"
#include "regex/regnode.h"
#include "values/strval.h"

namespace vesk {
namespace {

// A listing stops growing here (one line is far shorter than the rest of a block).
constexpr uint32_t DUMP_LIMIT = 60000;

// ORDER RX_KIND
const char* const kind_names[] = {
    "END",   "LINE_START", "LINE_END", "ANY",      "CLASS",   "COUNT",   "ALT",      "LOOP",
    "TEXT",  "EMPTY",      "STAR",     "PLUS",     "WORD",    "NONWORD", "BOUNDARY", "NONBOUNDARY",
    "SPACE", "NONSPACE",   "DIGIT",    "NONDIGIT", "BACKREF", "OPEN",    "CLOSE",
};

void append(STRVAL* out, const char* text) {
  str_append_text(out, text);
}

void append_number(STRVAL* out, long n) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%ld", n);
  append(out, buf);
}

// One byte as it reads in a listing: printable ASCII as itself, others as \xHH.
void append_byte(STRVAL* out, unsigned char c, bool in_class) {
  char buf[8];
  if (c == '\\' || c == '"' || (in_class && (c == '-' || c == ']' || c == '^'))) {
    std::snprintf(buf, sizeof buf, "\\%c", c);
  } else if (c >= 0x20 && c < 0x7F) {
    std::snprintf(buf, sizeof buf, "%c", c);
  } else {
    std::snprintf(buf, sizeof buf, "\\x%02X", c);
  }
  append(out, buf);
}

void append_text(STRVAL* out, const char* text, uint32_t len) {
  append(out, "\"");
  for (uint32_t i = 0; i < len; ++i) append_byte(out, static_cast<unsigned char>(text[i]), false);
  append(out, "\"");
}

// The bytes a class admits as ranges ("[a-z_]"); a class admitting most bytes is shown by
// the bytes it rejects ("[^\x0A]").
void append_class(STRVAL* out, const uint8_t* bits) {
  int admitted = 0;
  for (int c = 0; c < 256; ++c)
    admitted += class_rejects(bits, static_cast<unsigned char>(c)) ? 0 : 1;
  bool show_rejected = admitted > 128;
  append(out, show_rejected ? "[^" : "[");
  for (int c = 0; c < 256;) {
    bool in = class_rejects(bits, static_cast<unsigned char>(c)) == show_rejected;
    if (!in) {
      ++c;
      continue;
    }
    int last = c;
    while (last + 1 < 256 &&
           class_rejects(bits, static_cast<unsigned char>(last + 1)) == show_rejected) {
      ++last;
    }
    append_byte(out, static_cast<unsigned char>(c), true);
    if (last > c + 1) append(out, "-");
    if (last > c) append_byte(out, static_cast<unsigned char>(last), true);
    c = last + 1;
  }
  append(out, "]");
}

// The size of the node at pos, without the filler that may follow it.
uint32_t node_size(const uint8_t* prog, uint32_t pos) {
  switch (prog[pos]) {
    case RX_TEXT: return 5u + prog[pos + 3];
    case RX_CLASS: return 35;
    case RX_COUNT: return 7;
    case RX_BACKREF:
    case RX_OPEN:
    case RX_CLOSE: return 5;
    default: return 3;
  }
}

void append_operands(STRVAL* out, const uint8_t* prog, uint32_t pos) {
  switch (prog[pos]) {
    case RX_TEXT:
      append(out, " ");
      append_text(out, reinterpret_cast<const char*>(prog + pos + 4), prog[pos + 3]);
      break;
    case RX_CLASS:
      append(out, " ");
      append_class(out, prog + pos + 3);
      break;
    case RX_COUNT:
      append(out, " {");
      append_number(out, count_min(prog, pos));
      append(out, ",");
      append_number(out, count_max(prog, pos));
      append(out, "}");
      break;
    case RX_BACKREF:
    case RX_OPEN:
    case RX_CLOSE:
      append(out, " ");
      append_number(out, node_number(prog, pos));
      break;
    default: break;
  }
}

}  // namespace

STRVAL* dump_program(const REGEXP* rx) {
  STRVAL* out = str_make("", 0);
  const uint8_t* prog = rx->program;
  uint32_t size = rx->program_size;
  uint32_t pos = 1;
  while (pos + 3 <= size) {
    if (out->length > DUMP_LIMIT) {  // a value holds at most one block
      append(out, "...\n");
      break;
    }
    uint8_t kind = prog[pos];
    append_number(out, pos);
    append(out, " ");
    if (kind > RX_LAST_KIND) {
      append(out, "?");
      append_number(out, kind);
      append(out, "\n");
      break;
    }
    append(out, kind_names[kind]);
    if (pos + node_size(prog, pos) > size) {
      append(out, " (cut)\n");
      break;
    }
    append_operands(out, prog, pos);
    uint32_t next = next_node(prog, pos);
    if (next != 0) {
      append(out, " ->");
      append_number(out, next);
    }
    append(out, "\n");
    pos += node_size(prog, pos);
    if (pos % 2 == 0) pos++;  // the filler before the next node
  }
  return out;
}

STRVAL* dump_literal_data(const REGEXP* rx) {
  STRVAL* out = str_make("", 0);
  append(out, "anchor ");
  append_number(out, rx->anchor);
  if (rx->start_literal) {
    append(out, " literal ");
    append_text(out, rx->start_literal->text, rx->start_literal->length);
    if (rx->start_literal->flags & SKIPTAB) append(out, " skip");
  }
  if (rx->start_node) {
    append(out, " node ");
    append_number(out, rx->start_node - rx->program);
  }
  if (rx->must_string) {
    append(out, " must ");
    append_text(out, rx->must_string->text, rx->must_string->length);
    append(out, " offset ");
    append_number(out, rx->must_offset);
    if (rx->must_string->flags & SKIPTAB) append(out, " skip");
    if (rx->must_string->flags & TAIL) append(out, " tail");
  }
  append(out, " min ");
  append_number(out, rx->min_length);
  append(out, " groups ");
  append_number(out, rx->group_count);
  return out;
}

}  // namespace vesk
