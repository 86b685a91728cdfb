// The fast test of `while (<HANDLE>)`.
#include "exec/read_test.h"

#include "exec/evaluate.h"

namespace vesk {

int read_line_test(CMD* cmd, bool indirect, STRVAL** value) {
  (void)cmd;
  (void)indirect;
  (void)value;
  not_available("reading a file handle");
}

}  // namespace vesk
