// A readable dump of command lists and expression trees, for tests and debugging.
#pragma once

namespace vesk {

struct ARG;
struct CMD;
struct STRVAL;

// Appends to out a one-line form of the node: `OP(operand, ...)`, each operand as KIND:value
// with its flags, child nodes nested. Null appends "-".
void dump_node(STRVAL* out, ARG* node);
// Appends to out one line per command of the list from cmd (following `next` until it comes
// back to a command already shown): type, fast-test kind and flags, fast-test operands,
// condition and body, with nested lists indented by depth.
void dump_commands(STRVAL* out, CMD* cmd, int depth = 0);

}  // namespace vesk
