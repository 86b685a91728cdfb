// The compile step of `-c`: a generated script of ordinary statements read through a stream,
// lexed and parsed into its command tree, at several sizes to show that the time is linear.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/savestack.h"
#include "front/build_cmd.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace {

using namespace vesk;

// Statement n of the script: assignments, calls, conditions, loops, patterns, strings and
// subroutine definitions in turn, as a working script mixes them.
void add_statement(std::string& s, int n) {
  char buf[320];
  switch (n % 12) {
    case 0:
      std::snprintf(buf, sizeof buf, "$total%d = $count * %d + $base{'k%d'};\n", n % 50, n, n % 7);
      break;
    case 1:
      std::snprintf(buf, sizeof buf, "print \"line %d: $name[$i] is $value\\n\";\n", n);
      break;
    case 2:
      std::snprintf(buf, sizeof buf,
                    "if ($x > %d) { $y = $x - 1; } elsif ($x == 0) { $y = 0; } else { $y++; }\n",
                    n);
      break;
    case 3:
      std::snprintf(buf, sizeof buf,
                    "foreach $item (@list%d) { $sum += $item; next if $item < 0; }\n", n % 20);
      break;
    case 4: std::snprintf(buf, sizeof buf, "($key, $val) = split(/\\s*=\\s*/, $line, 2);\n"); break;
    case 5: std::snprintf(buf, sizeof buf, "$line =~ s/^\\s+//; $line =~ tr/a-z/A-Z/;\n"); break;
    case 6: std::snprintf(buf, sizeof buf, "while ($i < %d) { $i++; last if $done; }\n", n); break;
    case 7:
      std::snprintf(buf, sizeof buf, "&report($name, %d, \"text\") unless $quiet;\n", n);
      break;
    case 8:
      std::snprintf(buf, sizeof buf,
                    "if ($line =~ /^(\\w+)\\s*:\\s*(.*)$/) { $field{$1} = $2; }\n");
      break;
    case 9:
      std::snprintf(buf, sizeof buf, "push(@out, join(',', $a, $b, sprintf('%%05d', %d)));\n", n);
      break;
    case 10:
      // One statement in ten of this kind defines a subroutine, as a script has a few hundred.
      if (n % 120 == 10)
        std::snprintf(buf, sizeof buf, "sub helper%d { local($a, $b) = @_; return $a . $b; }\n", n);
      else
        std::snprintf(buf, sizeof buf, "$a[%d] = $h{$k} . '-' . @list;\n", n % 100);
      break;
    default:
      std::snprintf(buf, sizeof buf, "$str = 'single %d' . \"double $str\" x 2;\n", n);
      break;
  }
  s += buf;
}

std::string make_script(int statements) {
  std::string s;
  s.reserve(static_cast<size_t>(statements) * 50);
  for (int n = 0; n < statements; n++) add_statement(s, n);
  return s;
}

void prepare_once() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  Settings& settings = interp.settings;
  settings.line_buffer = str_new(80);
  create_main_table();
  settings.script_name = mem_save_text("bench.vk");
  settings.script_file = stab_file_entry(settings.script_name);
  settings.compile_cmd = new_record<CMD>();
  settings.compile_cmd->file_sym = settings.script_file;
  interp.sym.underscore = stab_lookup("_", 1);
  interp.sym.eval_error = stab_lookup("@", 1);
  save_stack_init();
}

// A read stream over the script held in a memory file.
STREAM* script_stream(const std::string& text) {
  int fd = memfd_create("script", 0);
  if (fd < 0) return nullptr;
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return nullptr;
  }
  lseek(fd, 0, SEEK_SET);
  return stream_fdopen(fd, "r");
}

void bm_parse(benchmark::State& state) {
  prepare_once();
  std::string text = make_script(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    STREAM* s = script_stream(text);
    interp.exec.cur_cmd = interp.settings.compile_cmd;
    interp.settings.compile_cmd->line = 0;
    interp.front.compiling_string = false;
    lexer_from_stream(s, SCRIPT_FILE);
    state.ResumeTiming();
    bool ok = parse_program();
    state.PauseTiming();
    if (!ok) {
      state.SkipWithError("the generated script did not compile");
      break;
    }
    free_command_list(interp.exec.main_root);
    interp.exec.main_root = nullptr;
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}

BENCHMARK(bm_parse)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(90000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
