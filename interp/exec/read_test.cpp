// The fast test of `while (<HANDLE>)`: the line goes straight into $_.
#include "exec/read_test.h"

#include "exec/evaluate.h"
#include "front/cmd.h"
#include "io/fileio.h"
#include "values/stab.h"

namespace vesk {

int read_line_test(CMD* cmd, bool indirect, STRVAL** value) {
  STAB* handle = cmd->stab;
  if (indirect) {
    STRVAL* name = stab_value(cmd->stab);
    handle = entry_of(name);
    if (!handle) handle = stab_lookup(str_text(name), 1);
    handle_fileio(handle);
  }
  STRVAL* line = stab_scalar(interp.sym.underscore);
  if (!read_handle_line(handle, line)) {
    *value = &str_undef;
    return 0;
  }
  *value = line;
  // A last line that is exactly "0" (no newline) is false, as its value would be.
  return line->length == 1 && line->text[0] == '0' ? 0 : 1;
}

}  // namespace vesk
