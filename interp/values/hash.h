// HASH: chained hash tables, both the ordinary kind and the symbol-table kind.
#pragma once

#include <cstdint>

namespace vesk {

struct STRVAL;

struct HASHENT {
  HASHENT* next;
  char* key;      // own copy, NUL after it
  STRVAL* value;  // owned
  int16_t hash;
  int16_t key_len;
};

struct SPAT;

struct HASH {
  HASHENT** buckets;    // max + 1 chain heads, allocated on first need
  int16_t max;          // buckets - 1 (a mask)
  int16_t split_at;     // the table doubles when fill exceeds this
  int16_t fill;         // non-empty buckets
  int16_t iter_bucket;  // -1 before the first
  HASHENT* iter_entry;  // bound to a file: the walk's current key, chained to those to come
  SPAT* patterns;       // symbol tables: the pattern operators compiled in the package
  char* name;           // symbol tables: the package name
  void* dbm;            // the bound dbm file, or null
  uint8_t coeff_len;    // 0: symbol table; else the leading key bytes that enter the hash
  bool dbm_read_only;   // the binding fell back to read-only
  bool iter_pending;    // the current entry was deleted: iter_entry is the one to visit next
};

// A hash: n = 0 a symbol table (128 buckets, never splits), n > 0 an ordinary hash hashing at most
// n key bytes (8 buckets).
HASH* hash_new(int n);
// Allocates the (zeroed) bucket vector when the hash has none yet.
void hash_alloc_buckets(HASH* h);
// The key's hash as this table computes it.
int16_t hash_key(const HASH* h, const char* key, uint32_t len);
// The value under the key (from the bound file when not cached); absent: a new undefined value
// stored under the key with create, else the shared undefined value. The hash keeps ownership.
STRVAL* hash_fetch(HASH* h, const char* key, uint32_t len, bool create);
// Stores value (the hash takes it) under the key; h0 is a precomputed hash or 0. Returns whether
// an entry was replaced.
bool hash_store(HASH* h, const char* key, uint32_t len, STRVAL* value, int16_t h0);
// Removes the key (and from a bound file); returns the old value as a temporary, or null.
STRVAL* hash_delete(HASH* h, const char* key, uint32_t len);
// Frees every entry (with_file: also every key of a bound file).
void hash_clear(HASH* h, bool with_file);
void hash_free(HASH* h, bool with_file);
// Iteration in bucket order, newest first within a bucket; a bound hash walks the keys its file
// held when the walk began, leaving out those deleted since.
int hash_iter_start(HASH* h);
// Forgets the iterator position (a bound file's blank iteration entry is released); used when
// a binding ends.
void hash_iter_reset(HASH* h);
HASHENT* hash_iter_next(HASH* h);
const char* hash_iter_key(HASHENT* e, uint32_t* len);
STRVAL* hash_iter_value(HASH* h, HASHENT* e);

}  // namespace vesk
