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
#include "exec/op_routines.h"
#include "values/hash.h"
#include "values/stab.h"
#include "values/strval.h"

namespace vesk {

namespace {

void remember_bound(HASH* h) {
  DbmState& d = interp.dbm;
  if (!d.cleanup_registered) {
    d.cleanup_registered = true;
    add_exit_cleanup(dbm_close_all);
  }
  if (d.count == d.max) {
    int32_t wanted = d.max + 8;
    size_t bytes = static_cast<size_t>(wanted) * sizeof(HASH*);
    d.bound = static_cast<HASH**>(d.bound ? mem_realloc(d.bound, bytes) : mem_alloc(bytes));
    d.max = wanted;
  }
  d.bound[d.count++] = h;
  d.binder_pid = static_cast<long>(getpid());
}

void forget_bound(HASH* h) {
  DbmState& d = interp.dbm;
  for (int32_t i = 0; i < d.count; i++) {
    if (d.bound[i] != h) continue;
    d.bound[i] = d.bound[--d.count];
    return;
  }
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
  if (h->dbm) close_database(h);
  // The iterator and the cache are forgotten while no file is bound, so they are the hash's own.
  hash_iter_reset(h);
  hash_clear(h, false);
  bool read_only;
  void* db = open_database(name, mode, &read_only);
  if (!db) return false;
  h->dbm = db;
  h->dbm_read_only = read_only;
  remember_bound(h);
  return true;
}

void dbm_unbind(HASH* h) {
  if (!h || !h->dbm) {
    if (interp.settings.warnings) warn("Close on unopened dbm file");
    return;
  }
  close_database(h);
  // The cache held the file's records: without the file they would be stale.
  hash_clear(h, false);
}

void dbm_forget(HASH* h) {
  if (h && h->dbm) close_database(h);
}

bool dbm_write_through(HASH* h, const char* key, uint32_t len, STRVAL* value) {
  if (!h || !h->dbm) return false;
  // gdbm reports a refused store in its own error code, not reliably in errno: a binding that
  // fell back to read-only is known to refuse every store.
  if (h->dbm_read_only) fatal("No write permission to dbm file");
  const char* text = str_text(value);
  uint32_t n = str_length(value);
  errno = 0;
  int answer = dbm_file_store(h->dbm, key, len, text, n);
  if (answer == 0) return true;
  int error_number = errno;
  if (error_number == EPERM) fatal("No write permission to dbm file");
  warn("dbm store returned %d, errno %d, key \"%s\"", answer, error_number, key);
  return false;
}

void dbm_close_all() {
  DbmState& d = interp.dbm;
  bool own = d.binder_pid == static_cast<long>(getpid());
  while (d.count > 0) {
    HASH* h = d.bound[d.count - 1];
    if (own) {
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
