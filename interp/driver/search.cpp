// Substring searches (plain, bounded, reverse, skip table, studied) and small text helpers:
// copy until a delimiter, octal and hexadecimal scanning, repeated copying, byte order and the
// process environment.
#include "driver/search.h"

#include <cstring>

#include "driver/memory.h"
#include "driver/state.h"
#include "values/strval.h"

// Searches bytes by two compiled methods that share one preparation step, and edits the process
// environment through a private copy. Preparing a value stores a skip table behind its text and
// notes its rarest byte. The skip scan then reads that table from the subject's left to right,
// while the studied search follows the chain of the rarest byte through the global study tables,
// which must describe the same subject. Environment changes first copy the inherited vector, then
// keep environ, the copy and its count in step.
extern char** environ;

namespace vesk {

// Ranks of bytes in ordinary text, higher = more common: letters, digits, space and common
// punctuation rank above control characters and bytes from 128 up.
// clang-format off
const unsigned char frequency_table[256] = {
      1,   2,  22,  23,  24,  25,  26,  27,  28, 140, 142,   3,  32, 138,  34,  35,  // 0x00
     36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,  // 0x10
    255, 192, 200, 167, 166, 165, 164, 202, 196, 194, 169, 168, 208, 198, 210, 188,  // 0x20
    225, 224, 223, 222, 221, 220, 219, 218, 217, 216, 204, 206, 175, 184, 174, 190,  // 0x30
    163, 219, 208, 215, 216, 225, 212, 211, 217, 220, 161, 207, 218, 214, 219, 223,  // 0x40
    213, 151, 222, 221, 224, 214, 208, 210, 170, 209, 150, 173, 161, 172, 160, 186,  // 0x50
    158, 248, 236, 244, 245, 255, 240, 239, 246, 250, 180, 234, 247, 242, 249, 253,  // 0x60
    241, 168, 252, 251, 254, 243, 235, 238, 190, 237, 166, 171, 162, 170, 159,   4,  // 0x70
      5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  16,  17,  18,  19,  20,  21,  // 0x80
     22,  23,  24,  26,  27,  28,  29,  30,  31,  32,  33,  34,  36,  37,  38,  39,  // 0x90
     40,  41,  42,  43,  44,  46,  47,  48,  49,  50,  51,  52,  53,  54,  56,  57,  // 0xa0
     58,  59,  60,  61,  62,  63,  64,  66,  67,  68,  69,  70,  71,  72,  73,  74,  // 0xb0
     76,  77,  78,  79,  80,  81,  82,  83,  84,  86,  87,  88,  89,  90,  91,  92,  // 0xc0
     93,  94,  96,  97,  98,  99, 100, 101, 102, 103, 104, 106, 107, 108, 109, 110,  // 0xd0
    111, 112, 113, 114, 116, 117, 118, 119, 120, 121, 122, 123, 124, 126, 127, 128,  // 0xe0
    129, 130, 131, 132, 133, 134, 136, 137, 138, 139, 140, 141, 142, 143, 144, 146,  // 0xf0
};
// This swaps case and does not lower it: 65 gives 97 and 97 gives 65. Comparing without case
// therefore means testing a byte both as it is and after one lookup.
const unsigned char fold_table[256] = {
      0,   1,   2,   3,   4,   5,   6,   7,   8,   9,  10,  11,  12,  13,  14,  15,  // 0x00
     16,  17,  18,  19,  20,  21,  22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  // 0x10
     32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  // 0x20
     48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  // 0x30
     64,  97,  98,  99, 100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111,  // 0x40
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,  91,  92,  93,  94,  95,  // 0x50
     96,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  // 0x60
     80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90, 123, 124, 125, 126, 127,  // 0x70
    128, 129, 130, 131, 132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143,  // 0x80
    144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157, 158, 159,  // 0x90
    160, 161, 162, 163, 164, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,  // 0xa0
    176, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191,  // 0xb0
    192, 193, 194, 195, 196, 197, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207,  // 0xc0
    208, 209, 210, 211, 212, 213, 214, 215, 216, 217, 218, 219, 220, 221, 222, 223,  // 0xd0
    224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239,  // 0xe0
    240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255,  // 0xf0
};
// clang-format on

StudyTables study_tables{};

namespace {

// The skip table starts right after the text's terminating NUL.
const unsigned char* skip_table(const STRVAL* v) {
  // The table's place depends on the current length, so the value must keep the text and length it
  // had when compiled.
  return reinterpret_cast<const unsigned char*>(v->text) + v->length + 1;
}

// Table lookups need unsigned bytes: where char is signed, a byte from 128 up would give a
// negative index.
const unsigned char* bytes(const char* p) {
  return reinterpret_cast<const unsigned char*>(p);
}

// Compares n subject bytes with the value's bytes; with fold a subject byte also matches when
// its other-case form equals the value's byte.
bool same_bytes(const unsigned char* s, const unsigned char* w, uint32_t n, bool fold) {
  if (!fold) return std::memcmp(s, w, n) == 0;
  // Only the subject byte is folded, which is enough because the table maps each letter pair both
  // ways.
  for (uint32_t i = 0; i < n; i++)
    if (s[i] != w[i] && fold_table[s[i]] != w[i]) return false;
  return true;
}

// Distances are kept modulo 256, so from 256 characters up a 0 entry does not prove that the
// probe byte is the last character: then the whole text is compared.
const char* skip_scan(const char* start, const char* end, const STRVAL* v, bool fold) {
  uint32_t len = v->length;
  size_t span = static_cast<size_t>(end - start);
  // This also keeps the first probe, at len - 1, inside the subject. Callers have already dealt
  // with an empty value, for which len - 1 would wrap.
  if (span < len) return nullptr;
  const unsigned char* table = skip_table(v);
  const unsigned char* s = bytes(start);
  const unsigned char* w = bytes(v->text);
  // Below 256 characters a 0 entry proves that the probe byte matches the last character, in
  // either case when folding, so that byte is left out of the comparison.
  uint32_t compared = len < 256 ? len - 1 : len;
  for (size_t probe = len - 1; probe < span;) {
    unsigned skip = table[s[probe]];
    if (skip) {
      // The entry never exceeds the distance to the nearest possible alignment, so no match is
      // jumped over. For "abcab", a probe on c moves 2, and a probe on a byte not in the text
      // moves 5.
      probe += skip;
      continue;
    }
    size_t candidate = probe - (len - 1);
    if (same_bytes(s + candidate, w, compared, fold)) return start + candidate;
    // A failed comparison gives no safe longer jump from a 0 entry, so the probe moves a single
    // byte.
    probe++;
  }
  return nullptr;
}

bool ends_with_newline_only(const char* start, const char* end, const STRVAL* v) {
  // Here the value must not be empty, since its last byte is read. A value that itself ends in a
  // newline has to match the final newline, not stop before it.
  return end > start && end[-1] == '\n' && v->text[v->length - 1] != '\n';
}

}  // namespace

const char* find_text(const char* text, const char* word) {
  if (!word || !*word) return text;
  return std::strstr(text, word);
}

const char* find_in_range(const char* start, const char* end, const char* word,
                          const char* word_end) {
  size_t wl = static_cast<size_t>(word_end - word);
  // The order is tested before the cast, because a negative difference would become a huge size.
  if (end < start || static_cast<size_t>(end - start) < wl) return nullptr;
  if (wl == 0) return start;
  return static_cast<const char*>(memmem(start, static_cast<size_t>(end - start), word, wl));
}

const char* find_last_in_range(const char* start, const char* end, const char* word,
                               const char* word_end) {
  size_t wl = static_cast<size_t>(word_end - word);
  if (end < start || static_cast<size_t>(end - start) < wl) return nullptr;
  // An empty word matches at once, at end. The test against start comes before the decrement, so p
  // never goes below the range.
  for (const char* p = end - wl;; p--) {
    if (std::memcmp(p, word, wl) == 0) return p;
    if (p == start) return nullptr;
  }
}

void compile_for_search(STRVAL* value, bool fold) {
  str_text(value);
  uint32_t len = value->length;
  // The room beyond the text covers its NUL and the 256 table bytes, with one byte to spare.
  // Growing may move the text, so its address is taken only afterwards.
  str_grow(value, len + 258);  // counted in 32 bits: a text near the limit is refused
  unsigned char* text = reinterpret_cast<unsigned char*>(value->text);
  text[len] = '\0';
  unsigned char* table = text + len + 1;
  // A byte that is not in the text lets the probe move by the whole length, modulo 256. For a
  // length of 256 this is 0, which forces a comparison.
  std::memset(table, static_cast<int>(len & 0xFF), 256);
  for (uint32_t i = 0; i < len; i++) {
    unsigned char distance = static_cast<unsigned char>((len - 1 - i) & 0xFF);
    // Later positions overwrite earlier ones, leaving the distance from the last occurrence to the
    // end. In "abcab", a gets 4 and then 1, b gets 3 and then 0, and c keeps 2.
    table[text[i]] = distance;
    if (fold) table[fold_table[text[i]]] = distance;
  }
  value->flags |= SKIPTAB;
  if (fold)
    value->flags |= FOLD;
  else
    value->flags = static_cast<uint8_t>(value->flags & ~FOLD);
  // The rarest byte: the first position with the lowest rank (with fold, the higher rank of
  // the two cases, and both must be below the best so far).
  int best = 256;
  uint32_t position = 0;
  for (uint32_t i = 0; i < len; i++) {
    int rank = frequency_table[text[i]];
    int other = fold ? frequency_table[fold_table[text[i]]] : rank;
    // In "quiz" the ranks are 168, 243, 250 and 166, so z is chosen at offset 3. The strict
    // comparison keeps the earliest of equal ranks.
    if (rank < best && other < best) {
      best = rank > other ? rank : other;
      position = i;
    }
  }
  value->kind = len ? text[position] : 0;
  value->rare_offset = static_cast<uint16_t>(position);
}

const char* skip_search(const char* start, const char* end, STRVAL* value) {
  if (!(value->flags & SKIPTAB)) {
    // A value without valid text, or with an empty one, matches at start without looking at the
    // subject.
    if (!value->text || !(value->flags & TEXT_OK) || value->length == 0) return start;
    return find_in_range(start, end, value->text, value->text + value->length);
  }
  uint32_t len = value->length;
  if (len == 0) return start;
  bool fold = value->flags & FOLD;
  // A tail value can match only at the end of the subject or just before its final newline, so at
  // most two positions are tried. In multiline mode the ordinary scan is used instead.
  if ((value->flags & TAIL) && !interp.values.multiline) {
    if (end < start || static_cast<size_t>(end - start) < len) return nullptr;
    // For the value "ab" and the subject "xab\n", the match begins at end - 3. The second test
    // makes sure the subject has room for that extra byte.
    bool before_newline = ends_with_newline_only(start, end, value) && end - len - 1 >= start;
    if (fold) {
      // Moving start leaves the scan below only the one or two tail positions, and folding is
      // handled there.
      start = before_newline ? end - len - 1 : end - len;
    } else {
      if (std::memcmp(end - len, value->text, len) == 0) return end - len;
      if (before_newline && std::memcmp(end - len - 1, value->text, len) == 0) return end - len - 1;
      return nullptr;
    }
  }
  return skip_scan(start, end, value, fold);
}

const char* studied_search(STRVAL* subject, STRVAL* value) {
  if (!subject || !subject->text || !value->text) return nullptr;
  uint32_t len = value->length;
  uint32_t subject_len = subject->length;
  if (len == 0) return subject->text;
  uint32_t offset = value->rare_offset;
  bool fold = value->flags & FOLD;
  const unsigned char* s = bytes(subject->text);
  const unsigned char* w = bytes(value->text);
  // The next occurrence, or -1: an entry that does not lead further (the study encodes "none"
  // as an entry back to 0) ends the walk, so a damaged table cannot loop.
  auto next_of = [&](int32_t p) -> int32_t {
    // Offsets beyond the allocated entries end the walk too, so the table is not read out of
    // bounds.
    if (!study_tables.next || static_cast<uint32_t>(p) >= study_tables.next_size) return -1;
    int32_t q = p + study_tables.next[p];
    return q > p ? q : -1;
  };
  int32_t p = study_tables.first[static_cast<unsigned char>(value->kind)];
  if (p < 0) return nullptr;
  // An occurrence nearer the front than offset would put the start of the match before the
  // subject.
  while (static_cast<uint32_t>(p) < offset) {
    p = next_of(p);
    if (p < 0) return nullptr;
  }
  for (; p >= 0; p = next_of(p)) {
    uint32_t candidate = static_cast<uint32_t>(p) - offset;
    // Occurrences come in rising order, so once one candidate runs past the end, the later ones do
    // too.
    if (candidate + len > subject_len) return nullptr;
    unsigned char first = s[candidate];
    // Testing the first byte here rejects most false candidates cheaply; the rest of the value is
    // compared from its second byte.
    if (first != w[0] && !(fold && fold_table[first] == w[0])) continue;
    if (same_bytes(s + candidate + 1, w + 1, len - 1, fold)) return subject->text + candidate;
  }
  return nullptr;
}

const char* copy_until(char* dest, uint32_t dest_size, const char* from, const char* from_end,
                       int delim, uint32_t* written) {
  char* out = dest;
  // One byte is held back for the NUL. With a dest_size of 0 nothing at all is written, not even
  // the NUL.
  char* limit = dest_size ? dest + dest_size - 1 : dest;
  auto put = [&](char c) {
    // Bytes that don't fit are dropped while the scan goes on, so the returned position is still
    // that of the delimiter.
    if (out < limit) *out++ = c;
  };
  for (; from < from_end; from++) {
    // Bytes are compared as 0 to 255, so a delim outside that range never matches and the copy
    // runs to from_end.
    int c = static_cast<unsigned char>(*from);
    if (c == delim) break;
    if (c == '\\' && from + 1 < from_end) {
      int next = static_cast<unsigned char>(from[1]);
      if (next == delim) {
        put(static_cast<char>(next));
        from++;
        continue;
      }
      // Taking both backslashes together keeps the second from escaping a delimiter after it: with
      // delim /, the text a\\/b stops at the slash.
      if (next == '\\') {
        put('\\');
        put('\\');
        from++;
        continue;
      }
    }
    put(static_cast<char>(c));
  }
  if (dest_size) *out = '\0';
  if (written) *written = static_cast<uint32_t>(out - dest);
  return from;
}

long read_octal(const char* text, int max_digits, int* used) {
  unsigned long value = 0;
  int n = 0;
  // A NUL is not an octal digit, so the scan stops there by itself. "1018" with a limit of 3 gives
  // 65 and uses 3 characters.
  while (n < max_digits && text[n] >= '0' && text[n] <= '7') {
    value = value * 8 + static_cast<unsigned long>(text[n] - '0');
    n++;
  }
  if (used) *used = n;
  return static_cast<long>(value);
}

unsigned long read_hex(const char* text, int max_chars, int* used) {
  static const char digits[] = "0123456789abcdef0123456789ABCDEFx";
  unsigned long value = 0;
  int n = 0;
  // The NUL must be tested here, because strchr would find the terminator of digits and count it
  // as a digit.
  while (n < max_chars && text[n]) {
    const char* at = std::strchr(digits, text[n]);
    if (!at) break;
    // B is at position 27 and gives 11; x is at 32 and gives 0. "0x1F" thus yields 31 with all 4
    // characters used.
    value = value * 16 + static_cast<unsigned long>((at - digits) % 16);
    n++;
  }
  if (used) *used = n;
  return value;
}

void repeat_copy(char* dest, const char* source, uint32_t length, long count) {
  if (count <= 0 || length == 0) return;
  if (length == 1) {
    std::memset(dest, static_cast<unsigned char>(*source), static_cast<size_t>(count));
    return;
  }
  // memmove allows dest to be source itself, where the first copy changes nothing. dest must have
  // room for length times count bytes.
  for (long i = 0; i < count; i++, dest += length) std::memmove(dest, source, length);
}

uint16_t swap16(uint16_t v) {
  // The shift is done in int, and the cast drops the bits above 16: 0x1234 becomes 0x3412.
  return static_cast<uint16_t>((v << 8) | (v >> 8));
}

uint32_t swap32(uint32_t v) {
  return (v << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
}

// ---- the process environment ----

namespace {

// Our own copy of the environment vector, made before the first change so that the vector the
// process was given is never modified.
char** own_environment = nullptr;
// Counts the entries without the closing null, so own_environment[own_count] is that null.
uint32_t own_count = 0;

void copy_environment() {
  // A non-null vector marks the copy as made, even when it has been emptied, so the inherited
  // entries are not brought back.
  if (own_environment) return;
  uint32_t n = 0;
  while (environ && environ[n]) n++;
  own_environment = new_slots<char>(n + 1);
  for (uint32_t i = 0; i < n; i++) own_environment[i] = mem_save_text(environ[i]);
  own_environment[n] = nullptr;
  own_count = n;
  // Pointing environ at the copy lets library code that reads it see later changes.
  environ = own_environment;
}

}  // namespace

char** environment_vector() {
  return own_environment ? own_environment : environ;
}

int environment_index(const char* name) {
  char** vector = environment_vector();
  size_t n = std::strlen(name);
  int i = 0;
  // The = after the name must match as well, so looking for "PATH" does not stop at "PATHEXT=...".
  // A null vector gives 0.
  for (; vector && vector[i]; i++)
    if (std::strncmp(vector[i], name, n) == 0 && vector[i][n] == '=') return i;
  return i;
}

void set_environment(const char* name, const char* value) {
  copy_environment();
  uint32_t i = static_cast<uint32_t>(environment_index(name));
  if (!value) {
    // The index equals the count when the name is absent, and removing it then changes nothing.
    if (i >= own_count) return;
    mem_free(own_environment[i]);
    // The own_count - i pointers moved include the closing null, so the shortened vector still
    // ends properly.
    std::memmove(own_environment + i, own_environment + i + 1, (own_count - i) * sizeof(char*));
    own_count--;
    return;
  }
  if (i == own_count) {
    // Two more slots than the old count hold the new entry and the closing null. Resizing may move
    // the vector, so environ is set again below.
    own_environment = resize_slots<char>(own_environment, own_count + 2);
    own_count++;
    own_environment[own_count] = nullptr;
    environ = own_environment;
  } else {
    mem_free(own_environment[i]);
  }
  uint32_t name_len = static_cast<uint32_t>(std::strlen(name));
  uint32_t value_len = static_cast<uint32_t>(std::strlen(value));
  // The two extra bytes are for the = and the NUL, which is copied along with the value.
  char* entry = static_cast<char*>(mem_alloc(name_len + value_len + 2));
  std::memcpy(entry, name, name_len);
  entry[name_len] = '=';
  std::memcpy(entry + name_len + 1, value, value_len + 1);
  own_environment[i] = entry;
}

void clear_environment() {
  copy_environment();
  for (uint32_t i = 0; i < own_count; i++) mem_free(own_environment[i]);
  own_count = 0;
  // The vector itself is kept with a null in its first slot, so a later addition can resize it.
  own_environment[0] = nullptr;
}

}  // namespace vesk
