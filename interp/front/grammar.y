/* The grammar of the language: every reduction calls a command or expression builder, so the
   program exists as one command list when the start symbol is reduced. */

%code top {
/* With the stacks grown by our own routine the generator's exhaustion label goes unused. */
#pragma GCC diagnostic ignored "-Wunused-label"
}

%code requires {
#include "front/lexer.h"
}

%code {
#include <exception>

#include "driver/diag.h"
#include "front/build_cmd.h"
#include "front/parser.h"
#include "front/quote.h"
#include "front/formline.h"
#include "driver/memory.h"
#include "exec/savestack.h"
using namespace vesk;

static int yylex();
static void yyerror(const char* message);
template <class State, class Value, class Size>
static void grow_parser_stacks(State** states, Value** values, Size* size);

/* The stacks start with room for 300 entries and double when full; the grown stacks are kept
   for the next parse. */
#define YYINITDEPTH 300
#define yyoverflow(message, states, state_bytes, values, value_bytes, size) \
  grow_parser_stacks(states, values, size)
}

%destructor { free_node($$); } <arg>
%destructor { mem_free($$); } <name>
%destructor { free_format_lines($$); } <form>
%destructor { free_parsed_commands($$); } <cmd>
%destructor { free_parsed_commands($$.true_part); free_parsed_commands($$.alternative); } <pair>

%define api.value.type {vesk::ParseValue}

/* The conflicts are resolved by shifting, as intended: a list operator or a named unary one
   takes everything to its right (`print 1 + 2`), a postfix `++` binds to its term, and a bareword
   before the `)` or `,` of a handle position names the handle (`close(F)`). The lexer gives a
   word right after a list operator or a file test as HANDLE_WORD (`print STDOUT;`, `-e foo`).
   A change in the count fails the build. */
%expect 30

%token <name> BAREWORD 257
%token <name> LABEL_TOKEN 258
%token OPEN_KW 259
%token SELECT_KW 260
%token <ival> LOOP_CTL 261
%token USING_KW 262
%token FORMAT_KW 263
%token DO_KW 264
%token SHIFT_KW 265
%token <ival> PUSH_KW 266
%token POP_KW 267
%token <ival> LVAL_FN 268
%token <ival> WHILE_KW 269
%token <ival> UNTIL_KW 270
%token <ival> IF_KW 271
%token <ival> UNLESS_KW 272
%token ELSE_KW 273
%token <ival> ELSIF_KW 274
%token CONTINUE_KW 275
%token SPLIT_KW 276
%token <ival> LIST_FN 277
%token <ival> FOR_KW 278
%token <ival> FH_FN1 279
%token <ival> FH_FN2 280
%token <ival> FH_FN3 281
%token <ival> FH_FN4 282
%token <ival> FH_PAIR 283
%token <ival> FH_PAIR4 284
%token <ival> FN0 285
%token <ival> FN1 286
%token <ival> FN2 287
%token <ival> FN2OR3 288
%token <ival> FN3 289
%token <ival> FN4 290
%token <ival> FN5 291
%token <ival> HASH_FN 292
%token <ival> HASH_FN3 293
%token <ival> LIST_FN2 294
%token <ival> SUB_KW 295
%token <ival> FILE_TEST 296
%token LOCAL_KW 297
%token DELETE_KW 298
%token <ival> REL_OP 299
%token <ival> EQ_OP 300
%token <ival> MUL_OP 301
%token <ival> ADD_OP 302
%token PACKAGE_KW 303
%token AMPERSAND 304
%token <form> FORMAT_BODY 305
%token <stab> SCALAR_VAR 306
%token <stab> ARRAY_LEN 307
%token <stab> ARRAY_VAR 308
%token <stab> HASH_VAR 309
%token <stab> GLOB_VAR 310
%token <arg> SUBST_LIT 311
%token <arg> MATCH_LIT 312
%token <arg> STRING_LIT 313
%token <arg> TRANS_LIT 314
%token <ival> LIST_OP 315
%token RANGE_OP 316
%token OR_OP 317
%token AND_OP 318
%token <ival> UNARY_OP 319
%token SHL_OP 320
%token SHR_OP 321
%token BIND_OP 322
%token NBIND_OP 323
%token UMINUS_PREC 324
%token POWER_OP 325
%token INCR_OP 326
%token DECR_OP 327
%token <name> HANDLE_WORD 328
%token <ival> '{'

