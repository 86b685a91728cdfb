// The eval runner and the try routine: compiling text at run time (eval of a string, require,
// do FILE) and running it, or running an eval block, as a recovery point for fatal errors. One
// cache keeps the tree of the last top-level eval string.
#include "driver/evalfile.h"

#include <cerrno>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/state.h"
#include "exec/evaluate.h"
#include "exec/executor.h"
#include "exec/savestack.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/lexer.h"
#include "front/parser.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The tree of the last top-level eval string, keyed on its package and text. busy counts the
// runs of the tree in progress: a nested eval of the same text compiles a tree of its own.
struct EvalCache {
  char* text;
  uint32_t length;
  HASH* package;
  CMD* tree;
  int busy;
};
EvalCache cache;

void drop_cache() {
  mem_free(cache.text);
  cache.text = nullptr;
  cache.length = 0;
  cache.package = nullptr;
  if (cache.tree) free_command_list(cache.tree);
  cache.tree = nullptr;
}

// Room an eval needs on the stacks of fixed size.
constexpr int EVAL_SLOT_RESERVE = 64;
constexpr int LOOP_ENTRY_LIMIT = static_cast<int>(BLOCK_LIMIT / sizeof(LoopEntry)) - 128;

// Evals nested without end (an eval string that evaluates itself) stop with a fatal error
// while the loop stack and the other stacks of fixed size still have room.
void check_eval_room(int sp) {
  const int max_slots = static_cast<int>(MAX_SLOTS);
  if (interp.exec.loop_top + 2 > LOOP_ENTRY_LIMIT || sp + EVAL_SLOT_RESERVE > max_slots ||
      interp.values.temps_top + EVAL_SLOT_RESERVE > max_slots ||
      save_stack_fill() + EVAL_SLOT_RESERVE > max_slots) {
    fatal("Recursion too deep");
  }
}

// What every way out of the runner and of the try routine puts back.
struct RunnerState {
  CMD* cmd;
  int32_t temps_floor;
  int save_fill;
  bool debugger;
  SPAT* cur_spat;
  SPAT* last_spat;
  REGEXP* last_match;
  HASH* package;
  int loop_top;
  int eval_count;
  ARRAY* stack;
  CallFrame* frame;
  int wantarray;
  STAB* compile_file;
  uint16_t compile_line;
};

// Records the state and raises the temporaries floor over the caller's temporaries.
RunnerState enter_runner() {
  RunnerState s;
  s.cmd = interp.exec.cur_cmd;
  s.temps_floor = interp.values.temps_floor;
  s.save_fill = save_stack_fill();
  s.debugger = interp.settings.debugger;
  s.cur_spat = interp.pattern.cur_spat;
  s.last_spat = interp.pattern.last_spat;
  s.last_match = interp.pattern.last_match;
  s.package = interp.values.cur_package;
  s.loop_top = interp.exec.loop_top;
  s.eval_count = interp.settings.eval_count;
  s.stack = interp.exec.stack;
  s.frame = interp.exec.cur_frame;
  s.wantarray = interp.exec.wantarray;
  CMD* rec = interp.settings.compile_cmd;
  s.compile_file = rec ? rec->file_sym : nullptr;
  s.compile_line = rec ? rec->line : 0;
  interp.values.temps_floor = interp.values.temps_top;
  return s;
}

void leave_runner(const RunnerState& s) {
  interp.settings.debugger = s.debugger;
  interp.settings.eval_count = s.eval_count;
  loop_pop_to(s.loop_top);
  interp.exec.stack = s.stack;
  interp.values.temps_floor = s.temps_floor;
  interp.pattern.cur_spat = s.cur_spat;
  interp.pattern.last_spat = s.last_spat;
  interp.pattern.last_match = s.last_match;
  if (save_stack_fill() > s.save_fill) restore_saved_state(s.save_fill);
  interp.exec.cur_frame = s.frame;
  interp.exec.wantarray = s.wantarray;
  interp.values.cur_package = s.package;
  if (CMD* rec = interp.settings.compile_cmd) {
    rec->file_sym = s.compile_file;
    rec->line = s.compile_line;
  }
  interp.exec.cur_cmd = s.cmd;
}

// The lexer and the compiler registers are the compilation's own and come back afterwards;
// the flags the lexer writes for the run time (vec, fold, study) are kept.
struct CompileScope {
  Lexer lexer;
  FrontState front;

