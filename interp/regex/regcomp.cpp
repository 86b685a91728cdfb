// The pattern compiler: a first pass over the pattern text counts the program's size, a second
// pass writes the program into a block of exactly that size. Counted repeats of atoms wider
// than one character are expanded by rewriting the counts and parsing the atom again.
#include <cstring>
#include <initializer_list>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "regex/regexp.h"
#include "regex/regnode.h"
#include "values/strval.h"

namespace vesk {
namespace {

// Flags that each parse step returns.
enum : int {
  HAS_WIDTH = 0x01,           // never matches the empty string
  SIMPLE = 0x02,              // one node matching exactly one character: a repeat operand
  STARTS_WITH_REPEAT = 0x04,  // begins with a * or ? piece
};

// The most characters one RX_TEXT node holds (its length is one byte, kept below 128).
constexpr int TEXT_NODE_MAX = 127;
// Digit runs in counts and back-references saturate here: anything larger is over every limit.
constexpr long NUMBER_CEILING = 100000;

struct Compiler {
  const char* source;  // the pattern as handed in: messages, and the text every copy re-parses
  char* text;          // working copy whose count digits the expansion rewrites
  char* pos;           // parse position in text
  char* end;
  int group_counter;  // the number the next group gets
  uint32_t size;      // first pass: bytes counted so far (also the position of the next byte)
  uint8_t* prog;      // second pass: the program being written; null during the first pass
  uint32_t emit;      // second pass: the write position
  uint32_t capacity;  // second pass: the size the first pass counted
  bool backref;       // the pattern has a back-reference
  int rewrites;       // how often the counts were rewritten
  bool fold;
};

[[noreturn]] void fail(const Compiler& c, const char* message) {
  fatal("/%s/: %s", c.source, message);
}

// ---- Emitting (the first pass only counts) ----

void check_size(const Compiler& c) {
  // Stopping as soon as the count is over the limit keeps nested counted repeats from
  // re-parsing for a long time only to be refused at the end.
  if (c.size >= RX_SIZE_LIMIT) fail(c, "regexp too big");
}

void put_byte(Compiler& c, uint8_t b) {
  if (c.emit >= c.capacity) fatal("panic: regexp program overrun");
  c.prog[c.emit++] = b;
}

void emit_byte(Compiler& c, uint8_t b) {
  if (!c.prog) {
    c.size++;
    check_size(c);
    return;
  }
  put_byte(c, b);
}

// Emits a node of the kind with a zero link at the next odd position; returns its position.
uint32_t emit_node(Compiler& c, uint8_t kind) {
  if (!c.prog) {
    if (c.size % 2 == 0) c.size++;
    uint32_t at = c.size;
    c.size += 3;
    check_size(c);
    return at;
  }
  if (c.emit % 2 == 0) put_byte(c, RX_FILLER);
  uint32_t at = c.emit;
  put_byte(c, kind);
  put_byte(c, 0);
  put_byte(c, 0);
  return at;
}

uint32_t emit_number_node(Compiler& c, uint8_t kind, long n) {
  uint32_t at = emit_node(c, kind);
  emit_byte(c, static_cast<uint8_t>(n & 0xFF));
  emit_byte(c, static_cast<uint8_t>((n >> 8) & 0xFF));
  return at;
}

// Puts a node of the kind in front of the node at operand, moving that node and everything
// after it up by 4 bytes (8 for RX_COUNT, whose counts start zeroed).
void insert_node(Compiler& c, uint8_t kind, uint32_t operand) {
  uint32_t shift = kind == RX_COUNT ? 8 : 4;
  if (!c.prog) {
    c.size += shift;
    check_size(c);
    return;
  }
  if (c.emit + shift > c.capacity) fatal("panic: regexp program overrun");
  std::memmove(c.prog + operand + shift, c.prog + operand, c.emit - operand);
  c.emit += shift;
  uint8_t* p = c.prog + operand;
  p[0] = kind;
  for (uint32_t i = 1; i < shift - 1; ++i) p[i] = 0;
  p[shift - 1] = RX_FILLER;
}

// Follows the links from p to the last node of its chain and links that node to q.
void set_tail(Compiler& c, uint32_t p, uint32_t q) {
  if (!c.prog) return;
  uint32_t scan = p;
  for (uint32_t steps = 0;; ++steps) {
    uint32_t next = next_node(c.prog, scan);
    if (next == 0) break;
    if (steps > c.capacity) fatal("panic: regexp link loop");
    scan = next;
  }
  write16(c.prog, scan + 1, static_cast<int>(q) - static_cast<int>(scan));
}

// When p is an RX_ALT, links the end of its operand's chain to q.
void set_operand_tail(Compiler& c, uint32_t p, uint32_t q) {
  if (!c.prog || c.prog[p] != RX_ALT) return;
  set_tail(c, p + 4, q);
}

// ---- Counted forms {n}, {n,}, {n,m} ----

struct CountForm {
  long min;  // the number after "{"
  long max;  // the number after ",", or -1 when no digits follow it (or no comma)
  bool comma;
  char* min_digits;  // where the digits lie, for rewriting in place
  int min_len;
  char* max_digits;
  int max_len;
  char* close;  // the "}"
};

// Reads a run of decimal digits at p (before end), saturating; *after receives its end.
long read_decimal(char* p, const char* end, char** after) {
  long value = 0;
  while (p < end && is_digit_char(static_cast<unsigned char>(*p))) {
    value = value * 10 + (*p - '0');
    if (value > NUMBER_CEILING) value = NUMBER_CEILING;
    ++p;
  }
  *after = p;
  return value;
}

// Whether the text at p reads "{", digits, optionally "," and digits, "}"; fills *form.
bool read_count_form(char* p, const char* end, CountForm* form) {
  if (p >= end || *p != '{') return false;
  char* q = p + 1;
  form->min_digits = q;
  form->min = read_decimal(q, end, &q);
  form->min_len = static_cast<int>(q - form->min_digits);
  if (form->min_len == 0) return false;
  form->comma = false;
  form->max = -1;
  form->max_digits = nullptr;
  form->max_len = 0;
  if (q < end && *q == ',') {
    form->comma = true;
    form->max_digits = ++q;
    long m = read_decimal(q, end, &q);
    form->max_len = static_cast<int>(q - form->max_digits);
    if (form->max_len > 0) form->max = m;
  }
  if (q >= end || *q != '}') return false;
  form->close = q;
  return true;
}

// Writes value over the digits at p, zero-padded to the same number of digits.
void rewrite_number(char* p, int len, long value) {
  for (int i = len - 1; i >= 0; --i) {
    p[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

// Whether the text at p begins with a quantifier: *, +, ? or a counted form.
bool quantifier_at(char* p, const char* end) {
  if (p >= end) return false;
  if (*p == '*' || *p == '+' || *p == '?') return true;
  CountForm form;
  return read_count_form(p, end, &form);
}

// ---- Atoms ----

uint32_t parse_group(Compiler& c, bool paren, int* flags);

// The number of characters a hexadecimal or octal escape may read at c.pos.
int digits_room(const Compiler& c, int wanted) {
  long room = c.end - c.pos;
  return room < wanted ? static_cast<int>(room) : wanted;
}

long read_octal_escape(Compiler& c) {
  int used = 0;
  long v = digits_room(c, 3) > 0 ? read_octal(c.pos, digits_room(c, 3), &used) : 0;
  c.pos += used;
  return v & 0xFF;
}

long read_hex_escape(Compiler& c) {
  int used = 0;
  long v = digits_room(c, 2) > 0 ? static_cast<long>(read_hex(c.pos, digits_room(c, 2), &used)) : 0;
  c.pos += used;
  return v & 0xFF;
}

// \c and the next character: a control character.
long read_control_escape(Compiler& c) {
  if (c.pos >= c.end) fail(c, "trailing \\ in regexp");
  unsigned char k = static_cast<unsigned char>(*c.pos++);
  if (k >= 'a' && k <= 'z') k = static_cast<unsigned char>(k - 'a' + 'A');
  return k ^ 64;
}

// Reads the escape at c.pos (a backslash) inside a literal run. Returns the byte, or -1 when
// the run must end before the backslash (a class escape or a back-reference follows).
long read_literal_escape(Compiler& c) {
  char* backslash = c.pos++;
  if (c.pos >= c.end) fail(c, "trailing \\ in regexp");
  unsigned char ch = static_cast<unsigned char>(*c.pos++);
  switch (ch) {
    case 'n': return 10;
    case 't': return 9;
    case 'f': return 12;
    case 'r': return 13;
    case 'e': return 27;
    case 'a': return 7;
    case 'x': return read_hex_escape(c);
    case 'c': return read_control_escape(c);
    case '0': c.pos--; return read_octal_escape(c);
    case 'w':
    case 'W':
    case 'b':
    case 'B':
    case 's':
    case 'S':
    case 'd':
    case 'D': c.pos = backslash; return -1;
    default: break;
  }
  if (ch >= '1' && ch <= '9') {
    char* digit = c.pos - 1;
    if (c.pos >= c.end || !is_digit_char(static_cast<unsigned char>(*c.pos))) return -1;
    char* after;
    if (read_decimal(digit, c.end, &after) < c.group_counter) return -1;
    c.pos = digit;  // 8 and 9 read no octal digit: they give 0 and are read again
    return read_octal_escape(c);
  }
  return ch;
}

// A literal run of up to 127 characters from c.pos.
uint32_t parse_literal(Compiler& c, int* flags) {
  uint32_t node = emit_node(c, RX_TEXT);
  uint32_t length_at = c.prog ? c.emit : 0;
  emit_byte(c, 0);
  int len = 0;
  while (len < TEXT_NODE_MAX && c.pos < c.end) {
    char* char_start = c.pos;
    long ch = static_cast<unsigned char>(*c.pos);
    if (ch == '^' || ch == '$' || ch == '.' || ch == '[' || ch == '(' || ch == ')' || ch == '|') {
      break;
    }
    if (ch == '\\') {
      ch = read_literal_escape(c);
      if (ch < 0) {
        c.pos = char_start;
        break;
      }
    } else {
      c.pos++;
    }
    if (c.fold && ch >= 'A' && ch <= 'Z') ch += 'a' - 'A';
    if (quantifier_at(c.pos, c.end)) {
      // The quantifier takes this character alone.
      if (len > 0) {
        c.pos = char_start;
        break;
      }
      emit_byte(c, static_cast<uint8_t>(ch));
      len++;
      break;
    }
    emit_byte(c, static_cast<uint8_t>(ch));
    len++;
  }
  if (len == 0) fail(c, "internal disaster in regexp");
  if (c.prog) c.prog[length_at] = static_cast<uint8_t>(len);
  emit_byte(c, 0);
  *flags = HAS_WIDTH | (len == 1 ? SIMPLE : 0);
  return node;
}

// ---- Classes ----

struct ClassBits {
  uint8_t bits[32];
  bool negated;
  bool fold;
};

// Admits byte v: clears its bit in a normal class, sets it in a negated one.
void class_add(ClassBits& k, int v) {
  uint8_t mask = static_cast<uint8_t>(1u << (v & 7));
  if (k.negated) {
    k.bits[v >> 3] |= mask;
  } else {
    k.bits[v >> 3] &= static_cast<uint8_t>(~mask);
  }
}

void class_add_range(ClassBits& k, int lo, int hi) {
  for (int v = lo; v <= hi; ++v) {
    class_add(k, v);
    if (k.fold && v >= 'A' && v <= 'Z') class_add(k, v - 'A' + 'a');
  }
}

// Adds the members of \w, \s or \d; returns false for any other letter.
bool class_add_escape_set(ClassBits& k, unsigned char e) {
  switch (e) {
    case 'w':
      for (int v = 0; v < 256; ++v) {
        if (is_word_char(static_cast<unsigned char>(v))) class_add(k, v);
      }
      return true;
    case 's':
      for (int v : {' ', '\t', '\r', '\f', '\n'}) class_add(k, v);  // not vertical tab
      return true;
    case 'd':
      for (int v = '0'; v <= '9'; ++v) class_add(k, v);
      return true;
    default: return false;
  }
}

// Reads the member after a backslash inside a class (c.pos after the backslash's letter).
long read_class_escape(Compiler& c, unsigned char e) {
  switch (e) {
    case 'n': return 10;
    case 'r': return 13;
    case 'f': return 12;
    case 't': return 9;
    case 'b': return 8;
    case 'e': return 27;
    case 'a': return 7;
    case 'x': return read_hex_escape(c);
    case 'c': return read_control_escape(c);
    default: break;
  }
  if (is_digit_char(e)) {
    c.pos--;  // 8 and 9 read no octal digit: they give 0 and are read again as a member
    return read_octal_escape(c);
  }
  return e;
}

uint32_t parse_class(Compiler& c) {
  uint32_t node = emit_node(c, RX_CLASS);
  ClassBits k;
  k.negated = c.pos < c.end && *c.pos == '^';
  if (k.negated) c.pos++;
  k.fold = c.fold;
  std::memset(k.bits, k.negated ? 0x00 : 0xFF, sizeof k.bits);
  bool first = true;  // a "]" directly after "[" or "[^" is a member
  int range_first = -1;
  while (c.pos < c.end && (first || *c.pos != ']')) {
    first = false;
    long ch = static_cast<unsigned char>(*c.pos++);
    if (ch == '\\') {
      if (c.pos >= c.end) break;  // the class is left unmatched
      unsigned char e = static_cast<unsigned char>(*c.pos++);
      if (class_add_escape_set(k, e)) {
        // No range starts or ends at a set; a pending range's first member and its "-"
        // become members themselves.
        if (range_first >= 0) {
          class_add(k, range_first);
          class_add(k, '-');
          range_first = -1;
        }
        continue;
      }
      ch = read_class_escape(c, e);
    }
    int lo = static_cast<int>(ch);
    if (range_first >= 0) {
      if (range_first > ch) fail(c, "invalid [] range in regexp");
      lo = range_first;
      range_first = -1;
    } else if (c.pos < c.end && *c.pos == '-' && c.pos + 1 < c.end && c.pos[1] != ']') {
      c.pos++;
      range_first = static_cast<int>(ch);
      continue;
    }
    class_add_range(k, lo, static_cast<int>(ch));
  }
  if (c.pos >= c.end || *c.pos != ']') fail(c, "unmatched [] in regexp");
  c.pos++;
  for (uint8_t b : k.bits) emit_byte(c, b);
  return node;
}

// A backslash atom (c.pos after the backslash; start at it).
uint32_t parse_escape_atom(Compiler& c, char* start, int* flags) {
  if (c.pos >= c.end) fail(c, "trailing \\ in regexp");
  unsigned char ch = static_cast<unsigned char>(*c.pos);
  uint8_t kind = 0;
  switch (ch) {
    case 'b': kind = RX_BOUNDARY; break;
    case 'B': kind = RX_NONBOUNDARY; break;
    case 'w': kind = RX_WORD; break;
    case 'W': kind = RX_NONWORD; break;
    case 's': kind = RX_SPACE; break;
    case 'S': kind = RX_NONSPACE; break;
    case 'd': kind = RX_DIGIT; break;
    case 'D': kind = RX_NONDIGIT; break;
    default: break;
  }
  if (kind != 0) {
    c.pos++;
    bool zero_width = kind == RX_BOUNDARY || kind == RX_NONBOUNDARY;
    *flags = zero_width ? SIMPLE : HAS_WIDTH | SIMPLE;
    return emit_node(c, kind);
  }
  if (ch >= '1' && ch <= '9') {
    char* after;
    long d = read_decimal(c.pos, c.end, &after);
    // A number above 9 that no group so far can have is literal (octal) text.
    if (!(d > 9 && d >= c.group_counter)) {
      c.pos = after;
      c.backref = true;
      *flags = SIMPLE;
      return emit_number_node(c, RX_BACKREF, d);
    }
  }
  c.pos = start;
  return parse_literal(c, flags);
}

uint32_t parse_atom(Compiler& c, int* flags) {
  *flags = 0;
  char* start = c.pos;
  unsigned char ch = static_cast<unsigned char>(*c.pos++);
  switch (ch) {
    case '^': return emit_node(c, RX_LINE_START);
    case '$': return emit_node(c, RX_LINE_END);
    case '.': *flags = HAS_WIDTH | SIMPLE; return emit_node(c, RX_ANY);
    case '[': *flags = HAS_WIDTH | SIMPLE; return parse_class(c);
    case '(': {
      int group_flags;
      uint32_t node = parse_group(c, true, &group_flags);
      *flags = group_flags & (HAS_WIDTH | STARTS_WITH_REPEAT);
      return node;
    }
    case ')':
    case '|': fail(c, "internal urp in regexp");
    case '*':
    case '+':
    case '?': fail(c, "?+* follows nothing in regexp");
    case '\\': return parse_escape_atom(c, start, flags);
    default: c.pos = start; return parse_literal(c, flags);
  }
}

// ---- Pieces ----

// Puts the atom's original text back (inner counts it rewrote) and the parse position at its
// start, with the group counter it had: the next piece parses a fresh copy of the atom.
void reparse_atom(Compiler& c, char* atom_start, char* atom_end, int saved_counter) {
  std::memcpy(atom_start, c.source + (atom_start - c.text), atom_end - atom_start);
  c.pos = atom_start;
  c.group_counter = saved_counter;
}

// Step past the quantifier: resume is the position after it. A second quantifier is an error.
uint32_t finish_piece(Compiler& c, char* resume, uint32_t atom) {
  c.pos = resume;
  if (quantifier_at(c.pos, c.end)) fail(c, "nested *?+ in regexp");
  return atom;
}

// Codes the quantifier q (*, + or ?) around the atom.
void code_quantifier(Compiler& c, char q, uint32_t atom, int atom_flags) {
  bool simple = atom_flags & SIMPLE;
  if (q == '*' && simple) {
    insert_node(c, RX_STAR, atom);
  } else if (q == '*') {
    // (atom, loop back | empty)
    insert_node(c, RX_ALT, atom);
    uint32_t loop = emit_node(c, RX_LOOP);
    set_operand_tail(c, atom, loop);
    set_operand_tail(c, atom, atom);
    set_tail(c, atom, emit_node(c, RX_ALT));
    set_tail(c, atom, emit_node(c, RX_EMPTY));
  } else if (q == '+' && simple) {
    insert_node(c, RX_PLUS, atom);
  } else if (q == '+') {
    // atom (loop back | empty)
    uint32_t branch = emit_node(c, RX_ALT);
    set_tail(c, atom, branch);
    uint32_t loop = emit_node(c, RX_LOOP);
    set_tail(c, loop, atom);
    set_tail(c, branch, emit_node(c, RX_ALT));
    set_tail(c, atom, emit_node(c, RX_EMPTY));
  } else {
    // (atom | empty)
    insert_node(c, RX_ALT, atom);
    set_tail(c, atom, emit_node(c, RX_ALT));
    uint32_t empty = emit_node(c, RX_EMPTY);
    set_tail(c, atom, empty);
    set_operand_tail(c, atom, empty);
  }
}

// What a counted form after a wide atom turns into.
struct Expansion {
  bool again;    // the atom is returned and parsed again by the next piece
  char quant;    // 0: the atom stands once; else the quantifier to code
  char* resume;  // where parsing goes on (when not again)
};

// Rewrites the counted form after a wide atom: each copy lowers the counts by one, so
// x{2,4} becomes x x (x|) (x|) and x{2,} becomes x x x*.
Expansion expand_count(Compiler& c, CountForm& form, char* atom_start, char* atom_end,
                       int saved_counter) {
  c.rewrites++;
  long n = form.min;
  if (n > 0) {
    rewrite_number(form.min_digits, form.min_len, n - 1);
    bool last_copy = !form.comma && n == 1;
    if (form.comma && form.max >= 0) {
      if (form.max <= 0) fatal("Can't do {n,m} with n > m");
      rewrite_number(form.max_digits, form.max_len, form.max - 1);
      last_copy = n == 1 && form.max == 1;  // {n,n} written by the user ends like {n}
    }
    if (last_copy) return {false, 0, form.close + 1};
    reparse_atom(c, atom_start, atom_end, saved_counter);
    return {true, 0, nullptr};
  }
  if (!form.comma) fatal("Can't do {0}");
  if (form.max < 0) return {false, '*', form.close + 1};
  if (form.max == 0) fatal("Can't do {n,0}");
  rewrite_number(form.max_digits, form.max_len, form.max - 1);
  if (form.max == 1) return {false, '?', form.close + 1};
  reparse_atom(c, atom_start, atom_end, saved_counter);
  return {false, '?', atom_start};
}

uint32_t parse_piece(Compiler& c, int* flags) {
  char* atom_start = c.pos;
  int saved_counter = c.group_counter;
  int atom_flags;
  uint32_t atom = parse_atom(c, &atom_flags);
  char* atom_end = c.pos;
  *flags = atom_flags;
  char quant = 0;
  char* resume = nullptr;
  CountForm form;
  if (read_count_form(c.pos, c.end, &form)) {
    if (form.min > RX_MAX_COUNT || form.max > RX_MAX_COUNT) fail(c, "count too big in regexp");
    if (atom_flags & SIMPLE) {
      long n = form.min;
      long m = form.comma ? (form.max < 0 ? 0 : form.max) : n;
      insert_node(c, RX_COUNT, atom);
      if (m != 0 && m < n) fatal("Can't do {n,m} with n > m");
      if (c.prog) {
        write16(c.prog, atom + 3, static_cast<int>(n));
        write16(c.prog, atom + 5, static_cast<int>(m));
      }
      *flags = n > 0 ? HAS_WIDTH : 0;
      return finish_piece(c, form.close + 1, atom);
    }
    Expansion x = expand_count(c, form, atom_start, atom_end, saved_counter);
    if (x.again) return atom;
    if (x.quant == 0) return finish_piece(c, x.resume, atom);
    quant = x.quant;
    resume = x.resume;
  } else if (c.pos < c.end && (*c.pos == '*' || *c.pos == '+' || *c.pos == '?')) {
    quant = *c.pos;
    resume = c.pos + 1;
  } else {
    return atom;
  }
  if (quant != '?' && !(atom_flags & HAS_WIDTH)) fail(c, "regexp *+ operand could be empty");
  *flags = quant == '+' ? HAS_WIDTH : STARTS_WITH_REPEAT;
  code_quantifier(c, quant, atom, atom_flags);
  return finish_piece(c, resume, atom);
}

// ---- Branches and groups ----

uint32_t parse_branch(Compiler& c, int* flags) {
  uint32_t branch = emit_node(c, RX_ALT);
  *flags = 0;
  uint32_t chain = 0;
  while (c.pos < c.end && *c.pos != '|' && *c.pos != ')') {
    int piece_flags;
    uint32_t latest = parse_piece(c, &piece_flags);
    *flags |= piece_flags & HAS_WIDTH;
    if (chain == 0) {
      *flags |= piece_flags & STARTS_WITH_REPEAT;
    } else {
      set_tail(c, chain, latest);
    }
    chain = latest;
  }
  if (chain == 0) emit_node(c, RX_EMPTY);
  return branch;
}

void merge_branch_flags(int* flags, int branch_flags) {
  if (!(branch_flags & HAS_WIDTH)) *flags &= ~HAS_WIDTH;
  *flags |= branch_flags & STARTS_WITH_REPEAT;
}

// The top level (paren false) or a group after its "(": branches separated by "|".
uint32_t parse_group(Compiler& c, bool paren, int* flags) {
  *flags = HAS_WIDTH;
  uint32_t result = 0;
  int number = 0;
  if (paren) {
    number = c.group_counter;
    if (number > RX_MAX_GROUPS) fail(c, "too many groups in regexp");
    c.group_counter++;
    result = emit_number_node(c, RX_OPEN, number);
  }
  int branch_flags;
  uint32_t branch = parse_branch(c, &branch_flags);
  if (paren) {
    set_tail(c, result, branch);
  } else {
    result = branch;
  }
  merge_branch_flags(flags, branch_flags);
  while (c.pos < c.end && *c.pos == '|') {
    c.pos++;
    branch = parse_branch(c, &branch_flags);
    set_tail(c, result, branch);
    merge_branch_flags(flags, branch_flags);
  }
  uint32_t ender = paren ? emit_number_node(c, RX_CLOSE, number) : emit_node(c, RX_END);
  set_tail(c, result, ender);
  // The last node of every alternative leads to the ender.
  if (c.prog) {
    for (uint32_t node = result; node != 0; node = next_node(c.prog, node)) {
      set_operand_tail(c, node, ender);
    }
  }
  if (paren) {
    if (c.pos >= c.end || *c.pos != ')') fail(c, "unmatched () in regexp");
    c.pos++;
  } else if (c.pos < c.end) {
    fail(c, *c.pos == ')' ? "unmatched () in regexp" : "junk on end of regexp");
  }
  return result;
}

void run_pass(Compiler& c) {
  c.pos = c.text;
  c.group_counter = 1;
  emit_byte(c, RX_MAGIC);
  int flags;
  parse_group(c, false, &flags);
}

// Frees what a compilation holds when it stops with a fatal error.
struct CompileGuard {
  Compiler* c;
  REGEXP* rx = nullptr;
  bool done = false;
  ~CompileGuard() {
    mem_free(c->text);
    if (!done) {
      mem_free(const_cast<char*>(c->source));
      mem_free(rx);
    }
  }
};

}  // namespace

REGEXP* compile_pattern(const char* text, const char* end, unsigned flags) {
  if (!text) fatal("NULL regexp argument");
  uint32_t length = static_cast<uint32_t>(end - text);
  Compiler c{};
  CompileGuard guard{&c};
  c.source = mem_save_bytes(text, length);
  c.text = mem_save_bytes(text, length);
  c.end = c.text + length;
  c.fold = flags & COMPILE_FOLD;

  run_pass(c);  // counts
  uint32_t size = c.size;
  REGEXP* rx = static_cast<REGEXP*>(mem_alloc_zeroed(static_cast<uint32_t>(sizeof(REGEXP)) + size));
  guard.rx = rx;
  rx->program = reinterpret_cast<uint8_t*>(rx + 1);
  rx->program_size = static_cast<uint16_t>(size);
  if (c.rewrites > 0) std::memcpy(c.text, c.source, length);

  c.prog = rx->program;
  c.emit = 0;
  c.capacity = size;
  c.backref = false;
  run_pass(c);  // writes
  if (c.emit != size) fatal("panic: regexp program size");

  rx->source_length = static_cast<uint16_t>(length);
  rx->source = const_cast<char*>(c.source);
  rx->folded = c.fold ? 1 : 0;
  rx->group_count = static_cast<uint8_t>(c.group_counter - 1);
  analyse_program(rx, c.fold, flags & COMPILE_STUDIED, c.backref);
  rx->group_start = new_slots<char>(rx->group_count + 1u);
  rx->group_end = new_slots<char>(rx->group_count + 1u);
  guard.done = true;
  return rx;
}

void release_pattern(REGEXP* rx) {
  if (!rx) return;
  mem_free(rx->source);
  mem_free(rx->saved_subject);
  str_release(rx->must_string);
  str_release(rx->start_literal);
  for (int i = 0; i < rx->branch_count; ++i) str_release(rx->branch_literals[i]);
  mem_free(rx->group_start);
  mem_free(rx->group_end);
  mem_free(rx);
}

bool pattern_group(const REGEXP* rx, int n, char** begin, char** end) {
  if (!rx || n < 0 || n > rx->group_count || !rx->group_start[n] || !rx->group_end[n]) {
    return false;
  }
  *begin = rx->group_start[n];
  *end = rx->group_end[n];
  return true;
}

}  // namespace vesk