%type <cmd> block statement_list statement loop conditional simple_statement
%type <cmd> optional_statement else_part
%type <pair> compound_block loop_block
%type <arg> expr scalar_expr comma_expr comma_scalar term array_name hash_name
%type <arg> test_expr list_op_call bareword handle_close handle_comma
%type <name> label
%type <ival> program declaration format_decl block_mark close_paren

%nonassoc LIST_OP
%left ','
%right '='
%right '?' ':'
%nonassoc RANGE_OP
%left OR_OP
%left AND_OP
%left '|' '^'
%left '&'
%nonassoc EQ_OP
%nonassoc REL_OP
%nonassoc UNARY_OP
%nonassoc FILE_TEST
%left SHL_OP SHR_OP
%left ADD_OP
%left MUL_OP
%left BIND_OP NBIND_OP
%right POWER_OP
%right '!' '~' UMINUS_PREC
%nonassoc INCR_OP DECR_OP
%left '('

%start program

%%

program_start
        : %empty                                { }
        ;

program : program_start statement_list         { set_program(finish_list($2)); $$ = 0; }
        ;

compound_block
        : block CONTINUE_KW block              { $$ = CmdPair{$1, $3}; }
        | block else_part                      { $$ = CmdPair{$1, $2}; }
        ;

/* A loop takes a continue block but no else part. */
loop_block
        : block CONTINUE_KW block              { $$ = CmdPair{$1, $3}; }
        | block                                { $$ = CmdPair{$1, nullptr}; }
        ;

else_part
        : %empty                               { $$ = nullptr; }
        | ELSE_KW block                        { $$ = $2; }
        | ELSIF_KW '(' expr ')' compound_block { $$ = elsif_part($1, $3, $5); }
        ;

/* The last statement of a block needs no ";" before the closing brace. */
block   : '{' block_mark statement_list '}'    { $$ = close_block($1, $2, $3); }
        | '{' block_mark statement_list label simple_statement '}'
                                               { $$ = close_block($1, $2, append_command($3, add_label($4, $5))); }
        ;

block_mark
        : %empty                               { $$ = save_stack_fill(); }
        ;

statement_list
        : %empty                               { $$ = nullptr; }
        | statement_list statement             { $$ = append_command($1, $2); }
        ;

statement
        : declaration                          { $$ = nullptr; }
        | label conditional                    { $$ = label_chain($1, $2); }
        | loop
        | label ';'                            { $$ = empty_statement($1); }
        | label simple_statement ';'           { $$ = add_label($1, $2); }
        ;

simple_statement
        : error                                { $$ = nullptr; }
        | expr                                 { $$ = expr_command(C_EXPR, nullptr, $1, nullptr); }
        | expr IF_KW expr                      { $$ = add_condition(expr_command(C_EXPR, nullptr, nullptr, $1), $3); }
        | expr UNLESS_KW expr                  { $$ = add_condition(invert(expr_command(C_EXPR, nullptr, nullptr, $1)), $3); }
        | expr WHILE_KW expr                   { $$ = add_loop(expr_command(C_EXPR, nullptr, nullptr, $1), $3); }
        | expr UNTIL_KW expr                   { $$ = add_loop(invert(expr_command(C_EXPR, nullptr, nullptr, $1)), $3); }
        ;

conditional
        : IF_KW '(' expr ')' compound_block    { $$ = if_statement($1, $3, $5); }
        | UNLESS_KW '(' expr ')' compound_block
                                               { $$ = invert(if_statement($1, $3, $5)); }
        | IF_KW block compound_block           { $$ = if_statement($1, command_item($2), $3); }
        | UNLESS_KW block compound_block       { $$ = invert(if_statement($1, command_item($2), $3)); }
        ;

