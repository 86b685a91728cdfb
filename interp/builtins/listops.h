// The operators that take or build lists: list assignment (also with `local`), slices, splice,
// grep, reverse, list ranges and repetition, keys/values/each, defined and undef of arrays,
// hashes and subroutines, the broken-down time lists and syscall.
#pragma once

#include <cstdint>
#include <ctime>

#include "front/arg.h"
#include "values/strval.h"

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARRAY;
struct HASH;

// Every routine gets the operand ends the evaluator recorded (ends[0] is the position at entry)
// and leaves its results from ends[0] + 1 up to the position it returns.

// List assignment (AASSIGN, and LOCAL with an empty right side): the left list lies in
// ends[0]+1..ends[1], the right values in ends[1]+1..ends[2]. The node's LOCAL flag saves each
// target first, SHARED copies the right side first. List context: one entry per right-hand
// slot (each holding the element that took its value), then the unfilled scalars; scalar
// context: the node's scratch value holding the number of right-hand values.
int do_assign(ARG* node, int context, int* ends);

// Whether the list assignment node is `local(scalar, ...) = @array` (scalar variables only,
// none stepped), the shape assign_local_scalars runs without the evaluator's operand loop.
// Whether the target is a plain scalar (no magic, no symbol entry, no marker): `local` saves it
// and assigns it without the general list assignment.
inline bool plain_target(const STRVAL* t) {
  return !t->link && t->state < 0x80 && t->state != STATE_ARRAY_MARK && t->state != STATE_HASH_MARK;
}

inline bool is_local_scalars(const ARG* node) {
  if (!(node[0].flags & LOCAL) || node[0].len != 2) return false;
  const ARG& to = node[1];
  const ARG& from = node[2];
  if (to.type != A_LEXPR || !(to.flags & LIST_OK) || from.type != A_EXPR ||
      !(from.flags & LIST_OK)) {
    return false;
  }
  const ARG* list = to.ptr.arg;
  if (arg_op(list) != O_LIST || arg_count(list) < 1) return false;
  for (int i = 1; i <= arg_count(list); i++) {
    if (list[i].type != A_LVAL || (list[i].flags & (PRE | POST))) return false;
  }
  const ARG* array = from.ptr.arg;
  return arg_op(array) == O_ARRAY && arg_count(array) == 1 && arg_kind(array, 1) == A_STAB &&
         array[1].ptr.stab;
}
// Such a node at sp, in the context: each scalar is saved and gets the next element (the
// undefined value past the end), as do_assign does it; the result as do_assign's. Out of line,
// as call_direct.
[[gnu::noinline]] int assign_local_scalars(ARG* node, int context, int sp);

// Clears the localising and delayed-id flags of list assignment (every way out of an eval
// calls it, so an error inside an assignment never leaves them set).
void reset_assign_flags();

// Slice kinds.
enum SliceKind { SLICE_ARRAY, SLICE_HASH, SLICE_LIST };

// ASLICE/LASLICE (the symbol's array), HSLICE/LHSLICE (its hash) and LSLICE (the list lying
// behind the subscripts). The subscripts are operand 2; lvalue creates missing elements (hash
// elements of %ENV, %SIG and dbm-bound hashes get their binding). List context: the elements;
// scalar context: the element of the last subscript. The containers keep their elements.
int do_slice(STAB* stab, int kind, bool lvalue, int context, int* ends);

// splice(ARRAY, offset, length, list...): operand 2 holds offset, length and the replacement.
// List context: the removed elements (temporaries when the array owned them); scalar: the
// last one removed, or the undefined value.
int do_splice(ARRAY* array, int context, int* ends);

// grep(EXPR, list): each element in turn becomes $_ (an alias) while the test (operand 1) runs
// in scalar context. List context: the elements that passed; scalar: their number in result.
int do_grep(STRVAL* result, ARG* node, int context, int* ends);

// reverse(list) (the list is operand 2): list context the values in reverse order; scalar
// context result holds the last value's text with its bytes reversed.
int do_reverse(STRVAL* result, int context, int* ends);

// The list range RANGE in list context (any other context is "panic: do_range"): operand 1
// and 2 are the ends; numbers count up, strings step with the magic increment.
int do_range(int context, int* ends);

// FLIP_OR_RANGE met in list context (operand 1 fetched, the others not): with two constant
// ends the range is expanded once into a generated array and the node becomes an ARRAY node
// over it; otherwise the node becomes RANGE. Either way the list is left on the stack.
int expand_range_node(ARG* node, int* ends);

// (list) x count in list context: the list repeated count times (nothing when below 1).
int do_repeat_list(int* ends);

// Which parts keys/values/the whole hash give.
enum HashParts { HASH_KEYS = 1, HASH_VALUES = 2, HASH_BOTH = 3 };

// keys, values, and %hash in list context: every entry's key (a new temporary) and/or value
// (a temporary copy), key first; the iteration starts over. Scalar context: the undefined
// value. Results above sp.
int do_keys(HASH* hash, int parts, int context, int sp);

// each(%hash): the next entry; list context its key (a statement temporary) and result set to
// a copy of its value; scalar context the value. At the end nothing in list context, the
// undefined value in scalar context (the next call starts over).
int do_each(STRVAL* result, HASH* hash, int context, int sp);

// defined(@array), defined(%hash), defined(&name): the operand node (kind LEXPR or EXPR,
// not evaluated). Returns the answer; "Illegal argument to defined()" when it is no node.
bool do_defined(ARG* operand);

// undef(@array), undef(%hash), undef(&name): empties the array, drops the hash, removes the
// subroutine ("Can't undef active subroutine" while it runs; "Illegal argument to undef()",
// "Can't undefine that kind of object").
void do_undef(ARG* operand);

// localtime/gmtime: nine temporary numbers for the broken-down time in list context; otherwise
// (or without a time) result becomes undefined and is pushed. Results above sp.
int do_time_list(STRVAL* result, const std::tm* time, int context, int sp);

// syscall(...): always the fatal error "syscall() unimplemented".
[[noreturn]] void do_syscall();

// Gives the value to whoever aliases it: a constant of the tree or a shared read-only value
// (undefined, yes, no) becomes a temporary copy, so writing through the alias changes neither.
// Returns the value to alias.
STRVAL* aliasable(STRVAL* v);

// Replaces, among the n values at slots, every constant that the operand (the one the values
// came from: a constant, or a list node whose operands are constants; may be null) holds, every
// shared read-only value and every empty slot by a temporary copy.
void copy_constants(const ARG* operand, STRVAL** slots, int n);
// copy_constants for the values of an operand that is no constant nor a list of them: only the
// shared values and the empty slots are copied.
void copy_shared_values(STRVAL** slots, int n);
// copy_constants, or copy_shared_values when the operand holds no constants of its own.
inline void copy_literals(const ARG* operand, STRVAL** slots, int n) {
  if (operand && (operand->type & A_KIND_MASK) == A_EXPR && arg_op(operand->ptr.arg) != O_LIST &&
      arg_op(operand->ptr.arg) != O_ITEM) {
    copy_shared_values(slots, n);
  } else {
    copy_constants(operand, slots, n);
  }
}

// Replaces, among the n values at slots, every result value of a node of the operand (an
// expression or a command list; may be null) by a temporary copy: such a value belongs to its
// node, which a nested evaluation of the same code overwrites. Returns the number replaced.
int copy_node_results(const ARG* operand, STRVAL** slots, int n);

}  // namespace vesk
