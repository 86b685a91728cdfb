// The parser's entry points and the grammar actions that combine several builders.
#include "front/parser.h"

#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/search.h"
#include "exec/savestack.h"
#include "front/quote.h"
#include "io/stream.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

// Builds the command and expression trees of a parsed script: parse drives the generated parser,
// and its grammar rules call the functions below with the pieces they matched. Expression actions
// return ARG nodes and statement actions return CMD lists, which end in set_program as the root.
// They share state in interp.front: the lowest source line of the statement being built, where -1
// means none yet, and the registers that carry a fourth and fifth operand into new_node. Block and
// subroutine actions also unwind the save stack to the level noted at their start.
CMD* eval_root;

namespace {

// Where the position lives while nothing else provides a current command.
CMD fallback_record;

void set_lowest_line(int line) {
  interp.front.lowest_line = line;
}

// Moves the line down but not up, and treats a negative value as unset: with 12 stored, 9 replaces
// it and 15 does not.
void lower_to(int line) {
  if (interp.front.lowest_line < 0 || line < interp.front.lowest_line)
    interp.front.lowest_line = line;
}

int subroutine_op() {
  return interp.settings.debugger ? O_DBSUBR : O_SUBR;
}

// Replaces the low two bits of the opcode's entry, so code must lie in 0 to 3. The entry belongs
// to the opcode, not to one node, which is why each file test sets it again just before building
// its node.
void set_operand1_code(int op, uint16_t code) {
  op_eval_codes[op] = static_cast<uint16_t>((op_eval_codes[op] & ~3u) | code);
}

bool all_lower_case(const char* name) {
  if (!*name) return false;
  for (const char* p = name; *p; p++)
    if (*p < 'a' || *p > 'z') return false;
  return true;
}

}  // namespace

int yyparse_entry();

int parse() {
  // Code that reports errors writes through cur_cmd, as eof_in_string does with the line, so it
  // must point at a record before any text is read.
  if (!interp.exec.cur_cmd) interp.exec.cur_cmd = &fallback_record;
  if (!interp.exec.save_stack) save_stack_init();
  interp.front.fourth_operand = nullptr;
  interp.front.fifth_operand = nullptr;
  // Drops a token left over from an earlier parse, which would otherwise be taken as the first one
  // of this text.
  interp.front.lookahead = -1;
  return yyparse_entry();
}

bool parse_program() {
  interp.front.error_count = 0;
  int failed = parse();
  return !failed && interp.front.error_count == 0;
}

bool parse_main_script() {
  Settings& settings = interp.settings;
  // Preprocessing is tested first, so a preprocessed script counts as a pipe whatever its stream
  // is.
  char kind = settings.preprocess                      ? SCRIPT_PIPE
              : settings.script_stream == stream_stdin ? SCRIPT_STDIN
                                                       : SCRIPT_FILE;
  interp.front.compiling_string = false;
  lexer_from_stream(settings.script_stream, kind);
  lex.first_line = true;
  bool accepted = parse_program();
  // The stream pointer survives under one condition: the lexer still holds that same stream and
  // the script came from -e. This has to be tested before lex.script_file is cleared.
  if (lex.script_file != settings.script_stream || !settings.e_script)
    settings.script_stream = nullptr;
  lex.script_file = nullptr;
  return accepted;
}

void set_program(CMD* first) {
  if (interp.settings.eval_count > 0)
    eval_root = first;
  else
    interp.exec.main_root = first;
}

CMD* elsif_part(int line, ARG* cond, CmdPair blocks) {
  set_lowest_line(line);
  return compound_command(C_ELSIF, cond, blocks.true_part, blocks.alternative);
}

CMD* close_block(int line, int mark, CMD* list) {
  CMD* first = finish_list(list);
  lower_to(line);
  // Undoes what was saved since the block began, such as a package change inside it. A stack still
  // at its mark needs no work.
  if (save_stack_fill() > mark) restore_saved_state(mark);
  return first;
}

