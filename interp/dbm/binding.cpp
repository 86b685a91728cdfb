// dbmopen and dbmclose: a bound hash is a cache in front of its database (the cache rules are
// the hash's own); this file opens and closes databases, writes assigned elements through, and
// keeps the list of bound hashes so that none is left unclosed when the process ends.
#include "dbm/binding.h"

#include <unistd.h>

#include <cerrno>

#include "dbm/dbmfile.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "exec/executor.h"
#include "exec/op_routines.h"
#include "exec/savestack.h"
#include "values/array.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

void remember_bound(HASH* h) {
  DbmState& d = interp.dbm;
  // The cleanup belongs to the process, which outlives any one interpreter state.
  static bool cleanup_registered = false;
  if (!cleanup_registered) {
    cleanup_registered = true;
    add_exit_cleanup(dbm_close_all);
  }
  if (d.count == d.max) {
    int32_t wanted = d.max + 8;
    size_t bytes = static_cast<size_t>(wanted) * sizeof(DbmBound);
    d.bound = static_cast<DbmBound*>(d.bound ? mem_realloc(d.bound, bytes) : mem_alloc(bytes));
    d.max = wanted;
  }
  d.bound[d.count++] = DbmBound{h, static_cast<long>(getpid())};
}

void forget_bound(HASH* h) {
  DbmState& d = interp.dbm;
  for (int32_t i = 0; i < d.count; i++) {
    if (d.bound[i].hash != h) continue;
    d.bound[i] = d.bound[--d.count];
    return;
  }
}

// Whether the @_ of a running call holds the value.
bool held_by_arguments(STRVAL* v) {
  for (CallFrame* f = interp.exec.cur_frame; f; f = f->prev) {
    ARRAY* a = f->args;
    if (!f->has_args || !a) continue;
    for (int i = 0; i <= a->fill; i++)
      if (a->items[i] == v) return true;
  }
  return false;
}

// Kept values that no running call refers to any more are released.
void release_unheld() {
  DbmState& d = interp.dbm;
  for (int32_t i = 0; i < d.kept_count;) {
    if (held_by_arguments(d.kept[i])) {
      i++;
      continue;
    }
    str_release(d.kept[i]);
    d.kept[i] = d.kept[--d.kept_count];
  }
}

void keep_value(STRVAL* v) {
  DbmState& d = interp.dbm;
  if (d.kept_count == d.kept_max) {
    int32_t wanted = d.kept_max + 16;
    size_t bytes = static_cast<size_t>(wanted) * sizeof(STRVAL*);
    d.kept = static_cast<STRVAL**>(d.kept ? mem_realloc(d.kept, bytes) : mem_alloc(bytes));
    d.kept_max = wanted;
  }
  d.kept[d.kept_count++] = v;
}

// The three attempts, most capable first; mode < 0 never creates a database.
void* open_database(const char* name, int mode, bool* read_only) {
  *read_only = false;
  void* db = mode >= 0 ? dbm_file_open(name, DBM_CREATE, mode) : nullptr;
  if (!db) db = dbm_file_open(name, DBM_READ_WRITE, 0);
  if (db) return db;
  db = dbm_file_open(name, DBM_READ_ONLY, 0);
  *read_only = db != nullptr;
  return db;
}

void close_database(HASH* h) {
  // The iterator's blank entry belongs to the file walk: it goes before the handle does.
  hash_iter_reset(h);
  void* db = h->dbm;
  h->dbm = nullptr;
  h->dbm_read_only = false;
  forget_bound(h);
  dbm_file_close(db);
}

// The refused store ends the script with the error number of a refused operation, whatever
// the library left in errno.
[[noreturn]] void refuse_store() {
  errno = EPERM;
  fatal("No write permission to dbm file");
}

// The hash a DBMOPEN or DBMCLOSE node names.
HASH* operand_hash(OpFrame& f) {
  int kind = f.node[1].type & A_KIND_MASK;
  STAB* s;
  if (kind == A_WORD || kind == A_STAB) {
    s = f.node[1].ptr.stab;
  } else {
    s = stab_lookup(str_text(f.value(1)), 1);
  }
  return s ? stab_hash(s) : nullptr;
}

}  // namespace

bool dbm_bind(HASH* h, const char* name, int mode) {
  if (!h) return false;
  if (h->dbm) {
    hash_clear(h, false);
    close_database(h);
  }
  // The iterator and the cache are forgotten while no file is bound, so they are the hash's own.
  hash_iter_reset(h);
  hash_clear(h, false);
  bool read_only;
  void* db = open_database(name, mode, &read_only);
  if (!db) return false;
  h->dbm = db;
  h->dbm_read_only = read_only;
  remember_bound(h);
  hash_alloc_buckets(h);
  return true;
}

void dbm_unbind(HASH* h) {
  if (!h || !h->dbm) {
    if (interp.settings.warnings) warn("Close on unopened dbm file");
    return;
  }
  // The cache held the file's records: without the file they would be stale.
  hash_clear(h, false);
  close_database(h);
}

void dbm_forget(HASH* h) {
  if (h && h->dbm) close_database(h);
}

bool dbm_write_through(HASH* h, const char* key, uint32_t len, STRVAL* value) {
  if (!h || !h->dbm) return false;
  // gdbm reports a refused store in its own error code, not reliably in errno: a binding that
  // fell back to read-only is known to refuse every store.
  if (h->dbm_read_only) refuse_store();
  const char* text = str_text(value);
  uint32_t n = str_length(value);
  errno = 0;
  int answer = dbm_file_store(h->dbm, key, len, text, n);
  if (answer == 0) return true;
  int error_number = errno;
  if (error_number == EPERM) refuse_store();
  warn("dbm store returned %d, errno %d, key \"%s\"", answer, error_number, key);
  return false;
}

void dbm_release_dropped(STRVAL* v) {
  if (interp.dbm.kept_count) release_unheld();
  // Without a loop stack (the interpreter not started) nothing can alias the value.
  if (interp.exec.loops && defer_if_aliased(v)) return;
  if (held_by_arguments(v)) {
    keep_value(v);
    return;
  }
  str_make_temp(v);
}

void dbm_close_all() {
  DbmState& d = interp.dbm;
  long self = static_cast<long>(getpid());
  while (d.count > 0) {
    HASH* h = d.bound[d.count - 1].hash;
    if (d.bound[d.count - 1].pid == self) {
      close_database(h);
    } else {
      // A forked child leaves the parent's databases alone: closing would write the child's
      // stale copy of the library's buffers into the parent's file.
      h->dbm = nullptr;
      d.count--;
    }
  }
}

int op_dbmopen(OpFrame& f) {
  HASH* h = operand_hash(f);
  const char* name = str_text(f.value(2));
  STRVAL* mode_value = f.value(3);
  int mode = str_defined(mode_value) ? int16_value(num_of(mode_value)) : -1;
  return number_result(f, dbm_bind(h, name, mode) ? 1 : 0);
}

int op_dbmclose(OpFrame& f) {
  dbm_unbind(operand_hash(f));
  return push_result(f, f.str);
}

}  // namespace vesk
