// The interpreter's start-up sequence: switches, @INC, locating and opening the script, the
// run-time symbols, the start-up variables, and the run of the main program.
#pragma once

namespace vesk {

// Runs the whole sequence for the process's arguments and environment; never returns (the
// process ends with the status of the run, a fatal error, -v, -c or -u).
[[noreturn]] void start_interpreter(int argc, char** argv, char** envp);

// The steps, in their order; each reads what the earlier ones set. Exposed for the tests.

// A: remembers the arguments and environment, fills in the version, the default settings, and
// TMP from TMPDIR.
void prepare_process(int argc, char** argv, char** envp);
// B: the main symbol table, @INC and the switch scan. Returns the index of the script name
// argument (argc when there is none; with -e one before the first script argument).
int scan_switches();
// C: @INC after the -I directories: VESKLIB, "/usr/local/lib/vesk", ".".
void build_library_path();
// D: the script name (standard input, -S search) and its file entry.
void locate_script(int script_arg);
// E: opens the script stream (the -P preprocessor, standard input, the -e file or the file).
void open_script();
// F: with -x, skips the input up to the #! line and takes the switches on it.
void extract_script();
// G: the symbols the parser needs, the debugger's package, the value and save stacks.
void create_parser_symbols();
// H: hands the script stream to the lexer and parses it; a failed parse (or one that reported
// errors) is fatal.
void parse_script();
// The fatal error after a parse that failed or reported errors ("-c" wording or not).
[[noreturn]] void report_compilation_errors();
// I: the initialisation after parsing: special variables, handles, separators; -u ends here.
void init_after_parse();
// J: -s variables, $0, $^X, @ARGV, %ENV, $$, and the -w used-once check.
void set_script_variables(int script_arg);
// K: -c's "syntax OK", the run of the main program, the pending goto check; ends the process.
[[noreturn]] void run_program();

// The start-up hook: called once during initialisation for site-specific additions (empty).
void startup_hook();

// Closes (unless the lexer did) and removes the -e script file now; when DATA reads it, it
// stays until the process ends.
void close_e_script();

}  // namespace vesk