loop    : label WHILE_KW '(' test_expr ')' loop_block
                                               { $$ = while_loop($1, $2, $4, $6, false); }
        | label UNTIL_KW '(' expr ')' loop_block
                                               { $$ = while_loop($1, $2, $4, $6, true); }
        | label WHILE_KW block loop_block      { $$ = while_loop($1, $2, command_item($3), $4, false); }
        | label UNTIL_KW block loop_block      { $$ = while_loop($1, $2, command_item($3), $4, true); }
        | label FOR_KW SCALAR_VAR '(' expr close_paren loop_block
                                               { $$ = foreach_loop($1, $2, $3, $5, $7); }
        | label FOR_KW '(' expr close_paren loop_block
                                               { $$ = foreach_loop($1, $2, interp.sym.underscore, $4, $6); }
        | label FOR_KW '(' optional_statement ';' test_expr ';' optional_statement ')' block
                                               { $$ = for_loop($1, $2, $4, $6, $8, $10); }
        | label loop_block                     { $$ = bare_block($1, $2); }
        ;

optional_statement
        : %empty                               { $$ = nullptr; }
        | simple_statement
        ;

test_expr
        : %empty                               { $$ = number_item(1); }
        | expr
        ;

label   : %empty                               { $$ = nullptr; }
        | LABEL_TOKEN ':'                      { $$ = $1; }
        ;

declaration
        : format_decl                          { $$ = 0; }
        | subroutine_decl                      { $$ = 0; }
        | package_decl                         { $$ = 0; }
        ;

format_decl
        : FORMAT_KW BAREWORD '=' FORMAT_BODY   { format_declaration($2, $4); $$ = 0; }
        | FORMAT_KW '=' FORMAT_BODY            { format_declaration(nullptr, $3); $$ = 0; }
        ;

subroutine_decl
        : SUB_KW BAREWORD block                { sub_declaration($1, $2, $3); }
        ;

package_decl
        : PACKAGE_KW BAREWORD ';'              { package_declaration($2); }
        ;

comma_expr
        : ',' expr                             { $$ = $2; }
        ;

expr    : expr ',' scalar_expr                 { $$ = new_node(O_COMMA, 2, $1, $3); }
        | scalar_expr
        ;

comma_scalar
        : ',' scalar_expr                      { $$ = $2; }
        ;

scalar_expr
        : scalar_expr '=' scalar_expr          { $$ = assignment($1, $3); }
        | scalar_expr POWER_OP '=' scalar_expr { $$ = lvalue(new_node(O_POW, 2, $1, $4)); }
        | scalar_expr MUL_OP '=' scalar_expr   { $$ = lvalue(new_node($2, 2, $1, $4)); }
        | scalar_expr ADD_OP '=' scalar_expr   { $$ = read_append_maybe(lvalue(new_node($2, 2, $1, $4))); }
        | scalar_expr SHL_OP '=' scalar_expr   { $$ = lvalue(new_node(O_LEFT_SHIFT, 2, $1, $4)); }
        | scalar_expr SHR_OP '=' scalar_expr   { $$ = lvalue(new_node(O_RIGHT_SHIFT, 2, $1, $4)); }
        | scalar_expr '&' '=' scalar_expr      { $$ = lvalue(new_node(O_BIT_AND, 2, $1, $4)); }
        | scalar_expr '^' '=' scalar_expr      { $$ = lvalue(new_node(O_XOR, 2, $1, $4)); }
        | scalar_expr '|' '=' scalar_expr      { $$ = lvalue(new_node(O_BIT_OR, 2, $1, $4)); }
        | scalar_expr AND_OP '=' scalar_expr   { $$ = lvalue(new_node(O_AND, 2, $1, $4)); }
        | scalar_expr OR_OP '=' scalar_expr    { $$ = lvalue(new_node(O_OR, 2, $1, $4)); }
        | scalar_expr POWER_OP scalar_expr     { $$ = new_node(O_POW, 2, $1, $3); }
        | scalar_expr MUL_OP scalar_expr       { $$ = multiply_node($2, $1, $3); }
        | scalar_expr ADD_OP scalar_expr       { $$ = new_node($2, 2, $1, $3); }
        | scalar_expr SHL_OP scalar_expr       { $$ = new_node(O_LEFT_SHIFT, 2, $1, $3); }
        | scalar_expr SHR_OP scalar_expr       { $$ = new_node(O_RIGHT_SHIFT, 2, $1, $3); }
        | scalar_expr REL_OP scalar_expr       { $$ = new_node($2, 2, $1, $3); }
        | scalar_expr EQ_OP scalar_expr        { $$ = new_node($2, 2, $1, $3); }
        | scalar_expr '&' scalar_expr          { $$ = new_node(O_BIT_AND, 2, $1, $3); }
        | scalar_expr '^' scalar_expr          { $$ = new_node(O_XOR, 2, $1, $3); }
        | scalar_expr '|' scalar_expr          { $$ = new_node(O_BIT_OR, 2, $1, $3); }
        | scalar_expr RANGE_OP scalar_expr     { $$ = range_node($1, $3); }
        | scalar_expr AND_OP scalar_expr       { $$ = new_node(O_AND, 2, $1, $3); }
        | scalar_expr OR_OP scalar_expr        { $$ = new_node(O_OR, 2, $1, $3); }
        | scalar_expr '?' scalar_expr ':' scalar_expr
                                               { $$ = new_node(O_COND_EXPR, 3, $1, $3, $5); }
        | scalar_expr BIND_OP scalar_expr      { $$ = bind_match(O_MATCH, $1, $3); }
        | scalar_expr NBIND_OP scalar_expr     { $$ = bind_match(O_NMATCH, $1, $3); }
        | term
        ;

