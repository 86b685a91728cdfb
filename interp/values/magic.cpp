// Magic values: the special variables' getters and setters, and the setters of the other magic
// kinds (environment, signals, array length, typeglobs, substrings, debugger lines).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "builtins/match.h"
#include "builtins/vec.h"
#include "dbm/binding.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "exec/operators.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "host/host.h"
#include "io/fileio.h"
#include "regex/regexp.h"
#include "values/array.h"
#include "values/stab.h"

namespace vesk {

namespace {

// The character no byte equals: an undefined $/ reads the whole input as one record.
constexpr int NO_CHARACTER = 511;

void make_undefined(STRVAL* v) {
  v->flags = 0;
  v->num_ok = 0;
}

// The text of a value that is defined, else null (no uninitialized-variable warning).
const char* defined_text(STRVAL* v) {
  return str_defined(v) ? str_text(v) : nullptr;
}

// A private copy of a value's text, or null when it is undefined.
char* copy_or_none(STRVAL* v, uint32_t* len) {
  const char* text = defined_text(v);
  if (!text) {
    if (len) *len = 0;
    return nullptr;
  }
  if (len) *len = v->length;
  return mem_save_bytes(text, v->length);
}

void set_text_or_empty(STRVAL* v, const char* text, uint32_t n) {
  str_set_bytes(v, text ? text : "", text ? n : 0);
}

// ---- the last match: $& $1.. $+ $` $' ----

bool is_match_variable(const char* name) {
  return name[0] == '&' || name[0] == '+' || name[0] == '`' || name[0] == '\'' ||
         (name[0] >= '1' && name[0] <= '9');
}

// Refreshes a match variable; unchanged when no match has succeeded yet.
void read_match_variable(STRVAL* v, const char* name) {
  match_variable_get(v, name);
}

// ---- the current output handle: $^ $~ $= $- $% $| and the last-read handle's $. ----

FILEIO* handle_state(STAB* handle) {
  return handle && stab_rec(handle) ? stab_rec(handle)->io : nullptr;
}

void read_format_name(STRVAL* v, bool top) {
  STAB* handle = interp.io.cur_out;
  if (!handle) return;
  FILEIO* io = handle_state(handle);
  const char* name = io ? (top ? io->top_format_name : io->format_name) : nullptr;
  if (name) {
    str_set_text(v, name);
    return;
  }
  str_set_text(v, stab_name(handle));
  if (top) str_append_text(v, "_TOP");
}

// Reads the handle variable into v; false when the name is not one.
bool read_handle_variable(STRVAL* v, char name) {
  if (name == '.') {
    FILEIO* io = handle_state(interp.io.last_read);
    if (io) str_set_num(v, io->line_number);
    return true;
  }
  if (name == '^' || name == '~') {
    read_format_name(v, name == '^');
    return true;
  }
  FILEIO* io = handle_state(interp.io.cur_out);
  switch (name) {
    case '=': str_set_num(v, io ? io->page_length : 60); return true;
    case '-': str_set_num(v, io ? io->page_room : 0); return true;
    case '%': str_set_num(v, io ? io->page_number : 0); return true;
    case '|':
      io = interp.io.cur_out ? handle_fileio(interp.io.cur_out) : nullptr;
      str_set_num(v, io && (io->handle_flags & AUTOFLUSH) ? 1 : 0);
      return true;
    default: return false;
  }
}

void set_format_name(FILEIO* io, STRVAL* value, bool top) {
  const char* text = str_text(value);
  char*& field = top ? io->top_format_name : io->format_name;
  mem_free(field);
  field = mem_save_bytes(text, value->length);
  STAB* format = stab_lookup(field, 1);
  (top ? io->top_format : io->format) = format;
}

// Sets the current output handle's state from value; false when the name is not one.
bool set_handle_variable(STRVAL* value, char name) {
  if (name == '.') return true;
  if (!name || !std::strchr("^~=-%|", name)) return false;
  if (!interp.io.cur_out) return true;
  FILEIO* io = handle_fileio(interp.io.cur_out);
  switch (name) {
    case '^': set_format_name(io, value, true); break;
    case '~': set_format_name(io, value, false); break;
    case '=': io->page_length = int32_value(str_num(value)); break;
    case '-': {
      int32_t room = int32_value(str_num(value));
      io->page_room = room < 0 ? 0 : room;
      break;
    }
    case '%': io->page_number = int32_value(str_num(value)); break;
    default:
      if (str_num(value) != 0) {
        io->handle_flags |= AUTOFLUSH;
      } else {
        io->handle_flags &= static_cast<uint8_t>(~AUTOFLUSH);
      }
      break;
  }
  return true;
}

// $0: the room over the process's start-up arguments that a new name is written into.
struct NameRoom {
  bool computed;
  char* start;
  uint32_t size;  // ends before the last included string's terminator, which stays
};
NameRoom name_room;

void compute_name_room() {
  name_room.computed = true;
  Settings& settings = interp.settings;
  if (settings.argc < 1 || !settings.argv || !settings.argv[0]) return;
  char* start = settings.argv[0];
  char* end = start + std::strlen(start);
  for (int i = 1; i < settings.argc && settings.argv[i] == end + 1; i++) {
    end = settings.argv[i] + std::strlen(settings.argv[i]);
  }
  char** env = settings.envp;
  if (env && env[0] && env[0] == end + 1) {
    // The strings of the environment follow: move the environment elsewhere before its room
    // is taken.
    set_environment("NoNeSuCh", nullptr);
    for (int i = 0; env[i] && env[i] == end + 1; i++) end = env[i] + std::strlen(env[i]);
  }
  name_room.start = start;
  name_room.size = static_cast<uint32_t>(end - start);
}

void set_program_name(STRVAL* value) {
  if (!name_room.computed) compute_name_room();
  if (!name_room.start) return;
  const char* text = str_text(value);
  uint32_t n = value->length;
  uint32_t room = name_room.size;
  if (n >= room) {
    std::memmove(name_room.start, text, room);
    str_set_bytes(value, nullptr, room);
    return;
  }
  std::memmove(name_room.start, text, n);
  name_room.start[n] = '\0';
  if (room > n + 1) std::memset(name_room.start + n + 1, ' ', room - n - 1);
}

// $< $> $( $): an id the system cannot take is fatal; inside a list assignment the change is
// only recorded for the list assignment to make.
void set_user_id(long* field, long id, const char* message) {
  *field = id;
  if (interp.sym.id_delay) {
    interp.sym.id_delay |= 2;
    return;
  }
  if (host_set_user_id(id) != 0) fatal("%s", message);
}

void set_group_id(long* field, long id, const char* message) {
  *field = id;
  if (interp.sym.id_delay) {
    interp.sym.id_delay |= 4;
    return;
  }
  fatal("%s", message);
}

void set_record_separator_from(STRVAL* value) {
  const char* text = defined_text(value);
  if (!text) {
    interp.values.rs_last = NO_CHARACTER;
    interp.values.rs_len = 1;
    interp.values.rs_byte = -1;
    return;
  }
  uint32_t n = value->length;
  if (n == 0) {
    set_input_separator("\n\n", 2, '\n');
    return;
  }
  set_input_separator(text, n, static_cast<unsigned char>(text[n - 1]));
}

// Kind 0: the special variables.
void special_set(STRVAL* key, STRVAL* value) {
  STAB* s = key->u.owner;
  ValueState& values = interp.values;
  Settings& settings = interp.settings;
  switch (static_cast<unsigned char>(stab_name(s)[0])) {
    case '!': errno = int32_value(str_num(value)); break;
    case '#':
      mem_free(values.ofmt);
      values.ofmt = copy_or_none(value, nullptr);
      break;
    case '?': values.child_status = int32_value(str_num(value)); break;
    case '*': values.multiline = int32_value(str_num(value)) != 0; break;
    case ',':
      mem_free(values.ofs);
      values.ofs = copy_or_none(value, &values.ofs_len);
      break;
    case '\\': {
      uint32_t n = 0;
      char* text = copy_or_none(value, &n);
      set_output_separator(text, n);
      mem_free(text);
      break;
    }
    case '/': set_record_separator_from(value); break;
    case ':': {
      const char* text = defined_text(value);
      mem_free(values.break_chars);
      values.break_chars = mem_save_bytes(text ? text : "", text ? value->length : 0);
      break;
    }
    case '[': values.array_base = int32_value(str_num(value)); break;
    case '<':
      set_user_id(&interp.sym.uid, int32_value(str_num(value)), "setruid() not implemented");
      break;
    case '>':
      set_user_id(&interp.sym.euid, int32_value(str_num(value)), "seteuid() not implemented");
      break;
    case '(':
      set_group_id(&interp.sym.gid, int32_value(str_num(value)), "setrgid() not implemented");
      break;
    case ')':
      set_group_id(&interp.sym.egid, int32_value(str_num(value)), "setegid() not implemented");
      break;
    case '0': set_program_name(value); break;
    case 6:  // $^F
      fileio_state.max_system_fd = int32_value(str_num(value));
      break;
    case 9:  // $^I
      mem_free(settings.inplace);
      settings.inplace = copy_or_none(value, nullptr);
      break;
    case 16:  // $^P
      settings.debugger = int32_value(str_num(value)) != 0;
      break;
    case 20:  // $^T
      settings.start_time = int32_value(str_num(value));
      break;
    case 23:  // $^W
      settings.warnings = int32_value(str_num(value)) != 0;
      break;
    default:
      // $& $1.. $+ $` $' $^D keep what was assigned.
      set_handle_variable(value, stab_name(s)[0]);
      break;
  }
}

// Kind "s": the target's text replaces its range of the changed value.
void substring_set(STRVAL* changed, STRVAL* target) {
  changed->kind = 0;
  target->link = nullptr;
  target->kind = 0;
  const char* text = str_text(target);
  str_replace_range(changed, target->range_offset, target->range_length, text, target->length);
}

// Kind "L": a true value sets a breakpoint on the line, a false one clears it.
void debugger_line_set(STRVAL* key, STRVAL* value) {
  STAB* file = key->u.owner;
  if (!file || !stab_rec(file) || !stab_rec(file)->array || !key->text) return;
  STRVAL* line = array_fetch(stab_rec(file)->array, std::atoi(key->text), false);
  CMD* cmd = line == &str_undef ? nullptr : debugger_line_command(line);
  if (!cmd) return;
  cmd->flags = static_cast<uint16_t>((cmd->flags & ~TEST_KIND_MASK) |
                                     (str_true(value) ? TEST_BREAK : TEST_DEBUG));
}

}  // namespace

void set_input_separator(const char* text, uint32_t n, int last) {
  char* copy = mem_save_bytes(text, n);
  mem_free(interp.values.rs);
  interp.values.rs = copy;
  interp.values.rs_len = n;
  interp.values.rs_last = last;
  interp.values.rs_byte = n == 1 && last <= 255 ? last : -1;
  std::memset(interp.values.rs_block, last & 0xff, sizeof interp.values.rs_block);
}

void set_output_separator(const char* text, uint32_t n) {
  char* copy = text ? mem_save_bytes(text, n) : nullptr;
  mem_free(interp.values.ors);
  interp.values.ors = copy;
  interp.values.ors_len = copy ? n : 0;
}

STRVAL* special_get(STRVAL* key) {
  STAB* s = key->u.owner;
  STRVAL* v = stab_scalar(s);
  ValueState& values = interp.values;
  Settings& settings = interp.settings;
  char number[32];
  switch (static_cast<unsigned char>(stab_name(s)[0])) {
    case '!': {
      int error_number = errno;
      str_set_text(v, error_number ? host_error_text(error_number) : "");
      v->u.num = error_number;
      v->num_ok = 1;
      errno = error_number;
      break;
    }
    case '#': str_set_text(v, values.ofmt ? values.ofmt : ""); break;
    case '?': str_set_num(v, static_cast<uint16_t>(values.child_status)); break;
    case ',': set_text_or_empty(v, values.ofs, values.ofs_len); break;
    case '\\': set_text_or_empty(v, values.ors, values.ors_len); break;
    case '[': str_set_num(v, values.array_base); break;
    case '<': str_set_num(v, static_cast<double>(interp.sym.uid)); break;
    case '>': str_set_num(v, static_cast<double>(interp.sym.euid)); break;
    case '(':
      std::snprintf(number, sizeof number, "%d", static_cast<int>(interp.sym.gid));
      str_set_text(v, number);
      break;
    case ')':
      std::snprintf(number, sizeof number, "%d", static_cast<int>(interp.sym.egid));
      str_set_text(v, number);
      break;
    case 6:  // $^F
      str_set_num(v, fileio_state.max_system_fd);
      break;
    case 9:  // $^I
      if (settings.inplace) {
        str_set_text(v, settings.inplace);
      } else {
        make_undefined(v);
      }
      break;
    case 16:  // $^P
      str_set_num(v, settings.debugger ? 1 : 0);
      break;
    case 20:  // $^T
      str_set_num(v, static_cast<double>(settings.start_time));
      break;
    case 23:  // $^W
      str_set_num(v, settings.warnings ? 1 : 0);
      break;
    default: {
      // $* $/ $: $0 $^D read as stored.
      const char* name = stab_name(s);
      if (is_match_variable(name)) {
        read_match_variable(v, name);
      } else {
        read_handle_variable(v, name[0]);
      }
      break;
    }
  }
  return v;
}

uint32_t special_length(STRVAL* key) {
  const char* name = stab_name(key->u.owner);
  switch (name[0]) {
    case ',': return interp.values.ofs ? interp.values.ofs_len : 0;
    case '\\': return interp.values.ors ? interp.values.ors_len : 0;
    default: break;
  }
  uint32_t length = 0;
  if (is_match_variable(name) && match_variable_length(name, &length)) return length;
  return str_length(special_get(key));
}

void magic_set(STRVAL* key, STRVAL* value) {
  // Two bound results of one string (substr(...) = substr(...) = ...): the first store cleared
  // the string's kind, the second one binds it again.
  if (value->kind == BOUND_SUBSTR) key->kind = 's';
  if (value->kind == BOUND_VEC) key->kind = 'v';
  switch (key->kind) {
    case 0: special_set(key, value); break;
    case '*':
      // Either the value being assigned, or the entry itself after a plain assignment.
      stab_assign(key->u.owner, value);
      break;
    case '#': {
      STAB* s = key->u.owner;
      if (s && stab_rec(s)->array) {
        array_set_last_index(stab_rec(s)->array,
                             int32_value(str_num(value)) - interp.values.array_base);
      }
      break;
    }
    case 'E': {
      const char* text = defined_text(value);
      set_environment(key->text, text ? text : "");
      break;
    }
    case 'S': set_signal_disposition(key, value); break;
    case 's': substring_set(key, value); break;
    case 'L': debugger_line_set(key, value); break;
    case 'D':
      // An element of a bound hash: the key's text is the hash key, its owner the hash's symbol.
      if (key->u.owner) {
        dbm_write_through(stab_rec(key->u.owner)->hash, key->text, key->length, value);
      }
      break;
    case 'v': vec_store(value); break;
    default:
      // "X" marks a copied symbol entry and does nothing.
      break;
  }
}

}  // namespace vesk
