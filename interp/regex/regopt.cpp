// The analysis of a compiled program: the literal data that lets the matcher reject most
// subjects without a walk (literal start, start node, anchoring, the string every match
// contains, the minimum length) and the set of bytes a match can begin with.
#include <cstring>

#include "driver/memory.h"
#include "driver/search.h"
#include "regex/regexp.h"
#include "regex/regnode.h"
#include "values/strval.h"

namespace vesk {
namespace {

// The offset from a match's start is unknown. Far enough below zero that no amount of
// following text can bring it back to a plausible offset.
constexpr int32_t UNKNOWN_OFFSET = -1000000000;

// The first-byte scan gives up beyond these (alternations of optional pieces can branch a lot).
constexpr int FIRST_SCAN_BUDGET = 4000;
constexpr int FIRST_SCAN_DEPTH = 300;

void set_bit(uint8_t* set, unsigned c) {
  set[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
}

// Adds the bytes that the one-character node (or one-character RX_TEXT) can match; false
// when the node is no such node.
bool add_one_char(const uint8_t* prog, uint32_t node, uint8_t* set) {
  uint8_t kind = prog[node];
  if (kind == RX_TEXT) {
    set_bit(set, prog[node + 4]);
    return true;
  }
  if (!is_one_char_kind(kind)) return false;
  for (unsigned c = 0; c < 256; ++c) {
    unsigned char b = static_cast<unsigned char>(c);
    bool in = false;
    switch (kind) {
      case RX_ANY: in = b != '\n'; break;
      case RX_CLASS: in = !class_rejects(prog + node + 3, b); break;
      case RX_WORD: in = is_word_char(b); break;
      case RX_NONWORD: in = !is_word_char(b); break;
      case RX_SPACE: in = is_space_char(b); break;
      case RX_NONSPACE: in = !is_space_char(b); break;
      case RX_DIGIT: in = is_digit_char(b); break;
      case RX_NONDIGIT: in = !is_digit_char(b); break;
      default: break;
    }
    if (in) set_bit(set, c);
  }
  return true;
}

struct FirstScan {
  const uint8_t* prog;
  uint8_t set[32];
  int budget;
};

// Adds to s.set every byte a match of the chain from node can begin with. Returns false when
// the chain may match without consuming a byte, or when the scan gives up.
bool scan_first(FirstScan& s, uint32_t node, int depth) {
  const uint8_t* prog = s.prog;
  if (depth > FIRST_SCAN_DEPTH) return false;
  while (node != 0) {
    if (--s.budget < 0) return false;
    uint8_t kind = prog[node];
    if (kind == RX_TEXT || is_one_char_kind(kind)) return add_one_char(prog, node, s.set);
    switch (kind) {
      case RX_PLUS: return add_one_char(prog, node + 4, s.set);
      case RX_STAR:
        if (!add_one_char(prog, node + 4, s.set)) return false;
        break;
      case RX_COUNT:
        if (!add_one_char(prog, node + 8, s.set)) return false;
        if (count_min(prog, node) > 0) return true;
        break;
      case RX_ALT: {
        uint32_t next = next_node(prog, node);
        if (next == 0 || prog[next] != RX_ALT) {
          node += 4;
          continue;
        }
        for (uint32_t alt = node; alt != 0 && prog[alt] == RX_ALT; alt = next_node(prog, alt)) {
          if (!scan_first(s, alt + 4, depth + 1)) return false;
        }
        return true;
      }
      case RX_OPEN:
      case RX_CLOSE:
      case RX_EMPTY:
      case RX_LINE_START:
      case RX_LINE_END:
      case RX_BOUNDARY:
      case RX_NONBOUNDARY: break;
      default:  // the end (an empty match), a loop, a back-reference
        return false;
    }
    node = next_node(prog, node);
  }
  return false;
}

void compute_first_bytes(REGEXP* rx) {
  FirstScan s;
  s.prog = rx->program;
  std::memset(s.set, 0, sizeof s.set);
  s.budget = FIRST_SCAN_BUDGET;
  if (!scan_first(s, 1, 0)) return;
  bool full = true;
  for (uint8_t b : s.set) full = full && b == 0xFF;
  if (full) return;
  rx->first_known = true;
  std::memcpy(rx->first_bytes, s.set, sizeof s.set);
}

// Steps over groups, single alternatives, x+ and x{n,m} with n > 0 to the first node that
// decides how a match begins.
uint32_t step_into_start(const uint8_t* prog, uint32_t first, bool* saw_group, bool* saw_plus) {
  for (;;) {
    uint8_t kind = prog[first];
    if (kind == RX_OPEN) {
      *saw_group = true;
      first = next_node(prog, first);
    } else if (kind == RX_ALT) {
      uint32_t next = next_node(prog, first);
      if (next != 0 && prog[next] == RX_ALT) return first;
      first += 4;
    } else if (kind == RX_PLUS) {
      *saw_plus = true;
      first += 4;
    } else if (kind == RX_COUNT && count_min(prog, first) != 0) {
      first += 8;
    } else {
      return first;
    }
    if (first == 0) return 0;
  }
}

// A new value holding the text of an RX_TEXT node.
STRVAL* text_value(const uint8_t* prog, uint32_t node) {
  return str_make(reinterpret_cast<const char*>(prog + node + 4), prog[node + 3]);
}

void classify_start(REGEXP* rx, uint32_t first, bool fold, bool studied) {
  const uint8_t* prog = rx->program;
  while (first != 0) {
    uint8_t kind = prog[first];
    if (kind == RX_TEXT) {
      rx->start_literal = text_value(prog, first);
      if (prog[first + 3] > 1 || fold || studied) compile_for_search(rx->start_literal, fold);
      return;
    }
    if ((is_one_char_kind(kind) && kind != RX_ANY) || kind == RX_BOUNDARY ||
        kind == RX_NONBOUNDARY) {
      rx->start_node = prog + first;
      return;
    }
    if (kind == RX_LINE_START) {
      // A leading ^ tries line starts after the first only under $*; a leading .* always does.
      if (rx->anchor == 0) rx->anchor = ANCHORED;
    } else if (kind == RX_STAR && prog[first + 4] == RX_ANY) {
      if (rx->anchor == 0) rx->anchor = ANCHORED | AFTER_NEWLINES;
    } else {
      return;
    }
    first += 4;
  }
}

// A growable byte run in a block as large as the program (no run can be longer).
struct Run {
  char* text;
  uint32_t length;
};

struct MustScan {
  const uint8_t* prog;
  Run run;
  Run best;
  int32_t pos;  // offset of the current point from a match's start
  int32_t run_pos;
  int32_t best_pos;
  int32_t min;
  uint32_t after;  // the node that follows the run
};

void keep_longer_run(MustScan& m) {
  if (m.run.length > m.best.length) {
    std::memcpy(m.best.text, m.run.text, m.run.length);
    m.best.length = m.run.length;
    m.best_pos = m.run_pos;
  }
  m.run.length = 0;
}

// An RX_TEXT node on the walk; returns the node the walk goes on from (the last RX_CLOSE that
// directly follows the text, if any).
uint32_t scan_text(MustScan& m, uint32_t node) {
  const uint8_t* prog = m.prog;
  uint32_t k = prog[node + 3];
  const char* text = reinterpret_cast<const char*>(prog + node + 4);
  uint32_t last = node;
  while (next_node(prog, last) != 0 && prog[next_node(prog, last)] == RX_CLOSE) {
    last = next_node(prog, last);
  }
  uint32_t follow = next_node(prog, last);
  m.min += static_cast<int32_t>(k);
  if (m.pos - m.run_pos == static_cast<int32_t>(m.run.length)) {
    std::memcpy(m.run.text + m.run.length, text, k);  // the text touches the run
    m.run.length += k;
    m.after = follow;
  } else if (k >= m.run.length + (m.pos >= 0 ? 1 : 0)) {
    std::memcpy(m.run.text, text, k);
    m.run.length = k;
    m.run_pos = m.pos;
    m.after = follow;
  }
  m.pos += static_cast<int32_t>(k);
  return last;
}

void scan_must(MustScan& m, uint32_t node) {
  const uint8_t* prog = m.prog;
  while (node != 0 && prog[node] != RX_END) {
    if (prog[node] == RX_ALT) {
      uint32_t next = next_node(prog, node);
      if (next != 0 && prog[next] == RX_ALT) {
        m.pos = UNKNOWN_OFFSET;  // a real alternation: go on after it
        while (node != 0 && prog[node] == RX_ALT) node = next_node(prog, node);
        if (node == 0) return;
      } else {
        node += 4;
      }
    }
    uint8_t kind = prog[node];
    if (kind == RX_TEXT) {
      node = scan_text(m, node);
    } else if (is_variable_kind(kind)) {
      m.pos = UNKNOWN_OFFSET;
      keep_longer_run(m);
      if (kind == RX_PLUS && is_one_char_kind(prog[node + 4])) m.min += 1;
      if (kind == RX_COUNT && is_one_char_kind(prog[node + 8])) m.min += count_min(prog, node);
    } else if (is_one_char_kind(kind)) {
      m.pos += 1;
      m.min += 1;
      keep_longer_run(m);
    }
    uint32_t next = next_node(prog, node);
    if (next <= node) return;  // only a loop links backwards; the walk never enters one
    node = next;
  }
}

void choose_must_string(REGEXP* rx, MustScan& m, bool fold, bool studied) {
  const uint8_t* prog = rx->program;
  bool before_line_end = m.after != 0 && prog[m.after] == RX_LINE_END;
  if (m.run.length + (before_line_end ? 1 : 0) > m.best.length) {
    std::memcpy(m.best.text, m.run.text, m.run.length);
    m.best.length = m.run.length;
    m.best_pos = m.run_pos;
  } else {
    m.run.length = 0;
  }
  if (m.best.length == 0) return;
  STRVAL* lit = rx->start_literal;
  if (lit &&
      find_in_range(lit->text, lit->text + lit->length, m.best.text, m.best.text + m.best.length)) {
    return;  // the literal start already checks it
  }
  STRVAL* must = str_make(m.best.text, m.best.length);
  rx->must_string = must;
  rx->must_offset = static_cast<int16_t>(m.best_pos >= 0 ? m.best_pos : -1);
  if (m.best.length > 1 || studied || fold || before_line_end) {
    compile_for_search(must, fold);
  } else {
    // The studied search reads the rarest byte of any must string, compiled or not.
    must->kind = static_cast<uint8_t>(m.best.text[0]);
    must->rare_offset = 0;
  }
  must->u.score = 100;
  if (before_line_end && m.run.length > 0) must->flags |= TAIL;
}

// For a top-level alternation of at most RX_BRANCH_LITERALS branches that each contain a
// literal, keeps the literals: the matcher rejects a subject that holds none of them.
void find_branch_literals(REGEXP* rx) {
  const uint8_t* prog = rx->program;
  uint32_t branches[RX_BRANCH_LITERALS];
  int count = 0;
  for (uint32_t alt = 1; alt != 0 && prog[alt] == RX_ALT; alt = next_node(prog, alt)) {
    if (count == RX_BRANCH_LITERALS) return;
    branches[count++] = alt;
  }
  MustScan m{};
  m.prog = prog;
  m.run.text = static_cast<char*>(mem_alloc(rx->program_size));
  m.best.text = static_cast<char*>(mem_alloc(rx->program_size));
  STRVAL* found[RX_BRANCH_LITERALS];
  int16_t offsets[RX_BRANCH_LITERALS];
  int kept = 0;
  for (int i = 0; i < count; ++i) {
    m.run.length = m.best.length = 0;
    m.pos = m.run_pos = m.best_pos = 0;
    m.after = 0;
    scan_must(m, branches[i] + 4);
    if (m.run.length > m.best.length) {
      std::memcpy(m.best.text, m.run.text, m.run.length);
      m.best.length = m.run.length;
      m.best_pos = m.run_pos;
    }
    if (m.best.length == 0) break;
    // Both the literal and a folded subject are lower case: no folding search is needed.
    found[kept] = str_make(m.best.text, m.best.length);
    if (m.best.length > 1) compile_for_search(found[kept], false);
    offsets[kept++] = static_cast<int16_t>(m.best_pos >= 0 ? m.best_pos : -1);
  }
  mem_free(m.run.text);
  mem_free(m.best.text);
  if (kept < count) {
    for (int i = 0; i < kept; ++i) str_release(found[i]);
    return;
  }
  rx->branch_count = static_cast<uint8_t>(count);
  for (int i = 0; i < count; ++i) {
    rx->branch_literals[i] = found[i];
    rx->branch_offsets[i] = offsets[i];
  }
}

}  // namespace

void analyse_program(REGEXP* rx, bool fold, bool studied, bool saw_backref) {
  const uint8_t* prog = rx->program;
  rx->must_offset = -1;
  rx->min_length = 0;
  compute_first_bytes(rx);
  uint32_t top = 1;
  uint32_t after_top = next_node(prog, top);
  if (after_top == 0 || prog[after_top] != RX_END) {  // alternatives at the top level
    find_branch_literals(rx);
    return;
  }

  bool saw_group = false;
  bool saw_plus = false;
  uint32_t first = step_into_start(prog, top + 4, &saw_group, &saw_plus);
  classify_start(rx, first, fold, studied);
  if (saw_plus && (!saw_group || !saw_backref)) rx->anchor |= RUN_START;

  MustScan m{};
  m.prog = prog;
  m.run.text = static_cast<char*>(mem_alloc(rx->program_size));
  m.best.text = static_cast<char*>(mem_alloc(rx->program_size));
  m.after = first;
  scan_must(m, top + 4);
  choose_must_string(rx, m, fold, studied);
  mem_free(m.run.text);
  mem_free(m.best.text);
  rx->min_length = static_cast<int16_t>(m.min > 32767 ? 32767 : m.min);
}

}  // namespace vesk
