// Binding hashes to dbm databases: the order of the open attempts, the read-only fall-back,
// and the bound databases closed by the exit cleanup or when their hash goes.
#include "dbm/binding.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbm/dbmfile.h"
#include "symbols_fixture.h"

namespace vesk {
namespace {

struct Attempt {
  DbmOpenMode how;
  int mode;
};

std::vector<Attempt> attempts;
bool allow_writing = true;

// Records every attempt; unless writing is allowed, only the read-only one reaches the library.
void* recording_opener(const char* name, DbmOpenMode how, int mode) {
  attempts.push_back(Attempt{how, mode});
  if (how != DBM_READ_ONLY && !allow_writing) return nullptr;
  dbm_open_hook = nullptr;
  void* db = dbm_file_open(name, how, mode);
  dbm_open_hook = recording_opener;
  return db;
}

class DbmTest : public SymbolsTest {
 protected:
  void SetUp() override {
    SymbolsTest::SetUp();
    std::string pattern = testing::TempDir() + "vesk_bind_XXXXXX";
    std::vector<char> dir_template(pattern.begin(), pattern.end());
    dir_template.push_back('\0');
    ASSERT_NE(mkdtemp(dir_template.data()), nullptr);
    dir = dir_template.data();
    attempts.clear();
    allow_writing = true;
    dbm_open_hook = recording_opener;
  }
  void TearDown() override {
    dbm_open_hook = nullptr;
    dbm_close_all();
    std::string command = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
  std::string path(const char* name) { return dir + "/" + name; }
  void store(HASH* h, const char* key, const char* value) {
    STRVAL* v = str_make(value, 0);
    hash_store(h, key, static_cast<uint32_t>(std::string(key).size()), v, 0);
    ASSERT_TRUE(dbm_write_through(h, key, static_cast<uint32_t>(std::string(key).size()), v));
  }
  std::string dir;
};

TEST_F(DbmTest, OpenAttemptsGoFromCreatingToReadOnly) {
  HASH* h = hash_new(128);
  allow_writing = false;
  EXPECT_FALSE(dbm_bind(h, path("missing").c_str(), 0640));
  ASSERT_EQ(attempts.size(), 3u);
  EXPECT_EQ(attempts[0].how, DBM_CREATE);
  EXPECT_EQ(attempts[0].mode, 0640);
  EXPECT_EQ(attempts[1].how, DBM_READ_WRITE);
  EXPECT_EQ(attempts[2].how, DBM_READ_ONLY);
  EXPECT_EQ(h->dbm, nullptr);
  attempts.clear();
  EXPECT_FALSE(dbm_bind(h, path("missing").c_str(), -1));
  ASSERT_EQ(attempts.size(), 2u) << "a negative mode never tries to create";
  EXPECT_EQ(attempts[0].how, DBM_READ_WRITE);
  EXPECT_EQ(attempts[1].how, DBM_READ_ONLY);
  EXPECT_EQ(interp.dbm.count, 0);
  hash_free(h, false);
}

TEST_F(DbmTest, ReadOnlyFallBackRefusesEveryStoreAndKeepsTheFile) {
  HASH* h = hash_new(128);
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  store(h, "k", "original");
  dbm_unbind(h);
  allow_writing = false;
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  EXPECT_TRUE(h->dbm_read_only);
  STRVAL* v = hash_fetch(h, "k", 1, false);
  EXPECT_EQ(text_of(v), "original");
  STRVAL* changed = str_make("changed", 0);
  EXPECT_EQ(fatal_message([&] { dbm_write_through(h, "k", 1, changed); }),
            "No write permission to dbm file.\n");
  EXPECT_EQ(fatal_message([&] { hash_clear(h, true); }), "No write permission to dbm file.\n");
  str_release(changed);
  dbm_unbind(h);
  allow_writing = true;
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  EXPECT_FALSE(h->dbm_read_only) << "a new binding forgets the fall-back";
  EXPECT_EQ(text_of(hash_fetch(h, "k", 1, false)), "original");
  hash_free(h, false);
}

// The library refuses a store to a database opened for reading without a dependable errno:
// when the binding does not know it is read-only, the failure is only a warning.
TEST_F(DbmTest, AStoreTheLibraryRefusesWarnsWithItsAnswer) {
  HASH* h = hash_new(128);
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  dbm_unbind(h);
  allow_writing = false;
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  h->dbm_read_only = false;
  STRVAL* v = str_make("value", 0);
  testing::internal::CaptureStderr();
  bool stored = dbm_write_through(h, "key", 3, v);
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(stored);
  EXPECT_EQ(message.rfind("dbm store returned ", 0), 0u) << message;
  EXPECT_NE(message.find(", key \"key\".\n"), std::string::npos) << message;
  str_release(v);
  hash_free(h, false);
}

TEST_F(DbmTest, ExitCleanupClosesEveryBoundDatabase) {
  HASH* a = hash_new(128);
  HASH* b = hash_new(128);
  ASSERT_TRUE(dbm_bind(a, path("a").c_str(), 0600));
  ASSERT_TRUE(dbm_bind(b, path("b").c_str(), 0600));
  EXPECT_EQ(interp.dbm.count, 2);
  for (int i = 0; i < 300; i++) store(a, ("k" + std::to_string(i)).c_str(), "value");
  store(b, "only", "one");
  dbm_close_all();
  EXPECT_EQ(interp.dbm.count, 0);
  EXPECT_EQ(a->dbm, nullptr);
  EXPECT_EQ(b->dbm, nullptr);
  // Each file opens again on its own, with its records.
  ASSERT_TRUE(dbm_bind(a, path("a").c_str(), -1));
  EXPECT_EQ(text_of(hash_fetch(a, "k299", 4, false)), "value");
  ASSERT_TRUE(dbm_bind(b, path("b").c_str(), -1));
  EXPECT_EQ(text_of(hash_fetch(b, "only", 4, false)), "one");
  hash_free(a, false);
  hash_free(b, false);
  EXPECT_EQ(interp.dbm.count, 0) << "a freed hash leaves the list of bound hashes";
}

TEST_F(DbmTest, RebindingClosesTheFirstDatabase) {
  HASH* h = hash_new(128);
  ASSERT_TRUE(dbm_bind(h, path("first").c_str(), 0600));
  store(h, "which", "first");
  ASSERT_TRUE(dbm_bind(h, path("second").c_str(), 0600));
  EXPECT_EQ(interp.dbm.count, 1);
  EXPECT_EQ(hash_fetch(h, "which", 5, false), &str_undef);
  hash_free(h, false);
}

TEST_F(DbmTest, UnbindingAnUnboundHashWarnsOnlyUnderW) {
  HASH* h = hash_new(128);
  testing::internal::CaptureStderr();
  dbm_unbind(h);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  interp.settings.warnings = true;
  testing::internal::CaptureStderr();
  dbm_unbind(h);
  dbm_unbind(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Close on unopened dbm file.\nClose on unopened dbm file.\n");
  interp.settings.warnings = false;
  EXPECT_FALSE(dbm_write_through(h, "k", 1, &str_undef));
  EXPECT_FALSE(dbm_write_through(nullptr, "k", 1, &str_undef));
  EXPECT_FALSE(dbm_bind(nullptr, path("x").c_str(), 0600));
  hash_free(h, false);
}

TEST_F(DbmTest, AForkedChildDoesNotCloseTheParentsDatabases) {
  HASH* h = hash_new(128);
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), 0600));
  store(h, "k", "parent");
  void* db = h->dbm;
  interp.dbm.bound[0].pid = static_cast<long>(getpid()) + 1;  // as seen from a child
  dbm_close_all();
  EXPECT_EQ(h->dbm, nullptr);
  EXPECT_EQ(interp.dbm.count, 0);
  dbm_file_close(db);  // the parent's own close
  ASSERT_TRUE(dbm_bind(h, path("db").c_str(), -1));
  EXPECT_EQ(text_of(hash_fetch(h, "k", 1, false)), "parent");
  hash_free(h, false);
}

// A key longer than any value can hold, written by another program, ends the process with
// the allocator's message; the exit cleanup then closes the database without freeing any of
// the walk's keys twice.
TEST_F(DbmTest, AnOverlongKeyInTheFileEndsTheProcessCleanly) {
  HASH* h = hash_new(128);
  ASSERT_TRUE(dbm_bind(h, path("big").c_str(), 0600));
  std::string key(70000, 'k');
  ASSERT_EQ(dbm_file_store(h->dbm, key.data(), static_cast<uint32_t>(key.size()), "v", 1), 0);
  // Short keys around it, so that the walk holds a key copy when it reaches the long one.
  for (int i = 0; i < 20; i++) {
    std::string k = "short" + std::to_string(i);
    ASSERT_EQ(dbm_file_store(h->dbm, k.data(), static_cast<uint32_t>(k.size()), "v", 1), 0);
  }
  EXPECT_EXIT(
      {
        // The death test runs in a child: the database becomes the child's own to close.
        interp.dbm.bound[0].pid = static_cast<long>(getpid());
        hash_iter_start(h);
        while (hash_iter_next(h)) {
        }
        std::exit(0);
      },
      testing::ExitedWithCode(1), "Allocation too large: 11171");
  hash_free(h, false);
}

}  // namespace
}  // namespace vesk
