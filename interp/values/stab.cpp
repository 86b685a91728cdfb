// Symbol entries: lookup with the package rules, packages, file entries, generated names, the
// used-once check, reset and typeglob assignment.
#include "values/stab.h"

#include <cstdio>
#include <cstring>

#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/model.h"
#include "driver/search.h"
#include "driver/state.h"
#include "exec/savestack.h"
#include "front/build_cmd.h"
#include "front/cmd.h"
#include "front/spat.h"
#include "io/fileio.h"
#include "values/array.h"
#include "values/hash.h"

namespace vesk {

namespace {

// Names that live in main whatever the current package.
const char* const GLOBAL_NAMES[] = {"SIG", "STDIN", "STDOUT", "STDERR",
                                    "INC", "ENV",   "ARGV",   "ARGVOUT"};

bool is_global_name(const char* name) {
  for (const char* global : GLOBAL_NAMES) {
    if (std::strcmp(name, global) == 0) return true;
  }
  return false;
}

bool is_ascii_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int16_t current_line() {
  CMD* cmd = interp.exec.cur_cmd;
  return cmd ? static_cast<int16_t>(cmd->line) : 0;
}

HASH* main_table() {
  if (!interp.values.main_table) create_main_table();
  return interp.values.main_table;
}

}  // namespace

HASH* lookup_package() {
  CMD* cmd = interp.exec.cur_cmd;
  if (cmd && cmd != interp.settings.compile_cmd && cmd->symtab) return cmd->symtab;
  return interp.values.cur_package ? interp.values.cur_package : main_table();
}

namespace {

// Whether the value is a symbol entry holding a record (its own "*" key).
bool is_entry(STRVAL* v) {
  return v && v->text && v->link && v->link->kind == '*' && v->link->u.owner == v;
}

// A value given an entry by assignment stays that entry's copy only while its text is still
// the copied record: once a number or other text is assigned, it is a plain value again.
bool holds_record_copy(STRVAL* v, STAB* entry) {
  if (!(v->flags & TEXT_OK) || v->state != STATE_NORMAL || !v->text) return false;
  if (v->length != STAB_MODEL_SIZE || v->capacity < sizeof(StabRecord)) return false;
  if (std::memcmp(v->text, "StB", 4) != 0) return false;
  return stab_rec(v)->symtab == stab_rec(entry)->symtab;
}

// A fresh record in the entry's buffer: the tag, a new scalar, the line and the table.
void init_record(STAB* s, HASH* table) {
  if (!s->text || s->capacity < sizeof(StabRecord)) {
    if (s->capacity) mem_free(s->text);
    s->text = static_cast<char*>(mem_alloc(sizeof(StabRecord)));
    // The record's whole block counts as the buffer, so copies of the value (save, dup) keep
    // every field; the length scripts see is the 16-bit machine's record size.
    s->capacity = sizeof(StabRecord);
  }
  std::memset(s->text, 0, sizeof(StabRecord));
  StabRecord* r = stab_rec(s);
  std::memcpy(r->tag, "StB", 4);
  r->scalar = str_new(0);
  r->line = current_line();
  r->symtab = table;
  s->length = STAB_MODEL_SIZE;
  s->flags = TEXT_OK;
  s->num_ok = 0;
  s->state = 0;
}

// Steps 5 to 7 of a lookup: fetch (or create) the entry of the n-byte name in the table.
STAB* fetch_entry(HASH* table, const char* name, uint32_t n, int create) {
  STRVAL* v = hash_fetch(table, name, n, create != 0);
  if (!v || v == &str_undef) return nullptr;
  if (is_entry(v) && (v->flags & TEXT_OK)) {
    v->flags |= MULTI;
    return v;
  }
  if (!create) return nullptr;
  // A new entry (or one emptied by stab_clear, which keeps its name key).
  init_record(v, table);
  stab_rec(v)->stab_flags |= OWN_PARTS;
  if (!v->link) str_attach_magic(v, v, '*', name, n);
  if (name[0] >= '1' && name[0] <= '9') {
    stab_rec(v)->stab_flags |= VMAGIC;
    str_attach_magic(stab_rec(v)->scalar, v, 0, name, n);
  }
  if (create & 2) v->flags |= MULTI;
  return v;
}

// The symbol table of the package named by the n bytes at pkg ("a" or "a'b"): the hash of the
// entry "_a" in main, of "_b" in that table, and so on. Made when missing if create is set.
HASH* package_table(const char* pkg, uint32_t n, int create) {
  HASH* table = main_table();
  char* entry_name = static_cast<char*>(mem_alloc(n + 2));
  uint32_t start = 0;
  while (start <= n) {
    // A segment ends at a quote that another character follows.
    uint32_t end = start;
    while (end < n && !(pkg[end] == '\'' && end + 1 < n)) end++;
    entry_name[0] = '_';
    std::memcpy(entry_name + 1, pkg + start, end - start);
    entry_name[end - start + 1] = '\0';
    STAB* e = fetch_entry(table, entry_name, end - start + 1, create & 1);
    if (!e) {
      table = nullptr;
      break;
    }
    StabRecord* r = stab_rec(e);
    if (!r->hash) {
      if (!create) {
        table = nullptr;
        break;
      }
      r->hash = hash_new(0);
    }
    if (!r->hash->name) r->hash->name = mem_save_bytes(pkg, end);
    table = r->hash;
    start = end + 1;
  }
  mem_free(entry_name);
  return table;
}

// Records that typeglob assignment took from their entries. Their parts may still be in use
// (by the copy `local` saved, or by code running over an array), so they are never freed:
// this table, keyed by the record's scalar, keeps each of them reachable, once.
HASH* displaced_records;

// The entry an assignment is writing over, until its setter runs.
STAB* overwritten_entry;

// Before e's own record is replaced: keeps its parts.
void keep_displaced(STRVAL* e) {
  if (!is_entry(e) || !(e->flags & TEXT_OK) || e->capacity < sizeof(StabRecord)) return;
  StabRecord* r = stab_rec(e);
  if (!(r->stab_flags & OWN_PARTS)) return;
  if (!displaced_records) displaced_records = hash_new(static_cast<int>(sizeof r->scalar));
  const char* key = reinterpret_cast<const char*>(&r->scalar);
  STRVAL* kept = hash_fetch(displaced_records, key, sizeof r->scalar, true);
  if (kept->length == 0) str_set_bytes(kept, e->text, sizeof(StabRecord));
}

// Fresh records of `local *name` that a plain assignment replaced before their scope ended,
// by entry, last on top: the clearing at the scope's end releases their parts.
HASH* displaced_fresh;

STRVAL* fresh_stack(STAB* e, bool create) {
  if (!displaced_fresh) {
    if (!create) return nullptr;
    displaced_fresh = hash_new(static_cast<int>(sizeof e));
  }
  return hash_fetch(displaced_fresh, reinterpret_cast<const char*>(&e), sizeof e, create);
}

// An assignment is about to write over the value v (an entry's record, when v is one).
void before_overwrite(STRVAL* v) {
  overwritten_entry = v;
  if (is_entry(v) && (v->flags & TEXT_OK) && v->capacity >= sizeof(StabRecord) &&
      (stab_rec(v)->stab_flags & LOCAL_FRESH)) {
    // Past one block's worth the record is left to go as before, rather than end the run.
    STRVAL* stack = fresh_stack(v, true);
    if (stack->length + 2 * sizeof(StabRecord) < BLOCK_LIMIT)
      str_append_bytes(stack, v->text, sizeof(StabRecord));
    return;
  }
  keep_displaced(v);
}

// Takes the last fresh record of s that an assignment replaced; false when there is none.
bool pop_displaced_fresh(STAB* s, StabRecord* out) {
  STRVAL* stack = fresh_stack(s, false);
  if (!stack || stack == &str_undef || stack->length < sizeof(StabRecord)) return false;
  stack->length = static_cast<uint16_t>(stack->length - sizeof(StabRecord));
  std::memcpy(out, stack->text + stack->length, sizeof(StabRecord));
  return true;
}

// Frees the parts of s's record (a fresh record of `local *name`).
void free_record_parts(STAB* s) {
  StabRecord* r = stab_rec(s);
  array_free(r->array);
  hash_free(r->hash, false);
  str_release(r->scalar);
  if (FILEIO* io = r->io) {
    do_close(s, false);
    mem_free(io->top_format_name);
    mem_free(io->format_name);
    mem_free(io);
  }
  free_format_lines(r->format);
  if (SUBR* sub = r->sub) {
    free_command_list(sub->cmd);
    array_free(sub->save_list);
    mem_free(sub);
  }
}

const uint8_t BORROWED_RECORD = static_cast<uint8_t>(~(LOCAL_FRESH | OWN_PARTS));

// e shares the source's parts from now on; they remain the source's to free.
void alias_record(STAB* e, STAB* source) {
  keep_displaced(e);
  std::memcpy(e->text, source->text, sizeof(StabRecord));
  stab_rec(e)->stab_flags &= BORROWED_RECORD;
}

}  // namespace

bool is_stab(STRVAL* v) {
  if (!v || !v->link) return false;
  STRVAL* key = v->link;
  if (key->kind != '*' && key->kind != 'X') return false;
  if (!is_entry(key->u.owner)) return false;
  return key->kind == '*' || holds_record_copy(v, key->u.owner);
}

STAB* entry_of(STRVAL* v) {
  return is_stab(v) ? v->link->u.owner : nullptr;
}

void refuse_entry_edit(STRVAL* v) {
  if (is_entry(v)) fatal("Can't modify a typeglob in place");
}

void create_main_table() {
  // The value code learns through these how to recognise an entry and run a setter.
  symbol_entry_test = is_stab;
  magic_set_hook = magic_set;
  entry_overwrite_hook = before_overwrite;
  HASH* table = hash_new(0);
  table->name = mem_save_text("main");
  interp.values.main_table = table;
  interp.values.cur_package = table;
  STAB* self = stab_lookup("_main", 1);
  stab_rec(self)->hash = table;
}

STAB* stab_lookup(const char* name, int create) {
  HASH* main = main_table();
  uint32_t len = static_cast<uint32_t>(std::strlen(name));
  if (name[0] == '\'' && name[1]) return fetch_entry(main, name + 1, len - 1, create);
  const char* quote = nullptr;
  for (const char* p = name; *p; p++) {
    if (*p == '\'' && p[1]) quote = p;
  }
  if (quote) {
    HASH* table = package_table(name, static_cast<uint32_t>(quote - name), create);
    if (!table) return nullptr;
    return fetch_entry(table, quote + 1, static_cast<uint32_t>(name + len - quote - 1), create);
  }
  HASH* table = (!is_ascii_letter(name[0]) || is_global_name(name)) ? main : lookup_package();
  return fetch_entry(table, name, len, create);
}

STAB* stab_file_entry(const char* file_name) {
  uint32_t n = static_cast<uint32_t>(std::strlen(file_name));
  char* name = static_cast<char*>(mem_alloc(n + 4));
  std::memcpy(name, "'_<", 3);
  std::memcpy(name + 3, file_name, n + 1);
  STAB* s = stab_lookup(name, 1);
  mem_free(name);
  str_set_text(stab_scalar(s), file_name);
  if (interp.settings.debugger) {
    stab_array(s);
    stab_hash(s);
  }
  return s;
}

STAB* stab_generated() {
  char name[32];
  std::snprintf(name, sizeof name, "_GEN_%ld", interp.values.gen_count++);
  return stab_lookup(name, 1);
}

void str_append_shown(STRVAL* dest, STRVAL* src) {
  if (!is_stab(src)) {
    str_append_value(dest, src);
    return;
  }
  STRVAL* name = str_new(0);
  stab_full_name(name, src);
  str_append_bytes(dest, "*", 1);
  str_append_value(dest, name);
  str_release(name);
}

void stab_full_name(STRVAL* value, STAB* s) {
  HASH* table = stab_rec(s)->symtab;
  str_set_text(value, table && table->name ? table->name : "");
  str_append_bytes(value, "'", 1);
  str_append_bytes(value, stab_name(s), s->link->length);
}

ARRAY* stab_array(STAB* s) {
  StabRecord* r = stab_rec(s);
  if (!r->array) r->array = array_new(s);
  return r->array;
}

HASH* stab_hash(STAB* s) {
  StabRecord* r = stab_rec(s);
  if (!r->hash) r->hash = hash_new(128);
  return r->hash;
}

void stab_clear(STAB* s) {
  if (!s || !s->link || s->link->kind != '*' || s->link->u.owner != s) return;
  StabRecord held;
  if (!s->text) {
    // A later fresh record of the same scope was cleared first; the one an assignment
    // replaced still waits.
    if (!pop_displaced_fresh(s, &held)) return;
    s->text = reinterpret_cast<char*>(&held);
    free_record_parts(s);
    s->text = nullptr;
    return;
  }
  StabRecord* r = stab_rec(s);
  // A record that became an alias of another entry holds that entry's parts: they stay. The
  // scope's fresh record was then replaced by an assignment, and waits to be released.
  if (r->stab_flags & LOCAL_FRESH) {
    free_record_parts(s);
  } else if (pop_displaced_fresh(s, &held)) {
    StabRecord current = *r;
    *r = held;
    free_record_parts(s);
    *r = current;
  }
  mem_free(s->text);
  s->text = nullptr;
  s->capacity = 0;
  s->length = 0;
  s->flags = 0;
}

namespace {

// *e = the n-byte text: an empty text gives e a fresh record for the current scope, a name
// makes e an alias of that entry.
void glob_from_text(STAB* e, const char* text, uint32_t n) {
  if (n == 0) {
    // The old record lives on in the copy `local` saved; the fresh one is cleared when the
    // scope ends.
    keep_displaced(e);
    init_record(e, lookup_package());
    stab_rec(e)->stab_flags |= LOCAL_FRESH;
    schedule_symbol_clearing(e);
    return;
  }
  // Copied first: the lookup may create values, and the text may lie in e's own buffer.
  char* name = mem_save_bytes(text, n);
  STAB* target = stab_lookup(name, 1);
  mem_free(name);
  stab_array(target);
  stab_hash(target);
  handle_fileio(target);
  if (target != e) alias_record(e, target);
}

// The assignment has already put the value's bytes into e's buffer: a copied entry brought its
// whole record along; anything else was a name (or nothing), and the record it overwrote is
// rebuilt from it.
void glob_assigned_in_place(STAB* e) {
  bool assigned = e == overwritten_entry;
  overwritten_entry = nullptr;
  if (e->length == STAB_MODEL_SIZE && std::memcmp(e->text, "StB", 4) == 0) {
    // Another entry's record came in by assignment; a record `local` put back is e's again.
    if (assigned) stab_rec(e)->stab_flags &= BORROWED_RECORD;
    return;
  }
  uint32_t n = e->length;
  char* name = mem_save_bytes(e->text, n);
  init_record(e, lookup_package());
  // The record is only a stand-in while the name is looked up: its scalar goes unless e
  // keeps that record (a name naming e itself).
  STRVAL* stand_in = stab_rec(e)->scalar;
  glob_from_text(e, name, n);
  if (stab_rec(e)->scalar != stand_in)
    str_release(stand_in);
  else
    stab_rec(e)->stab_flags |= OWN_PARTS;
  mem_free(name);
}

}  // namespace

void stab_assign(STAB* e, STRVAL* v) {
  if (!e || !e->text || !e->link || e->link->kind != '*' || e->link->u.owner != e) return;
  if (v == e) {
    glob_assigned_in_place(e);
    return;
  }
  if (is_stab(v)) {
    STAB* source = v->link->u.owner;
    if (source != e) alias_record(e, source);
    return;
  }
  bool has_text = v && (v->flags & TEXT_OK) && v->length > 0;
  if (!has_text && !(v && v->num_ok)) {
    glob_from_text(e, "", 0);
    return;
  }
  const char* text = str_text(v);
  glob_from_text(e, text, str_length(v));
}

void check_names(int first, int last) {
  HASH* table = main_table();
  if (!table->buckets) return;
  if (first < 0) first = 0;
  if (last > table->max) last = table->max;
  for (int bucket = first; bucket <= last; bucket++) {
    for (HASHENT* entry = table->buckets[bucket]; entry; entry = entry->next) {
      STAB* s = entry->value;
      if (!is_entry(s) || (s->flags & MULTI)) continue;
      if (interp.exec.cur_cmd) interp.exec.cur_cmd->line = static_cast<uint16_t>(stab_rec(s)->line);
      warn("Possible typo: \"%s\"", stab_name(s));
    }
  }
}

namespace {

void reset_entry(STAB* s) {
  StabRecord* r = stab_rec(s);
  STRVAL* scalar = r->scalar;
  if (scalar) {
    scalar->length = 0;
    scalar->num_ok = 0;
    if (scalar->text && scalar->capacity) scalar->text[0] = '\0';
  }
  if (r->array) array_clear(r->array);
  // A package's symbol table (the hash of a "_pkg" entry, _main included) is never emptied.
  if (r->hash && r->hash->coeff_len != 0) {
    hash_clear(r->hash, false);
    if (s == interp.sym.env) clear_environment();
  }
}

}  // namespace

void stab_reset(const char* letters, HASH* table) {
  if (!table) return;
  if (!*letters) {
    for (SPAT* spat = table->patterns; spat; spat = spat->next) spat->flags &= ~SPAT_USED;
    return;
  }
  if (!table->buckets) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(letters);
  while (*p) {
    unsigned first = *p;
    unsigned last = first;
    if (p[1] == '-' && p[2]) {
      last = p[2];
      p += 3;
    } else {
      p++;
    }
    for (unsigned c = first; c <= last; c++) {
      for (HASHENT* entry = table->buckets[c & table->max]; entry; entry = entry->next) {
        if (is_entry(entry->value)) reset_entry(entry->value);
      }
    }
  }
}

bool all_symbols_wanted() {
  return interp.front.all_symbols || interp.sym.all_symbols;
}

void make_special(const char* names) {
  for (const char* p = names; *p; p++) {
    char name[2] = {*p, '\0'};
    STAB* s = stab_lookup(name, all_symbols_wanted() ? 1 : 0);
    if (!s) continue;
    stab_rec(s)->stab_flags |= VMAGIC;
    str_attach_magic(stab_scalar(s), s, 0, name, 1);
  }
}

}  // namespace vesk
