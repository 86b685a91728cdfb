// The backtracking matcher: rejects subjects with the literal data of a REGEXP, then tries
// candidate start positions with a walk over the program. The walk keeps its choice points on
// a stack of its own (not the machine stack), so no subject or pattern can overflow it.
#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/search.h"
#include "driver/state.h"
#include "regex/regexp.h"
#include "regex/regnode.h"
#include "values/strval.h"

namespace vesk {
namespace {

// Group arrays of the walk: one entry per possible group (0 is never used by a walk).
constexpr int WORK_SLOTS = RX_MAX_GROUPS + 1;

// A choice point, or an undo record for a group position.
enum : uint8_t {
  FRAME_ALT,         // node: the next RX_ALT to try; pos: where the alternation started
  FRAME_REPEAT,      // node: the repeat; pos: where it started; count: the count tried last
  FRAME_UNDO_START,  // node: the group; pos: the working start to put back
  FRAME_UNDO_END,    // node: the group; pos: the working end to put back
};

struct Frame {
  const char* pos;
  uint32_t count;
  uint16_t node;
  uint8_t kind;
};

// The backtracking stack lives in segments that each stay within one allocator block; they are
// kept from one match to the next. Its total is bounded: a walk that needs more than that has
// run out of memory.
constexpr uint32_t SEGMENT_FRAMES = 3990;
constexpr uint32_t MAX_SEGMENTS = 4096;  // about 16 million choice points (256 MB)
constexpr uint32_t KEPT_SEGMENTS = 16;   // what stays allocated after a deep walk

struct Segment {
  Segment* prev;
  Segment* next;
  Frame frames[SEGMENT_FRAMES];
};

// The matcher's state, set afresh by each call; only the working arrays, the backtracking
// stack and the fold buffer persist between calls.
struct Matcher {
  const uint8_t* prog;
  const char* source;      // the pattern, for messages
  const char* end;         // subject end (a NUL lies there)
  const char* line_limit;  // the search start: a line start only after prev_char "\n"
  const char* min_end;     // an attempt must end here or later
  const char* input;       // where the last successful walk ended
  unsigned char prev_char;
  bool multiline;
  char* work_start[WORK_SLOTS];
  char* work_end[WORK_SLOTS];
  Segment* first_segment;
  Segment* segment;   // the segment that holds the top
  uint32_t top;       // frames used in that segment
  uint32_t segments;  // segments allocated
  char* fold_buffer;
  uint32_t fold_capacity;
  bool walking;  // set while candidates are tried (a fatal error leaves it set)
};

Matcher m;

[[noreturn]] void match_fail(const char* message) {
  fatal("/%s/: %s", m.source, message);
}

// ---- The backtracking stack ----

void stack_reset() {
  m.segment = m.first_segment;
  m.top = 0;
}

void stack_grow() {
  if (m.segment && m.segment->next) {
    m.segment = m.segment->next;
    m.top = 0;
    return;
  }
  if (m.segments >= MAX_SEGMENTS) match_fail("out of memory for regexp backtracking");
  Segment* s = static_cast<Segment*>(mem_alloc(static_cast<uint32_t>(sizeof(Segment))));
  s->prev = m.segment;
  s->next = nullptr;
  if (m.segment) {
    m.segment->next = s;
  } else {
    m.first_segment = s;
  }
  m.segments++;
  m.segment = s;
  m.top = 0;
}

inline void push(uint8_t kind, uint32_t node, const char* pos, uint32_t count) {
  if (!m.segment || m.top == SEGMENT_FRAMES) stack_grow();
  Frame& f = m.segment->frames[m.top++];
  f.pos = pos;
  f.count = count;
  f.node = static_cast<uint16_t>(node);
  f.kind = kind;
}

// The top frame, removed; null when the stack is empty.
inline Frame* pop() {
  if (m.top == 0) {
    if (!m.segment || !m.segment->prev) return nullptr;
    m.segment = m.segment->prev;
    m.top = SEGMENT_FRAMES;
  }
  return &m.segment->frames[--m.top];
}

// Gives back the segments beyond the first few after a deep walk.
void stack_trim() {
  Segment* s = m.first_segment;
  for (uint32_t i = 1; s && i < KEPT_SEGMENTS; ++i) s = s->next;
  if (!s) return;
  Segment* extra = s->next;
  s->next = nullptr;
  while (extra) {
    Segment* next = extra->next;
    mem_free(extra);
    m.segments--;
    extra = next;
  }
}

// ---- Single-character tests ----

inline bool at_end(const char* p) {
  return p >= m.end;
}

inline bool word_before(const char* p) {
  return is_word_char(p == m.line_limit ? m.prev_char : static_cast<unsigned char>(p[-1]));
}
inline bool word_at(const char* p) {
  return !at_end(p) && is_word_char(static_cast<unsigned char>(*p));
}

// Whether the one-character node matches at p (not at the end). The rules differ in detail
// from the counting loop: see count_run.
inline bool one_char_matches(const uint8_t* node, const char* p) {
  unsigned char c = static_cast<unsigned char>(*p);
  switch (node[0]) {
    case RX_ANY: return c != '\n';
    case RX_CLASS: return !class_rejects(node + 3, c);
    case RX_WORD: return is_word_char(c);
    case RX_NONWORD: return !is_word_char(c);
    case RX_SPACE: return is_space_char(c);
    case RX_NONSPACE: return c != 0 && !is_space_char(c);  // a NUL fails anywhere
    case RX_DIGIT: return is_digit_char(c);
    case RX_NONDIGIT: return !is_digit_char(c);
    default: return false;
  }
}

// How many bytes from pos the operand of a repeat matches in a row, at most max (0: no most).
uint32_t count_run(uint32_t operand, const char* pos, int max) {
  const uint8_t* node = m.prog + operand;
  const char* limit = m.end;
  if (max > 0 && max < limit - pos) limit = pos + max;
  const char* p = pos;
  switch (node[0]) {
    case RX_ANY: {
      const void* nl = std::memchr(p, '\n', static_cast<size_t>(limit - p));
      p = nl ? static_cast<const char*>(nl) : limit;
      break;
    }
    case RX_TEXT: {
      char c = static_cast<char>(node[4]);
      while (p < limit && *p == c) ++p;
      break;
    }
    case RX_CLASS:
      while (p < limit && !class_rejects(node + 3, static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_WORD:
      while (p < limit && is_word_char(static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_NONWORD:
      while (p < limit && !is_word_char(static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_SPACE:
      while (p < limit && is_space_char(static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_NONSPACE:  // a NUL counts here, unlike the single test
      while (p < limit && !is_space_char(static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_DIGIT:
      while (p < limit && is_digit_char(static_cast<unsigned char>(*p))) ++p;
      break;
    case RX_NONDIGIT:
      while (p < limit && !is_digit_char(static_cast<unsigned char>(*p))) ++p;
      break;
    default: match_fail("internal regexp foulup");
  }
  return static_cast<uint32_t>(p - pos);
}

[[noreturn]] void memory_corruption(uint32_t node) {
  std::fprintf(stderr, "%x %d\n", node, m.prog[node]);
  std::fflush(stderr);
  match_fail("regexp memory corruption");
}

// ---- The walk ----

struct RepeatBounds {
  uint32_t min;
  int max;
  uint32_t operand;
  uint32_t next;
  int expected;  // the first character of a following RX_TEXT, or -1
};

inline RepeatBounds repeat_bounds(uint32_t node) {
  const uint8_t* prog = m.prog;
  RepeatBounds b;
  uint8_t kind = prog[node];
  b.min = kind == RX_PLUS ? 1 : 0;
  b.max = 0;
  if (kind == RX_COUNT) {
    b.min = static_cast<uint32_t>(count_min(prog, node));
    b.max = count_max(prog, node);
  }
  b.operand = operand_node(prog, node);
  b.next = next_node(prog, node);
  b.expected = b.next != 0 && prog[b.next] == RX_TEXT ? prog[b.next + 4] : -1;
  return b;
}

// The first alternative from alt on (RX_ALT nodes along the links) worth walking at pos: one
// whose operand is a literal with another first character would fail at once. 0 when none.
inline uint32_t viable_alternative(uint32_t alt, const char* pos) {
  const uint8_t* prog = m.prog;
  for (; alt != 0 && prog[alt] == RX_ALT; alt = next_node(prog, alt)) {
    const uint8_t* operand = prog + alt + 4;
    if (operand[0] != RX_TEXT) return alt;
    if (pos < m.end && static_cast<unsigned char>(*pos) == operand[4]) return alt;
  }
  return 0;
}

// Walks the program from node with the input at p. On success m.input is where the match
// ends and the working arrays hold the groups of the successful path.
bool walk(uint32_t node, const char* p) {
  const uint8_t* prog = m.prog;
  const char* pos = p;
  stack_reset();
  for (;;) {
    if (node == 0) match_fail("corrupted regexp pointers");
    switch (prog[node]) {
      case RX_END:
        if (pos >= m.min_end) {
          m.input = pos;
          return true;
        }
        goto fail;
      case RX_LINE_START:
        if (pos == m.line_limit ? m.prev_char != '\n' : (pos[-1] != '\n' || at_end(pos))) {
          goto fail;
        }
        break;
      case RX_LINE_END:
        if (!at_end(pos) && *pos != '\n') goto fail;
        if (!m.multiline && m.end - pos > 1) goto fail;
        break;
      case RX_ANY:
      case RX_CLASS:
      case RX_WORD:
      case RX_NONWORD:
      case RX_SPACE:
      case RX_NONSPACE:
      case RX_DIGIT:
      case RX_NONDIGIT:
        if (at_end(pos) || !one_char_matches(prog + node, pos)) goto fail;
        ++pos;
        break;
      case RX_BOUNDARY:
        if (word_before(pos) == word_at(pos)) goto fail;
        break;
      case RX_NONBOUNDARY:
        if (word_before(pos) != word_at(pos)) goto fail;
        break;
      case RX_TEXT: {
        uint32_t len = prog[node + 3];
        const char* text = reinterpret_cast<const char*>(prog + node + 4);
        if (static_cast<uint32_t>(m.end - pos) < len || *pos != *text ||
            (len > 1 && std::memcmp(pos + 1, text + 1, len - 1) != 0)) {
          goto fail;
        }
        pos += len;
        break;
      }
      case RX_EMPTY:
      case RX_LOOP: break;
      case RX_ALT: {
        uint32_t next = next_node(prog, node);
        if (next != 0 && prog[next] == RX_ALT) {
          node = viable_alternative(node, pos);
          if (node == 0) goto fail;
          uint32_t later = viable_alternative(next_node(prog, node), pos);
          if (later != 0) push(FRAME_ALT, later, pos, 0);
        }
        node += 4;
        continue;
      }
      case RX_STAR:
      case RX_PLUS:
      case RX_COUNT: {
        RepeatBounds b = repeat_bounds(node);
        uint32_t count = count_run(b.operand, pos, b.max);
        // With $* off, giving characters back cannot create a line end.
        if (!m.multiline && b.next != 0 && prog[b.next] == RX_LINE_END && b.min < count) {
          b.min = count;
        }
        const char* start = pos;
        for (;;) {
          if (count < b.min) goto fail;
          const char* q = start + count;
          if (b.expected < 0 || (q < m.end && static_cast<unsigned char>(*q) == b.expected)) {
            if (count > b.min) push(FRAME_REPEAT, node, start, count);
            pos = q;
            node = b.next;
            break;
          }
          if (count == 0) goto fail;
          --count;
        }
        continue;
      }
      case RX_BACKREF: {
        int n = node_number(prog, node);
        if (n < 0 || n >= WORK_SLOTS) goto fail;
        const char* s = m.work_start[n];
        const char* e = m.work_end[n];
        // A group still open since its last start has no text to refer to.
        if (!s || !e || e < s) goto fail;
        uint32_t len = static_cast<uint32_t>(e - s);
        if (len > 0) {
          if (static_cast<uint32_t>(m.end - pos) < len || *s != *pos ||
              std::memcmp(s, pos, len) != 0) {
            goto fail;
          }
          pos += len;
        }
        break;
      }
      case RX_OPEN:
      case RX_CLOSE: {
        int n = node_number(prog, node);
        if (n <= 0 || n >= WORK_SLOTS) match_fail("corrupted regexp pointers");
        char** slot = prog[node] == RX_OPEN ? &m.work_start[n] : &m.work_end[n];
        push(prog[node] == RX_OPEN ? FRAME_UNDO_START : FRAME_UNDO_END, static_cast<uint32_t>(n),
             *slot, 0);
        *slot = const_cast<char*>(pos);
        break;
      }
      default: memory_corruption(node);
    }
    node = next_node(prog, node);
    continue;

  fail:
    for (;;) {
      Frame* f = pop();
      if (!f) return false;
      if (f->kind == FRAME_UNDO_START) {
        m.work_start[f->node] = const_cast<char*>(f->pos);
      } else if (f->kind == FRAME_UNDO_END) {
        m.work_end[f->node] = const_cast<char*>(f->pos);
      } else if (f->kind == FRAME_ALT) {
        node = f->node;
        pos = f->pos;
        uint32_t later = viable_alternative(next_node(prog, node), pos);
        if (later != 0) push(FRAME_ALT, later, pos, 0);
        node += 4;
        break;
      } else {
        RepeatBounds b = repeat_bounds(f->node);
        const char* start = f->pos;
        uint32_t count = f->count;
        bool found = false;
        while (count > b.min) {
          --count;
          const char* q = start + count;
          if (b.expected < 0 || (q < m.end && static_cast<unsigned char>(*q) == b.expected)) {
            found = true;
            break;
          }
        }
        if (!found) continue;
        if (count > b.min) push(FRAME_REPEAT, f->node, start, count);
        pos = start + count;
        node = b.next;
        break;
      }
    }
  }
}

// ---- Attempts and candidate strategies ----

struct Search {
  REGEXP* rx;
  const char* start;  // where the search begins (in the folded copy when folding)
  const char* from;   // where the candidate search starts
  const char* end;
  uint32_t local_min;  // L: the minimum length the must string implies
};

void clear_working_arrays(int last) {
  for (int n = 1; n <= last; ++n) {
    m.work_start[n] = nullptr;
    m.work_end[n] = nullptr;
  }
}

bool attempt(Search& s, const char* p) {
  if (!walk(1, p)) return false;
  REGEXP* rx = s.rx;
  rx->group_start[0] = const_cast<char*>(p);
  rx->group_end[0] = const_cast<char*>(m.input);
  int last = 0;
  for (int n = 1; n <= rx->group_count; ++n) {
    if (m.work_start[n] && m.work_end[n]) {
      rx->group_start[n] = m.work_start[n];
      rx->group_end[n] = m.work_end[n];
      last = n;
    } else {
      rx->group_start[n] = nullptr;
      rx->group_end[n] = nullptr;
    }
  }
  rx->last_group = static_cast<int8_t>(last);
  clear_working_arrays(rx->group_count);
  return true;
}

const char* trimmed_end(const Search& s) {
  return s.local_min > 0 ? s.end - (s.local_min - 1) : s.end;
}

bool try_anchored(Search& s) {
  if (attempt(s, s.start)) return true;
  if (!m.multiline && !(s.rx->anchor & AFTER_NEWLINES)) return false;
  const char* trimmed = trimmed_end(s);
  const char* p = s.from > s.start ? s.from - 1 : s.from;
  while (p < trimmed) {
    const void* nl = std::memchr(p, '\n', static_cast<size_t>(trimmed - p));
    if (!nl) return false;
    p = static_cast<const char*>(nl) + 1;
    if (p < trimmed && attempt(s, p)) return true;
  }
  return false;
}

// x+ at the start: only the first position of each run of x is tried.
bool try_run_starts(Search& s) {
  char c = s.rx->start_literal->text[0];
  const char* p = s.from;
  while (p < s.end) {
    const void* hit = std::memchr(p, c, static_cast<size_t>(s.end - p));
    if (!hit) return false;
    p = static_cast<const char*>(hit);
    if (attempt(s, p)) return true;
    while (p < s.end && *p == c) ++p;
  }
  return false;
}

// The first occurrence of a literal of the pattern in [start, end): what the skip-table search
// answers, found by the C library's searches unless the literal must end the subject. (A folded
// pattern's literals and its subject copy are both lower case, so no folding is needed.)
const char* find_literal(const char* start, const char* end, STRVAL* lit) {
  if ((lit->flags & TAIL) && !m.multiline) return skip_search(start, end, lit);
  uint32_t len = lit->length;
  if (len == 1) {
    return static_cast<const char*>(
        std::memchr(start, lit->text[0], static_cast<size_t>(end - start)));
  }
  if (!(lit->flags & SKIPTAB)) return find_in_range(start, end, lit->text, lit->text + len);
  // A compiled literal knows its rarest byte: look for that, then compare the whole.
  uint32_t offset = lit->rare_offset;
  if (static_cast<uint32_t>(end - start) < len || offset >= len) {
    return find_in_range(start, end, lit->text, lit->text + len);
  }
  char rare = lit->text[offset];
  const char* p = start + offset;
  const char* last = end - (len - offset);  // the last place the rarest byte can lie
  while (p <= last) {
    p = static_cast<const char*>(std::memchr(p, rare, static_cast<size_t>(last - p) + 1));
    if (!p) return nullptr;
    if (std::memcmp(p - offset, lit->text, len) == 0) return p - offset;
    ++p;
  }
  return nullptr;
}

bool try_literal_starts(Search& s) {
  STRVAL* lit = s.rx->start_literal;
  const char* p = s.from;
  while (p <= s.end) {
    const char* hit = find_literal(p, s.end, lit);
    if (!hit) return false;
    if (attempt(s, hit)) return true;
    p = hit + 1;
  }
  return false;
}

bool try_one_char_starts(Search& s) {
  const uint8_t* node = s.rx->start_node;
  const char* trimmed = trimmed_end(s);
  bool every = !(s.rx->anchor & RUN_START);
  bool ready = true;
  for (const char* p = s.from; p < trimmed; ++p) {
    if (one_char_matches(node, p) || (node[0] == RX_NONSPACE && *p == 0)) {
      if (ready && attempt(s, p)) return true;
      ready = every;
    } else {
      ready = true;
    }
  }
  return false;
}

bool try_boundaries(Search& s) {
  bool boundary = s.rx->start_node[0] == RX_BOUNDARY;
  const char* trimmed = trimmed_end(s);
  if (s.local_min > 0) trimmed--;
  const char* p = s.from;
  bool w = word_before(p);
  for (; p < trimmed; ++p) {
    bool here = is_word_char(static_cast<unsigned char>(*p));
    if (boundary) {
      if (here != w) {
        if (attempt(s, p)) return true;
        w = !w;
      }
    } else if (here == w) {
      if (attempt(s, p)) return true;
    } else {
      w = !w;
    }
  }
  bool last_try = s.local_min > 0 || (boundary ? w : !w);
  return last_try && attempt(s, p);
}

bool try_everywhere(Search& s) {
  const char* trimmed = trimmed_end(s);
  if (!s.rx->first_known) {
    for (const char* p = s.from; p <= trimmed; ++p) {
      if (attempt(s, p)) return true;
    }
    return false;
  }
  // A match must consume a byte of the first-byte set: other positions cannot start one.
  const uint8_t* set = s.rx->first_bytes;
  const char* limit = trimmed < s.end ? trimmed + 1 : s.end;
  for (const char* p = s.from; p < limit; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (((set[c >> 3] >> (c & 7)) & 1) && attempt(s, p)) return true;
  }
  return false;
}

bool try_candidates(Search& s) {
  REGEXP* rx = s.rx;
  if (rx->anchor & ANCHORED) return try_anchored(s);
  if (rx->start_literal && (rx->anchor & RUN_START)) return try_run_starts(s);
  if (rx->start_literal) return try_literal_starts(s);
  if (rx->start_node) {
    uint8_t kind = rx->start_node[0];
    if (kind == RX_BOUNDARY || kind == RX_NONBOUNDARY) return try_boundaries(s);
    return try_one_char_starts(s);
  }
  return try_everywhere(s);
}

// ---- Entry ----

// Finds the must string in [start, end); studied is used only from the true beginning.
const char* find_must(REGEXP* rx, const char* start, const char* end, bool from_beginning,
                      STRVAL* studied) {
  STRVAL* must = rx->must_string;
  if (from_beginning && studied && !rx->folded) {
    if (study_tables.first[must->kind] < 0) return nullptr;
    const char* found = studied_search(studied, must);
    return found ? start + (found - studied->text) : nullptr;
  }
  return find_literal(start, end, must);
}

// The must-string check: false when the subject cannot match. Sets where the candidate search
// starts and the minimum length the string implies.
bool check_must_string(Search& s, bool from_beginning, STRVAL* studied) {
  REGEXP* rx = s.rx;
  STRVAL* must = rx->must_string;
  const char* found = find_must(rx, s.start, s.end, from_beginning, studied);
  if (!found) {
    if (must->u.score < INT32_MAX) must->u.score++;
    return false;
  }
  if (rx->must_offset >= 0) {
    s.from = found - s.start >= rx->must_offset ? found - rx->must_offset : s.start;
    s.local_min = static_cast<uint32_t>(rx->must_offset) + must->length;
    return true;
  }
  // A must string that keeps being found without deciding anything is retired.
  if (--must->u.score < 0) {
    str_release(must);
    rx->must_string = nullptr;
  } else {
    s.local_min = must->length;
  }
  return true;
}

// With top-level alternatives: the earliest place a match can start, judged by the literal of
// every branch; null when the subject holds none of them.
const char* earliest_branch_start(const REGEXP* rx, const char* start, const char* end) {
  const char* earliest = nullptr;
  for (int i = 0; i < rx->branch_count; ++i) {
    STRVAL* lit = rx->branch_literals[i];
    const char* found = find_literal(start, end, lit);
    if (!found) continue;
    int offset = rx->branch_offsets[i];
    const char* from = offset >= 0 && found - start >= offset ? found - offset : start;
    if (!earliest || from < earliest) earliest = from;
    if (earliest == start) break;
  }
  return earliest;
}

// Lower-cases [start, end) into the fold buffer; returns the copy. The walk never reads the
// byte at the end, so a subject of the largest block size still fits.
char* fold_copy(const char* start, const char* end) {
  uint32_t n = static_cast<uint32_t>(end - start);
  if (n > m.fold_capacity || !m.fold_buffer) {
    mem_free(m.fold_buffer);
    m.fold_buffer = static_cast<char*>(mem_alloc(n));
    m.fold_capacity = n;
  }
  char* copy = m.fold_buffer;
  for (uint32_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(start[i]);
    copy[i] = static_cast<char>(c + ((static_cast<unsigned char>(c - 'A') < 26u) << 5));
  }
  return copy;
}

// A private copy of n subject bytes, NUL-terminated when the block limit leaves room for it.
char* copy_subject(const char* text, uint32_t n) {
  if (n < BLOCK_LIMIT) return mem_save_bytes(text, n);
  char* copy = static_cast<char*>(mem_alloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

// Moves the group positions into a private copy of the subject (kept in rx).
void keep_subject_copy(REGEXP* rx, char* given_start, const char* searched_start,
                       const char* searched_end, char* true_begin) {
  uint32_t before = static_cast<uint32_t>(given_start - true_begin);
  if (true_begin != rx->saved_subject) {
    uint32_t n = static_cast<uint32_t>(searched_end - searched_start) + before;
    char* copy = copy_subject(true_begin, n);
    mem_free(rx->saved_subject);
    rx->saved_subject = copy;
    rx->subject_begin = copy;
    rx->subject_end = copy + n;
  }
  char* base = rx->saved_subject + before;
  for (int n = 0; n <= rx->group_count; ++n) {
    if (!rx->group_end[n]) continue;
    rx->group_start[n] = base + (rx->group_start[n] - searched_start);
    rx->group_end[n] = base + (rx->group_end[n] - searched_start);
  }
}

void clear_results(REGEXP* rx) {
  rx->last_group = 0;
  if (rx->group_count == 0) return;
  for (int n = 0; n <= rx->group_count; ++n) {
    rx->group_start[n] = nullptr;
    rx->group_end[n] = nullptr;
  }
}

}  // namespace

int match_pattern(REGEXP* rx, char* search_start, char* subject_end, char* true_begin, int min_end,
                  STRVAL* studied, bool safe_base) {
  if (!rx || !search_start) fatal("NULL regexp parameter");
  m.multiline = interp.values.multiline;
  if (search_start == true_begin) {
    m.prev_char = '\n';
  } else {
    m.prev_char = static_cast<unsigned char>(search_start[-1]);
    if (m.prev_char == '\n' && !m.multiline) m.prev_char = 0;
  }
  m.source = rx->source;
  m.prog = rx->program;
  if (rx->program[0] != RX_MAGIC) match_fail("corrupted regexp program");
  if (subject_end < search_start) return 0;

  const char* start = search_start;
  const char* end = subject_end;
  if (rx->folded) {
    start = fold_copy(search_start, subject_end);
    end = start + (subject_end - search_start);
    safe_base = false;
  }
  Search s{rx, start, start, end, 0};
  if (rx->must_string && (!(rx->anchor & ANCHORED) || (m.multiline && rx->must_offset >= 0))) {
    if (!check_must_string(s, search_start == true_begin, studied)) return 0;
  }
  m.end = end;
  m.line_limit = start;
  m.min_end = start + (min_end ? 1 : 0);
  // A failed walk puts back every working entry it set and a successful attempt clears its
  // groups, so the entries stay clear between walks, unless a fatal error stopped one.
  if (m.walking) clear_working_arrays(WORK_SLOTS - 1);
  clear_results(rx);
  if (rx->branch_count > 0) {
    const char* earliest = earliest_branch_start(rx, start, end);
    if (!earliest) return 0;
    if (earliest > s.from) s.from = earliest;
  }
  m.walking = true;
  bool found = try_candidates(s);
  m.walking = false;
  if (m.segments > KEPT_SEGMENTS) stack_trim();
  if (!found) return 0;
  bool copy = (!safe_base && (rx->group_count > 0 || interp.values.saw_match_vars)) || rx->folded;
  if (copy) keep_subject_copy(rx, search_start, start, end, true_begin);
  return 1;
}

}  // namespace vesk
