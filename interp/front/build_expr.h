// Builders of expression nodes: operand pull-up, evaluation codes, constant folding, rewrites
// of common forms and the checking and marking of assignable places.
#pragma once

#include <cstdint>

#include "front/arg.h"

namespace vesk {

struct CMD;
struct SPAT;
struct STRVAL;
using STAB = STRVAL;

// A node of op with n operands (0..5): a1..a3 fill operands 1..3, operands 4 and 5 come from
// interp.front.fourth_operand / fifth_operand (reset to null afterwards). Leaf children are pulled
// up into the slot, evaluation codes set DONT_EVAL / LIST_OK, then the node is folded. The
// children become part of the node; the caller owns the result.
ARG* new_node(int op, int n, ARG* a1 = nullptr, ARG* a2 = nullptr, ARG* a3 = nullptr);

// A zeroed node with n operands and its scratch value (op NULL).
ARG* empty_node(int n);
// Frees the scratch value and the node itself, not its children.
void release_node(ARG* node);
// Frees a node with everything it owns: child nodes, constants, command lists, patterns (not
// symbols). Null is ignored.
void free_node(ARG* node);

// An ITEM node whose operand has the kind and the symbol.
ARG* symbol_operand(int kind, STAB* stab);
// An ITEM node whose operand is the command list (kind CMD).
ARG* command_item(CMD* cmd);
// An ITEM node whose operand is a new SINGLE value holding the name; frees the name (owned).
ARG* name_item(char* name);
// An ITEM node whose operand is the constant value (kind SINGLE); the node takes the value.
ARG* constant_item(STRVAL* value);

// Null: an empty LIST node; a COMMA chain: one LIST node with an operand per element (LIST_OK);
// anything else gets LIST_WANTED and is returned.
ARG* make_list(ARG* node);
// A node with LIST_WANTED is wrapped in a one-operand LIST node; others are returned.
ARG* listish(ARG* node);
// RETURN: an ITEM over a list-wanting or ARRAY child gives that child through listish; PRINTF,
// ASLICE, HSLICE and FLIP_OR_RANGE go through listish; anything else is returned.
ARG* maybe_listish(int op, ARG* node);
// Sets LOCAL on the node; returns it.
ARG* make_local(ARG* node);
// ORs flags into operand i of the node; returns the node.
ARG* add_flags(int i, int flags, ARG* node);
// A COMMA node (a key of several parts) becomes a JOIN of its list with `$;`; else returned.
ARG* join_key(ARG* node);
// An ARRAY or HASH node is wrapped in an ITEM node; anything else is returned.
ARG* hide_array(ARG* node);
// For DEFINED and UNDEF: non-ITEM nodes are hidden; an ITEM over an expression becomes LEXPR
// with DONT_EVAL. Returns the node to use as the operand.
ARG* fix_lvalue_function(int op, ARG* node);
// `$x .= <FH>`: a CONCAT whose operand 2 reads a handle becomes RCAT reading directly.
ARG* read_append_maybe(ARG* node);
// A node of op (MATCH, NMATCH, SUBST, NSUBST, TRANS, ...) on subject with the pattern record as
// operand 2 (kind SPAT, DONT_EVAL). For SUBST/NSUBST the subject must be a plain variable
// ("Illegal lvalue" otherwise) and becomes LVAL.
ARG* match_node(int op, ARG* subject, SPAT* spat);
// `left =~ right` (op MATCH) and `left !~ right` (op NMATCH): a pattern operator on `$_` is
// turned onto left; any other right side becomes a pattern compiled at run time.
ARG* bind_match(int op, ARG* left, ARG* right);
// split(pattern, ..., limit) on the default array of stab: returns the SPLIT node.
ARG* split_node(STAB* stab, ARG* pattern, ARG* limit);
// Checks and marks the places an assignment, increment, local, chop, defined, undef or study
// node assigns to; reports "Illegal item (%s) as lvalue" / "Illegal expression (%s) as lvalue".
// May return a different node (a split storing directly into the array).
ARG* lvalue(ARG* node);
// Whether the trees may name a common variable (or call code that could): decides SHARED.
bool shares_symbols(ARG* left, ARG* right);
// Constant folding and the rewrites without constants (done by new_node); returns the node,
// an ITEM node with one SINGLE operand when it was folded. The value is computed with the
// evaluator's operator rules (exec/operators.h: int16_value, modulo_of, shift_left_of,
// shift_right_of, bit_and_of, bit_or_of, bit_xor_of, complement_of, ncmp_of, repeat_text),
// so a folded constant is what the operator gives at run time.
ARG* fold(ARG* node);

// Helpers shared by the expression builders.
// The evaluation code (0 not evaluated, 1 one value, 3 a list) of operand i of op.
uint16_t eval_code(int op, int i);
// The node with n operands (more zeroed, or fewer dropped); the old block is freed. Returns the
// new node.
ARG* resize_node(ARG* node, int n);
// Frees what operand i owns and makes it A_NULL.
void free_operand(ARG* node, int i);
// Makes operand i a child node: a leaf moves into a new ITEM node. A_NULL stays.
void dehoist(ARG* node, int i);
// A new value with the text and the number of v (no magic, no search table).
STRVAL* copy_value(STRVAL* v);

// A new zeroed pattern record linked into the current package's pattern list (its `package`).
SPAT* new_spat();
// Unlinks the pattern record from its package's list and frees it with everything it owns.
void free_pattern(SPAT* spat);

}  // namespace vesk