term    : '-' term %prec UMINUS_PREC           { $$ = new_node(O_NEGATE, 1, $2); }
        | '+' term %prec UMINUS_PREC           { $$ = $2; }
        | '!' term                             { $$ = new_node(O_NOT, 1, $2); }
        | '~' term                             { $$ = new_node(O_COMPLEMENT, 1, $2); }
        | term INCR_OP                         { $$ = add_flags(1, POST | UP, lvalue(new_node(O_ITEM, 1, $1))); }
        | term DECR_OP                         { $$ = add_flags(1, POST, lvalue(new_node(O_ITEM, 1, $1))); }
        | INCR_OP term                         { $$ = add_flags(1, PRE | UP, lvalue(new_node(O_ITEM, 1, $2))); }
        | DECR_OP term                         { $$ = add_flags(1, PRE, lvalue(new_node(O_ITEM, 1, $2))); }
        | FILE_TEST HANDLE_WORD                { $$ = file_test_word($1, $2); }
        | FILE_TEST scalar_expr                { $$ = file_test_expr($1, $2); }
        | FILE_TEST                            { $$ = file_test_default($1); }
        | LOCAL_KW '(' expr close_paren        { $$ = local_list($3); }
        | '(' expr close_paren                 { $$ = make_list($2); }
        | '(' ')'                              { $$ = make_list(nullptr); }
        | DO_KW scalar_expr %prec FILE_TEST    { $$ = do_file($2); }
        | DO_KW block                          { $$ = command_item($2); }
        | SCALAR_VAR                           { $$ = symbol_operand(A_STAB, $1); }
        | GLOB_VAR                             { $$ = symbol_operand(A_STAR, $1); }
        | SCALAR_VAR '[' expr ']'              { $$ = array_element($1, $3); }
        | HASH_VAR                             { $$ = new_node(O_HASH, 1, symbol_operand(A_STAB, $1)); }
        | ARRAY_VAR                            { $$ = new_node(O_ARRAY, 1, symbol_operand(A_STAB, $1)); }
        | SCALAR_VAR '{' expr '}'              { $$ = hash_element($1, $3); }
        | '(' expr close_paren '[' expr ']'    { $$ = new_node(O_LSLICE, 3, nullptr, listish(make_list($5)), listish(make_list($2))); }
        | '(' ')' '[' expr ']'                 { $$ = new_node(O_LSLICE, 3, nullptr, listish(make_list($4)), nullptr); }
        | ARRAY_VAR '[' expr ']'               { $$ = array_slice($1, $3); }
        | ARRAY_VAR '{' expr '}'               { $$ = hash_slice($1, $3); }
        | DELETE_KW SCALAR_VAR '{' expr '}'    { $$ = delete_element($2, $4); }
        | ARRAY_LEN                            { $$ = symbol_operand(A_ARYLEN, $1); }
        | STRING_LIT
        | MATCH_LIT
        | SUBST_LIT
        | TRANS_LIT
        | DO_KW BAREWORD '(' expr close_paren  { $$ = call_word($2, make_list($4), true); }
        | AMPERSAND BAREWORD '(' expr close_paren
                                               { $$ = call_word($2, make_list($4), false); }
        | DO_KW BAREWORD '(' ')'               { $$ = call_word($2, make_list(nullptr), true); }
        | AMPERSAND BAREWORD '(' ')'           { $$ = call_word($2, make_list(nullptr), false); }
        | AMPERSAND BAREWORD                   { $$ = call_word($2, nullptr, false); }
        | DO_KW SCALAR_VAR '(' expr close_paren
                                               { $$ = call_variable($2, make_list($4), true); }
        | AMPERSAND SCALAR_VAR '(' expr close_paren
                                               { $$ = call_variable($2, make_list($4), false); }
        | DO_KW SCALAR_VAR '(' ')'             { $$ = call_variable($2, make_list(nullptr), true); }
        | AMPERSAND SCALAR_VAR '(' ')'         { $$ = call_variable($2, make_list(nullptr), false); }
        | AMPERSAND SCALAR_VAR                 { $$ = call_variable($2, nullptr, false); }
        | LOOP_CTL                             { $$ = new_node($1, 0); }
        | LOOP_CTL BAREWORD                    { $$ = new_node($1, 1, name_item($2)); }
        | UNARY_OP                             { $$ = new_node($1, 0); }
        | UNARY_OP block                       { $$ = new_node($1, 1, command_item($2)); }
        | UNARY_OP scalar_expr                 { $$ = new_node($1, 1, $2); }
        | SELECT_KW                            { $$ = new_node(O_SELECT, 0); }
        | SELECT_KW BAREWORD                   { $$ = new_node(O_SELECT, 1, word_operand($2)); }
        | SELECT_KW '(' handle_close           { $$ = new_node(O_SELECT, 1, $3); }
        | SELECT_KW '(' scalar_expr comma_scalar comma_scalar comma_scalar ')'
                                               { $$ = node4(O_SSELECT, $3, $4, $5, $6); }
        | OPEN_KW BAREWORD                     { $$ = open_word($2); }
        | OPEN_KW '(' BAREWORD ')'             { $$ = open_word($3); }
        | OPEN_KW '(' handle_comma expr ')'    { $$ = new_node(O_OPEN, 2, $3, $4); }
        | FH_FN1 '(' handle_close              { $$ = new_node($1, 1, $3); }
        | FH_FN1 BAREWORD                      { $$ = new_node($1, 1, word_operand($2)); }
        | FH_FN1 SCALAR_VAR                    { $$ = new_node($1, 1, symbol_operand(A_STAB, $2)); }
        | FH_FN1 '(' ')'                       { $$ = new_node($1, 1, symbol_operand(A_WORD, nullptr)); }
        | FH_FN1                               { $$ = new_node($1, 0); }
        | FH_FN2 '(' handle_comma expr ')'     { $$ = new_node($1, 2, $3, $4); }
        | FH_FN3 '(' handle_comma scalar_expr comma_expr ')'
                                               { $$ = new_node($1, 3, $3, $4, make_list($5)); }
        | FH_PAIR '(' handle_comma handle_close
                                               { $$ = new_node($1, 2, $3, $4); }
        | FH_FN4 '(' handle_comma scalar_expr comma_scalar comma_expr ')'
                                               { $$ = node4($1, $3, $4, $5, $6); }
        | FH_PAIR4 '(' handle_comma handle_comma scalar_expr comma_scalar comma_expr ')'
                                               { $$ = node5($1, $3, $4, $5, $6, $7); }
        | PUSH_KW '(' array_name ',' expr close_paren
                                               { $$ = new_node($1, 2, $3, make_list($5)); }
        | POP_KW array_name                    { $$ = new_node(O_POP, 1, $2); }
        | POP_KW '(' array_name ')'            { $$ = new_node(O_POP, 1, $3); }
        | SHIFT_KW array_name                  { $$ = new_node(O_SHIFT, 1, $2); }
        | SHIFT_KW '(' array_name ')'          { $$ = new_node(O_SHIFT, 1, $3); }
        | SHIFT_KW                             { $$ = default_shift(); }
        | SPLIT_KW                             { $$ = default_split(); }
        | SPLIT_KW '(' scalar_expr comma_scalar comma_scalar ')'
                                               { $$ = bind_match(O_MATCH, $4, split_node(interp.sym.underscore, $3, $5)); }
        | SPLIT_KW '(' scalar_expr comma_scalar ')'
                                               { $$ = bind_match(O_MATCH, $4, split_node(interp.sym.underscore, $3, nullptr)); }
        | SPLIT_KW '(' scalar_expr ')'         { $$ = bind_match(O_MATCH, symbol_operand(A_STAB, interp.sym.underscore), split_node(interp.sym.underscore, $3, nullptr)); }
        | LIST_FN2 '(' scalar_expr comma_expr ')'
                                               { $$ = new_node($1, 2, $3, listish(make_list($4))); }
        | LIST_FN '(' expr close_paren         { $$ = new_node($1, 1, make_list($3)); }
        | LVAL_FN scalar_expr %prec '('        { $$ = lvalue(new_node($1, 1, fix_lvalue_function($1, $2))); }
        | LVAL_FN                              { $$ = lvalue(new_node($1, 1, symbol_operand(A_STAB, interp.sym.underscore))); }
        | FN0                                  { $$ = new_node($1, 0); }
        | FN0 '(' ')'                          { $$ = new_node($1, 0); }
        | FN1 '(' ')'                          { $$ = new_node($1, 0); }
        | FN1 '(' expr ')'                     { $$ = new_node($1, 1, $3); }
        | FN2 '(' scalar_expr comma_expr ')'   { $$ = search_args(new_node($1, 2, $3, $4)); }
        | FN2OR3 '(' scalar_expr comma_scalar ')'
                                               { $$ = search_args(new_node($1, 2, $3, $4)); }
        | FN2OR3 '(' scalar_expr comma_scalar comma_expr ')'
                                               { $$ = search_args(new_node($1, 3, $3, $4, $5)); }
        | FN3 '(' scalar_expr comma_scalar comma_expr ')'
                                               { $$ = new_node($1, 3, $3, $4, $5); }
        | FN4 '(' scalar_expr comma_scalar comma_scalar comma_expr ')'
                                               { $$ = node4($1, $3, $4, $5, $6); }
        | FN5 '(' scalar_expr comma_scalar comma_scalar comma_scalar comma_expr ')'
                                               { $$ = node5($1, $3, $4, $5, $6, $7); }
        | HASH_FN '(' hash_name ')'            { $$ = new_node($1, 1, $3); }
        | HASH_FN hash_name                    { $$ = new_node($1, 1, $2); }
        | HASH_FN3 '(' hash_name comma_scalar comma_expr ')'
                                               { $$ = new_node($1, 3, $3, $4, $5); }
        | bareword
        | list_op_call
        ;

