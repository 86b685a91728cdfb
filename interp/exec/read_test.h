// The fast tests of line-reading loop conditions: `while (<HANDLE>)`, `while (<$name>)`,
// `while ($l = <HANDLE>)` and `while (defined($l = <HANDLE>))`.
#pragma once

#include <cstdint>

namespace vesk {

struct CMD;
struct STRVAL;
using STAB = STRVAL;
struct HASH;

// What a TEST_READ condition is (kept in CMD::const_len).
enum ReadForm : uint16_t {
  READ_INTO_UNDERSCORE = 0,  // `<HANDLE>` or `$_ = <HANDLE>`: the line goes into $_
  READ_ASSIGNED = 1,         // `$l = <HANDLE>`: cond_expr is the assignment
  READ_DEFINED = 2,          // `defined($l = <HANDLE>)`: cond_expr is the DEFINED node
};

// TEST_INDREAD's last lookup: the name's text and the package it was looked up from, with the
// entry found; valid while no symbol table has lost an entry since (ValueState::entries_dropped).
struct HandleCache {
  STRVAL* name;  // owned copy of the text
  HASH* package;
  STAB* handle;
  uint32_t dropped;
};

// TEST_READ (indirect false: the handle is cmd->stab) and TEST_INDREAD (the handle named by the
// variable cmd->stab's value). Reads the next line of the handle into the variable of the
// condition ($_ unless const_len says otherwise) and sets *value to the condition's value;
// returns 1 when the condition is true, 0 when false (at the end of input, and for a last line
// that is exactly "0" unless the form tests definedness), -1 when the condition must be
// evaluated instead (nothing has been read then).
int read_line_test(CMD* cmd, bool indirect, STRVAL** value);

// A new, empty cache for a TEST_INDREAD command (owned by the command).
HandleCache* new_handle_cache();
// Releases the cache (null is ignored).
void free_handle_cache(HandleCache* cache);

}  // namespace vesk
