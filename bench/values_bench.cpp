// Benchmarks of the value primitives every script leans on: the free list, appending, number
// conversions, hash store and fetch, array push and shift, the skip-table search and the
// record reader.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/search.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/strval.h"

namespace vesk {
namespace {

// Each value is released before the next is made, so after the first pass the free list can supply
// the shell.
void BM_StrvalNewRelease(benchmark::State& state) {
  for (auto _ : state) {
    STRVAL* v = str_new(0);
    benchmark::DoNotOptimize(v);
    str_release(v);
  }
}
BENCHMARK(BM_StrvalNewRelease);

// A short text reuses the buffer kept with the freed shell.
void BM_StrvalMakeShortRelease(benchmark::State& state) {
  for (auto _ : state) {
    STRVAL* v = str_make("short text", 10);
    benchmark::DoNotOptimize(v->text);
    str_release(v);
  }
}
BENCHMARK(BM_StrvalMakeShortRelease);

void BM_Append(benchmark::State& state) {
  STRVAL* v = str_make("", 0);
  for (auto _ : state) {
    // Keeps the text bounded however many iterations run. Length 60,000 still passes the test and
    // grows to 60,008, so the reset comes once in 7,501 appends.
    if (v->length > 60000) str_set_bytes(v, "", 0);
    str_append_bytes(v, "abcdefgh", 8);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 8);
  str_release(v);
}
BENCHMARK(BM_Append);

void BM_NumberToText(benchmark::State& state) {
  STRVAL* v = str_new(0);
  double x = 0;
  for (auto _ : state) {
    // A different number each pass means a different text to produce. Steps of 1.25 give 0, 1.25,
    // 2.5, 3.75, 5, so one value in four is whole.
    str_set_num(v, x);
    benchmark::DoNotOptimize(str_text(v));
    x += 1.25;
  }
  str_release(v);
}
BENCHMARK(BM_NumberToText);

void BM_TextToNumber(benchmark::State& state) {
  STRVAL* v = str_new(0);
  for (auto _ : state) {
    // The text is stored again before each conversion, so the time covers the store as well as the
    // parse.
    str_set_bytes(v, "12345.678", 9);
    benchmark::DoNotOptimize(str_num(v));
  }
  str_release(v);
}
BENCHMARK(BM_TextToNumber);

// Distinct keys of differing length: for n = 5000 they run from "key0" to "key4999", four to seven
// bytes.
std::vector<std::string> short_keys(int n) {
  std::vector<std::string> keys;
  for (int i = 0; i < n; i++) keys.push_back("key" + std::to_string(i));
  return keys;
}

// Store 5,000 short keys into a fresh hash, then fetch each once.
void BM_HashStoreFetch5000(benchmark::State& state) {
  std::vector<std::string> keys = short_keys(5000);
  for (auto _ : state) {
    // Creating, growing and freeing the hash all fall within the timed pass, as does making a
    // value for each key.
    HASH* h = hash_new(128);
    for (const std::string& k : keys)
      hash_store(h, k.data(), static_cast<uint32_t>(k.size()), str_make_num(1), 0);
    for (const std::string& k : keys)
      benchmark::DoNotOptimize(hash_fetch(h, k.data(), static_cast<uint32_t>(k.size()), false));
    hash_free(h, false);
  }
  // One item is a store plus a fetch, so the rate is not directly comparable with
  // BM_HashFetch5000, where an item is a fetch alone.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 5000);
}
BENCHMARK(BM_HashStoreFetch5000);

void BM_HashFetch5000(benchmark::State& state) {
  std::vector<std::string> keys = short_keys(5000);
  // Filled once before the timed loop, so only lookups of present keys are measured.
  HASH* h = hash_new(128);
  for (const std::string& k : keys)
    hash_store(h, k.data(), static_cast<uint32_t>(k.size()), str_make_num(1), 0);
  for (auto _ : state) {
    for (const std::string& k : keys)
      benchmark::DoNotOptimize(hash_fetch(h, k.data(), static_cast<uint32_t>(k.size()), false));
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 5000);
  hash_free(h, false);
}
BENCHMARK(BM_HashFetch5000);

// Push 1,000 values, then shift them all off again.
void BM_ArrayPushShift(benchmark::State& state) {
  ARRAY* a = array_new(nullptr);
  std::vector<STRVAL*> values;
  for (int i = 0; i < 1000; i++) values.push_back(str_make_num(i));
  for (auto _ : state) {
    for (STRVAL* v : values) array_push(a, v);
    // A null result marks the empty array and ends the loop. The same values are pushed again in
    // the next pass, so they must outlive the shift; they are released only after the array is
    // freed.
    while (array_shift(a)) {
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000);
  array_free(a);
  for (STRVAL* v : values) str_release(v);
}
BENCHMARK(BM_ArrayPushShift);

void BM_SkipSearch(benchmark::State& state) {
  std::string subject;
  // 200 repeats of 44 bytes put the word at offset 8,800, so each search has to pass over the
  // whole subject before it succeeds.
  for (int i = 0; i < 200; i++) subject += "the quick brown fox jumps over the lazy dog ";
  subject += "needle";
  STRVAL* word = str_make("needle", 0);
  // Prepares the word for skip_search and so must come before the loop; its cost is not timed.
  compile_for_search(word, false);
  for (auto _ : state)
    benchmark::DoNotOptimize(skip_search(subject.data(), subject.data() + subject.size(), word));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(subject.size()));
  str_release(word);
}
BENCHMARK(BM_SkipSearch);

// Lines of 40 bytes read from a file through the stream buffer.
void BM_ReadRecord(benchmark::State& state) {
  // A writable array, because mkstemp replaces the X's in place; the resulting name is then used
  // to open and finally remove the file.
  char name[] = "/tmp/vesk_bench_XXXXXX";
  int fd = mkstemp(name);
  std::string line(39, 'x');
  line += '\n';
  std::string data;
  for (int i = 0; i < 25000; i++) data += line;
  if (write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size()))
    state.SkipWithError("write");
  close(fd);
  STRVAL* v = str_new(0);
  STREAM* s = stream_open(name, "r");
  for (auto _ : state) {
    // Each pass reads one record. After the 25,000 lines a read fails and that pass rewinds
    // instead, which is too rare to affect the average noticeably.
    if (!str_read_record(v, s, 0)) stream_seek(s, 0, SEEK_SET);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 40);
  stream_close(s);
  str_release(v);
  std::remove(name);
}
BENCHMARK(BM_ReadRecord);

}  // namespace
}  // namespace vesk

BENCHMARK_MAIN();