list_op_call
        : LIST_OP                              { $$ = new_node($1, 2, symbol_operand(A_WORD, nullptr), symbol_operand(A_STAB, interp.sym.underscore)); }
        | LIST_OP expr                         { $$ = new_node($1, 2, symbol_operand(A_WORD, nullptr), maybe_listish($1, make_list($2))); }
        | LIST_OP HANDLE_WORD                  { $$ = new_node($1, 2, word_operand($2), symbol_operand(A_STAB, interp.sym.underscore)); }
        | LIST_OP HANDLE_WORD expr                { $$ = new_node($1, 2, word_operand($2), maybe_listish($1, make_list($3))); }
        | LIST_OP SCALAR_VAR expr              { $$ = new_node($1, 2, symbol_operand(A_STAB, $2), maybe_listish($1, make_list($3))); }
        | LIST_OP block expr                   { $$ = new_node($1, 2, command_item($2), maybe_listish($1, make_list($3))); }
        ;

/* A handle followed by its `)` or `,`: a bareword there names the handle. */
handle_close
        : BAREWORD ')'                         { $$ = word_operand($1); }
        | scalar_expr ')'                      { $$ = $1; }
        ;

handle_comma
        : BAREWORD ','                         { $$ = word_operand($1); }
        | scalar_expr ','                      { $$ = $1; }
        ;