CMD* label_chain(char* label, CMD* chain) {
  if (!chain) {
    // Without a command nothing can take over the label, so it is freed here.
    mem_free(label);
    return nullptr;
  }
  // A chain that has a head is labelled there, while the chain pointer itself is returned so that
  // later commands can still be appended.
  add_label(label, chain->head ? chain->head : chain);
  return chain;
}

CMD* empty_statement(char* label) {
  // A label needs a command to sit on, so `L: ;` yields an expression command without an
  // expression. An unlabelled `;` yields null.
  if (label) return add_label(label, expr_command(C_EXPR, nullptr, nullptr, nullptr));
  set_lowest_line(-1);
  return nullptr;
}

CMD* if_statement(int line, ARG* cond, CmdPair blocks) {
  set_lowest_line(line);
  return if_command(C_IF, cond, blocks.true_part, blocks.alternative);
}

CMD* while_loop(char* label, int line, ARG* cond, CmdPair blocks, bool until) {
  set_lowest_line(line);
  CMD* loop = compound_command(C_WHILE, cond, blocks.true_part, blocks.alternative);
  if (until) loop = invert(loop);
  return optimise_loop(add_label(label, loop));
}

CMD* foreach_loop(char* label, int line, STAB* var, ARG* list, CmdPair blocks) {
  set_lowest_line(line);
  // An array is walked directly, without a copy. Other lists, and a null one, take the longer path
  // below.
  if (list && arg_op(list) == O_ARRAY) {
    CMD* loop = compound_command(C_WHILE, list, blocks.true_part, blocks.alternative);
    return optimise_loop(foreach (var, add_label(label, loop)));
  }
  // A list that is no array is assigned to a generated array first.
  STAB* array = stab_generated();
  stab_array(array);
  ARG* target = listish(new_node(O_ARRAY, 1, symbol_operand(A_STAB, array)));
  ARG* fill = lvalue(new_node(O_ASSIGN, 2, target, listish(make_list(list))));
  CMD* first = expr_command(C_EXPR, nullptr, fill, nullptr);
  // A second node for the same generated array: the first one is now part of the assignment.
  ARG* over = new_node(O_ARRAY, 1, symbol_operand(A_STAB, array));
  // The label goes on the loop and not on the assignment before it.
  CMD* loop = compound_command(C_WHILE, over, blocks.true_part, blocks.alternative);
  loop = optimise_loop(foreach (var, add_label(label, loop)));
  CMD* result = append_command(first, loop);
  if (result) result->line = static_cast<uint16_t>(line);
  first->line = static_cast<uint16_t>(line);
  return result;
}

CMD* for_loop(char* label, int line, CMD* init, ARG* test, CMD* step, CMD* body) {
  set_lowest_line(line);
  // The step takes the place that while_loop gives to the continue block; init stays outside the
  // loop and runs once.
  CMD* loop = compound_command(C_WHILE, test, body, step);
  return append_command(init, optimise_loop(add_label(label, loop)));
}

CMD* bare_block(char* label, CmdPair blocks) {
  return add_label(label, compound_command(C_BLOCK, nullptr, blocks.true_part, blocks.alternative));
}

void format_declaration(char* name, FORMLINE* lines) {
  STAB* stab;
  if (!name || !strcmp(name, "stdout"))
    stab = stab_lookup("STDOUT", 1);
  else if (!strcmp(name, "stderr"))
    stab = stab_lookup("STDERR", 1);
  else
    stab = stab_lookup(name, 1);
  define_format(stab, lines);
  mem_free(name);
}

void sub_declaration(int fill, char* name, CMD* body) {
  // The body is bound to the name while the package is still the one in force inside the
  // declaration; only then is the stack unwound.
  define_sub(name, body);
  set_lowest_line(-1);
  if (save_stack_fill() > fill) restore_saved_state(fill);
}

