// The start-up sequence, from the process's arguments to the run of the main program.
#include "driver/startup.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "driver/state.h"
#include "driver/switches.h"
#include "driver/version.h"
#include "exec/executor.h"
#include "exec/savestack.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "host/host.h"
#include "io/fileio.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

constexpr char DEFAULT_LIB_DIR[] = "/usr/local/lib/vesk";

// The one-character special variables made magic after parsing, then $^D $^I $^P $^T $^W $^F.
constexpr char SPECIAL_NAMES[] = "!#?^~=-%.+&*()<>,\\/[|`':\004\011\020\024\027\006";

// The -e script: a temporary file written during the switch scan and read as the script.
struct EScript {
  char* path;       // null when -e was not given
  int fd;           // the read-write descriptor (the script stream takes it over)
  STREAM* stream;   // the script stream reading it
  bool lexer_took;  // the lexer has the stream: it closes it at the end of the script
  bool data_reads;  // the script's DATA handle reads the rest of it (after __END__)
};
EScript e_file = {nullptr, -1, nullptr, false, false};

// The value of an environment variable (names are case-sensitive here), or null.
const char* env_value(const char* name) {
  char** env = environment_vector();
  char* entry = env[environment_index(name)];
  return entry ? entry + std::strlen(name) + 1 : nullptr;
}

// A growing text for messages and paths, so no name is ever cut.
struct Text {
  STRVAL* value = str_make("", 0);
  Text() = default;
  Text(const Text&) = delete;
  Text& operator=(const Text&) = delete;
  ~Text() { str_release(value); }
  Text& add(const char* p) {
    str_append_text(value, p);
    return *this;
  }
  Text& add(const char* p, uint32_t n) {
    str_append_bytes(value, p, n);
    return *this;
  }
  const char* get() { return str_text(value); }
};

// A fatal error whose message is built whole, keeping the error number for the exit status.
[[noreturn]] void fatal_text(Text& text) {
  int saved = errno;
  const char* message = text.get();
  errno = saved;
  fatal("%s", message);
}

// Where temporary files go: TMP when it names a directory, else "/tmp", else the current
// directory. Probing leaves the error number alone.
const char* temp_directory() {
  int saved = errno;
  const char* tmp = env_value("TMP");
  const char* dir = ".";
  if (tmp && host_is_directory(tmp)) {
    dir = tmp;
  } else if (host_is_directory("/tmp")) {
    dir = "/tmp";
  }
  errno = saved;
  return dir;
}

void create_e_script() {
  char* path = nullptr;
  int fd = host_create_temp(temp_directory(), "vk", &path);
  if (fd < 0) fatal("Cannot open temporary file");
  host_temp_register(path);
  static bool cleanup_registered = false;
  if (!cleanup_registered) {
    cleanup_registered = true;
    std::atexit(host_temp_remove_all);
  }
  protect_temp_files_from_signals();
  e_file.path = path;
  e_file.fd = fd;
}

void write_e_line(const char* text) {
  uint32_t n = static_cast<uint32_t>(std::strlen(text));
  if (!host_write_all(e_file.fd, text, n) || !host_write_all(e_file.fd, "\n", 1)) {
    fatal("Cannot open temporary file");
  }
}

// -e's letter: the next argument (consumed) is one line of the script.
void e_switch(int* i) {
  if (!e_file.path) create_e_script();
  Settings& settings = interp.settings;
  if (*i + 1 < settings.argc) {
    write_e_line(settings.argv[++*i]);
  } else {
    write_e_line("");
  }
}

// -I's letter: the directory follows in the argument or is the next argument.
void include_switch(const char* rest, int* i) {
  Settings& settings = interp.settings;
  if (*rest) {
    push_library_dir(rest, static_cast<uint32_t>(std::strlen(rest)));
  } else if (*i + 1 < settings.argc) {
    const char* dir = settings.argv[++*i];
    push_library_dir(dir, static_cast<uint32_t>(std::strlen(dir)));
  }
}

