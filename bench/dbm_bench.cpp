// Storing and then reading 8,000 keys through a hash bound to a dbm database, the way a
// script's assignments and reads reach it: the cache store plus the write-through, then
// fetches of keys that are not cached. bench/dbm_compare.sh times the same work as scripts,
// against Python's gdbm module.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbm/binding.h"
#include "values/hash.h"
#include "values/strval.h"

namespace vesk {
namespace {

constexpr int KEYS = 8000;

struct Scratch {
  std::string dir;
  Scratch() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vesk_dbm_bench_XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) dir = buffer.data();
  }
  ~Scratch() {
    for (const char* suffix : {"/db.pag", "/db.dir"}) std::remove((dir + suffix).c_str());
    rmdir(dir.c_str());
  }
};

void store_keys(HASH* h, const std::vector<std::string>& keys) {
  for (int i = 0; i < KEYS; i++) {
    const std::string& k = keys[static_cast<size_t>(i)];
    uint32_t len = static_cast<uint32_t>(k.size());
    STRVAL* v = str_make_num(i);
    hash_store(h, k.data(), len, v, 0);
    dbm_write_through(h, k.data(), len, v);
  }
}

size_t read_keys(HASH* h, const std::vector<std::string>& keys) {
  size_t total = 0;
  for (const std::string& k : keys)
    total += str_length(hash_fetch(h, k.data(), static_cast<uint32_t>(k.size()), false));
  return total;
}

void BM_BoundHashStoreThenRead(benchmark::State& state) {
  Scratch scratch;
  if (scratch.dir.empty()) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::string name = scratch.dir + "/db";
  std::vector<std::string> keys;
  for (int i = 0; i < KEYS; i++) keys.push_back("key" + std::to_string(i));
  HASH* h = hash_new(128);
  for (auto _ : state) {
    std::remove((name + ".pag").c_str());
    std::remove((name + ".dir").c_str());
    dbm_bind(h, name.c_str(), 0600);
    store_keys(h, keys);
    dbm_unbind(h);
    dbm_bind(h, name.c_str(), -1);
    benchmark::DoNotOptimize(read_keys(h, keys));
    dbm_unbind(h);
    temps_free_to(-1);
  }
  hash_free(h, false);
  state.SetItemsProcessed(state.iterations() * KEYS * 2);
}
BENCHMARK(BM_BoundHashStoreThenRead)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vesk

BENCHMARK_MAIN();
