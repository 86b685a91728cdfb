// One input of the front-end fuzzer: an options byte, then the script text. The text is
// compiled as `-c` would compile it (options bit 0: read as a script file through a stream,
// else as the text of an eval), with the switches -n, -p, -a, -l, -d and -w taken from the
// other bits. Fatal errors are caught as inside an eval; the tree is released afterwards.
// Shared by the fuzz target and the regression test of the inputs it once broke.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/savestack.h"
#include "front/build_cmd.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk::front_fuzz {

// The state start-up leaves before the parse: the main package, the file entry, the
// compile-time command and the symbols the parser uses (the debugger's package included).
inline void prepare_once() {
  Settings& settings = interp.settings;
  if (interp.values.main_table && settings.compile_cmd) return;
  settings.line_buffer = str_new(80);
  create_main_table();
  interp.sym.inc = stab_lookup("INC", 3);
  settings.script_name = mem_save_text("-");
  settings.script_file = stab_file_entry(settings.script_name);
  settings.compile_cmd = new_record<CMD>();
  settings.compile_cmd->file_sym = settings.script_file;
  interp.sym.underscore = stab_lookup("_", 1);
  interp.sym.eval_error = stab_lookup("@", 1);
  interp.sym.db_args = stab_lookup("DB'args", 3);
  interp.sym.db_sub_entry = stab_lookup("DB'DB", 3);
  interp.sym.db_line = stab_lookup("DB'dbline", 3);
  interp.sym.db_sub = stab_lookup("DB'sub", 3);
  interp.sym.db_single = stab_lookup("DB'single", 3);
  interp.sym.db_trace = stab_lookup("DB'trace", 3);
  interp.sym.db_signal = stab_lookup("DB'signal", 3);
  save_stack_init();
}

// A read stream over a copy of the text (a memory file, so nothing touches the disk).
inline STREAM* text_stream(const uint8_t* data, size_t size) {
  int fd = memfd_create("script", 0);
  if (fd < 0) return nullptr;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  lseek(fd, 0, SEEK_SET);
  STREAM* s = stream_fdopen(fd, "r");
  if (!s) close(fd);
  return s;
}

// Closes what the parse may have left open: the script stream, and DATA's copy of it.
inline void close_leftovers() {
  if (lex.script_file) stream_close(lex.script_file);
  lex.script_file = nullptr;
  if (STAB* data = stab_lookup("DATA", 0)) {
    FILEIO* io = stab_rec(data)->io;
    if (io && io->input) {
      stream_close(io->input);
      io->input = nullptr;
    }
  }
}

inline void run_input(const uint8_t* data, size_t size) {
  if (size < 1) return;
  prepare_once();
  uint8_t options = data[0];
  data++;
  size--;
  Settings& settings = interp.settings;
  settings.loop = options & 0x02;
  settings.loop_print = options & 0x04;
  settings.auto_split = options & 0x08;
  settings.line_end = options & 0x10;
  settings.debugger = options & 0x20;
  settings.warnings = options & 0x40;
  settings.check_only = true;
  settings.eval_count = 1;  // fatal errors throw
  interp.exec.cur_cmd = settings.compile_cmd;
  settings.compile_cmd->line = 0;
  interp.values.cur_package = interp.values.main_table;
  bool from_file = options & 0x01;
  interp.front.compiling_string = !from_file;
  if (from_file) {
    STREAM* script = text_stream(data, size);
    if (!script) return;
    lexer_from_stream(script, SCRIPT_FILE);
    lex.first_line = true;
  } else {
    lexer_from_text(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size));
  }
  eval_root = nullptr;
  str_set_text(stab_scalar(interp.sym.eval_error), "");  // as eval empties $@ first
  try {
    parse_program();
  } catch (const FatalError&) {
  }
  close_leftovers();
  if (eval_root) free_command_list(eval_root);
  eval_root = nullptr;
  restore_saved_state(0);
  settings.eval_count = 0;
  settings.loop = settings.loop_print = false;
  settings.debugger = false;
}

}  // namespace vesk::front_fuzz
