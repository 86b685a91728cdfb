// The database calls of a bound hash, over gdbm's ndbm interface: (pointer, length) pairs in,
// (pointer, length) pairs out, so no other file sees the library's types.
#include "dbm/dbmfile.h"

#include <fcntl.h>

// The library's header has no C++ linkage block of its own.
extern "C" {
#include <ndbm.h>
}

namespace vesk {

void* (*dbm_open_hook)(const char* name, DbmOpenMode how, int mode) = nullptr;

namespace {

DBM* handle(void* db) {
  return static_cast<DBM*>(db);
}

datum make_datum(const char* p, uint32_t n) {
  datum d;
  d.dptr = const_cast<char*>(p);
  d.dsize = static_cast<int>(n);
  return d;
}

DbmBytes bytes_of(datum d) {
  if (!d.dptr || d.dsize < 0) return DbmBytes{nullptr, 0};
  return DbmBytes{d.dptr, static_cast<uint32_t>(d.dsize)};
}

int open_flags(DbmOpenMode how) {
  switch (how) {
    case DBM_CREATE: return O_RDWR | O_CREAT;
    case DBM_READ_WRITE: return O_RDWR;
    case DBM_READ_ONLY: break;
  }
  return O_RDONLY;
}

}  // namespace

void* dbm_file_open(const char* name, DbmOpenMode how, int mode) {
  if (dbm_open_hook) return dbm_open_hook(name, how, mode);
  return dbm_open(const_cast<char*>(name), open_flags(how), mode);
}

void dbm_file_close(void* db) {
  dbm_close(handle(db));
}

DbmBytes dbm_file_fetch(void* db, const char* key, uint32_t len) {
  return bytes_of(dbm_fetch(handle(db), make_datum(key, len)));
}

int dbm_file_store(void* db, const char* key, uint32_t len, const char* value, uint32_t n) {
  return dbm_store(handle(db), make_datum(key, len), make_datum(value, n), DBM_REPLACE);
}

int dbm_file_delete(void* db, const char* key, uint32_t len) {
  return dbm_delete(handle(db), make_datum(key, len));
}

DbmBytes dbm_file_first_key(void* db) {
  return bytes_of(dbm_firstkey(handle(db)));
}

DbmBytes dbm_file_next_key(void* db) {
  return bytes_of(dbm_nextkey(handle(db)));
}

}  // namespace vesk
