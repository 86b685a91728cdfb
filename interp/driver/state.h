// The interpreter-wide state: one record, grouped by subsystem. Each group is owned by the
// subsystem named in its heading; other subsystems read it.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARRAY;
struct HASH;
struct CMD;
struct SPAT;
struct REGEXP;
struct STREAM;
struct FILEIO;
struct ARG;
struct CallFrame;
struct NumberFrame;

// Command-line switches and start-up settings (driver).
struct Settings {
  bool auto_split;    // -a
  bool check_only;    // -c
  bool debugger;      // -d ($^P)
  bool line_end;      // -l
  bool loop;          // -n
  bool loop_print;    // -p
  bool preprocess;    // -P
  bool var_switches;  // -s
  bool search_path;   // -S
  bool abort_after;   // -u
  bool unsafe;        // -U
  bool warnings;      // -w ($^W)
  bool extract;       // -x (cleared once the #! line is found)
  char* inplace;      // -i extension (owned copy; null when off) ($^I)
  char* extract_dir;  // -x directory (owned copy; null when none)
  char* script_name;  // the name shown in messages and in $0 (owned copy)
  char* lib_dir;      // the library directory (owned copy)
  int argc;           // the process's start-up arguments (the strings may be overwritten by $0)
  char** argv;
  char** envp;            // the environment the process was started with
  char* program_name;     // a copy of the first start-up argument ($^X, the -P command)
  int eval_count;         // in-eval count: fatal errors unwind to the innermost eval when not 0
  STREAM* script_stream;  // the script while it is opened and parsed (null afterwards)
  bool script_kept;       // set by the lexer when DATA takes over the script stream after __END__
  bool e_script;          // the script is the -e temporary file
  STRVAL* line_buffer;    // the script's line buffer (made at start-up, read by -x extraction,
                          // then the lexer's)
  STAB* script_file;      // the file entry ("_<name") of the script
  CMD* compile_cmd;       // the compile-time command record: current command while compiling
  long start_time;        // $^T
};

// Record separators and other value-level state (values).
struct ValueState {
  STRVAL* free_list;  // freed STRVALs, newest first
  STRVAL** temps;     // temporaries list
  int32_t temps_max;
  int32_t temps_top = -1;    // index of the last entry (-1 when empty)
  int32_t temps_floor = -1;  // temporaries at or below this survive the statement boundary
  char* rs;                  // input record separator text
  uint32_t rs_len;
  int rs_last;       // its last character (511 matches no byte)
  int rs_byte = -1;  // the separator's byte when it is one byte, else -1 (the line reader's test)
  uint8_t rs_block[16] = {};  // rs_byte in every byte: what the line reader compares a block with
  char* ors;                  // output record separator ($\), null when none
  uint32_t ors_len;
  char* ofs;  // output field separator ($,), null when none
  uint32_t ofs_len;
  char* ofmt;           // output number format ($#), null when none
  char* break_chars;    // $: (format line breaks)
  int array_base;       // $[
  bool multiline;       // $*
  long child_status;    // $?
  HASH* main_table;     // package main
  HASH* cur_package;    // the current package while compiling
  long gen_count;       // generated-name counter
  bool saw_match_vars;  // $&, $` or $' exist

  uint32_t entries_dropped;  // removals from symbol tables (handles found by name are stale)
};

// One loop-stack entry: a loop command, a bare block, a "_SUB_" body or an "_EVAL_" mark.
struct LoopEntry {
  const char* label;  // null for an unlabelled loop (borrowed from the command)
  int32_t sp;         // value-stack position at loop entry
  bool is_eval;       // the label is "_EVAL_": skipped by unlabelled last/next/redo
  bool is_sub;        // the label is "_SUB_": the body of a subroutine that has `return`
  STAB* foreach_var;  // a foreach loop's variable (its scalar is the alias), else null
};

// A value removed from an array while a foreach variable was aliased to it: released when the
// alias moves on or the loop entry goes away.
struct DeferredValue {
  STRVAL* value;
  int32_t loop_index;  // the loop entry whose variable pointed at it
};

// Command execution (exec).
struct ExecState {
  CMD* cur_cmd;    // the command being executed (file and line for messages)
  CMD* main_root;  // the main program
  ARRAY* stack;    // the value stack (borrowed pointers)
  ARRAY* save_stack;
  int32_t saved_scalars;  // scalar records on the save stack (a release then looks for its value)
  uint64_t saved_mask;    // a bit for each value those records restore (saved_value_bit)
  char* goto_target;      // pending goto label (points into goto_label), or null
  int wantarray;          // context of the current subroutine call (1: list)
  CallFrame* cur_frame;   // the innermost subroutine call frame (save stack), or null
  NumberFrame* number_frames;  // the newest number body's call running (see number_sub.h), or null

  LoopEntry* loops;     // the loop stack (grows by 128 entries)
  int32_t loop_max;     // entries allocated
  int32_t loop_top;     // index of the top entry, -1 when empty
  int jump_op;          // pending jump: 0 none, REDO/NEXT/LAST op codes, or JUMP_RESTART
  int32_t jump_target;  // loop-stack index the pending loop jump goes to
  char* goto_label;     // owned copy of the last goto label

