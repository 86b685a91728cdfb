// Symbol entries (STAB), packages, magic values, special variables and signals.
#pragma once

#include <csignal>
#include <cstdint>

#include "values/strval.h"

namespace vesk {

struct ARRAY;
struct HASH;
struct FILEIO;
struct FORMLINE;
struct SUBR;
struct CMD;

// A symbol entry is a STRVAL whose text points to its StabRecord and whose magic key (kind "*")
// holds the name. STAB names such an entry.
using STAB = STRVAL;

// The record behind a symbol entry. The 16-bit machine's record is 38 bytes, the length the
// entry's value reports.
struct StabRecord {
  char tag[4];       // "StB" and NUL
  STRVAL* scalar;    // $name (always present)
  FILEIO* io;        // file handle state, made on first need
  FORMLINE* format;  // the compiled format
  ARRAY* array;      // @name, made on first need
  HASH* hash;        // %name; for "_pkg" entries the package's symbol table
  HASH* symtab;      // the table that holds this entry
  SUBR* sub;
  int16_t last_expr;  // used by the expression builder
  int16_t line;       // source line of creation
  uint8_t stab_flags;
};
constexpr uint16_t STAB_MODEL_SIZE = 38;

// Bits of StabRecord::stab_flags.
enum : uint8_t {
  VMAGIC = 0x01,       // the scalar is a special variable read through the getter
  LOCAL_FRESH = 0x02,  // a record made by `local *name`: its parts go when the scope ends
  OWN_PARTS = 0x04,    // the entry's own record (no alias): its parts are the entry's
};

inline StabRecord* stab_rec(STAB* s) {
  return reinterpret_cast<StabRecord*>(s->text);
}
inline STRVAL* stab_scalar(STAB* s) {
  return stab_rec(s)->scalar;
}
// The entry's name (without package), from its magic key.
inline const char* stab_name(STAB* s) {
  return s->link->text;
}
// Whether v is a real symbol entry (its own "*" or "X" key owned by an entry), never by its bytes.
bool is_stab(STRVAL* v);
// The entry a value stands for: the entry itself, or the one a copy of it (`$x = *name`) was
// made from; null for any other value.
STAB* entry_of(STRVAL* v);
// Fatal when v is a symbol entry itself: its text is the entry's record, which an edit in place
// (chop, s///, tr, substr or vec as a target) would garble.
void refuse_entry_edit(STRVAL* v);

// Creates the main symbol table (package "main", the hash of the entry "_main") and makes it the
// current package. Start-up calls it first; a lookup before it creates the table itself.
void create_main_table();

// The package unqualified names go to: the current package while compiling, the package of the
// command being executed at run time.
HASH* lookup_package();
// Finds the entry of name by the package rules; create bit 1 creates it, bit 2 also marks MULTI.
// Null when absent and not created.
STAB* stab_lookup(const char* name, int create);
// The entry "_<file" in main holding the file name (with -d, an array and a hash too).
STAB* stab_file_entry(const char* file_name);
// A new entry "_GEN_%d".
STAB* stab_generated();
// Sets value to "package'name".
void stab_full_name(STRVAL* value, STAB* s);
// Appends the text a value shows to dest: a symbol entry shows as "*" and its full name (its
// record holds addresses, which mean nothing as text); any other value its own text.
void str_append_shown(STRVAL* dest, STRVAL* src);
// Create on first need and return: @name, %name.
ARRAY* stab_array(STAB* s);
HASH* stab_hash(STAB* s);
// A zeroed FILEIO with its page length 60 (the I/O code owns the fields).
FILEIO* new_fileio();
// Empties a localized entry when it is put back: frees the record and, when the record is still
// the one `local` made (not an alias of another entry since), all its parts. The entry keeps
// its name; a later lookup gives it a fresh record.
void stab_clear(STAB* s);
// Typeglob assignment *e = v: v a symbol entry (or a value copied from one) makes e its alias;
// an empty v gives e a fresh record, cleared again when the enclosing scope ends (the old one
// is in the copy `local` saved); any other text names the entry that e becomes an alias of.
// The evaluator should call this for a symbol-entry target instead of str_assign; with v = e
// (the setter run after a plain assignment) the bytes now in e's buffer are taken as the value.
void stab_assign(STAB* e, STRVAL* v);
// -w: "Possible typo" for names of the main table's buckets first..last used only once.
void check_names(int first, int last);
// reset(letters) over the table.
void stab_reset(const char* letters, HASH* table);
// Whether the front end wants every symbol the start-up may need created (eval, require, format).
bool all_symbols_wanted();
// Makes the listed one-character names special (VMAGIC and a kind-0 key).
void make_special(const char* names);

// The special-variable getter: refreshes the entry's scalar and returns it.
STRVAL* special_get(STRVAL* key);
// The length get would give, without building the text where possible.
uint32_t special_length(STRVAL* key);
// The kind byte of a substring or vec result bound to its target, so that the binding can be
// restored when another result of the same statement has released the target's kind.
enum : uint8_t { BOUND_SUBSTR = 'R', BOUND_VEC = 'B' };
// The magic setter, dispatched on the key's kind; run after an assignment to a magic value.
void magic_set(STRVAL* key, STRVAL* value);
// Runs the setter when v is magic; a released value's link is the free list, never a key.
inline void str_set_magic(STRVAL* v) {
  if (v->link && v->state != STATE_FREE) magic_set(v->link, v);
}
// The input record separator becomes a private copy of the n bytes at text, with its last
// character (511 or above: a character no byte matches).
void set_input_separator(const char* text, uint32_t n, int last);
// The output record separator ($\) becomes a private copy of the n bytes (null text: none).
void set_output_separator(const char* text, uint32_t n);

// The 23 signal names by number ("ZERO", "HUP", ... "ABRT").
extern const char* const signal_names[23];
// Index of the name in the signal table, 0 when not found.
int signal_number(const char* name);
// Runs the script handlers of signals received since the last call (called between statements).
void run_pending_signals();
// Set by a caught signal until run_pending_signals has dispatched it.
extern volatile std::sig_atomic_t signals_pending;
// The check the executor makes between statements.
inline void poll_signals() {
  if (signals_pending) run_pending_signals();
}
// The setter of a %SIG value (key = signal name): installs IGNORE, DEFAULT or the script handler.
void set_signal_disposition(STRVAL* key, STRVAL* value);
// Makes the signals that would end the process at once remove the temporary files first
// (for those still at the system's default).
void protect_temp_files_from_signals();

}  // namespace vesk
