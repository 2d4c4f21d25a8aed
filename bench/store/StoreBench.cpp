// What a committed write of the stored settings costs (WAL, synchronous=FULL: on the disk when it
// returns) beside the same write with synchronous=NORMAL, which a power cut can lose.
//   bench_store   (the folder is $TMPDIR or /tmp: measure on the disk the game will use)
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/store/SqliteStore.h"
#include "support/World.h"

namespace gw {
namespace {

std::string BenchPath(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("gw_bench_store_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

void BM_StoreWriteFull(benchmark::State& state) {
  testing::World world;
  std::string path = BenchPath("full.db");
  auto store = SqliteStore::Open(path);
  int i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(store->SetInt("s", ++i));
  store.reset();
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_StoreWriteFull)->Unit(benchmark::kMicrosecond);

// The floor: the same upsert on a bare connection with synchronous=NORMAL.
void BM_SqliteWriteNormal(benchmark::State& state) {
  std::string path = BenchPath("normal.db");
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db,
               "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;"
               "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT);",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO prefs(key, ival, sval) VALUES('s', ?1, NULL) "
                     "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval",
                     -1, &st, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_bind_int(st, 1, ++i);
    benchmark::DoNotOptimize(sqlite3_step(st));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}
BENCHMARK(BM_SqliteWriteNormal)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gw

BENCHMARK_MAIN();