  STRVAL* last_result;        // value of the last statement (scalar), or null (list: see below)
  int32_t last_result_base;   // list: the statement's values start after this position
  int32_t last_result_count;  // list: how many
  STRVAL* return_copy;        // the copy a scalar return made for the pending jump, or null
  STRVAL* chop_result;        // receives the character removed by the chop fast test
  const char*
      match_hint;  // where a fast scan found a pattern's constant (the matcher starts there)

  int32_t startup_save_fill;  // save-stack depth at the start of the main program
  DeferredValue* deferred;    // values kept alive for foreach aliases
  int32_t deferred_count;
  int32_t deferred_max;
  uintptr_t native_stack_origin;    // where the interpreter's native stack starts (an address)
  unsigned long native_stack_room;  // bytes of native stack scripts may use
};

// Patterns (regex and the pattern operators).
struct PatternState {
  SPAT* cur_spat;      // the current pattern operator
  REGEXP* last_match;  // the last successful match
  SPAT* last_spat;     // the last successful pattern (for //)
};

// File handles (io).
struct IoState {
  STAB* stdin_stab;
  STAB* stdout_stab;
  STAB* stderr_stab;
  STAB* argv_stab;
  STAB* argvout_stab;
  STAB* def_out;    // the default output handle (select)
  STAB* cur_out;    // the current output handle
  STAB* last_read;  // the handle last read from ($., messages)
};

// Symbols used everywhere (values, created at start-up), and the state of the special variables
// that no other group holds.
struct Symbols {
  STAB* underscore;  // $_ @_
  STAB* eval_error;  // $@
  STAB* inc;         // @INC %INC
  STAB* env;         // %ENV
  STAB* sig;         // %SIG
  STAB* dollar_a;    // sort's $a and $b
  STAB* dollar_b;
  bool all_symbols;  // an older name of front.all_symbols that some code still sets or
                     // reads; both mean: create the special variables at start-up
  long uid;          // $< $> $( $): the ids as the script last set them
  long euid;
  long gid;
  long egid;
  int id_delay;        // list assignment raises it to 1; setting $< $> then records 2, $( $) 4
  STAB* db_args;       // -d: the debugger's symbols in package DB
  STAB* db_sub_entry;  // DB'DB, whose subroutine the debugger hook calls
  STAB* db_line;       // DB'dbline
  STAB* db_sub;        // %DB'sub
  STAB* db_single;     // $DB'single, $DB'trace, $DB'signal
  STAB* db_trace;
  STAB* db_signal;
};

// Compiler state shared by the lexer, the parser and the tree builders (front end). The current
// position is exec.cur_cmd (during compilation the driver points it at its compiling record,
// whose line the lexer advances and whose file_sym names the file).
struct FrontState {
  int error_count;      // errors of the current compilation (reset for each one)
  bool saw_return;      // the save scan met a RETURN node
  ARRAY* save_list;     // the save list of the subroutine being defined (entries from 1)
  int32_t lowest_line;  // lowest line seen since the last command was built; -1 none
  int32_t multi_start;  // the last multi-line string: its first line,
  int32_t multi_end;    //   its last line,
  int multi_open;       //   its opening and closing characters
  int multi_close;
  ARG* fourth_operand;    // operands 4 and 5 of the next node built with 4 or 5 operands;
  ARG* fifth_operand;     //   the node builder resets them after use
  int32_t sub_line;       // line of the `sub` being compiled, 0 outside a definition
  bool all_symbols;       // set by eval, require, format: native subroutines get symbols
  bool compiling_string;  // the text being compiled is a string (eval), not a file
  int16_t share_mark;     // counter of the shared-symbols walk
  // Positions the error routine describes; the lexer and the parser keep them current.
  char* position;         // after the last token
  char* prev_start;       // where the last token started
  char* prev_prev_start;  // where the token before it started
  int lookahead;          // the parser's look-ahead token: -1 none, 0 end of input
};

// Databases bound to hashes (dbm): every bound hash, so that all of them are closed on every
// way out of the interpreter.
struct DbmBound {
  HASH* hash;  // not owned
  long pid;    // the process that opened the database: a forked child never closes it
};
struct DbmState {
  DbmBound* bound;  // the bound hashes; count of them in use
  int32_t count;
  int32_t max;
  STRVAL** kept;  // values dropped from a cache while @_ still held them (owned)
  int32_t kept_count;
  int32_t kept_max;
};

// One filled report record of a format: its text and the lines it holds. The buffer is kept
// and only grows from one write to the next.
struct OutputRecord {
  int32_t line_count;    // lines the record holds
  char* buffer;          // the text, NUL-terminated (owned)
  uint32_t buffer_size;  // bytes allocated
  uint32_t length;       // bytes of text before the NUL
  bool busy;             // being filled (a write from inside a field uses a record of its own)
};

// Formats and write (builtins/format).
struct FormatState {
  OutputRecord body;  // the record a write fills from the handle's format
  OutputRecord top;   // the top-of-page record
};

struct Interp {
  Settings settings;
  ValueState values;
  Symbols sym;
  ExecState exec;
  PatternState pattern;
  IoState io;
  FrontState front;
  DbmState dbm;
  FormatState formats;
};

extern Interp interp;

}  // namespace vesk