// Scans one argument's cluster; returns false when the scan of the command line stops ("--").
bool scan_cluster(const char* s, int* i) {
  Settings& settings = interp.settings;
  while (s) {
    switch (*s) {
      case 'e': e_switch(i); return true;
      case 'I': include_switch(s + 1, i); return true;
      case 'P':
        settings.preprocess = true;
        s++;
        break;
      case 's':
        settings.var_switches = true;
        s++;
        break;
      case 'S':
        settings.search_path = true;
        s++;
        break;
      case 'x':
        settings.extract = true;
        if (s[1]) settings.extract_dir = mem_save_text(s + 1);
        return true;
      case '-': return false;
      case '\0': return true;
      case '0':
      case 'D':
      case 'U':
      case 'a':
      case 'c':
      case 'd':
      case 'i':
      case 'l':
      case 'n':
      case 'p':
      case 'u':
      case 'v':
      case 'w': s = process_switch(s, SwitchPlace::COMMAND_LINE); break;
      default: fatal("Unrecognized switch: -%s", s);
    }
  }
  return true;
}

// -S: the script found along PATH, or null.
char* search_path_for(const char* name) {
  const char* path = env_value("PATH");
  if (!env_value("MKSARGS") && host_file_exists(name)) return mem_save_text(name);
  const char* element = path;
  for (;;) {
    const char* end = host_path_list_end(element);
    uint32_t n = static_cast<uint32_t>(end - element);
    Text candidate;
    candidate.add(element, n);
    if (n > 0 && element[n - 1] != '/' && element[n - 1] != '\\') candidate.add("/");
    candidate.add(name);
    const char* full = candidate.get();
    if (host_file_exists(full)) return mem_save_text(full);
    if (!*end) return nullptr;
    element = end + 1;
  }
}

bool names_a_path(const char* name) {
  return std::strchr(name, '/') || std::strchr(name, '\\') || std::strchr(name, ':');
}

// -P: the preprocessor's output, read through the pipe emulation of the program-running code.
// The preprocessor child, waited for when the lexer closes its output.
long preprocessor_pid = 0;

int close_preprocessor(STREAM* stream) {
  int result = stream_close(stream);
  if (preprocessor_pid > 0) host_wait_child(preprocessor_pid);
  preprocessor_pid = 0;
  return result;
}

// -P: the interpreter runs its preprocessor script on the source ("%s -s %s/doscpp.vk %s %s"),
// and the script stream reads that run's output. The words go to the program as they are, with
// no command interpreter between, so a script name cannot add commands.
STREAM* open_preprocessor() {
  Settings& settings = interp.settings;
  Text preprocessor;
  preprocessor.add(settings.lib_dir).add("/doscpp.vk");
  const char* argv[] = {settings.program_name,
                        "-s",
                        preprocessor.get(),
                        settings.script_name,
                        settings.extract ? "-x" : nullptr,
                        nullptr};
  int fd = host_start_reader(argv, &preprocessor_pid);
  if (fd < 0) return nullptr;
  lex.close_pipe = close_preprocessor;
  return stream_fdopen(fd, "r");
}

// The symbol when it exists, or always when the front end has asked for every symbol.
STAB* existing(const char* name) {
  return stab_lookup(name, all_symbols_wanted() ? 1 : 0);
}

void mark_multi(STAB* s) {
  s->flags |= MULTI;
}

// I.10: the six standard handles, their symbols marked used more than once.
void create_standard_handles() {
  IoState& io = interp.io;
  io.stdin_stab = stab_lookup("STDIN", 3);
  mark_multi(stab_lookup("stdin", 3));
  io.stdout_stab = stab_lookup("STDOUT", 3);
  mark_multi(stab_lookup("stdout", 3));
  io.stderr_stab = stab_lookup("STDERR", 3);
  mark_multi(stab_lookup("stderr", 3));
  attach_standard_handles();
  io.def_out = io.stdout_stab;
  io.cur_out = io.stdout_stab;
}

// I.8: the start-up values of $: $^L $^T $; $].
void set_fixed_values() {
  Settings& settings = interp.settings;
  settings.start_time = host_time();
  if (STAB* s = existing(":")) str_set_text(stab_scalar(s), " \n-");
  if (STAB* s = existing("\014")) str_set_text(stab_scalar(s), "\f");
  if (STAB* s = existing("\024"))
    str_set_num(stab_scalar(s), static_cast<double>(settings.start_time));
  if (STAB* s = existing(";")) str_set_text(stab_scalar(s), "\034");
  if (STAB* s = existing("]")) {
    STRVAL* v = stab_scalar(s);
    str_set_text(v, revision_line());
    v->u.num = VERSION_VALUE;
    v->num_ok = 1;
  }
  str_set_text(stab_scalar(stab_lookup("\"", 1)), " ");
}

