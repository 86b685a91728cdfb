// HASH: chained hash tables of both kinds (symbol tables and ordinary hashes), with the exact
// hash functions, doubling, and iteration that scripts see as key order; a hash bound to a
// dbm file is a cache in front of the file.
#include "values/hash.h"

#include <cerrno>
#include <cstring>

#include "dbm/binding.h"
#include "dbm/dbmfile.h"
#include "driver/diag.h"
#include "driver/memory.h"
#include "driver/state.h"
#include "values/strval.h"

namespace vesk {

namespace {

// The coefficients of the ordinary hash function: sixteen primes, repeated eight times.
constexpr signed char PRIMES[16] = {61, 59, 53, 47, 43, 41, 37, 31, 29, 23, 17, 13, 11, 7, 3, 1};

STRVAL* value_from_record(DbmBytes d) {
  STRVAL* v = str_new(0);
  str_set_bytes(v, d.ptr, d.len);
  return v;
}

uint32_t key_length(const HASHENT* e) {
  return static_cast<uint16_t>(e->key_len);
}

bool same_key(const HASHENT* e, int16_t hv, const char* key, uint32_t len) {
  return e->hash == hv && key_length(e) == len && std::memcmp(e->key, key, len) == 0;
}

void ensure_buckets(HASH* h) {
  if (!h->buckets) h->buckets = new_slots<HASHENT>(static_cast<uint32_t>(h->max) + 1);
}

void free_entry(HASHENT* e) {
  str_release(e->value);
  mem_free(e->key);
  mem_free(e);
}

// Doubles the bucket vector; entries that move are pushed on the head of their new chain, so
// they land there in reverse order, while those that stay keep theirs.
// A symbol table losing or replacing an entry makes every handle found by name earlier stale.
void note_entry_dropped(const HASH* h) {
  if (h->coeff_len == 0) interp.values.entries_dropped++;
}

void split(HASH* h) {
  uint32_t old_size = static_cast<uint32_t>(h->max) + 1;
  h->buckets = resize_slots<HASHENT>(h->buckets, old_size * 2);
  std::memset(h->buckets + old_size, 0, old_size * sizeof(HASHENT*));
  h->max = static_cast<int16_t>(old_size * 2 - 1);
  h->split_at = static_cast<int16_t>(static_cast<int32_t>(h->max) * 80 / 100);
  for (uint32_t i = 0; i < old_size; i++) {
    HASHENT** link = &h->buckets[i];
    if (!*link) continue;
    while (HASHENT* e = *link) {
      if (static_cast<uint32_t>(e->hash & h->max) == i) {
        link = &e->next;
        continue;
      }
      *link = e->next;
      HASHENT** target = &h->buckets[i + old_size];
      if (!*target) h->fill++;
      e->next = *target;
      *target = e;
    }
    if (!h->buckets[i]) h->fill--;
  }
}

// A bound hash caches at most one entry per bucket: the others of the chain are dropped, their
// values left to the temporaries list (or kept while the script still refers to them).
void drop_rest_of_chain(HASH* h, HASHENT* keep) {
  HASHENT* e = keep->next;
  keep->next = nullptr;
  while (e) {
    HASHENT* next = e->next;
    if (h->iter_entry == e) {
      h->iter_entry = next;
      h->iter_pending = true;
    }
    dbm_release_dropped(e->value);
    mem_free(e->key);
    mem_free(e);
    e = next;
  }
}

}  // namespace

HASH* hash_new(int n) {
  HASH* h = new_record<HASH>();
  h->coeff_len = static_cast<uint8_t>(n);
  if (n == 0) {
    h->max = 127;
    h->split_at = 128;
  } else {
    h->max = 7;
    h->split_at = 5;
  }
  h->iter_bucket = -1;
  return h;
}

void hash_alloc_buckets(HASH* h) {
  ensure_buckets(h);
}

int16_t hash_key(const HASH* h, const char* key, uint32_t len) {
  // 16-bit arithmetic with wrap-around over signed bytes.
  const signed char* k = reinterpret_cast<const signed char*>(key);
  if (h->coeff_len == 0) {
    if (len == 0) return 0;
    int second = len > 1 ? k[1] : 0;
    uint16_t hv = static_cast<uint16_t>(k[0] + 128 * (second + k[len - 1]));
    return static_cast<int16_t>(hv);
  }
  uint32_t m = len < h->coeff_len ? len : h->coeff_len;
  uint16_t hv = 0;
  for (uint32_t i = 0; i < m; i++) {
    int product = PRIMES[i % 16] * k[i];
    hv = static_cast<uint16_t>((hv + product) * 5);
  }
  return static_cast<int16_t>(hv);
}

STRVAL* hash_fetch(HASH* h, const char* key, uint32_t len, bool create) {
  if (!h) return &str_undef;
  if (!h->buckets) {
    if (!create && !h->dbm) return &str_undef;
    ensure_buckets(h);
  }
  int16_t hv = hash_key(h, key, len);
  for (HASHENT* e = h->buckets[hv & h->max]; e; e = e->next)
    if (same_key(e, hv, key, len)) return e->value;
  if (h->dbm) {
    DbmBytes found = dbm_file_fetch(h->dbm, key, len);
    if (found.ptr) {
      STRVAL* v = value_from_record(found);
      hash_store(h, key, len, v, hv);
      return v;
    }
  }
  if (!create) return &str_undef;
  STRVAL* v = str_new(0);
  hash_store(h, key, len, v, hv);
  return v;
}

bool hash_store(HASH* h, const char* key, uint32_t len, STRVAL* value, int16_t h0) {
  if (!h) return false;
  int16_t hv = h0 ? h0 : hash_key(h, key, len);
  ensure_buckets(h);
  HASHENT** head = &h->buckets[hv & h->max];
  for (HASHENT* e = *head; e; e = e->next) {
    if (!same_key(e, hv, key, len)) continue;
    if (e->value != value) {
      note_entry_dropped(h);
      str_release(e->value);
    }
    e->value = value;
    return true;
  }
  HASHENT* e = new_record<HASHENT>();
  e->key = mem_save_bytes(key, len);
  e->key_len = static_cast<int16_t>(len);
  e->hash = hv;
  e->value = value;
  bool was_empty = *head == nullptr;
  e->next = *head;
  *head = e;
  if (was_empty) {
    h->fill++;
    bool capped = h->dbm && h->max >= 63;
    if (!capped && h->fill > h->split_at) split(h);
  } else if (h->dbm) {
    drop_rest_of_chain(h, e);
  }
  return false;
}

// The value a bound file holds for the key, as a temporary; null when it has none.
static STRVAL* file_value(HASH* h, const char* key, uint32_t len) {
  DbmBytes found = dbm_file_fetch(h->dbm, key, len);
  return found.ptr ? str_make_temp(value_from_record(found)) : nullptr;
}

STRVAL* hash_delete(HASH* h, const char* key, uint32_t len) {
  if (!h) return nullptr;
  // A bound hash deletes in its file even when nothing was ever cached; the entry is found as a
  // fetch finds it, so the answer is the file's value when the cache did not hold the key.
  if (!h->buckets) {
    if (!h->dbm) return nullptr;
    STRVAL* old = file_value(h, key, len);
    dbm_file_delete(h->dbm, key, len);
    return old;
  }
  int16_t hv = hash_key(h, key, len);
  STRVAL* result = nullptr;
  note_entry_dropped(h);
  HASHENT** link = &h->buckets[hv & h->max];
  for (HASHENT* e = *link; e; link = &e->next, e = e->next) {
    if (!same_key(e, hv, key, len)) continue;
    *link = e->next;
    if (!h->buckets[hv & h->max]) h->fill--;
    // The iterator moves on before the entry goes, so its next step reads no freed entry.
    if (h->iter_entry == e) {
      h->iter_entry = e->next;
      h->iter_pending = true;
    }
    result = str_temp_copy(e->value);
    free_entry(e);
    break;
  }
  if (h->dbm) {
    if (!result) result = file_value(h, key, len);
    dbm_file_delete(h->dbm, key, len);
  }
  return result;
}

namespace {

// Deletes every record of a bound file, always taking the first key. A key that stays first
// after its delete (a file that refuses changes) ends the walk with a message instead of
// repeating it for ever.
void clear_file(HASH* h) {
  if (h->dbm_read_only && dbm_file_first_key(h->dbm).ptr) {
    errno = EPERM;
    fatal("No write permission to dbm file");
  }
  char* previous = nullptr;
  uint32_t previous_len = 0;
  for (DbmBytes k = dbm_file_first_key(h->dbm); k.ptr; k = dbm_file_first_key(h->dbm)) {
    bool same = previous && previous_len == k.len && std::memcmp(previous, k.ptr, k.len) == 0;
    mem_free(previous);
    previous = mem_save_bytes(k.ptr, k.len);
    previous_len = k.len;
    errno = 0;
    if (same || dbm_file_delete(h->dbm, k.ptr, k.len) != 0) {
      int error_number = errno;
      warn("dbm delete failed, errno %d, key \"%s\"", error_number, previous);
      break;
    }
  }
  mem_free(previous);
}

}  // namespace

void hash_iter_reset(HASH* h) {
  // A walk over a bound file owns the chain of keys it has still to hand out.
  while (h->dbm && h->iter_entry) {
    HASHENT* next = h->iter_entry->next;
    free_entry(h->iter_entry);
    h->iter_entry = next;
  }
  h->iter_bucket = -1;
  h->iter_entry = nullptr;
  h->iter_pending = false;
}

void hash_clear(HASH* h, bool with_file) {
  if (!h) return;
  if (h->dbm && with_file) clear_file(h);
  if (!h->buckets) return;
  note_entry_dropped(h);
  hash_iter_reset(h);
  for (int i = 0; i <= h->max; i++) {
    HASHENT* e = h->buckets[i];
    h->buckets[i] = nullptr;
    while (e) {
      HASHENT* next = e->next;
      if (h->dbm) {
        // A cached value may still be an argument of a running call.
        dbm_release_dropped(e->value);
        e->value = nullptr;
      }
      free_entry(e);
      e = next;
    }
  }
  h->fill = 0;
}

void hash_free(HASH* h, bool with_file) {
  if (!h) return;
  hash_clear(h, with_file);
  // A hash never goes with its database still open: the file is closed first.
  dbm_forget(h);
  hash_iter_reset(h);
  mem_free(h->buckets);
  mem_free(h);
}

int hash_iter_start(HASH* h) {
  hash_iter_reset(h);
  return h->fill;
}

namespace {

// The keys of the bound file as they stand, in the file's order, as a chain of blank entries
// (null when the file is empty).
HASHENT* file_keys(HASH* h) {
  HASHENT* head = nullptr;
  HASHENT** tail = &head;
  for (DbmBytes k = dbm_file_first_key(h->dbm); k.ptr; k = dbm_file_next_key(h->dbm)) {
    HASHENT* e = new_record<HASHENT>();
    *tail = e;
    tail = &e->next;
    e->key = mem_save_bytes(k.ptr, k.len);
    e->key_len = static_cast<int16_t>(k.len);
  }
  return head;
}

// The current entry goes and the next one of the chain whose key is still in the file becomes
// current; null at the end.
HASHENT* advance_walk(HASH* h) {
  HASHENT* e = h->iter_entry;
  h->iter_entry = e->next;
  free_entry(e);
  return h->iter_entry;
}

bool still_in_file(HASH* h, const HASHENT* e) {
  return dbm_file_fetch(h->dbm, e->key, key_length(e)).ptr != nullptr;
}

// Iteration over a bound file. The library's own walk loses its place when the key it stands
// on is deleted (and may skip keys a delete moves), so the first call takes all of the file's
// keys at once; each call then hands out the next one that the file still holds. The current
// entry is the head of the chain of keys still to come.
HASHENT* next_file_entry(HASH* h) {
  HASHENT* e = h->iter_entry;
  if (!e) {
    e = file_keys(h);
    h->iter_entry = e;
  } else {
    e = advance_walk(h);
  }
  while (e && !still_in_file(h, e)) e = advance_walk(h);
  if (!e) hash_iter_reset(h);
  return e;
}

}  // namespace

HASHENT* hash_iter_next(HASH* h) {
  if (h->dbm) return next_file_entry(h);
  ensure_buckets(h);
  HASHENT* e;
  if (h->iter_pending) {
    e = h->iter_entry;
    h->iter_pending = false;
  } else {
    e = h->iter_entry ? h->iter_entry->next : nullptr;
  }
  while (!e) {
    h->iter_bucket++;
    if (h->iter_bucket > h->max) {
      h->iter_bucket = -1;
      h->iter_entry = nullptr;
      return nullptr;
    }
    e = h->buckets[h->iter_bucket];
  }
  h->iter_entry = e;
  return e;
}

const char* hash_iter_key(HASHENT* e, uint32_t* len) {
  *len = key_length(e);
  return e->key;
}

STRVAL* hash_iter_value(HASH* h, HASHENT* e) {
  if (!h->dbm) return e->value;
  DbmBytes found = dbm_file_fetch(h->dbm, e->key, key_length(e));
  str_release(e->value);
  e->value = found.ptr ? value_from_record(found) : str_new(0);
  return e->value;
}

}  // namespace vesk