  CompileScope() : lexer(lex), front(interp.front) {
    lex.line_buffer = str_new(0);
    lex.token = NameBuffer{};
    lex.sub_name = nullptr;
    lex.script_file = nullptr;
    lex.first_line = false;
  }
  ~CompileScope() {
    if (lex.script_file) stream_close(lex.script_file);
    str_release(lex.line_buffer);
    mem_free(lex.token.text);
    str_release(lex.sub_name);
    bool vec_seen = lex.vec_seen;
    bool fold_seen = lex.fold_seen;
    int32_t study_count = lex.study_count;
    int16_t share_mark = interp.front.share_mark;
    lex = lexer;
    lex.vec_seen = vec_seen;
    lex.fold_seen = fold_seen;
    lex.study_count = study_count;
    interp.front = front;
    interp.front.share_mark = share_mark;
  }
  CompileScope(const CompileScope&) = delete;
  CompileScope& operator=(const CompileScope&) = delete;
};

// Sets $@ (created when missing).
void set_eval_error(const char* text) {
  if (!interp.sym.eval_error) interp.sym.eval_error = stab_lookup("@", 1);
  str_set_text(stab_scalar(interp.sym.eval_error), text);
}

const char* eval_error_text() {
  if (!interp.sym.eval_error) return "";
  return str_text(stab_scalar(interp.sym.eval_error));
}

// The results from base + 1 to sp: in scalar context one value (the last, or undefined), in
// list context all of them; as temporary copies when copy is set.
int settle_results(int base, int sp, int context, bool copy) {
  if (context != LIST_CONTEXT) {
    STRVAL* v = sp > base ? stack_base()[sp] : &str_undef;
    stack_base()[base + 1] = copy && v != &str_undef ? str_temp_copy(v) : v;
    return base + 1;
  }
  if (copy) {
    STRVAL** slots = stack_base();
    for (int i = base + 1; i <= sp; i++) slots[i] = str_temp_copy(slots[i]);
  }
  return sp;
}

// The undefined result: one undefined value in scalar context, nothing in list context.
int undefined_result(int base, int context) {
  if (context == LIST_CONTEXT) return base;
  return stack_push(base, &str_undef);
}

// The value a pending loop jump hands to its loop must not live in a tree about to be freed.
void detach_pending_result() {
  if (jump_pending() && interp.exec.last_result) {
    interp.exec.last_result = str_temp_copy(interp.exec.last_result);
  }
}

// -d: the lines of an eval text go to the "(eval)" entry's array, line i at index i.
void store_eval_lines(STAB* file, const char* text, uint32_t length) {
  ARRAY* lines = stab_array(file);
  const char* end = text + length;
  int line = 1;
  for (const char* p = text; p < end; line++) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = nl ? nl + 1 : end;
    array_store(lines, line, str_make(stop > p ? p : "", static_cast<uint32_t>(stop - p)));
    p = stop;
  }
}

// The file being loaded by require or do: its name as given, the path it was opened under
// (without a leading "./") and the stream. The texts go with the record, on a fatal error too.
struct SourceFile {
  char* name = nullptr;
  char* path = nullptr;
  STREAM* stream = nullptr;

  SourceFile() = default;
  ~SourceFile() {
    mem_free(name);
    mem_free(path);
  }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;
};

bool opened_as_given(const char* name) {
  return !*name || name[0] == '/' || name[0] == '.';
}

// Opens the file as given or along @INC.
void open_along_inc(SourceFile* f) {
  if (opened_as_given(f->name)) {
    f->stream = stream_open(f->name, "r");
    if (f->stream) f->path = mem_save_text(f->name);
    return;
  }
  ARRAY* inc = stab_array(interp.sym.inc ? interp.sym.inc : stab_lookup("INC", 1));
  size_t name_len = std::strlen(f->name);
  // The directories tried before the one that holds the file leave no error number behind
  // ($! and the exit status of a later fatal error must not see it).
  int saved_errno = errno;
  for (int i = 0; i <= array_last_index(inc); i++) {
    STRVAL* dir = array_fetch(inc, i, false);
    if (!dir || !str_defined(dir)) continue;
    const char* d = str_text(dir);
    size_t dir_len = std::strlen(d);
    char* path = static_cast<char*>(mem_alloc(static_cast<uint32_t>(dir_len + name_len + 2)));
    std::memcpy(path, d, dir_len);
    path[dir_len] = '/';
    std::memcpy(path + dir_len + 1, f->name, name_len + 1);
    f->stream = stream_open(path, "r");
    if (f->stream) {
      const char* shown = std::strncmp(path, "./", 2) == 0 ? path + 2 : path;
      f->path = mem_save_text(shown);
      mem_free(path);
      errno = saved_errno;
      return;
    }
    mem_free(path);
  }
}

// "Can't locate NAME in @INC" with the hints for header files.
[[noreturn]] void cannot_locate(const char* name) {
  STRVAL* message = str_make_temp(str_make("Can't locate ", 0));
  str_append_text(message, name);
  str_append_text(message, " in @INC");
  if (std::strstr(str_text(message), ".h ")) str_append_text(message, " (change .h to .vh maybe?)");
  if (std::strstr(str_text(message), ".vh ")) str_append_text(message, " (did you run h2vh?)");
  fatal("%s", str_text(message));
}