// J.2: -s turns the leading -name and -name=value arguments into variables.
int take_switch_variables(int i) {
  Settings& settings = interp.settings;
  while (i < settings.argc && settings.argv[i][0] == '-') {
    const char* arg = settings.argv[i];
    if (arg[1] == '\0') break;  // "-" names standard input and stays an argument
    i++;
    if (arg[1] == '-') break;
    const char* equals = std::strchr(arg + 1, '=');
    if (equals) {
      char* name = mem_save_bytes(arg + 1, static_cast<uint32_t>(equals - arg - 1));
      str_set_text(stab_scalar(stab_lookup(name, 1)), equals + 1);
      mem_free(name);
    } else {
      str_set_num(stab_scalar(stab_lookup(arg + 1, 1)), 1);
    }
  }
  return i;
}

// J.6: %ENV from the environment, each value writing through to it.
void fill_environment_hash(STAB* env) {
  mark_multi(env);
  interp.sym.env = env;
  HASH* hash = stab_hash(env);
  hash_clear(hash, false);
  for (char** entry = environment_vector(); *entry; entry++) {
    const char* equals = std::strchr(*entry, '=');
    if (!equals) continue;
    uint32_t n = static_cast<uint32_t>(equals - *entry);
    STRVAL* value = str_make(equals + 1, 0);
    str_attach_magic(value, env, 'E', *entry, n);
    hash_store(hash, *entry, n, value, 0);
  }
}

[[noreturn]] void finish(int status) {
  stream_flush(stream_stdout);
  stream_flush(stream_stderr);
  std::exit(status);
}

}  // namespace

void startup_hook() {}

void close_e_script() {
  if (!e_file.path) return;
  if (e_file.data_reads) return;  // it is removed at exit, after DATA is done with it
  if (e_file.lexer_took) {
    // The lexer closes the script when it reaches its end; a parse that stopped before it
    // leaves it open.
    if (lex.script_file == e_file.stream) {
      lex.script_file = nullptr;
      stream_close(e_file.stream);
    }
  } else if (e_file.stream) {
    stream_close(e_file.stream);
    if (interp.settings.script_stream == e_file.stream) interp.settings.script_stream = nullptr;
  } else if (e_file.fd >= 0) {
    host_close(e_file.fd);
  }
  host_remove(e_file.path);
  host_temp_forget(e_file.path);
  mem_free(e_file.path);
  e_file = {nullptr, -1, nullptr, false, false};
}

void prepare_process(int argc, char** argv, char** envp) {
  Settings& settings = interp.settings;
  // A path an earlier start-up kept for its DATA reads goes (the removal list has its own copy).
  mem_free(e_file.path);
  e_file = {nullptr, -1, nullptr, false, false};
  settings.argc = argc;
  settings.argv = argv;
  settings.envp = envp;
  settings.program_name = mem_save_text(argc > 0 && argv[0] ? argv[0] : "vesk");
  init_version();
  settings.lib_dir = mem_save_text(DEFAULT_LIB_DIR);
  settings.compile_cmd = new_record<CMD>();
  interp.exec.cur_cmd = settings.compile_cmd;
  set_input_separator("\n", 1, '\n');
  interp.values.break_chars = mem_save_text(" \n-");
  interp.sym.uid = host_user_id();
  interp.sym.euid = host_effective_user_id();
  interp.sym.gid = host_group_id();
  interp.sym.egid = host_effective_group_id();
  // Temporary files go to TMP; TMPDIR names the same place when TMP is unset.
  const char* tmpdir = env_value("TMPDIR");
  if (!env_value("TMP") && tmpdir) {
    char* copy = mem_save_text(tmpdir);
    set_environment("TMP", copy);
    mem_free(copy);
  }
}

int scan_switches() {
  Settings& settings = interp.settings;
  settings.line_buffer = str_new(80);
  create_main_table();
  interp.sym.inc = stab_lookup("INC", 3);
  stab_array(interp.sym.inc);
  int i = 1;
  for (; i < settings.argc && settings.argv[i][0] == '-' && settings.argv[i][1]; i++) {
    if (!scan_cluster(settings.argv[i] + 1, &i)) {
      i++;
      break;
    }
  }
  if (e_file.path) {
    settings.e_script = true;
    i--;
  }
  return i;
}

