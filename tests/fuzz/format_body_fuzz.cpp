// libFuzzer target: arbitrary text compiled as a format body (picture and values lines), then
// every record filled from it. Inputs naming operators or functions (lower-case words that are
// not variable names) are skipped, so a values line only computes, within the memory limit.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "builtins/format.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/savestack.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/quote.h"
#include "values/array.h"
#include "values/stab.h"
#include "values/strval.h"

using namespace vesk;

namespace {

// Words of operators that reach files, processes, the terminal or the control flow.
const char* const refused_words[] = {
    "exit",
    "unlink",
    "open",
    "chmod",
    "chown",
    "mkdir",
    "rmdir",
    "rename",
    "kill",
    "system",
    "exec",
    "fork",
    "dump",
    "sleep",
    "syscall",
    "link",
    "utime",
    "truncate",
    "chdir",
    "chroot",
    "umask",
    "wait",
    "select",
    "print",
    "write",
    "die",
    "eval",
    "do",
    "require",
    "read",
    "send",
    "recv",
    "sock",
    "close",
    "binmode",
    "dbm",
    "flock",
    "ioctl",
    "fcntl",
    "pipe",
    "reset",
    "goto",
    "last",
    "next",
    "redo",
    "return",
    "format",
    "sub",
    "accept",
    "bind",
    "connect",
    "listen",
    "shutdown",
    "seek",
    "tell",
    "eof",
    "getc",
    "stat",
    "dir",
    "`",
    "'",
    "setp",
    "setsock",
    "alarm",
    "local",
    "sort",
    "split",
    "while",
    "until",
    "for",
    "study",
    // Stepping a symbol entry (*x--) reads its record as text: a fault outside formats.
    "++",
    "--",
};

// Numbers of four or more digits, exponents and hexadecimal constants make subscripts and
// repetitions beyond the memory limit, which ends the run by design; they are left out.
bool too_large(const std::string& text) {
  int run = 0;
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    bool digit = c >= '0' && c <= '9';
    run = digit ? run + 1 : 0;
    if (run >= 4) return true;
    if (digit && i + 1 < text.size() &&
        (text[i + 1] == 'e' || text[i + 1] == 'E' || text[i + 1] == 'x')) {
      return true;
    }
  }
  return false;
}

// A lower-case word that is not a variable's name: an operator (s///, x, tr ...) that can grow
// a value past the memory limit, or a function.
bool has_operator_word(const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    char c = text[i];
    if (c < 'a' || c > 'z') continue;
    char before = i ? text[i - 1] : ' ';
    bool word_char = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z') ||
                     (before >= '0' && before <= '9') || before == '_';
    if (!word_char && before != '$' && before != '@') return true;
  }
  return false;
}

bool refused(const std::string& text) {
  for (const char* word : refused_words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return too_large(text) || has_operator_word(text);
}

void prepare() {
  static bool ready = false;
  if (ready) return;
  ready = true;
  int null_fd = open("/dev/null", O_RDONLY);
  if (null_fd >= 0) dup2(null_fd, 0);
  create_main_table();
  interp.front.lowest_line = -1;
  interp.sym.underscore = stab_lookup("_", 1);
  interp.sym.eval_error = stab_lookup("@", 1);
  interp.io.argv_stab = stab_lookup("ARGV", 1);
  interp.values.break_chars = mem_save_text(" \n-");
  save_stack_init();
  interp.exec.stack = array_new(nullptr);
  interp.exec.stack->flags = 0;
  interp.exec.loop_top = -1;
  CMD* here = new_record<CMD>();
  here->line = 1;
  here->file_sym = stab_file_entry("fuzz.vk");
  interp.settings.compile_cmd = here;
  interp.exec.cur_cmd = here;
  interp.settings.eval_count = 1;  // fatal errors come back as FatalError
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 2048) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (refused(text)) return 0;
  prepare();
  interp.front.compiling_string = true;
  interp.front.error_count = 0;
  interp.exec.cur_cmd = interp.settings.compile_cmd;
  FORMLINE* lines = nullptr;
  int fill = save_stack_fill();
  int loops = interp.exec.loop_top;
  try {
    lexer_from_text(text.data(), static_cast<uint32_t>(text.size()));
    lines = compile_format_body();
    // Each record twice: the first use compiles the values lines, the second runs them again.
    for (int pass = 0; pass < 2 && lines; pass++) format_record(&interp.formats.body, lines, -1);
  } catch (const FatalError&) {
  }
  interp.formats.body.busy = false;
  interp.exec.jump_op = 0;
  restore_saved_state(fill);
  loop_pop_to(loops);
  free_format_lines(lines);
  temps_free_to(-1);
  return 0;
}
