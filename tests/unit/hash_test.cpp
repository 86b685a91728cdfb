// Hashes: the exact hash functions, split rule, chain and iteration order, deletion during
// iteration, and the paths of a hash bound to a dbm file.
#include "values/hash.h"

#include <fcntl.h>
// The library's header has no C++ linkage block of its own.
extern "C" {
#include <ndbm.h>
}
#include <unistd.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "driver/memory.h"
#include "temp_name.h"
#include "values_fixture.h"

namespace vesk {
namespace {

// Checks the hash table against exact numbers and orders, through its functions and by reading its
// fields directly. Each test gets one ordinary hash, built with the fixture object and so ready
// before SetUp runs; TearDown frees it before the base fixture goes. Tests fill it through put and
// read the order back with keys_in_order, which uses the hash's own iterator. A derived fixture
// ties the same hash to a dbm file on disk, so that its tests can change the file behind the
// hash's back and see what the hash reads, caches and writes.
class HashTest : public ValuesTest {
 protected:
  void TearDown() override {
    hash_free(hash, false);
    ValuesTest::TearDown();
  }
  // The length is passed apart from the bytes, so a key may hold NUL; the value is a C string and
  // ends at its first NUL.
  void put(const std::string& key, const char* value = "v") {
    hash_store(hash, key.data(), static_cast<uint32_t>(key.size()), str_make(value, 0), 0);
  }
  // Restarts the hash's single iterator and runs it to the end, so calling this in the middle of
  // another walk on the same hash loses that walk's place.
  std::vector<std::string> keys_in_order(HASH* h) {
    std::vector<std::string> keys;
    hash_iter_start(h);
    while (HASHENT* e = hash_iter_next(h)) {
      uint32_t len = 0;
      const char* key = hash_iter_key(e, &len);
      keys.emplace_back(key, len);
    }
    return keys;
  }
  // The argument is how many leading key bytes count towards the hash value; 0 makes a symbol
  // table instead, with its own hash function.
  HASH* hash = hash_new(128);
};

TEST_F(HashTest, HashFunctions) {
  HASH* symbols = hash_new(0);
  struct Case {
    std::string key;
    // Hash values are signed 16-bit numbers and may be negative. A bucket is picked by masking the
    // low bits, which works for either sign: -19773 & 7 is 3.
    int16_t ordinary, symbol;
  } cases[] = {
      {"ab", -19773, 25185}, {std::string("ab\0", 3), 32207, 12641},
      {"a", 29585, 12513},   {"", 0, 0},
      {"key", 13875, 28523}, {"\xff\x80z", 32513, -769},
  };
  for (const Case& c : cases) {
    uint32_t len = static_cast<uint32_t>(c.key.size());
    EXPECT_EQ(hash_key(hash, c.key.data(), len), c.ordinary) << c.key;
    EXPECT_EQ(hash_key(symbols, c.key.data(), len), c.symbol) << c.key;
  }
  std::string long_key;
  // Starts at 1 and stops at 199, giving 199 bytes without a NUL, well past the 128 that count.
  for (int i = 1; i < 200; i++) long_key += static_cast<char>(i);
  EXPECT_EQ(hash_key(hash, long_key.data(), 199), hash_key(hash, long_key.data(), 128))
      << "only the first 128 bytes count";
  HASH* short_hash = hash_new(2);
  // With a limit of 2, "key" must hash as "ke" does in a hash whose limit is not reached.
  EXPECT_EQ(hash_key(short_hash, "key", 3), hash_key(hash, "ke", 2));
  hash_free(short_hash, false);
  hash_free(symbols, false);
}

// The low seven bits of a symbol hash are those of the first character: "ab" hashes to 25185, and
// 25185 & 127 is 97, the code of 'a'.
TEST_F(HashTest, SymbolTableBucketsByFirstCharacter) {
  HASH* symbols = hash_new(0);
  EXPECT_EQ(symbols->max, 127);
  EXPECT_EQ(symbols->split_at, 128);
  for (const char* name : {"a", "abc", "aardvark", "a1", "azz"}) {
    hash_store(symbols, name, static_cast<uint32_t>(std::strlen(name)), str_new(0), 0);
  }
  // The fill field counts buckets in use, not keys, so five names in one chain make 1.
  EXPECT_EQ(symbols->fill, 1);
  int count = 0;
  for (HASHENT* e = symbols->buckets[97]; e; e = e->next) count++;
  EXPECT_EQ(count, 5);
  for (int i = 0; i < 300; i++) {
    // The last character runs from 'A' (65) to 'z' (65 + 57 = 122), while the leading n sends all
    // 300 names to one long chain.
    std::string name = "n" + std::to_string(i) + static_cast<char>('A' + i % 58);
    hash_store(symbols, name.data(), static_cast<uint32_t>(name.size()), str_new(0), 0);
  }
  EXPECT_EQ(symbols->max, 127) << "a symbol table never splits";
  hash_free(symbols, false);
}

TEST_F(HashTest, KeysMayHoldNul) {
  put("ab", "two");
  put(std::string("ab\0", 3), "three");
  EXPECT_EQ(text_of(hash_fetch(hash, "ab", 2, false)), "two");
  EXPECT_EQ(text_of(hash_fetch(hash, "ab\0", 3, false)), "three");
  // A miss gives the address of the shared undefined value, so the test compares pointers rather
  // than contents.
  EXPECT_EQ(hash_fetch(hash, "ab\0x", 4, false), &str_undef);
}

// A split doubles the buckets and is set off by the number in use, not by the number of keys: 20
// keys end up in 10 of 16 buckets, still under the new limit of 12. The expected order is a fixed
// result of the hash function and the chain handling, so a change to either shows here.
TEST_F(HashTest, SplitAndIterationOrder) {
  EXPECT_EQ(hash->max, 7);
  EXPECT_EQ(hash->split_at, 5);
  std::vector<std::string> keys;
  for (int i = 0; i < 20; i++) keys.push_back("k" + std::to_string(i));
  for (const std::string& k : keys) put(k);
  EXPECT_EQ(hash->max, 15);
  EXPECT_EQ(hash->split_at, 12);
  EXPECT_EQ(hash->fill, 10);
  // Bucket order, newest first within a bucket, entries moved by a split reversed.
  std::vector<std::string> expected = {"k13", "k6",  "k15", "k4",  "k17", "k2",  "k10",
                                       "k9",  "k19", "k0",  "k12", "k7",  "k14", "k5",
                                       "k16", "k3",  "k18", "k1",  "k11", "k8"};
  EXPECT_EQ(keys_in_order(hash), expected);
}

TEST_F(HashTest, SixKeysInSixBucketsSplit) {
  // Keys chosen so that each lands in its own bucket of 8.
  std::set<int> buckets;
  std::vector<std::string> keys;
  // Tries x0, x1 and so on, keeping a key only if its bucket is new to the set. The mask 7 matches
  // the table's size as long as nothing has been stored yet.
  for (int i = 0; keys.size() < 6; i++) {
    std::string k = "x" + std::to_string(i);
    int b = hash_key(hash, k.data(), static_cast<uint32_t>(k.size())) & 7;
    if (buckets.insert(b).second) keys.push_back(k);
  }
  for (int i = 0; i < 5; i++) put(keys[i]);
  EXPECT_EQ(hash->max, 7);
  // Five used buckets equal split_at and are still allowed; the sixth goes over it and doubles the
  // table from 8 to 16.
  put(keys[5]);
  EXPECT_EQ(hash->max, 15);
  EXPECT_EQ(hash->split_at, 12);
}

TEST_F(HashTest, StoreReplacesAndFetchCreates) {
  EXPECT_EQ(hash_fetch(hash, "none", 4, false), &str_undef);
  EXPECT_EQ(hash->buckets, nullptr) << "fetch without create makes no bucket vector";
  EXPECT_FALSE(hash_store(hash, "k", 1, str_make("1", 0), 0));
  // The result tells whether an existing value was replaced, so the first store of a key gives
  // false and the second true.
  EXPECT_TRUE(hash_store(hash, "k", 1, str_make("2", 0), 0));
  EXPECT_EQ(text_of(hash_fetch(hash, "k", 1, false)), "2");
  STRVAL* made = hash_fetch(hash, "new", 3, true);
  EXPECT_FALSE(str_defined(made));
  // Getting the same pointer again proves that the created value was really put in the table and
  // is not a passing undefined one.
  EXPECT_EQ(hash_fetch(hash, "new", 3, false), made);
  // Without a hash there is nowhere to create an entry, so even a creating fetch gives the shared
  // undefined value.
  EXPECT_EQ(hash_fetch(nullptr, "k", 1, true), &str_undef);
}

TEST_F(HashTest, DeleteKeepsFillExact) {
  // Two keys of one bucket.
  std::vector<std::string> same;
  int bucket = hash_key(hash, "a0", 2) & 7;
  // The search begins with a0 itself, which matches its own bucket, and goes on to the next key
  // that collides with it.
  for (int i = 0; same.size() < 2; i++) {
    std::string k = "a" + std::to_string(i);
    if ((hash_key(hash, k.data(), static_cast<uint32_t>(k.size())) & 7) == bucket)
      same.push_back(k);
  }
  put(same[0], "first");
  put(same[1], "second");
  EXPECT_EQ(hash->fill, 1);
  // New entries go to the head of a chain, so the older key sits behind the newer one. Unlinking
  // it must leave fill alone, since the bucket is still in use.
  STRVAL* old = hash_delete(hash, same[0].data(), static_cast<uint32_t>(same[0].size()));
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(text_of(old), "first");
  EXPECT_TRUE(old->flags & TEMP) << "the old value comes back as a temporary";
  EXPECT_EQ(hash->fill, 1);
  hash_delete(hash, same[1].data(), static_cast<uint32_t>(same[1].size()));
  EXPECT_EQ(hash->fill, 0);
  EXPECT_EQ(hash_delete(hash, "none", 4), nullptr);
}

TEST_F(HashTest, EachVisitsEveryKeyOnceThenStartsOver) {
  for (int i = 0; i < 30; i++) put("e" + std::to_string(i));
  std::vector<std::string> first = keys_in_order(hash);
  EXPECT_EQ(first.size(), 30u);
  EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 30u);
  // keys_in_order ended on none; the next walk starts at the beginning again.
  EXPECT_NE(hash_iter_next(hash), nullptr);
  std::vector<std::string> again;
  // The single step above has moved the iterator, so the walk is restarted before the orders are
  // compared.
  hash_iter_start(hash);
  while (HASHENT* e = hash_iter_next(hash)) again.emplace_back(e->key, e->key_len);
  EXPECT_EQ(again, first);
}

TEST_F(HashTest, DeletingTheCurrentEntryDuringIteration) {
  for (int i = 0; i < 40; i++) put("d" + std::to_string(i));
  std::vector<std::string> expected = keys_in_order(hash);
  std::vector<std::string> seen;
  hash_iter_start(hash);
  while (HASHENT* e = hash_iter_next(hash)) {
    // The key is copied first because the delete frees the entry that owns its bytes.
    std::string key(e->key, e->key_len);
    seen.push_back(key);
    hash_delete(hash, key.data(), static_cast<uint32_t>(key.size()));  // frees e
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(hash->fill, 0);

  // Deleting the current entry and the one after it.
  for (int i = 0; i < 40; i++) put("d" + std::to_string(i));
  // The order is taken afresh: the first filling split the table on its way, while this one may
  // start with more buckets and chain the keys differently.
  expected = keys_in_order(hash);
  seen.clear();
  hash_iter_start(hash);
  // Here i is the position in the expected order. Each round removes entries i and i + 1, so the
  // walk sees 0, 2, 4 and so on, 20 of the 40 keys. It passes only if the iterator holds no
  // pointer to the deleted follower.
  for (size_t i = 0; HASHENT* e = hash_iter_next(hash); i += 2) {
    seen.emplace_back(e->key, e->key_len);
    std::string key(e->key, e->key_len);
    hash_delete(hash, key.data(), static_cast<uint32_t>(key.size()));
    if (i + 1 < expected.size())
      hash_delete(hash, expected[i + 1].data(), static_cast<uint32_t>(expected[i + 1].size()));
  }
  for (size_t i = 0; i < seen.size(); i++) EXPECT_EQ(seen[i], expected[2 * i]);
  EXPECT_EQ(seen.size(), expected.size() / 2);
}

TEST_F(HashTest, ClearEmptiesEveryBucket) {
  for (int i = 0; i < 50; i++) put("c" + std::to_string(i));
  // One step leaves the iterator on a live entry, which the clear then frees.
  hash_iter_start(hash);
  hash_iter_next(hash);
  hash_clear(hash, false);
  EXPECT_EQ(hash->fill, 0);
  // The max field is the last bucket's index, not the bucket count, hence the inclusive bound.
  for (int i = 0; i <= hash->max; i++) EXPECT_EQ(hash->buckets[i], nullptr);
  EXPECT_EQ(hash_iter_next(hash), nullptr) << "the iterator was reset";
  put("after");
  EXPECT_EQ(keys_in_order(hash), std::vector<std::string>{"after"});
}

// The exit test runs in a child process, so the parent's hash stays empty. A vector of 8192
// pointers of 8 bytes takes 65536 bytes, which is 10000 in hexadecimal, the number in the message.
TEST_F(HashTest, BucketVectorStopsAt8192) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 1000000; i++) put("s" + std::to_string(i));
      },
      testing::ExitedWithCode(1), "^Reallocation too large: 10000\n$");
}