array_name
        : BAREWORD                             { $$ = array_word($1); }
        | ARRAY_VAR                            { $$ = symbol_operand(A_STAB, $1); }
        ;

hash_name
        : BAREWORD                             { $$ = hash_word($1); }
        | HASH_VAR                             { $$ = symbol_operand(A_STAB, $1); }
        ;

close_paren
        : ',' ')'                              { $$ = 1; }
        | ')'                                  { $$ = 0; }
        ;

bareword
        : BAREWORD                             { $$ = bareword_item($1); }
        ;

%%

namespace {

// The stacks as last grown (never shrunk), and their size in entries.
void* kept_states;
void* kept_values;
long kept_size;

}  // namespace

namespace {

// A fatal error met inside an eval while the parser holds values on its stack. It is thrown
// again once the parser has unwound and released them.
std::exception_ptr pending_fatal;

}  // namespace

static int yylex() {
  // After a fatal error the input ends, so the parser gives up and frees its stack.
  if (pending_fatal) return YYEOF;
  int token;
  try {
    token = next_token();
  } catch (const FatalError&) {
    pending_fatal = std::current_exception();
    return YYerror;
  }
  yylval = lex.value;
  interp.front.lookahead = token;
  return token;
}

static void yyerror(const char* message) {
  if (pending_fatal) return;
  interp.front.lookahead = yychar < 0 ? -1 : yychar;
  try {
    report_error(message);
  } catch (const FatalError&) {
    pending_fatal = std::current_exception();
  }
}

