// CMD: the command (statement) node, and SUBR: the compiled subroutine.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
using STAB = STRVAL;
struct ARG;
struct SPAT;
struct HASH;
struct ARRAY;
struct StatementPlan;
struct HandleCache;
struct NumberBody;

// Command types.
enum CmdType : uint8_t {
  C_NULL = 0,
  C_IF = 1,
  C_ELSE = 2,
  C_WHILE = 3,
  C_BLOCK = 4,
  C_EXPR = 5,
  C_NEXT = 6,   // a `next` turned into a jump
  C_ELSIF = 7,  // only while an if-chain is being built
  C_CHAR_SWITCH = 8,
  C_NUM_SWITCH = 9,
};

// Fast-test kinds (the low six bits of CMD::flags).
enum : uint16_t {
  TEST_FALSE = 0,
  TEST_TRUE = 1,
  TEST_VAR = 2,
  TEST_PREFIX = 3,
  TEST_STRCMP = 4,
  TEST_SEARCH = 5,
  TEST_READ = 6,
  TEST_NONE = 7,
  TEST_FLOP = 8,
  TEST_CHOP = 9,
  TEST_FOREACH = 10,
  TEST_INDREAD = 11,
  TEST_NUMCMP = 12,
  TEST_CLASS = 13,
  TEST_DEBUG = 14,
  TEST_BREAK = 15,
};
constexpr uint16_t TEST_KIND_MASK = 0x3F;

// Other bits of CMD::flags.
enum : uint16_t {
  NEGATED = 0x0040,
  FAIL_DECIDES = 0x0080,
  PASS_DECIDES = 0x0100,
  HAS_COND = 0x0200,
  RETEST = 0x0400,
  INVERTED = 0x0800,
  ENTERED = 0x1000,
  FLIPFLOP = 0x2000,
  LAST_VALUE = 0x4000,
  DEBUG_HOOK = 0x8000,
};

// Whether a simple ring is a reading loop's, run by a routine of its own (CMD::read_ring).
enum ReadRing : uint8_t { READ_RING_UNKNOWN = 0, NOT_READ_RING = 1, READ_RING = 2 };

struct CMD {
  CMD* next;
  ARG* cond_expr;
  CMD* head;          // first command of the list this command belongs to
  STRVAL* const_str;  // fast-test constant (or a foreach loop's index holder)
  STAB* stab;         // variable or handle of the fast test
  SPAT* spat;         // pattern of a pattern fast test
  char* label;        // owned
  union {
    struct {  // C_EXPR
      STAB* stab;
      ARG* expr;
    } e;
    struct {  // C_IF, C_ELSE, C_WHILE, C_BLOCK, C_NEXT
      CMD* then_cmd;
      CMD* else_cmd;
    } c;
    struct {  // C_CHAR_SWITCH, C_NUM_SWITCH
      CMD** table;
      int16_t offset;
      int16_t max;
    } s;
  } body;
  uint16_t const_len;  // length for the fast test; for TEST_NUMCMP the comparison's op code
  uint16_t flags;      // fast-test kind and the bits above
  // For TEST_READ, const_len holds the form of the condition (ReadForm).
  HASH* symtab;    // the package in which the command was compiled
  STAB* file_sym;  // the source file's symbol
  uint16_t line;
  uint8_t type;
  bool analysed;            // the condition has been analysed (kind 0 is also TEST_FALSE)
  bool shares_parts;        // a loop's exit command: cond_expr, const_str, stab, spat and label
                            // belong to the loop command
  uint8_t run_kind;         // how the executor runs it (RunKind), decided on its first run
  uint8_t body_kind;        // a loop (or a loop's exit command, for the ring it starts): how the
                            // executor runs its body (BodyKind), 0 not yet known
  uint8_t constant_answer;  // a guarded command on a constant condition: 1 + its answer
                            // (inversion included), else 0
  uint8_t read_ring;        // the first command of a simple ring: whether the ring is a
                            // reading loop's (ReadRing)
  StatementPlan* plan;      // owned: what its run kind needs, or its condition's numeric program

  HandleCache* handle_cache;  // TEST_INDREAD's last lookup of a handle by name (owned unless
                              // shares_parts)
};

inline uint16_t cmd_test_kind(const CMD* c) {
  return c->flags & TEST_KIND_MASK;
}

struct SUBR {
  CMD* cmd;                                                // the body
  int (*native_sub)(int index, int stack_pos, int count);  // a native routine, or null
  int16_t native_index;
  STAB* file_sym;    // the file where it was defined
  int32_t depth;     // recursion depth (run time)
  ARRAY* save_list;  // scratch values and loop holders a recursive call must save (from 1)
  NumberBody* number_body;  // owned: the body as a number body runs it, or null
  uint8_t number_state;     // whether the body is one (NumberState), decided after a call
  uint8_t number_looks;     // general calls that found a command of the body not run yet
};

}  // namespace vesk
