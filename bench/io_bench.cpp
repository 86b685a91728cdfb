// Benchmarks of the file-handle layer on a 40 MB text file: counting lines and bytes with the
// record reader, copying lines to a handle, and formatting a million records with printf's
// formatter. bench/io_compare.sh times the same work as whole scripts against other tools.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "builtins/sprintf.h"
#include "driver/state.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {
namespace {

// The sample: 40 MB of lines of 10 to 70 characters, made once (exclusively) and removed at exit.
const std::string& sample() {
  static std::string path;
  if (!path.empty()) return path;
  char templ[] = "/tmp/vesk_bench_XXXXXX";
  int fd = mkstemp(templ);
  if (fd < 0) std::abort();
  path = templ;
  std::string block;
  unsigned seed = 1;
  while (block.size() < (1u << 20)) {
    seed = seed * 1103515245 + 12345;
    int n = 10 + static_cast<int>((seed >> 16) % 61);
    for (int i = 0; i < n; i++) block += static_cast<char>('a' + (i * 7 + n) % 26);
    block += '\n';
  }
  for (int i = 0; i < 40; i++) {
    if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size())) std::abort();
  }
  close(fd);
  std::atexit([] { unlink(sample().c_str()); });
  return path;
}

// The record separator as start-up sets it ("\n"), made once.
void default_separator() {
  static const bool made = (set_input_separator("\n", 1, '\n'), true);
  (void)made;
}

STAB* opened(const char* name, const std::string& mode) {
  default_separator();
  STAB* h = stab_lookup(name, 1);
  if (!do_open(h, mode.data(), static_cast<uint32_t>(mode.size()))) std::abort();
  return h;
}

void BM_CountLinesAndBytes(benchmark::State& state) {
  const std::string& file = sample();
  for (auto _ : state) {
    STAB* h = opened("BENCHIN", "<" + file);
    STRVAL* line = str_new(80);
    long lines = 0, bytes = 0;
    while (read_handle_line(h, line)) {
      lines++;
      bytes += line->length;
    }
    do_close(h, true);
    str_release(line);
    benchmark::DoNotOptimize(lines + bytes);
    state.SetBytesProcessed(state.bytes_processed() + bytes);
  }
}
BENCHMARK(BM_CountLinesAndBytes)->Unit(benchmark::kMillisecond);

void BM_CopyLines(benchmark::State& state) {
  const std::string& file = sample();
  for (auto _ : state) {
    STAB* in = opened("BENCHIN", "<" + file);
    STAB* out = opened("BENCHOUT", ">/dev/null");
    STREAM* o = stab_rec(out)->io->output;
    STRVAL* line = str_new(80);
    long bytes = 0;
    while (read_handle_line(in, line)) {
      print_value(line, o);
      bytes += line->length;
    }
    do_close(in, true);
    do_close(out, true);
    str_release(line);
    state.SetBytesProcessed(state.bytes_processed() + bytes);
  }
}
BENCHMARK(BM_CopyLines)->Unit(benchmark::kMillisecond);

void BM_FormatMillionRecords(benchmark::State& state) {
  STRVAL* args[4] = {str_make("%6d %-10s %8.2f\n", 0), str_new(0), str_make("name", 0), str_new(0)};
  STRVAL* text = str_new(80);
  for (auto _ : state) {
    STAB* out = opened("BENCHOUT", ">/dev/null");
    STREAM* o = stab_rec(out)->io->output;
    for (int i = 0; i < 1000000; i++) {
      str_set_num(args[1], i);
      str_set_num(args[3], i * 0.25);
      format_values(text, 4, args);
      stream_write(o, text->text, text->length);
    }
    do_close(out, true);
  }
}
BENCHMARK(BM_FormatMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk

BENCHMARK_MAIN();