// Doubles both stacks when the doubled value stack fits in one block of the 16-bit machine (8
// bytes a value); otherwise reports "yacc stack overflow" and leaves them, which ends the parse.
template <class State, class Value, class Size>
static void grow_parser_stacks(State** states, Value** values, Size* size) {
  long used = static_cast<long>(*size);
  long wanted = used * 2;
  if (wanted * 8 > 65535) {
    report_error("yacc stack overflow");
    return;
  }
  bool ours = *states == kept_states;
  if (wanted > kept_size) {
    auto count = static_cast<uint32_t>(wanted);
    if (ours) {
      kept_states = mem_realloc(kept_states, count * static_cast<uint32_t>(sizeof(State)));
      kept_values = mem_realloc_slots(kept_values, count, sizeof(Value));
    } else {
      mem_free(kept_states);
      mem_free(kept_values);
      kept_states = mem_alloc(count * static_cast<uint32_t>(sizeof(State)));
      kept_values = mem_alloc_slots(count, sizeof(Value));
    }
    kept_size = wanted;
  }
  if (!ours) {
    memcpy(kept_states, *states, static_cast<size_t>(used) * sizeof(State));
    memcpy(kept_values, *values, static_cast<size_t>(used) * sizeof(Value));
  }
  *states = static_cast<State*>(kept_states);
  *values = static_cast<Value*>(kept_values);
  *size = static_cast<Size>(wanted);
}

namespace vesk {

int yyparse_entry() {
  int result = yyparse();
  if (pending_fatal) {
    std::exception_ptr fatal_error = pending_fatal;
    pending_fatal = nullptr;
    if (eval_root) free_command_list(eval_root);
    eval_root = nullptr;
    std::rethrow_exception(fatal_error);
  }
  return result;
}

}  // namespace vesk