void package_declaration(char* name) {
  save_package(&interp.values.cur_package);
  uint32_t n = static_cast<uint32_t>(strlen(name));
  // Room for the two leading characters and the final zero: for `main`, n is 4 and the 7 bytes
  // hold `'_main` and its terminator.
  char* entry = static_cast<char*>(mem_alloc(n + 3));
  entry[0] = '\'';
  entry[1] = '_';
  memcpy(entry + 2, name, n + 1);
  STAB* stab = stab_lookup(entry, 1);
  mem_free(entry);
  StabRecord* rec = stab_rec(stab);
  if (!rec->hash) rec->hash = hash_new(0);
  HASH* table = rec->hash;
  if (!table->name) table->name = mem_save_text(name);
  table->coeff_len = 0;
  interp.values.cur_package = table;
  mem_free(name);
  set_lowest_line(-1);
}

ARG* assignment(ARG* left, ARG* right) {
  left = listish(left);
  // local_list wraps its list in an O_ASSIGN with one operand. When a value follows, as in
  // `local($a) = 5`, the wrapper becomes a plain item and the new node below does the assigning.
  if (arg_op(left) == O_ASSIGN && arg_count(left) == 1) left[0].type = O_ITEM;
  // The right side is made a list just when the left one is a list, so this must follow the
  // conversion of left.
  if (arg_op(left) == O_LIST) right = listish(right);
  return lvalue(new_node(O_ASSIGN, 2, left, right));
}

ARG* multiply_node(int op, ARG* left, ARG* right) {
  if (op != O_REPEAT) return new_node(op, 2, left, right);
  ARG* node = new_node(op, 2, listish(left), right);
  // new_node may hand back a node of another kind, hence the test of its op. Unless the left
  // operand is a list expression, as in `(1, 2) x 3`, the list flag is removed.
  if (arg_op(node) == O_REPEAT &&
      !(arg_kind(node, 1) == A_EXPR && arg_op(node[1].ptr.arg) == O_LIST))
    node[1].flags = static_cast<uint16_t>(node[1].flags & ~LIST_OK);
  return node;
}

ARG* range_node(ARG* left, ARG* right) {
  // new_node takes a fourth operand from this register, so a stale value would end up in the range
  // node.
  interp.front.fourth_operand = nullptr;
  return new_node(O_FLIP_OR_RANGE, 4, left, right, nullptr);
}

ARG* file_test_word(int op, char* name) {
  set_operand1_code(op, 0);
  STAB* stab = stab_lookup(name, 1);
  mem_free(name);
  return new_node(op, 1, symbol_operand(A_STAB, stab));
}

ARG* file_test_expr(int op, ARG* operand) {
  set_operand1_code(op, 1);
  return new_node(op, 1, operand);
}

ARG* file_test_default(int op) {
  bool tty = op == O_FTTTY;
  set_operand1_code(op, tty ? 0 : 1);
  // The terminal test falls back to the handle STDIN, the others to `$_`.
  STAB* stab = tty ? stab_lookup("STDIN", 1) : interp.sym.underscore;
  return new_node(op, 1, symbol_operand(A_STAB, stab));
}

ARG* local_list(ARG* list) {
  // The places are marked local first and the one-operand assignment around them second;
  // assignment recognises that shape.
  ARG* places = make_local(listish(make_list(list)));
  return lvalue(make_local(new_node(O_ASSIGN, 1, places)));
}

ARG* do_file(ARG* name) {
  interp.front.all_symbols = true;
  return new_node(O_DOFILE, 1, name);
}

ARG* array_element(STAB* stab, ARG* subscript) {
  stab_array(stab);
  return new_node(O_AELEM, 2, symbol_operand(A_STAB, stab), subscript);
}

ARG* hash_element(STAB* stab, ARG* key) {
  stab_hash(stab);
  // An element has one key, so a key list goes through join_key, whereas hash_slice keeps its list
  // as separate keys.
  return new_node(O_HELEM, 2, symbol_operand(A_STAB, stab), join_key(key));
}

