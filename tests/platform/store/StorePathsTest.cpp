// The store at damaged and odd paths. Only a regular file that SQLite finds is not a database or
// is damaged is set aside; everything else is left exactly as it was and the run keeps its
// settings in memory, with one warning. Nothing here may crash or throw.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <map>

#include "StoreFixture.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

namespace fs = std::filesystem;

enum class Outcome { Opened, SetAside, InMemory };

// Names, kinds and sizes of everything in a folder: what "left untouched" compares.
std::map<std::string, std::pair<int, std::uintmax_t>> Listing(const fs::path& dir) {
  std::map<std::string, std::pair<int, std::uintmax_t>> out;
  std::error_code ec;
  for (auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied, ec)) {
    auto st = e.symlink_status(ec);
    std::uintmax_t size = st.type() == fs::file_type::regular ? e.file_size(ec) : 0;
    out[e.path().string()] = {static_cast<int>(st.type()), size};
  }
  return out;
}

// A good store with a value in it, closed; many pages, so that a cut through it damages pages.
void MakeGoodStore(const std::string& path) {
  auto s = SqliteStore::Open(path);
  ASSERT_TRUE(s->saving());
  s->SetInt("s", 42);
  for (int i = 0; i < 200; ++i) s->SetString("filler" + std::to_string(i), std::string(100, 'x'));
}

bool Root() { return ::geteuid() == 0; }

