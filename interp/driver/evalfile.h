// Run-time compilation: eval of a string or a block, require and do FILE along @INC. Each is a
// recovery point: a fatal error inside returns here with its message in $@.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;
struct ARG;
struct CMD;
struct HASH;

// The eval runner. kind is O_EVAL (text is source code) or O_REQUIRE / O_DOFILE (text is a file
// name searched along @INC). The text is compiled in the package and run in the context with
// the value stack at ends[0]; the results (temporary copies) lie from ends[0] + 1 to the
// returned position; a failure gives the undefined value (nothing in list context) with $@
// set. keep (the compile-once form) leaves the compiled tree to the caller in *kept (null when
// compilation failed) and neither uses nor fills the one-entry cache. Every way out restores
// the package, the save-stack level, the current command, the temporaries floor, the current
// patterns and the debugger flag. require raises the fatal errors "Can't locate %s in @INC"
// (with its hints), "%s did not return a true value" and, after a failure, the text of $@.
int eval_source(STRVAL* text, int kind, HASH* package, bool keep, int context, int* ends,
                CMD** kept);

// The try routine: runs the compiled block of `eval {...}` as a recovery point, with the
// results from ends[0] + 1.
int eval_block(CMD* block, int context, int* ends);

// The dispatch's entries. EVAL: the text is operand 1 (or $_ without one), compiled in the
// current command's package. EVALONCE: compiled once; the node then becomes a TRY over the
// tree. TRY: operand 1 is the block. REQUIRE and DOFILE: the file name is operand 1 (or $_).
int do_eval(ARG* node, int context, int* ends);
int do_evalonce(ARG* node, int context, int* ends);
int do_try(ARG* node, int context, int* ends);
int do_require(ARG* node, int context, int* ends);

}  // namespace vesk
