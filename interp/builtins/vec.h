// vec (bit fields of a string, readable and assignable) and the string forms of &, | and ^.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

// VEC: string in slot ends[0]+1, offset ends[0]+2, size ends[0]+3. Sets result to the field's
// number and pushes it; returns the new stack position. As an lvalue (and when the field is in
// range) result becomes a vec target: result->link is the string, whose kind byte becomes 'v';
// range_offset holds the byte offset, range_length the size in bits | (bit shift << 8).
int do_vec(bool lvalue, STRVAL* result, int* ends);
// The vector store, run by the 'v' magic when a vec target is assigned: writes target's number
// into the bound field (target->link is the string), then removes the binding on both sides.
void vec_store(STRVAL* target);

// BIT_AND, BIT_OR, XOR of two strings into result (which may be one of the operands).
void do_string_bitop(int op, STRVAL* result, STRVAL* left, STRVAL* right);

}  // namespace vesk