void build_library_path() {
  ARRAY* inc = stab_array(interp.sym.inc);
  if (const char* lib = env_value("VESKLIB")) {
    bool pushed = false;
    for (const char* p = lib; *p;) {
      uint32_t n = static_cast<uint32_t>(host_path_list_end(p) - p);
      if (n > 0) {
        push_library_dir(p, n);
        pushed = true;
      }
      p += n;
      if (*p) p++;
    }
    if (pushed) {
      mem_free(interp.settings.lib_dir);
      interp.settings.lib_dir = mem_save_text(str_text(array_fetch(inc, 0, false)));
    }
  }
  push_library_dir(DEFAULT_LIB_DIR, sizeof DEFAULT_LIB_DIR - 1);
  push_library_dir(".", 1);
  // The shared no and yes values carry their texts "" and "1" from the start.
}

void locate_script(int script_arg) {
  Settings& settings = interp.settings;
  const char* name = nullptr;
  if (settings.e_script) {
    name = e_file.path;
  } else if (script_arg < settings.argc) {
    name = settings.argv[script_arg];
  }
  if (!name) {
    if (host_is_terminal(0)) print_version_and_exit();
    name = "-";
  }
  char* found = nullptr;
  if (settings.search_path && !names_a_path(name) && env_value("PATH")) {
    found = search_path_for(name);
    if (!found) {
      Text message;
      message.add("Can't execute ").add(name);
      fatal_text(message);
    }
    name = found;
  }
  settings.script_name = mem_save_text(name);
  mem_free(found);
  settings.script_file = stab_file_entry(settings.script_name);
  settings.compile_cmd->file_sym = settings.script_file;
}

void open_script() {
  Settings& settings = interp.settings;
  STREAM* stream = nullptr;
  if (settings.preprocess) {
    stream = open_preprocessor();
  } else if (std::strcmp(settings.script_name, "-") == 0) {
    stream = stream_stdin;
  } else if (settings.e_script) {
    if (host_rewind(e_file.fd)) stream = stream_fdopen(e_file.fd, "r");
    e_file.stream = stream;
  } else if (host_is_directory(settings.script_name)) {
    // This host opens a directory for reading; its read would fail like an empty script.
    errno = EISDIR;
  } else {
    stream = stream_open(settings.script_name, "r");
  }
  if (!stream) {
    int error_number = errno;
    Text message;
    message.add("Can't open vesk script \"").add(settings.script_name).add("\": ");
    message.add(host_error_text(error_number)).add("\n");
    errno = error_number;
    fatal_text(message);
  }
  settings.script_stream = stream;
}

void extract_script() {
  Settings& settings = interp.settings;
  while (settings.extract) {
    if (!str_read_record(settings.line_buffer, settings.script_stream, 0)) {
      fatal("No Vesk script found in input\n");
    }
    const char* line = settings.line_buffer->text;
    if (line[0] != '#' || line[1] != '!' || !find_text(line, "vesk")) continue;
    // The lexer then starts on an empty first line.
    stream_ungetc('\n', settings.script_stream);
    settings.extract = false;
    if (const char* switches = find_text(line, "vesk -")) {
      for (const char* p = switches + 6; p;) p = process_switch(p, SwitchPlace::HASH_LINE);
    }
    if (settings.extract_dir && host_change_directory(settings.extract_dir) != 0) {
      Text message;
      message.add("Can't chdir to ").add(settings.extract_dir);
      fatal_text(message);
    }
  }
}

void create_parser_symbols() {
  Settings& settings = interp.settings;
  interp.sym.underscore = stab_lookup("_", 1);
  if (settings.debugger) {
    HASH* db = hash_new(0);
    db->name = mem_save_text("DB");
    stab_rec(stab_lookup("_DB", 1))->hash = db;
    interp.values.cur_package = db;
    Symbols& sym = interp.sym;
    sym.db_args = stab_lookup("args", 3);
    stab_array(sym.db_args)->flags &= static_cast<uint8_t>(~OWNER);
    sym.db_sub_entry = stab_lookup("DB", 3);
    sym.db_line = stab_lookup("dbline", 3);
    sym.db_sub = stab_lookup("sub", 3);
    stab_hash(sym.db_sub);
    sym.db_single = stab_lookup("single", 3);
    sym.db_trace = stab_lookup("trace", 3);
    sym.db_signal = stab_lookup("signal", 3);
    interp.values.cur_package = interp.values.main_table;
  }
  // The save stack and the value stack (which only borrows), made with room for 64 entries.
  save_stack_init();
  ExecState& exec = interp.exec;
  exec.stack = array_new(nullptr);
  exec.stack->flags &= static_cast<uint8_t>(~OWNER);
  array_set_last_index(exec.stack, 63);
  array_set_last_index(exec.stack, -1);
}

