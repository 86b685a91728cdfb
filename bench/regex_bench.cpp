// The pattern matcher against glibc's regexec and RE2, each matching every line of the same
// generated 20 MB of ordinary text and reporting where the match and its groups lie.
#include <benchmark/benchmark.h>
#include <re2/re2.h>
#include <regex.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "regex/regexp.h"

namespace {

// ---- The text: lines of words, with a few key = value lines, number ranges and warnings ----

struct Line {
  // A byte offset into the corpus text rather than a pointer, so it holds while the text grows and
  // also for the copy that bm_vesk makes.
  uint32_t start;
  uint32_t length;  // without the newline
};

struct Corpus {
  std::string text;
  std::vector<Line> lines;
};

// Multiplies and adds modulo 2^64, then returns the top 31 bits, because the low bits of such a
// generator repeat in short cycles and the callers take small remainders. The caller owns the
// state.
uint32_t next_random(uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return static_cast<uint32_t>(state >> 33);
}

const char* const common_words[] = {
    "the",       "of",
    "and",       "to",
    "in",        "is",
    "that",      "it",
    "was",       "for",
    "on",        "are",
    "as",        "with",
    "his",       "they",
    "at",        "be",
    "this",      "from",
    "have",      "or",
    "by",        "one",
    "had",       "not",
    "but",       "what",
    "all",       "were",
    "when",      "we",
    "there",     "can",
    "an",        "your",
    "which",     "their",
    "said",      "if",
    "do",        "will",
    "each",      "about",
    "how",       "up",
    "out",       "them",
    "then",      "she",
    "many",      "some",
    "so",        "these",
    "would",     "other",
    "into",      "has",
    "more",      "her",
    "two",       "like",
    "him",       "see",
    "time",      "could",
    "no",        "make",
    "than",      "first",
    "been",      "its",
    "who",       "now",
    "people",    "my",
    "made",      "over",
    "did",       "down",
    "only",      "way",
    "find",      "use",
    "may",       "water",
    "long",      "little",
    "very",      "after",
    "words",     "called",
    "just",      "where",
    "most",      "know",
    "server",    "request",
    "file",      "script",
    "value",     "page",
    "user",      "line",
    "table",     "record",
    "name",      "system",
    "program",   "number",
    "report",    "message",
    "returned",  "started",
    "stopped",   "connection",
    "directory", "configuration",
    "handler",   "process",
    "memory",    "interpreter",
};
constexpr int COMMON_COUNT = sizeof common_words / sizeof common_words[0];

const char* const rare_words[] = {
    "error", "Error", "ERROR", "warning", "Warning", "apple", "banana", "cherry",
};
constexpr int RARE_COUNT = sizeof rare_words / sizeof rare_words[0];

void add_sentence_line(std::string& out, uint64_t& state) {
  int words = 6 + static_cast<int>(next_random(state) % 10);
  for (int w = 0; w < words; ++w) {
    if (w > 0) out += ' ';
    uint32_t r = next_random(state);
    if (r % 100 == 0) {
      // Here r is a multiple of 100, so it is divided before the remainder is taken: r = 300 picks
      // index 3, "warning". A plain r % 8 would reach only indexes 0 and 4.
      out += rare_words[(r / 100) % RARE_COUNT];
    } else {
      // Lower ranks are more common (roughly the shape of English text).
      uint32_t a = next_random(state) % COMMON_COUNT;
      // The smaller of two draws favours the front of the table: 7 and 90 give index 7, "it", and
      // index 0 comes up about twice as often as an even draw would give.
      uint32_t b = next_random(state) % COMMON_COUNT;
      out += common_words[a < b ? a : b];
    }
    if (next_random(state) % 12 == 0) out += ',';
  }
  out += '.';
}

// Gives key_value and number_range something to match, as sentence lines hold no '=' and no
// digits. The longest table word has 13 letters, which keeps each shape well within buf.
void add_special_line(std::string& out, uint64_t& state) {
  uint32_t r = next_random(state) % 3;
  char buf[96];
  if (r == 0) {
    std::snprintf(buf, sizeof buf, "  %s_%u = %s %s",
                  common_words[next_random(state) % COMMON_COUNT], next_random(state) % 100,
                  common_words[next_random(state) % COMMON_COUNT],
                  common_words[next_random(state) % COMMON_COUNT]);
  } else if (r == 1) {
    // The first number is 0 to 499 and the second 500 to 1399, so the range always ascends.
    std::snprintf(buf, sizeof buf, "pages %u-%u of the %s", next_random(state) % 500,
                  next_random(state) % 900 + 500, common_words[next_random(state) % COMMON_COUNT]);
  } else {
    // With no blanks around '=', the \s* parts of key_value must match nothing: "name=42" gives
    // the groups "name" and "42".
    std::snprintf(buf, sizeof buf, "%s=%u", common_words[next_random(state) % COMMON_COUNT],
                  next_random(state) % 10000);
  }
  out += buf;
}

// Built on the first call and then shared. The benchmark functions call it before their timed
// loops, so generation is not measured, and the fixed seed gives all engines the same lines.
const Corpus& corpus() {
  static const Corpus c = [] {
    Corpus k;
    uint64_t state = 12345;
    // The loop stops at the first line that reaches 20 MB, so the extra megabyte lets that line
    // fit without a reallocation.
    k.text.reserve(21 << 20);
    while (k.text.size() < (20u << 20)) {
      uint32_t start = static_cast<uint32_t>(k.text.size());
      if (next_random(state) % 20 == 0) {
        add_special_line(k.text, state);
      } else {
        add_sentence_line(k.text, state);
      }
      // The length is taken before the newline is appended, which keeps the newline out of every
      // subject.
      k.lines.push_back({start, static_cast<uint32_t>(k.text.size()) - start});
      k.text += '\n';
    }
    return k;
  }();
  return c;
}

// ---- The patterns, in each engine's syntax ----

struct PatternSet {
  const char* name;
  const char* ours;
  const char* posix;  // extended syntax
  const char* re2;
  // Case folding is requested through each engine's own option, so folded_word can use the same
  // text as literal and still match "Error" and "ERROR".
  bool fold;
};

// Static storage matters here: the registered benchmarks keep pointers to these rows until they
// run. The POSIX column spells out \s, \w and \d as bracket classes.
const PatternSet patterns[] = {
    {"literal", "error", "error", "error", false},
    {"class_prefix", "[Ww]arning", "[Ww]arning", "[Ww]arning", false},
    {"alternation", "apple|banana|cherry", "apple|banana|cherry", "apple|banana|cherry", false},
    {"key_value", "^\\s*(\\w+)\\s*=\\s*(.*)$",
     "^[[:space:]]*([[:alnum:]_]+)[[:space:]]*=[[:space:]]*(.*)$", "^\\s*(\\w+)\\s*=\\s*(.*)$",
     false},
    {"number_range", "(\\d+)-(\\d+)", "([0-9]+)-([0-9]+)", "(\\d+)-(\\d+)", false},
    {"folded_word", "error", "error", "error", true},
};

// Call it after the timed loop, when the iteration count is final. The matches counter holds the
// lines matched in one pass, so it should agree between engines for the same pattern.
void report(benchmark::State& state, int64_t matches) {
  const Corpus& c = corpus();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(c.text.size()));
  state.counters["matches"] = static_cast<double>(matches);
}

