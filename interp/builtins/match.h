// Matching (m//, ??): do_match with its /g walk, and the run-time side every pattern operator
// shares: run-time pattern compilation with its cache, the empty-pattern rule, the position hint
// and constant pre-check, the walk registry that keeps a pattern alive while a substitution
// uses it, and the match variables ($& $` $' $+ $1 ...).
#pragma once

#include <cstdint>

namespace vesk {

struct ARG;
struct SPAT;
struct REGEXP;
struct STRVAL;

// MATCH and NMATCH at run time. The evaluator passes the node's scratch value (result), the
// node (operand 1 the subject, operand 2 the SPAT), the context and the operand ends: the
// subject is the value in slot ends[0] + 1, and ends[2] is the top after the operands. Leaves
// the answer from slot ends[0] + 1 up and returns the new top: in scalar context one value,
// result holding "1" or "" (its magic run); in list context the groups of the match (of every
// match with /g), or the scalar answer when the pattern has no groups and no /g.
int do_match(STRVAL* result, ARG* node, int context, int* ends);

// ---- shared with substitution and split ----

// Evaluates the SPAT's run-time pattern expression in scalar context above sp (a pattern's own
// text is interpolated with PATTERN_EXCLUSIONS, a string operand as a string). Returns the value
// (borrowed), or null when a loop jump is pending.
STRVAL* runtime_pattern_text(SPAT* spat, int sp);

// Compiles [text, text + length) as the SPAT's pattern (FOLD from the SPAT) unless it is the
// text already compiled, whose REGEXP and /g position are kept. Returns whether it compiled.
// The old REGEXP is released (or retired while a substitution walks it); a compile error is
// fatal and leaves the SPAT without a pattern.
bool compile_if_changed(SPAT* spat, const char* text, uint32_t length);

// Runs a run-time pattern for a match or substitution node: evaluates, compiles when the text
// changed and, under /o, makes the pattern permanent (constant extraction, the expression freed,
// the command's fast test analysed again when the node is its condition). Returns false when a
// loop jump is pending.
bool prepare_runtime_pattern(SPAT* spat, ARG* node, int sp);

// The SPAT whose pattern runs: the last successful one when the SPAT's compiled source is empty
// and there has been a success, else the SPAT itself.
SPAT* pattern_in_use(SPAT* spat);

// Outcomes of the start-position rules.
enum Precheck { PRECHECK_RUN, PRECHECK_FAIL, PRECHECK_WHOLE };

// The start-position rules before a search of [floor, end) in a subject that begins at begin:
// the position hint (fatal "panic: hint in do_match" outside [floor, end]), else the SPAT's
// constant (studied search when studied is the subject and the search starts at begin, else
// the skip-table search; the anchored comparison unless $* is set; the usefulness count, which
// retires a constant that stops paying). *start receives where the matcher starts; with
// whole_ok a WHOLE constant found answers PRECHECK_WHOLE with *start at the constant.
Precheck find_search_start(SPAT* used, REGEXP* rx, STRVAL* studied, char* begin, char* floor,
                           char* end, const char* hint, bool whole_ok, char** start);

// Adds 1 to the usefulness count of the SPAT's constant (a rejection it made).
void count_rejection(SPAT* used);

// Whether the groups of rx's last match lie in a copy of the subject that rx keeps (its saved
// subject, or one detached for the replacement code of a running substitution).
bool kept_private_copy(const REGEXP* rx);

// Records a successful match or substitution with used: the last successful pattern, the
// current pattern when the match kept a private copy or is a /g match.
void note_success(SPAT* used, REGEXP* rx, bool global);

// ---- REGEXPs a running substitution walks ----

// One substitution in progress: its REGEXP stays allocated until the walk ends even when the
// SPAT compiles a new one, and the copy of the subject it detached for its replacement code.
struct ActiveWalk {
  REGEXP* rx;
  char* detached;
  bool retired;  // the SPAT has replaced rx: it is released when the walk ends
};

struct MatchState {
  ActiveWalk* walks;
  int32_t walk_count;
  int32_t walk_max;
};
extern MatchState match_state;

// Registers a walk of rx; returns its index (for walk_end and the detached copy).
int walk_begin(REGEXP* rx);
// Ends walk index (the innermost); releases its REGEXP when it was retired meanwhile.
void walk_end(int index);
// Releases rx unless a walk uses it, in which case it is retired (released at the walk's end).
void release_regexp(REGEXP* rx);

// ---- match variables ----

// The getter of $&, $`, $', $+ and $1, $2, ...: refreshes v from the current pattern's last
// match (undefined for a group that did not take part; "" for $` and $' without a kept copy).
// v is left as stored when there is no current pattern. Returns false when name is none of
// these variables.
bool match_variable_get(STRVAL* v, const char* name);

// The length the getter would give, without building the text; false when name is not a match
// variable or there is no current pattern (the stored value's length holds then).
bool match_variable_length(const char* name, uint32_t* length);

}  // namespace vesk