// A hash bound to a fresh dbm file in a temporary directory.
class BoundHashTest : public HashTest {
 protected:
  void SetUp() override {
    HashTest::SetUp();
    std::string dir_template = test_files::temp_template("vesk_dbm_");
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    dir = dir_template;
    file = dbm_open(const_cast<char*>((dir + "/db").c_str()), O_RDWR | O_CREAT, 0600);
    ASSERT_NE(file, nullptr);
    hash->dbm = file;
    // The bucket vector is otherwise made on first use, as a plain fetch leaves it null; binding
    // by hand therefore has to supply it, with max + 1 slots.
    if (!hash->buckets) hash->buckets = new_slots<HASHENT>(static_cast<uint32_t>(hash->max) + 1);
  }
  // The cached entries go while the file is still open, and the hash is unbound before the close
  // so that the final hash_free does not meet a closed file. File names differ between dbm
  // libraries, so removing one that is absent is harmless; rmdir needs the directory empty.
  void TearDown() override {
    hash_clear(hash, false);
    hash->dbm = nullptr;
    dbm_close(file);
    for (const char* suffix : {"/db.pag", "/db.dir", "/db"}) std::remove((dir + suffix).c_str());
    rmdir(dir.c_str());
    HashTest::TearDown();
  }
  // Writes straight to the file, bypassing the hash. A failed ASSERT leaves only this helper, not
  // the test that called it.
  void file_put(const std::string& key, const std::string& value) {
    datum k{const_cast<char*>(key.data()), static_cast<int>(key.size())};
    datum v{const_cast<char*>(value.data()), static_cast<int>(value.size())};
    ASSERT_EQ(dbm_store(file, k, v, DBM_REPLACE), 0);
  }
  bool file_has(const std::string& key) {
    datum k{const_cast<char*>(key.data()), static_cast<int>(key.size())};
    return dbm_fetch(file, k).dptr != nullptr;
  }
  std::string dir;
  DBM* file = nullptr;
};

