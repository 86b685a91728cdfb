// Symbol entries (STAB), packages, magic values, special variables and signals.
#pragma once

#include <cstdint>

#include "values/strval.h"

namespace vesk {

struct ARRAY;
struct HASH;
struct FILEIO;
struct FORMLINE;
struct SUBR;

// A symbol entry is a STRVAL whose text points to its StabRecord and whose magic key (kind "*")
// holds the name. STAB names such an entry.
using STAB = STRVAL;

// The record behind a symbol entry. The 16-bit machine's record is 38 bytes, the length the
// entry's value reports.
struct StabRecord {
  char tag[4];        // "StB" and NUL
  STRVAL* scalar;     // $name (always present)
  FILEIO* io;         // file handle state, made on first need
  FORMLINE* format;   // the compiled format
  ARRAY* array;       // @name, made on first need
  HASH* hash;         // %name; for "_pkg" entries the package's symbol table
  HASH* symtab;       // the table that holds this entry
  SUBR* sub;
  int16_t last_expr;  // used by the expression builder
  int16_t line;       // source line of creation
  uint8_t stab_flags;
};
constexpr uint16_t STAB_MODEL_SIZE = 38;

enum : uint8_t { VMAGIC = 0x01 };  // the scalar is a special variable read through the getter

inline StabRecord* stab_rec(STAB* s) { return reinterpret_cast<StabRecord*>(s->text); }
inline STRVAL* stab_scalar(STAB* s) { return stab_rec(s)->scalar; }
// The entry's name (without package), from its magic key.
inline const char* stab_name(STAB* s) { return s->link->text; }
// Whether v is a real symbol entry (its own "*" or "X" key owned by an entry), never by its bytes.
bool is_stab(STRVAL* v);

// Finds the entry of name by the package rules; create bit 1 creates it, bit 2 also marks MULTI.
// Null when absent and not created.
STAB* stab_lookup(const char* name, int create);
// The entry "_<file" in main holding the file name (with -d, an array and a hash too).
STAB* stab_file_entry(const char* file_name);
// A new entry "_GEN_%d".
STAB* stab_generated();
// Sets value to "package'name".
void stab_full_name(STRVAL* value, STAB* s);
// Create on first need and return: @name, %name.
ARRAY* stab_array(STAB* s);
HASH* stab_hash(STAB* s);
// A zeroed FILEIO with its page length 60 (the I/O code owns the fields).
FILEIO* new_fileio();
// Empties a localized entry when it is put back: frees all its parts and the record.
void stab_clear(STAB* s);
// -w: "Possible typo" for names of the main table's buckets first..last used only once.
void check_names(int first, int last);
// reset(letters) over the table.
void stab_reset(const char* letters, HASH* table);
// Makes the listed one-character names special (VMAGIC and a kind-0 key).
void make_special(const char* names);

// The special-variable getter: refreshes the entry's scalar and returns it.
STRVAL* special_get(STRVAL* key);
// The length get would give, without building the text where possible.
uint32_t special_length(STRVAL* key);
// The magic setter, dispatched on the key's kind; run after an assignment to a magic value.
void magic_set(STRVAL* key, STRVAL* value);
// Runs the setter when v is magic.
inline void str_set_magic(STRVAL* v) {
  if (v->link) magic_set(v->link, v);
}

// The 23 signal names by number ("ZERO", "HUP", ... "ABRT").
extern const char* const signal_names[23];
// Index of the name in the signal table, 0 when not found.
int signal_number(const char* name);
// Runs the script handlers of signals received since the last call (called between statements).
void run_pending_signals();

}  // namespace vesk
