// The parser's entry points and the grammar actions that combine several builders.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "front/arg.h"
#include "front/build_cmd.h"
#include "front/build_expr.h"
#include "front/cmd.h"
#include "front/lexer.h"

namespace vesk {

struct FORMLINE;

// The root command list of the last parse made while an eval, require, do FILE or
// interpolation was compiling (the in-eval count is not 0); the main program goes to
// interp.exec.main_root.
extern CMD* eval_root;

// Runs the parser over the text the lexer was given. 0 when the input was accepted, 1 when
// it was not (an unrecoverable syntax error, or the stacks could not grow: "yacc stack
// overflow"). Errors are counted in interp.front.error_count.
int parse();

// Resets the error count and parses; true when the text was accepted without errors.
bool parse_program();

// The driver's parse of the main script (start-up step H): the lexer reads
// interp.settings.script_stream from its first line (with the -n / -p / -d text before it).
// True when the script was accepted without errors. Afterwards script_stream is null unless
// the lexer left it open (the -e file, which the driver closes) or DATA took it (script_kept).
bool parse_main_script();

// The actions of the grammar, each named after the production it serves.

// program: program_start statement_list
void set_program(CMD* first);
// else_part: ELSIF_KW '(' expr ')' compound_block
CMD* elsif_part(int line, ARG* cond, CmdPair blocks);
// block: '{' block_mark statement_list '}'
CMD* close_block(int line, int mark, CMD* list);
// statement: label conditional (the label goes on the chain's first command)
CMD* label_chain(char* label, CMD* chain);
// statement: label ';'
CMD* empty_statement(char* label);
// conditional: IF_KW '(' expr ')' compound_block, IF_KW block compound_block
CMD* if_statement(int line, ARG* cond, CmdPair blocks);
// loop: label WHILE_KW|UNTIL_KW '(' test_expr ')' loop_block, ... block loop_block
CMD* while_loop(char* label, int line, ARG* cond, CmdPair blocks, bool until);
// loop: label FOR_KW [SCALAR_VAR] '(' expr close_paren loop_block
CMD* foreach_loop(char* label, int line, STAB* var, ARG* list, CmdPair blocks);
// loop: label FOR_KW '(' optional_statement ';' test_expr ';' optional_statement ')' block
CMD* for_loop(char* label, int line, CMD* init, ARG* test, CMD* step, CMD* body);
// loop: label loop_block (a bare block)
CMD* bare_block(char* label, CmdPair blocks);
// format_decl: FORMAT_KW [BAREWORD] '=' FORMAT_BODY
void format_declaration(char* name, FORMLINE* lines);
// subroutine_decl: SUB_KW BAREWORD block
void sub_declaration(int fill, char* name, CMD* body);
// package_decl: PACKAGE_KW BAREWORD ';'
void package_declaration(char* name);

// scalar_expr: scalar_expr '=' scalar_expr
ARG* assignment(ARG* left, ARG* right);
// scalar_expr: scalar_expr MUL_OP scalar_expr
ARG* multiply_node(int op, ARG* left, ARG* right);
// scalar_expr: scalar_expr RANGE_OP scalar_expr
ARG* range_node(ARG* left, ARG* right);
// term: FILE_TEST BAREWORD / FILE_TEST scalar_expr / FILE_TEST
ARG* file_test_word(int op, char* name);
ARG* file_test_expr(int op, ARG* operand);
ARG* file_test_default(int op);
// term: LOCAL_KW '(' expr close_paren
ARG* local_list(ARG* list);
// term: DO_KW scalar_expr
ARG* do_file(ARG* name);
// term: SCALAR_VAR '[' expr ']' / SCALAR_VAR '{' expr '}'
ARG* array_element(STAB* stab, ARG* subscript);
ARG* hash_element(STAB* stab, ARG* key);
// term: ARRAY_VAR '[' expr ']' / ARRAY_VAR '{' expr '}'
ARG* array_slice(STAB* stab, ARG* subscripts);
ARG* hash_slice(STAB* stab, ARG* keys);
// term: DELETE_KW SCALAR_VAR '{' expr '}'
ARG* delete_element(STAB* stab, ARG* key);
// term: DO_KW|AMPERSAND BAREWORD ['(' [expr] ')'] (args null: no argument list)
ARG* call_word(char* name, ARG* args, bool old_call);
// term: DO_KW|AMPERSAND SCALAR_VAR ['(' [expr] ')']
ARG* call_variable(STAB* stab, ARG* args, bool old_call);
// A bareword naming a handle or routine: a WORD operand of the symbol (created); frees name.
ARG* word_operand(char* name);
// A node with four or five operands (the last ones through the operand registers).
ARG* node4(int op, ARG* a1, ARG* a2, ARG* a3, ARG* a4);
ARG* node5(int op, ARG* a1, ARG* a2, ARG* a3, ARG* a4, ARG* a5);
// term: OPEN_KW BAREWORD, OPEN_KW '(' BAREWORD ')'
ARG* open_word(char* name);
// term: SHIFT_KW
ARG* default_shift();
// term: SPLIT_KW
ARG* default_split();
// term: FN2 / FN2OR3 '(' ... ')': a constant index string gets its search table
ARG* search_args(ARG* node);
// array_name: BAREWORD / hash_name: BAREWORD
ARG* array_word(char* name);
ARG* hash_word(char* name);
// bareword: BAREWORD
ARG* bareword_item(char* name);

}  // namespace vesk