HASH* inc_hash() {
  return stab_hash(interp.sym.inc ? interp.sym.inc : stab_lookup("INC", 1));
}

bool already_required(const char* name) {
  HASH* h = inc_hash();
  STRVAL* v = hash_fetch(h, name, static_cast<uint32_t>(std::strlen(name)), false);
  return v && v != &str_undef;
}

// How one run of the runner went, for the steps after the common clean-up.
struct RunOutcome {
  bool ok;
  int sp;
  CMD* root;
  bool cached;  // root is the cache's tree
};

// Parses the text in the lexer's line buffer, through the cache for a top-level eval string.
CMD* compile_text(HASH* package, bool keep, bool* cached, bool* ok) {
  STRVAL* buffer = lex.line_buffer;
  if (!keep && cache.tree && !cache.busy && cache.package == package &&
      cache.length == buffer->length &&
      std::memcmp(cache.text, buffer->text, buffer->length) == 0) {
    *cached = true;
    *ok = true;
    return cache.tree;
  }
  bool top = interp.settings.eval_count == 1 && !keep;
  if (top) {
    drop_cache();
    cache.text = mem_save_bytes(buffer->text, buffer->length);
    cache.length = buffer->length;
    cache.package = package;
  }
  eval_root = nullptr;
  *ok = parse_program();
  CMD* root = eval_root;
  eval_root = nullptr;
  if (!*ok && root) {
    free_command_list(root);
    root = nullptr;
  }
  if (top) {
    if (root) {
      cache.tree = root;
      *cached = true;
    } else {
      drop_cache();
    }
  }
  return root;
}

// Parses (or takes from the cache) and runs, as the recovery point of the runner's entry.
RunOutcome compile_and_run(int kind, HASH* package, bool keep, int context, int base) {
  RunOutcome out{false, base, nullptr, false};
  bool parsing = true;
  bool running = false;
  try {
    bool ok = false;
    if (kind == O_EVAL) {
      out.root = compile_text(package, keep, &out.cached, &ok);
    } else {
      eval_root = nullptr;
      ok = parse_program();
      out.root = eval_root;
      eval_root = nullptr;
      if (!ok && out.root) {
        free_command_list(out.root);
        out.root = nullptr;
      }
    }
    parsing = false;
    if (!ok) return out;
    if (out.cached) cache.busy++;
    running = true;
    int sp = out.root ? run_commands(out.root, context, base) : base;
    running = false;
    if (out.cached) cache.busy--;
    out.ok = true;
    if (jump_pending()) {
      out.sp = sp;
      detach_pending_result();
    } else {
      out.sp = settle_results(base, sp, context, true);
    }
  } catch (FatalError&) {
    interp.exec.jump_op = 0;
    if (running && out.cached) cache.busy--;
    if (parsing) {
      // A parse given up half way: its tree is dropped, and a cache text still waiting for
      // its tree goes too.
      if (eval_root) free_command_list(eval_root);
      eval_root = nullptr;
      if (!cache.tree) drop_cache();
      out.root = nullptr;
      out.cached = false;
    }
    out.ok = false;
  }
  return out;
}

// The file entry, line and input of the compilation: the eval text, or the file to load.
// False when the file was not found (nothing is open then).
bool point_compiler(int kind, STRVAL* text, SourceFile* file) {
  CMD* rec = interp.settings.compile_cmd;
  interp.exec.cur_cmd = rec;
  if (kind == O_EVAL) {
    rec->file_sym = stab_file_entry("(eval)");
    rec->line = 1;
    // A number gets its text first, so its length is known.
    const char* t = str_defined(text) ? str_text(text) : "";
    uint32_t n = str_defined(text) ? text->length : 0;
    STRVAL* source = lex.line_buffer;
    str_set_bytes(source, t, n);
    str_append_bytes(source, ";\n", 2);
    if (interp.settings.debugger) store_eval_lines(rec->file_sym, t, n);
    interp.front.compiling_string = true;
    lexer_from_text(source->text, source->length);
    return true;
  }
  open_along_inc(file);
  rec->file_sym = stab_file_entry(file->path ? file->path : file->name);
  if (!file->stream) return false;
  rec->line = 0;
  interp.front.compiling_string = false;
  lexer_from_stream(file->stream, SCRIPT_FILE);
  return true;
}

// After the run: a compile-once tree is the caller's (also when its run failed), the cache
// keeps its own, any other tree is freed.
void dispose_tree(const RunOutcome& out, bool keep, CMD** kept) {
  if (keep && kept) {
    *kept = out.root;
  } else if (out.root && !out.cached) {
    free_command_list(out.root);
  }
}

