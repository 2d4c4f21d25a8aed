// Stored settings on SQLite.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/Log.h"
#include "platform/store/SqliteStore.h"
#include "support/World.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own and a database path in it; the file itself does not
// exist until a test creates it.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("gw_store_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids get reused, and an old settings.db or .corrupt-1 from an interrupted run would
    // change the results.
    fs::remove_all(dir);
    fs::create_directories(dir);
    path = (dir / "settings.db").string();
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
  std::string path;
  World world;  // for the log
};

TEST_F(Store, ValuesDefaultsKeysAndDeleteAll) {
  // SQLite's name for a database held in memory, so this test touches no file.
  auto s = SqliteStore::Open(":memory:");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetInt("playerMoney", -1), -1);
  EXPECT_FALSE(s->HasKey("playerMoney"));
  s->SetInt("playerMoney", 250);
  s->SetString("car0", "True");
  EXPECT_EQ(s->GetInt("playerMoney", -1), 250);
  EXPECT_EQ(s->GetString("car0", "false"), "True");
  EXPECT_TRUE(s->HasKey("car0"));
  // Keys are data, never SQL: quotes and statements are just characters of a key.
  std::string evil = "x'); DROP TABLE prefs; --";
  s->SetInt(evil, 3);
  EXPECT_EQ(s->GetInt(evil, 0), 3);
  // The earlier value is still there, so the table outlived the odd key.
  EXPECT_EQ(s->GetInt("playerMoney", -1), 250);
  s->SetString("uni", "分数: 10");
  EXPECT_EQ(s->GetString("uni", ""), "分数: 10");
  s->DeleteAll();
  EXPECT_FALSE(s->HasKey("car0"));
  EXPECT_EQ(s->GetInt("playerMoney", -1), -1);
}

TEST_F(Store, PersistsAcrossOpens) {
  {
    // The inner block destroys this store before the second one opens, so the value has to come
    // from the file.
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
  EXPECT_TRUE(fs::exists(path + ".corrupt-1"));
  EXPECT_EQ(cap.ErrorCount(), 1);
  EXPECT_TRUE(cap.Contains(path));
  EXPECT_TRUE(cap.Contains(path + ".corrupt-1"));
  EXPECT_EQ(s->GetInt("s", 0), 0);
  // The replacement must be a working store, not just one that returns defaults.
  s->SetInt("s", 5);
  EXPECT_EQ(s->GetInt("s", 0), 5);
  // The set-aside file is kept as it was.
  std::ifstream in(path + ".corrupt-1");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text.substr(0, 11), "this is not");
}

// A child process stores rising numbers and reports each through a pipe once SetInt has returned.
// The parent kills it after 300 reports and checks that no reported value is lost.
TEST_F(Store, ValueWrittenJustBeforeSigkillSurvives) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    close(fds[0]);
    auto s = SqliteStore::Open(path);
    for (int i = 1;; ++i) {
      s->SetInt("counter", i);
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
    }
  }
  // While the parent held this end open, its read would never see end of file if the child died
  // early.
  close(fds[1]);
  int acked = 0, v = 0;
  while (acked < 300 && read(fds[0], &v, sizeof v) == sizeof v) acked = v;
  // SIGKILL cannot be caught, so no destructor or final flush runs in the child.
  kill(pid, SIGKILL);
  int status = 0;
  // Waits until the child is gone, and its file locks with it, before the database is reopened.
  waitpid(pid, &status, 0);
  close(fds[0]);
  auto s = SqliteStore::Open(path);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->setAsidePath(), "");
  // The child may run ahead of the reports: with 300 read and 304 stored, 304 is correct.
  EXPECT_GE(s->GetInt("counter", 0), acked);
}

}  // namespace
}  // namespace gw::testing
