// Stored settings on SQLite: values, persistence, damaged files, and writes that fail.
#include <sqlite3.h>

#include <fstream>

#include "StoreFixture.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

using Store = StoreTest;

TEST_F(Store, ValuesDefaultsKeysAndDeleteAll) {
  auto s = SqliteStore::Open(":memory:");
  ASSERT_NE(s, nullptr);
  EXPECT_TRUE(s->saving());
  EXPECT_EQ(s->GetInt("playerMoney", -1), -1);
  EXPECT_FALSE(s->HasKey("playerMoney"));
  EXPECT_TRUE(s->SetInt("playerMoney", 250));
  EXPECT_TRUE(s->SetString("car0", "True"));
  EXPECT_EQ(s->GetInt("playerMoney", -1), 250);
  EXPECT_EQ(s->GetString("car0", "false"), "True");
  EXPECT_TRUE(s->HasKey("car0"));
  // Keys are data, never SQL: quotes and statements are just characters of a key.
  std::string evil = "x'); DROP TABLE prefs; --";
  s->SetInt(evil, 3);
  EXPECT_EQ(s->GetInt(evil, 0), 3);
  EXPECT_EQ(s->GetInt("playerMoney", -1), 250);
  s->SetString("uni", "分数: 10");
  EXPECT_EQ(s->GetString("uni", ""), "分数: 10");
  EXPECT_TRUE(s->DeleteKey("uni"));
  EXPECT_FALSE(s->HasKey("uni"));
  EXPECT_TRUE(s->DeleteAll());
  EXPECT_FALSE(s->HasKey("car0"));
  EXPECT_EQ(s->GetInt("playerMoney", -1), -1);
}

TEST_F(Store, PersistsAcrossOpens) {
  {
    auto s = SqliteStore::Open(path);
    s->SetInt("s", 120);
  }
  auto s = SqliteStore::Open(path);
  EXPECT_EQ(s->GetInt("s", 0), 120);
}

TEST_F(Store, DamagedFileIsSetAsideAndTheGameStartsFromDefaults) {
  world.ExpectErrors({"were damaged; moved them to"});
  std::ofstream(path) << "this is not a database, just some text that happens to be here";
  LogCapture cap;
  Log::SetQuiet(true);
  auto s = SqliteStore::Open(path);
  Log::SetQuiet(false);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->setAsidePath(), path + ".corrupt-1");
  EXPECT_EQ(s->state(), SqliteStore::State::Saving);
  EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
  EXPECT_EQ(cap.ErrorCount(), 1);
  EXPECT_TRUE(cap.Contains(path));
  EXPECT_TRUE(cap.Contains(path + ".corrupt-1"));
  EXPECT_EQ(s->GetInt("s", 0), 0);
  s->SetInt("s", 5);
  EXPECT_EQ(s->GetInt("s", 0), 5);
  // The set-aside file is kept as it was.
  std::ifstream in(path + ".corrupt-1");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 11), "this is not");
}

// A disk that stops taking writes (here: another connection holds the write lock past the busy
// wait) fails every write. Each says so; the log has the first failure and then one line a
// minute; the store's state tells the start screen; a write that commits again clears it.
TEST_F(Store, FailedWritesReachTheCallerAndTheLogOnceAMinute) {
  world.ExpectErrors({"cannot write"});
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s->SetInt("s", 1));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  LogCapture cap;
  Log::SetQuiet(true);
  EXPECT_FALSE(s->SetInt("s", 2));
  EXPECT_FALSE(s->saving());
  EXPECT_EQ(s->state(), SqliteStore::State::WriteFailing);
  EXPECT_FALSE(s->SetString("cgl", "zh"));
  EXPECT_EQ(cap.ErrorCount(), 1);
  EXPECT_TRUE(cap.Contains("cannot write \"s\""));
  world.RunSeconds(SqliteStore::kFailureLogInterval + 1);
  EXPECT_FALSE(s->DeleteAll());
  EXPECT_EQ(cap.ErrorCount(), 2);
  EXPECT_TRUE(cap.Contains("(2 writes failed)"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(s->SetInt("s", 3));
  Log::SetQuiet(false);
  EXPECT_TRUE(s->saving());
  EXPECT_TRUE(cap.Contains("are being saved again"));
  EXPECT_EQ(SqliteStore::Open(path)->GetInt("s", 0), 3);
}

}  // namespace
}  // namespace gw::testing
