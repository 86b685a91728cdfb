// Binding hashes to dbm databases: dbmopen, dbmclose, writing assigned elements through, and
// closing every bound database when the interpreter ends.
#pragma once

#include <cstdint>

namespace vesk {

struct HASH;
struct STRVAL;
struct OpFrame;

// Binds the hash to the database NAME: an earlier binding is closed, the cache emptied, then
// the database is opened read-write creating it with mode (mode >= 0), else read-write, else
// read-only. Returns whether a database is now bound; a null hash gives false.
bool dbm_bind(HASH* h, const char* name, int mode);
// Ends the hash's binding: the database is closed and the cache emptied. A hash that is not
// bound (or null) warns "Close on unopened dbm file" under -w.
void dbm_unbind(HASH* h);
// Closes the hash's database, if any, without a warning and without touching the cache (the
// hash is about to be freed).
void dbm_forget(HASH* h);
// Stores the value's text under the key in the hash's database. A read-only binding, or a store
// refused for want of permission, is the fatal "No write permission to dbm file"; any other
// failure warns. Returns true on success; a null or unbound hash gives false.
bool dbm_write_through(HASH* h, const char* key, uint32_t len, STRVAL* value);
// Takes a value dropped from a bound hash's cache (the hash no longer owns it): it is released
// at the end of the statement, or later when a foreach alias or a running call's @_ still
// refers to it, once that reference is gone.
void dbm_release_dropped(STRVAL* v);
// Closes every bound database now (the exit cleanup; also for tests).
void dbm_close_all();

// DBMOPEN and DBMCLOSE for the evaluator: the hash is operand 1's symbol, or the one named by
// value 1. dbmopen pushes 1 or 0; dbmclose pushes its scratch value.
int op_dbmopen(OpFrame& f);
int op_dbmclose(OpFrame& f);

}  // namespace vesk