void bm_vesk(benchmark::State& state, const PatternSet* p) {
  const Corpus& c = corpus();
  std::string text = c.text;  // the matcher takes writable subjects
  // Compiled once, outside the timed loop, so only matching is measured; the pattern is passed as
  // a start and an end pointer.
  vesk::REGEXP* rx =
      vesk::compile_pattern(p->ours, p->ours + std::char_traits<char>::length(p->ours),
                            p->fold ? vesk::COMPILE_FOLD : 0u);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const Line& line : c.lines) {
      char* s = text.data() + line.start;
      matches += vesk::match_pattern(rx, s, s + line.length, s, 0, nullptr, true);
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, matches);
  vesk::release_pattern(rx);
}

void bm_glibc(benchmark::State& state, const PatternSet* p) {
  const Corpus& c = corpus();
  regex_t re;
  // REG_NEWLINE keeps '.' from crossing a newline and lets ^ and $ match beside one. A failed
  // regcomp leaves nothing to free, hence the early return.
  if (regcomp(&re, p->posix, REG_EXTENDED | REG_NEWLINE | (p->fold ? REG_ICASE : 0)) != 0) {
    state.SkipWithError("regcomp failed");
    return;
  }
  // One slot for the whole match plus one per group: key_value has two groups and needs three.
  size_t groups = re.re_nsub + 1;
  std::vector<regmatch_t> found(groups);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const Line& line : c.lines) {
      // With REG_STARTEND, slot 0 carries the subject's range in and the match out. It must be set
      // again for every line, or the previous match would become the next range.
      found[0].rm_so = 0;
      found[0].rm_eo = line.length;
      // regexec returns 0 for a match, so the comparison adds 1 for a match and 0 for any other
      // result.
      matches += regexec(&re, c.text.data() + line.start, groups, found.data(), REG_STARTEND) == 0;
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, matches);
  regfree(&re);
}

void bm_re2(benchmark::State& state, const PatternSet* p) {
  const Corpus& c = corpus();
  RE2::Options options;
  options.set_case_sensitive(!p->fold);
  RE2 re(p->re2, options);
  if (!re.ok()) {
    state.SkipWithError("RE2 compile failed");
    return;
  }
  // RE2's count leaves out the whole match, which takes slot 0. Asking for every group matters for
  // a fair comparison, since RE2 can do less work when fewer are wanted.
  int groups = re.NumberOfCapturingGroups() + 1;
  std::vector<re2::StringPiece> found(groups);
  int64_t matches = 0;
  for (auto _ : state) {
    matches = 0;
    for (const Line& line : c.lines) {
      // A view of the line without a copy; its end counts as the end of the text, so $ matches
      // there.
      re2::StringPiece subject(c.text.data() + line.start, line.length);
      matches += re.Match(subject, 0, line.length, RE2::UNANCHORED, found.data(), groups);
    }
    benchmark::DoNotOptimize(matches);
  }
  report(state, matches);
}

// The initializer runs before main, so the benchmarks are registered by the time the library looks
// for them. The three engines are registered together for each pattern, which puts their results
// side by side.
const bool registered = [] {
  for (const PatternSet& p : patterns) {
    benchmark::RegisterBenchmark((std::string("vesk/") + p.name).c_str(), bm_vesk, &p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("regexec/") + p.name).c_str(), bm_glibc, &p)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("re2/") + p.name).c_str(), bm_re2, &p)
        ->Unit(benchmark::kMillisecond);
  }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
