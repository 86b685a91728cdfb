// The fast test of `while (<HANDLE>)`: a line of the handle read straight into $_.
#pragma once

namespace vesk {

struct CMD;
struct STRVAL;

// TEST_READ (indirect false: the handle is cmd->stab) and TEST_INDREAD (the handle named by the
// variable cmd->stab's value). Reads the next line of the handle into $_ and sets *value to $_;
// returns 1 when a line came (and is not exactly "0"), 0 at the end (*value undefined), -1 when
// the condition must be evaluated instead (an @ARGV handle before its first file).
int read_line_test(CMD* cmd, bool indirect, STRVAL** value);

}  // namespace vesk
