// The database calls a bound hash makes, over the ndbm interface of the GNU dbm library.
#pragma once

#include <cstdint>

namespace vesk {

// A key or value as the database hands it over: bytes (may hold NUL) and their length; a null
// pointer means absent. The bytes belong to the library and stay valid until its next call.
struct DbmBytes {
  const char* ptr;
  uint32_t len;
};

// The three ways bind opens a database.
enum DbmOpenMode { DBM_CREATE, DBM_READ_WRITE, DBM_READ_ONLY };

// Opens the database NAME (files NAME.pag and NAME.dir); mode is the permission of files it
// creates. Returns the handle (closed by dbm_file_close), or null with errno set.
void* dbm_file_open(const char* name, DbmOpenMode how, int mode);
// The tests put a fake opener here to reach the fall-backs; null means the library's own.
extern void* (*dbm_open_hook)(const char* name, DbmOpenMode how, int mode);
void dbm_file_close(void* db);
// The record under the key, or a null pointer when it is absent.
DbmBytes dbm_file_fetch(void* db, const char* key, uint32_t len);
// Stores the record, replacing one with the same key; 0 on success, else the library's answer
// (errno set by the library when it can).
int dbm_file_store(void* db, const char* key, uint32_t len, const char* value, uint32_t n);
// Deletes the record under the key; 0 when it was there and is gone.
int dbm_file_delete(void* db, const char* key, uint32_t len);
// The first key of the database, then the next one after each call; null pointer at the end.
DbmBytes dbm_file_first_key(void* db);
DbmBytes dbm_file_next_key(void* db);

}  // namespace vesk