class StorePaths : public StoreTest {
 public:
  // Another process that opens the store in exclusive locking mode and holds it until killed.
  pid_t HoldLocked() {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      sqlite3* db = nullptr;
      sqlite3_open(path.c_str(), &db);
      sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET ival = 43 WHERE key = 's';",
                   nullptr, nullptr, nullptr);
      char ok = 1;
      if (write(fds[1], &ok, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(fds[1]);
    char ok = 0;
    if (read(fds[0], &ok, 1) != 1) ok = 0;
    close(fds[0]);
    return pid;
  }
};

TEST_F(StorePaths, DamagedAndOddPaths) {
  struct Case {
    const char* name;
    std::function<std::string(StorePaths&)> make;  // returns the store path, or a reason to skip
    Outcome outcome;
    const char* says;  // in the warning or error line
  };
  pid_t holder = -1;
  const Case cases[] = {
      {"a directory", [](StorePaths& t) { fs::create_directory(t.path); return t.path; }, Outcome::InMemory,
       "is a folder, not a settings file"},
      {"a FIFO", [](StorePaths& t) { ::mkfifo(t.path.c_str(), 0644); return t.path; }, Outcome::InMemory,
       "is a pipe (FIFO)"},
      {"a device node",
       [](StorePaths& t) {
         // The null device's numbers, made in our own folder: never the system's /dev/null.
         if (::mknod(t.path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return std::string("skip: mknod needs root");
         return t.path;
       },
       Outcome::InMemory, "is a character device"},
      {"locked by another process",
       [&holder](StorePaths& t) {
         MakeGoodStore(t.path);
         holder = t.HoldLocked();
         return t.path;
       },
       Outcome::InMemory, "is in use by another process"},
      {"a read-only file",
       [](StorePaths& t) {
         if (Root()) return std::string("skip: root writes read-only files");
         MakeGoodStore(t.path);
         fs::permissions(t.path, fs::perms::owner_read);
         return t.path;
       },
       Outcome::InMemory, "read-only"},
      {"a read-only folder",
       [](StorePaths& t) {
         if (Root()) return std::string("skip: root writes into read-only folders");
         fs::create_directory(t.dir / "ro");
         fs::permissions(t.dir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
         return (t.dir / "ro" / "settings.db").string();
       },
       Outcome::InMemory, "cannot be opened"},
      {"a parent that cannot be searched",
       [](StorePaths& t) {
         if (Root()) return std::string("skip: root searches any folder");
         fs::create_directory(t.dir / "locked");
         fs::permissions(t.dir / "locked", fs::perms::none);
         return (t.dir / "locked" / "settings.db").string();
       },
       Outcome::InMemory, "Permission denied"},
      {"a parent that is a file",
       [](StorePaths& t) {
         std::ofstream(t.dir / "file") << "x";
         return (t.dir / "file" / "settings.db").string();
       },
       Outcome::InMemory, "Not a directory"},
      // A kernel folder: exists, refuses new files whoever asks (root included).
      {"a path under /proc", [](StorePaths&) { return std::string("/proc/self/gw-settings.db"); }, Outcome::InMemory,
       "cannot be opened"},
      {"missing parents", [](StorePaths& t) { return (t.dir / "a" / "b" / "settings.db").string(); }, Outcome::Opened,
       ""},
      {"truncated",
       [](StorePaths& t) {
         MakeGoodStore(t.path);
         fs::resize_file(t.path, fs::file_size(t.path) / 2);
         return t.path;
       },
       Outcome::SetAside, "were damaged"},
      {"a garbled header",
       [](StorePaths& t) {
         MakeGoodStore(t.path);
         std::fstream f(t.path, std::ios::in | std::ios::out | std::ios::binary);
         f.write("garbage garbage!", 16);
         return t.path;
       },
       Outcome::SetAside, "were damaged"},
      // SQLite checks each WAL frame's checksum and ignores a log that is not its own.
      {"a garbage WAL",
       [](StorePaths& t) {
         MakeGoodStore(t.path);
         std::ofstream(t.path + "-wal", std::ios::binary) << std::string(8192, '\x5a');
         return t.path;
       },
       Outcome::Opened, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    holder = -1;
    std::string at = c.make(*this);
    if (at.rfind("skip:", 0) == 0) {
      std::cout << "[ SKIPPED  ] " << c.name << ": " << at.substr(6) << "\n";
      continue;
    }
    auto before = Listing(dir);
    LogCapture cap;
    Log::SetQuiet(true);
    std::unique_ptr<SqliteStore> s;
    ASSERT_NO_THROW(s = SqliteStore::Open(at));
    Log::SetQuiet(false);
    ASSERT_NE(s, nullptr);
    // Whatever happened, the run has working settings.
    EXPECT_TRUE(s->SetInt("probe", 7));
    EXPECT_EQ(s->GetInt("probe", 0), 7);
    switch (c.outcome) {
      case Outcome::Opened:
        EXPECT_EQ(s->state(), SqliteStore::State::Saving) << s->problem();
        EXPECT_EQ(cap.lines().size(), 0u);
        if (fs::exists(dir / "settings.db")) {
          EXPECT_EQ(s->GetInt("s", 0), 42);
        }
        break;
      case Outcome::SetAside:
        world.ExpectErrors({"were damaged; moved them to"});
        EXPECT_EQ(s->state(), SqliteStore::State::Saving);
        EXPECT_EQ(s->setAsidePath(), at + ".corrupt-1");
        EXPECT_TRUE(fs::exists(at + ".corrupt-1"));
        EXPECT_EQ(Count(cap, LogLevel::Error), 1);
        break;
      case Outcome::InMemory:
        EXPECT_EQ(s->state(), SqliteStore::State::InMemory);
        EXPECT_FALSE(s->saving());
        EXPECT_EQ(s->setAsidePath(), "");
        EXPECT_EQ(Count(cap, LogLevel::Warn), 1);
        EXPECT_EQ(Count(cap, LogLevel::Error), 0);
        EXPECT_NE(s->problem().find(c.says), std::string::npos) << s->problem();
        EXPECT_EQ(Listing(dir), before) << "the store touched what it does not own";
        break;
    }
    if (*c.says) {
      EXPECT_TRUE(cap.Contains(c.says)) << (cap.lines().empty() ? "" : cap.lines()[0].text);
    }
    if (!cap.lines().empty()) {
      EXPECT_TRUE(cap.Contains(at));
    }
    s.reset();
    if (holder > 0) {
      kill(holder, SIGKILL);
      waitpid(holder, nullptr, 0);
      // The holder's store is still whole: its uncommitted change is gone, the value is not.
      EXPECT_EQ(SqliteStore::Open(at)->GetInt("s", 0), 42);
    }
  }
}

}  // namespace
}  // namespace gw::testing