TEST_F(BoundHashTest, FetchReadsThroughAndCaches) {
  file_put("colour", "blue");
  file_put(std::string("n\0l", 3), std::string("x\0y", 3));
  STRVAL* v = hash_fetch(hash, "colour", 6, false);
  EXPECT_EQ(text_of(v), "blue");
  // The same pointer shows that the second fetch was answered from the cache instead of building a
  // new value.
  EXPECT_EQ(hash_fetch(hash, "colour", 6, false), v) << "cached";
  EXPECT_EQ(text_of(hash_fetch(hash, "n\0l", 3, false)), std::string("x\0y", 3));
  EXPECT_EQ(hash_fetch(hash, "absent", 6, false), &str_undef);
}

TEST_F(BoundHashTest, IterationWalksTheFile) {
  std::set<std::string> stored;
  for (int i = 0; i < 10; i++) {
    file_put("key" + std::to_string(i), "value" + std::to_string(i));
    stored.insert("key" + std::to_string(i));
  }
  std::set<std::string> walked;
  hash_iter_start(hash);
  while (HASHENT* e = hash_iter_next(hash)) {
    uint32_t len = 0;
    const char* text = hash_iter_key(e, &len);
    std::string key(text, len);
    walked.insert(key);
    // Keys are "key" plus a digit, so substr(3) leaves the digit: key7 must come with value7.
    EXPECT_EQ(text_of(hash_iter_value(hash, e)), "value" + key.substr(3));
  }
  // The library decides the order of keys in the file, so the test compares sets.
  EXPECT_EQ(walked, stored);
  hash_iter_start(hash);
  hash_iter_next(hash);
  hash_iter_start(hash);  // an interrupted walk releases its entry (the sanitizer build checks)
}

