// Reading the nodes of a compiled program: links, operands and the character tests that the
// compiler, the matcher and the dump share.
#pragma once

#include <cstdint>

#include "regex/regexp.h"

namespace vesk {

// The signed 16-bit value at position at (programs are little-endian whatever the host).
inline int read16(const uint8_t* prog, uint32_t at) {
  return static_cast<int16_t>(static_cast<uint16_t>(prog[at] | (prog[at + 1] << 8)));
}

// Stores v as 16 bits at position at.
inline void write16(uint8_t* prog, uint32_t at, int v) {
  prog[at] = static_cast<uint8_t>(v & 0xFF);
  prog[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// The position of the node that follows node in sequence, or 0 when its link is 0.
inline uint32_t next_node(const uint8_t* prog, uint32_t node) {
  int link = read16(prog, node + 1);
  return link == 0 ? 0 : static_cast<uint32_t>(static_cast<int32_t>(node) + link);
}

// The operand node of RX_ALT, RX_STAR and RX_PLUS lies 4 bytes on, that of RX_COUNT 8.
inline uint32_t operand_node(const uint8_t* prog, uint32_t node) {
  return node + (prog[node] == RX_COUNT ? 8 : 4);
}

// Minimum and maximum of an RX_COUNT node (maximum 0: none).
inline int count_min(const uint8_t* prog, uint32_t node) {
  return read16(prog, node + 3);
}
inline int count_max(const uint8_t* prog, uint32_t node) {
  return read16(prog, node + 5);
}

// The 16-bit group number of RX_OPEN, RX_CLOSE and RX_BACKREF.
inline int node_number(const uint8_t* prog, uint32_t node) {
  return read16(prog, node + 3);
}

// Character tests: bytes from 128 up are never letters, digits or space.
inline bool is_word_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
inline bool is_space_char(unsigned char c) {
  return c == ' ' || (c >= 9 && c <= 13);
}
inline bool is_digit_char(unsigned char c) {
  return c >= '0' && c <= '9';
}

// Whether a class bitmap rejects byte c (a set bit rejects).
inline bool class_rejects(const uint8_t* bits, unsigned char c) {
  return (bits[c >> 3] >> (c & 7)) & 1;
}

// The one-character kinds: RX_ANY, RX_CLASS and the six escapes \w \W \s \S \d \D.
inline bool is_one_char_kind(uint8_t kind) {
  return kind == RX_ANY || kind == RX_CLASS ||
         (kind >= RX_WORD && kind <= RX_NONDIGIT && kind != RX_BOUNDARY && kind != RX_NONBOUNDARY);
}

// The kinds whose width or position varies: RX_ALT, RX_LOOP, RX_STAR, RX_PLUS, RX_COUNT,
// RX_BACKREF.
inline bool is_variable_kind(uint8_t kind) {
  return kind == RX_ALT || kind == RX_LOOP || kind == RX_STAR || kind == RX_PLUS ||
         kind == RX_COUNT || kind == RX_BACKREF;
}

// Fills the literal data of a freshly compiled rx from its program: start_literal, start_node,
// anchor, must_string with must_offset, min_length, and the first-byte filter. fold and
// studied are the compile flags; saw_backref says the pattern has a back-reference.
void analyse_program(REGEXP* rx, bool fold, bool studied, bool saw_backref);

}  // namespace vesk