void parse_script() {
  Settings& settings = interp.settings;
  char kind = SCRIPT_FILE;
  if (settings.preprocess) {
    kind = SCRIPT_PIPE;
  } else if (settings.script_stream == stream_stdin) {
    kind = SCRIPT_STDIN;
  }
  lex.line_buffer = settings.line_buffer;
  lexer_from_stream(settings.script_stream, kind);
  lex.first_line = true;
  if (e_file.stream) e_file.lexer_took = true;
  interp.exec.cur_cmd = settings.compile_cmd;
  bool accepted = parse_program();
  // The lexer has closed the script at its end, or given it to DATA (script_kept).
  settings.script_stream = nullptr;
  if (e_file.stream) e_file.data_reads = settings.script_kept;
  if (!accepted) report_compilation_errors();
}

void report_compilation_errors() {
  Text message;
  if (interp.settings.check_only) {
    message.add(interp.settings.script_name).add(" had compilation errors.\n");
  } else {
    message.add("Execution of ").add(interp.settings.script_name);
    message.add(" aborted due to compilation errors.\n");
  }
  fatal_text(message);
}

void init_after_parse() {
  Settings& settings = interp.settings;
  // The loop stack (128 entries) is made by the executor's own start.
  interp.values.cur_package = interp.values.main_table;
  settings.preprocess = false;
  close_e_script();
  if (STAB* sig = existing("SIG")) {
    mark_multi(sig);
    stab_hash(sig);
    interp.sym.sig = sig;
  }
  make_special(SPECIAL_NAMES);
  startup_hook();
  interp.values.saw_match_vars = existing("&") || existing("`") || existing("'");
  set_fixed_values();
  create_standard_handles();
  // The value naming the last file a file test examined belongs to the file-test code.
  // $/ takes the separator's text as it stands: its setter would make "" paragraph mode.
  STRVAL* rs = stab_scalar(stab_lookup("/", 1));
  str_set_bytes(rs, interp.values.rs, interp.values.rs_len);
  if (settings.abort_after) {
    // -u: an abort, without the clean-up of a normal exit (the temporary files still go).
    host_temp_remove_all();
    _exit(3);
  }
}

void set_script_variables(int script_arg) {
  Settings& settings = interp.settings;
  int i = script_arg < settings.argc ? script_arg + 1 : settings.argc;
  if (settings.var_switches) i = take_switch_variables(i);
  if (STAB* zero = existing("0")) {
    str_set_text(stab_scalar(zero), settings.script_name);
    stab_rec(zero)->stab_flags |= VMAGIC;
    str_attach_magic(stab_scalar(zero), zero, 0, "0", 1);
  }
  if (STAB* x = existing("\030")) str_set_text(stab_scalar(x), settings.program_name);
  if (STAB* argv = existing("ARGV")) {
    mark_multi(argv);
    interp.io.argv_stab = argv;
    ARRAY* a = stab_array(argv);
    array_clear(a);
    for (; i < settings.argc; i++) array_push(a, str_make(settings.argv[i], 0));
  }
  if (STAB* env = existing("ENV")) fill_environment_hash(env);
  if (STAB* pid = existing("$"))
    str_set_num(stab_scalar(pid), static_cast<double>(host_process_id()));
  if (settings.warnings) {
    check_names('A', 'Z');
    check_names('a', 'z');
  }
}

void run_program() {
  Settings& settings = interp.settings;
  if (settings.check_only) {
    Text message;
    message.add(settings.script_name).add(" syntax OK\n");
    const char* text = message.get();
    stream_write(stream_stderr, text, static_cast<uint32_t>(std::strlen(text)));
    finish(0);
  }
  // The executor runs the main program, again after every goto to one of its labels, and
  // reports a label it could not find.
  run_main_program();
  finish(0);
}

void start_interpreter(int argc, char** argv, char** envp) {
  errno = 0;
  prepare_process(argc, argv, envp);
  int script_arg = scan_switches();
  build_library_path();
  locate_script(script_arg);
  open_script();
  extract_script();
  create_parser_symbols();
  parse_script();
  init_after_parse();
  set_script_variables(script_arg);
  run_program();
}

}  // namespace vesk