TEST_F(BoundHashTest, DeleteReachesTheFileAndClearEmptiesIt) {
  file_put("never_read", "1");
  // Found as a fetch finds it: the file's value is the answer.
  STRVAL* old = hash_delete(hash, "never_read", 10);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(std::string(old->text, old->length), "1");
  EXPECT_FALSE(file_has("never_read"));
  EXPECT_EQ(hash_delete(hash, "never_read", 10), nullptr);
  for (int i = 0; i < 20; i++) file_put("k" + std::to_string(i), "v");
  // Puts one key in the cache, so the clear has both a cached entry and uncached file records to
  // remove.
  hash_fetch(hash, "k3", 2, false);
  hash_clear(hash, true);
  EXPECT_EQ(dbm_firstkey(file).dptr, nullptr);
  EXPECT_EQ(hash->fill, 0);
}

// The table doubles from 8 to 64 buckets and then stays there. With one entry at most in a bucket,
// 500 stores leave no more than 64 in memory.
TEST_F(BoundHashTest, CacheKeepsOneEntryPerBucketAndStopsDoubling) {
  for (int i = 0; i < 500; i++) put("c" + std::to_string(i));
  EXPECT_EQ(hash->max, 63);
  for (int i = 0; i <= hash->max; i++) {
    if (hash->buckets[i]) {
      EXPECT_EQ(hash->buckets[i]->next, nullptr) << "bucket " << i;
    }
  }
}

}  // namespace
}  // namespace vesk
