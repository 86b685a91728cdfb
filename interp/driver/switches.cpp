// The switch processor: one switch letter at a time, for the command line and the #! line.
#include "driver/switches.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "driver/version.h"
#include "values/array.h"
#include "values/stab.h"

namespace vesk {

namespace {

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Stops at the terminator as well as at a blank, so the result may point at the closing NUL and an
// empty word gives p itself.
const char* end_of_word(const char* p) {
  while (*p && !is_blank(*p)) p++;
  return p;
}

// -0[octal]: the input record separator.
const char* separator_switch(const char* p) {
  int used = 0;
  long v = read_octal(p, 4, &used);
  // A value over 255 fits no byte, so the separator text is empty: -0777 reads as 511.
  if (v > 255) {
    set_input_separator("", 0, static_cast<int>(v));
  } else if (v == 0 && used >= 2) {
    // A second digit tells -00 (two newlines) from a bare -0, which falls through to a single NUL
    // byte.
    set_input_separator("\n\n", 2, '\n');
  } else {
    char c = static_cast<char>(v);
    set_input_separator(&c, 1, static_cast<int>(v));
  }
  return p + used;
}

// -l[octal]: line-end processing, and the output record separator.
const char* line_end_switch(const char* p) {
  interp.settings.line_end = true;
  p++;
  if (is_digit(*p)) {
    int used = 0;
    // The digit limit counts a leading zero, so -l012 and -l12 both give byte 10.
    char c = static_cast<char>(read_octal(p, *p == '0' ? 4 : 3, &used));
    set_output_separator(&c, 1);
    return p + used;
  }
  // Without digits the input separator in force at this moment is used, so a -0 counts here only
  // if it came before the -l.
  set_output_separator(interp.values.rs, interp.values.rs_len);
  return p;
}

[[noreturn]] void not_a_switch(const char* p, SwitchPlace place) {
  if (place == SwitchPlace::COMMAND_LINE) fatal("Unrecognized switch: -%s", p);
  // Text on a #! line may run on past this word, so the message is cut at the first blank.
  fatal("Switch meaningless after -x: -%.*s", static_cast<int>(end_of_word(p) - p), p);
}

bool* flag_of(char letter) {
  Settings& s = interp.settings;
  switch (letter) {
    case 'a': return &s.auto_split;
    case 'c': return &s.check_only;
    case 'd': return &s.debugger;
    case 'n': return &s.loop;
    case 'p': return &s.loop_print;
    case 'u': return &s.abort_after;
    case 'U': return &s.unsafe;
    case 'w': return &s.warnings;
    default: return nullptr;
  }
}

}  // namespace

void push_library_dir(const char* dir, uint32_t n) {
  STRVAL* value = str_new(n);
  str_set_bytes(value, dir, n);
  array_push(stab_array(interp.sym.inc), value);
}

const char* process_switch(const char* p, SwitchPlace place) {
  // Plain flags are tried first; null means the letter needs the switch below.
  if (bool* flag = flag_of(*p)) {
    *flag = true;
    return p + 1;
  }
  switch (*p) {
    case '0': return separator_switch(p);
    case 'D':
      warn("Recompile vesk with -DDEBUGGING to use -D switch\n");
      // Digits after -D are skipped so the cluster can go on: -D14w resumes at w.
      for (p++; is_digit(*p);) p++;
      return p;
    case 'i': {
      const char* end = end_of_word(p + 1);
      mem_free(interp.settings.inplace);
      // The rest of the word is the suffix: -i.bak stores the four bytes ".bak", a bare -i stores
      // none.
      interp.settings.inplace = mem_save_bytes(p + 1, static_cast<uint32_t>(end - p - 1));
      return nullptr;
    }
    case 'I': {
      // Reached from a #! line only: the command line takes -I itself.
      const char* end = end_of_word(p + 1);
      if (end == p + 1) fatal("No space allowed after -I");
      push_library_dir(p + 1, static_cast<uint32_t>(end - p - 1));
      return nullptr;
    }
    case 'l': return line_end_switch(p);
    case 'v': print_version_and_exit();
    case ' ':
    case '\t':
    case '\n': return nullptr;
    // A NUL lands here too and is fatal, so callers must stop at the end of the text themselves.
    default: not_a_switch(p, place);
  }
}

}  // namespace vesk