ARG* array_slice(STAB* stab, ARG* subscripts) {
  stab_array(stab);
  return new_node(O_ASLICE, 2, symbol_operand(A_STAB, stab), listish(make_list(subscripts)));
}

ARG* hash_slice(STAB* stab, ARG* keys) {
  stab_hash(stab);
  return new_node(O_HSLICE, 2, symbol_operand(A_STAB, stab), listish(make_list(keys)));
}

ARG* delete_element(STAB* stab, ARG* key) {
  stab_hash(stab);
  return new_node(O_DELETE, 2, symbol_operand(A_STAB, stab), join_key(key));
}

ARG* call_word(char* name, ARG* args, bool old_call) {
  STAB* stab = stab_lookup(name, 3);
  mem_free(name);
  ARG* node = new_node(subroutine_op(), 2, symbol_operand(A_WORD, stab), args);
  if (old_call) node[0].flags |= OLD_CALL;
  return node;
}

ARG* call_variable(STAB* stab, ARG* args, bool old_call) {
  ARG* node = new_node(subroutine_op(), 2, symbol_operand(A_STAB, stab), args);
  if (old_call) node[0].flags |= OLD_CALL;
  return node;
}

ARG* word_operand(char* name) {
  STAB* stab = stab_lookup(name, 1);
  mem_free(name);
  return symbol_operand(A_WORD, stab);
}

ARG* node4(int op, ARG* a1, ARG* a2, ARG* a3, ARG* a4) {
  interp.front.fourth_operand = a4;
  return new_node(op, 4, a1, a2, a3);
}

ARG* node5(int op, ARG* a1, ARG* a2, ARG* a3, ARG* a4, ARG* a5) {
  interp.front.fourth_operand = a4;
  interp.front.fifth_operand = a5;
  return new_node(op, 5, a1, a2, a3);
}

ARG* open_word(char* name) {
  STAB* stab = stab_lookup(name, 1);
  mem_free(name);
  // The same symbol serves twice: as the handle and as the variable that holds the file name.
  return new_node(O_OPEN, 2, symbol_operand(A_WORD, stab), symbol_operand(A_STAB, stab));
}

ARG* default_shift() {
  // Inside a subroutine, where sub_line is not 0, the default is `@_`; elsewhere it is `@ARGV`.
  STAB* stab = interp.front.sub_line ? interp.sym.underscore : stab_lookup("ARGV", 1);
  stab_array(stab);
  return new_node(O_SHIFT, 1, symbol_operand(A_STAB, stab));
}

ARG* default_split() {
  char text[] = "/\\s+/";
  char* saved_end = lex.buf_end;
  ParseValue saved_value = lex.value;
  // scan_pattern works on the lexer's own state, so the end is moved to this local text, 5
  // characters without the final zero, and put back afterwards. The pattern must be fetched before
  // lex.value is restored.
  lex.buf_end = text + sizeof text - 1;
  scan_pattern(text);
  ARG* pattern = lex.value.arg;
  lex.buf_end = saved_end;
  lex.value = saved_value;
  return split_node(interp.sym.underscore, pattern, nullptr);
}

ARG* search_args(ARG* node) {
  // Applies when the string to look for is a constant; one computed at run time gets no table
  // here.
  if (arg_op(node) == O_INDEX && arg_kind(node, 2) == A_SINGLE)
    compile_for_search(node[2].ptr.str, false);
  return node;
}

ARG* array_word(char* name) {
  STAB* stab = stab_lookup(name, 1);
  mem_free(name);
  stab_array(stab);
  return symbol_operand(A_WORD, stab);
}

ARG* hash_word(char* name) {
  STAB* stab = stab_lookup(name, 1);
  mem_free(name);
  stab_hash(stab);
  return symbol_operand(A_WORD, stab);
}

ARG* bareword_item(char* name) {
  if (interp.settings.warnings && all_lower_case(name))
    warn("\"%s\" may clash with future reserved word", name);
  return name_item(name);
}

}  // namespace vesk
