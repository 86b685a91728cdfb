// Builders of commands: statements, lists, conditions and their fast tests, switch tables, loop
// rings, subroutine and format definitions, debugger hooks, and the compile-error routine.
#pragma once

#include <cstdint>

#include "front/cmd.h"

namespace vesk {

struct ARG;
struct FORMLINE;
struct STRVAL;
using STAB = STRVAL;

// The native routine type of SUBR::native_sub.
using NativeSub = int (*)(int index, int stack_pos, int count);

// A command of the type with the condition cond (HAS_COND when given) and the expression body
// (stab, body). A plain statement puts its expression in cond: `expr_command(C_EXPR, nullptr,
// expr, nullptr)`; a statement with a modifier puts it in body. Line from the lowest-line
// register (then reset) or the current line; file and package from the current position. Under
// -d it gets a debugger hook. Returns the command (a list's last).
CMD* expr_command(int type, STAB* stab, ARG* cond, ARG* body);
// As expr_command with the compound body (then_cmd, else_cmd).
CMD* compound_command(int type, ARG* cond, CMD* then_cmd, CMD* else_cmd);
// As compound_command, then resolves the chain of ELSIF commands hanging from else_cmd into a
// linked if-chain. Returns the chain's end command (the list's last).
CMD* if_command(int type, ARG* cond, CMD* then_cmd, CMD* else_cmd);
// Appends the list whose last command is tail (may be null) to the list whose last command is
// list (may be null); returns the new last command.
CMD* append_command(CMD* list, CMD* tail);
// Gives the command (the first command of an if-chain) the label (owned); null cmd frees it.
// Returns cmd.
CMD* add_label(char* label, CMD* cmd);
// Sets the condition (HAS_COND); returns cmd.
CMD* add_condition(CMD* cmd, ARG* expr);
// Statement modifiers `while` / `until`: the condition is tested again after each pass.
CMD* add_loop(CMD* cmd, ARG* expr);
// `unless` / `until`: toggles INVERTED on the first command of the list (after a debugger hook).
CMD* invert(CMD* cmd);
// Finishes a statement list: resolves if-chain exits, marks values, analyses conditions, makes
// switch tables. Returns the first command.
CMD* finish_list(CMD* last);
// Analyses a loop's condition and links its body (and continue block) into a ring through an
// exit command. Returns cmd.
CMD* optimise_loop(CMD* cmd);
// `foreach` over the array of the loop command's condition with stab as the loop variable.
CMD* foreach (STAB* stab, CMD * cmd);
// Analyses cmd's condition for a fast test (half 1 the first analysis, 2 a flip-flop's second
// half; plain: cmd is an expression statement). Called by finish_list and optimise_loop.
void analyse_condition(CMD* cmd, int half, bool plain);
// Turns each run of three or more commands testing one variable against constants into a
// jump table (the last step of finish_list).
void make_switches(CMD* list_first);
// Defines the subroutine name (owned, freed) with the body list (first command).
void define_sub(char* name, CMD* body);
// Replaces the format of the symbol with the compiled lines.
void define_format(STAB* stab, FORMLINE* lines);
// Binds a native routine as subroutine name; the symbol is created only while all-symbols is set.
void bind_native_sub(const char* name, int index, NativeSub routine, const char* file_name);
// Under -d: puts a debugger hook before cmd's list unless its line has one; returns cmd.
CMD* debugger_hook(CMD* cmd);
// Scans a command list for scratch values a recursive call must save, adding them to the
// current save list when will_save; returns whether the list must save (EVAL or SUBR inside).
bool collect_saves(CMD* list, bool will_save);
// The compile-error routine: prints (or, compiling a string, appends to $@) the message with the
// position and the next tokens, counts it; the tenth error is fatal.
void report_error(const char* message);
// Frees a command list (from its first command) with its expressions, labels and tables.
void free_command_list(CMD* cmd);
// Frees the list that a parser value holds: cmd is any command of it (the list is found
// through its head); null is allowed. Used for the values a syntax error discards.
void free_parsed_commands(CMD* cmd);
// Frees a format's compiled lines.
void free_format_lines(FORMLINE* lines);
// The debugger hook command recorded on a source line value (an element of a file entry's line
// array under -d), or null. Its magic key has kind 'l' and holds the command in u.parts.
CMD* debugger_line_command(STRVAL* line_value);

}  // namespace vesk
