// A process killed while it writes the stored settings: a hundred times, at a different moment
// each time. No write that was acknowledged may be lost, and the store must open afterwards.
#include <signal.h>
#include <sys/wait.h>

#include "StoreFixture.h"
#include "platform/store/SqliteStore.h"

namespace gw::testing {
namespace {

TEST_F(StoreTest, NoAcknowledgedWriteIsLostToSigkill) {
  constexpr int kTrials = 100;
  int lastAcked = 0;
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      auto s = SqliteStore::Open(path);
      // Counting on from what the last trial left: every trial both reads and writes the file.
      for (int i = s->GetInt("counter", 0) + 1;; ++i) {
        if (!s->SetInt("counter", i) || !s->SetString("text", std::to_string(i))) _exit(2);
        if (write(fds[1], &i, sizeof i) != sizeof i) _exit(1);
      }
    }
    close(fds[1]);
    // Kill after 1 to 97 acknowledged pairs of writes, so the signal lands all over the cycle.
    const int wanted = 1 + (trial * 37) % 97;
    int acked = 0, v = 0, got = 0;
    while (got < wanted && read(fds[0], &v, sizeof v) == sizeof v) {
      acked = v;
      ++got;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // Acknowledgements the writer sent before it died and we had not read yet count too.
    while (read(fds[0], &v, sizeof v) == sizeof v) acked = v;
    close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped by itself: " << status;
    ASSERT_GT(acked, lastAcked);
    LogCapture cap;
    auto s = SqliteStore::Open(path);
    ASSERT_EQ(s->state(), SqliteStore::State::Saving) << s->problem();
    EXPECT_EQ(s->setAsidePath(), "");
    EXPECT_EQ(cap.lines().size(), 0u);
    int counter = s->GetInt("counter", 0);
    int text = std::stoi(s->GetString("text", "0"));
    // The write being made when the signal came may or may not have landed; none before it.
    EXPECT_GE(counter, acked);
    EXPECT_LE(counter, acked + 1);
    EXPECT_GE(text, acked);
    EXPECT_LE(text, counter);
    lastAcked = counter;
  }
}

}  // namespace
}  // namespace gw::testing