// The file forms after a run: %INC and the answers of require.
void finish_file(int kind, const SourceFile& file, const RunOutcome& out, int base, int context) {
  if (!out.ok) {
    if (kind == O_REQUIRE) fatal("%s", eval_error_text());
    return;
  }
  bool returned_true = context == LIST_CONTEXT ? out.sp > base : str_true(stack_base()[out.sp]);
  if (returned_true) {
    STRVAL* path = str_make(file.path ? file.path : file.name, 0);
    hash_store(inc_hash(), file.name, static_cast<uint32_t>(std::strlen(file.name)), path, 0);
  } else if (kind == O_REQUIRE) {
    fatal("%s did not return a true value", file.name);
  }
}

}  // namespace

int eval_source(STRVAL* text, int kind, HASH* package, bool keep, int context, int* ends,
                CMD** kept) {
  if (kept) *kept = nullptr;
  int base = ends[0];
  check_eval_room(base);
  RunnerState saved = enter_runner();
  if (package && package != interp.values.cur_package) interp.values.cur_package = package;
  set_eval_error("");
  if (saved.cmd && saved.cmd->line == 0) interp.settings.debugger = false;
  SourceFile file;
  if (kind != O_EVAL) {
    if (cache.tree && interp.settings.eval_count == 0) drop_cache();
    file.name = mem_save_text(str_defined(text) ? str_text(text) : "");
    if (kind == O_REQUIRE && already_required(file.name)) {
      leave_runner(saved);
      return stack_push(base, &str_yes);
    }
  }
  RunOutcome out{false, base, nullptr, false};
  {
    CompileScope scope;
    if (!point_compiler(kind, text, &file)) {
      leave_runner(saved);
      if (kind == O_REQUIRE) cannot_locate(file.name);
      return undefined_result(base, context);
    }
    interp.settings.eval_count++;
    loop_push("_EVAL_", base);
    out = compile_and_run(kind, package, keep, context, base);
    // Records made by the compilation (a block left open by a syntax error) and by the run
    // (foreach index holders live in the tree) are undone before the compiler's buffers and
    // the tree go.
    if (save_stack_fill() > saved.save_fill) restore_saved_state(saved.save_fill);
  }
  dispose_tree(out, keep, kept);
  if (!out.ok) out.sp = undefined_result(base, context);
  leave_runner(saved);
  if (kind != O_EVAL && !jump_pending()) {
    finish_file(kind, file, out, base, context);
  }
  return out.sp;
}

int eval_block(CMD* block, int context, int* ends) {
  int base = ends[0];
  check_eval_room(base);
  RunnerState saved = enter_runner();
  set_eval_error("");
  interp.settings.eval_count++;
  loop_push("_EVAL_", base);
  int sp = base;
  try {
    sp = run_commands(block, context, base);
    if (!jump_pending())
      sp = settle_results(base, sp, context, save_stack_fill() > saved.save_fill);
  } catch (FatalError&) {
    interp.exec.jump_op = 0;
    sp = undefined_result(base, context);
  }
  leave_runner(saved);
  return sp;
}

namespace {

// Operand 1's value, or $_'s without an operand.
STRVAL* text_operand(ARG* node, int* ends) {
  if (arg_count(node) < 1 || arg_kind(node, 1) == A_NULL) return stab_value(interp.sym.underscore);
  return stack_base()[ends[0] + 1];
}

HASH* command_package() {
  CMD* cmd = interp.exec.cur_cmd;
  return cmd && cmd->symtab ? cmd->symtab : interp.values.cur_package;
}

}  // namespace

int do_eval(ARG* node, int context, int* ends) {
  return eval_source(text_operand(node, ends), O_EVAL, command_package(), false, context, ends,
                     nullptr);
}

int do_evalonce(ARG* node, int context, int* ends) {
  CMD* tree = nullptr;
  int sp =
      eval_source(text_operand(node, ends), O_EVAL, command_package(), true, context, ends, &tree);
  if (tree && arg_op(node) != O_EVALONCE) {
    // A recursive run of the node got there first: it already runs a tree of its own.
    free_command_list(tree);
  } else if (tree) {
    // From now on the node only runs the compiled tree.
    if (arg_kind(node, 1) == A_SINGLE) str_release(node[1].ptr.str);
    node[1].ptr.cmd = tree;
    node[1].type = A_CMD | DONT_EVAL;
    node[0].type = O_TRY;
  }
  return sp;
}

int do_try(ARG* node, int context, int* ends) {
  return eval_block(node[1].ptr.cmd, context, ends);
}

int do_require(ARG* node, int context, int* ends) {
  return eval_source(text_operand(node, ends), arg_op(node), command_package(), false, context,
                     ends, nullptr);
}

}  // namespace vesk
