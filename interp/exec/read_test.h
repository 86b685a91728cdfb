// The fast tests of line-reading loop conditions: `while (<HANDLE>)`, `while (<$name>)`,
// `while ($l = <HANDLE>)` and `while (defined($l = <HANDLE>))`.
#pragma once

#include <cstdint>

#include "driver/state.h"
#include "front/arg.h"
#include "front/cmd.h"
#include "io/fileio.h"
#include "values/buffered_line.h"
#include "values/stab.h"
#include "values/strval.h"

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

// What the passes of a reading loop keep (see load_loop_read): the handle, its stream and the
// variable the line goes into, valid until something other than a planned statement runs.
struct LoopRead {
  STAB* handle;
  FILEIO* io;
  STREAM* stream;
  STRVAL* line;
};

// Loads r for the reads of the line-read condition cmd (indirect: TEST_INDREAD), the variable's
// buffer made to hold two blocks; false when they must all take read_line_test's way for now (a
// magic variable or one whose text is advanced, a handle without a stream).
bool load_loop_read(CMD* cmd, bool indirect, LoopRead* r);

// A line read from handle (whose record is io) counts as the handle's: the last-read handle
// and its line number move on. True.
inline bool count_read_line(STAB* handle, FILEIO* io) {
  interp.io.last_read = handle;
  io->line_number++;
  return true;
}

// count_read_line for a reading loop's line.
inline bool count_loop_line(const LoopRead& r) {
  return count_read_line(r.handle, r.io);
}

// The next line of r's stream into r's variable, when the stream's buffer holds it whole (the
// variable's state was checked by load_loop_read, which gave it room for two blocks, and nothing
// has assigned to it since); false when the read must take
// the general way, which replaces the variable's text. A line of up to two blocks is copied as
// it is searched.
[[gnu::always_inline]] inline bool read_loop_line(const LoopRead& r) {
  STREAM* stream = r.stream;
  STRVAL* line = r.line;
  if (interp.values.rs_byte < 0 || stream->cnt <= 0) return false;
  uint32_t avail = static_cast<uint32_t>(stream->cnt);
  uint32_t n = copy_and_find_block(line->text, stream->ptr) + 1;
  if (n > STREAM_SLACK || n > avail) {
    // The second block starts within the buffered bytes, so it ends within their slack.
    if (n <= STREAM_SLACK || avail <= STREAM_SLACK)
      return read_buffered_long_line(line, stream, n) && count_loop_line(r);
    n = STREAM_SLACK + 1 +
        copy_and_find_block(line->text + STREAM_SLACK, stream->ptr + STREAM_SLACK);
    if (n > 2 * STREAM_SLACK || n > avail)
      return read_buffered_long_line(line, stream, n) && count_loop_line(r);
  }
  take_line(line, stream, n);
  return count_loop_line(r);
}

// The next line of an open stream whose buffer holds it whole, into line; false when the read
// must take the general way.
inline bool read_buffered(STAB* handle, STRVAL* line) {
  FILEIO* io = stab_rec(handle)->io;
  return io && io->input && read_buffered_line(line, io->input) && count_read_line(handle, io);
}

// The assigned forms of read_line_test_inline: the line goes into the variable of the
// assignment, unless it is magic.
inline int read_assigned_inline(CMD* cmd, STRVAL** value) {
  const ARG* assign = cmd->cond_expr;
  bool test_defined = cmd->const_len == READ_DEFINED;
  if (test_defined) assign = assign[1].ptr.arg;
  STRVAL* line = stab_scalar(assign[1].ptr.stab);
  if (line->link || !read_buffered(cmd->stab, line)) return read_line_test(cmd, false, value);
  *value = test_defined ? &str_yes : line;
  // A line is false only when it is exactly "0" (a last line without newline).
  return test_defined || line->length != 1 || line->text[0] != '0' ? 1 : 0;
}

// read_line_test, with its commonest case inline for a reading loop: a direct read from an open
// stream whose buffer holds the whole line.
[[gnu::always_inline]] inline int read_line_test_inline(CMD* cmd, bool indirect, STRVAL** value) {
  if (indirect) return read_line_test(cmd, indirect, value);
  if (cmd->const_len != READ_INTO_UNDERSCORE) return read_assigned_inline(cmd, value);
  STRVAL* line = stab_scalar(interp.sym.underscore);
  if (!read_buffered(cmd->stab, line)) return read_line_test(cmd, false, value);
  *value = line;
  // A last line that is exactly "0" (no newline) is false, as its value would be.
  return line->length == 1 && line->text[0] == '0' ? 0 : 1;
}

}  // namespace vesk
