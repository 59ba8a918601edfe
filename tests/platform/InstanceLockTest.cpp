#include "InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <fstream>
#include <thread>

#include "EnvGuard.h"
#include "InstanceChannel.h"
#include "PlatformTestApp.h"
#include "TestFolder.h"

namespace {

// Starts a process that takes the lock, reports through a pipe and then waits to be killed.
pid_t StartHolder(const std::filesystem::path& folder, bool& locked) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    platform::InstanceLock lock("TIVEL_ONCE_MUTEX", folder);
    char result = lock.TryAcquire() ? '1' : '0';
    [[maybe_unused]] ssize_t n = write(fds[1], &result, 1);
    for (;;) pause();
  }
  close(fds[1]);
  char result = '0';
  locked = read(fds[0], &result, 1) == 1 && result == '1';
  close(fds[0]);
  return child;
}

TEST(InstanceLock, SecondProcessIsRefusedUntilTheHolderIsKilled) {
  TestFolder dir;
  bool childLocked = false;
  pid_t child = StartHolder(dir.Path(), childLocked);
  ASSERT_GT(child, 0);
  ASSERT_TRUE(childLocked);

  platform::InstanceLock lock("TIVEL_ONCE_MUTEX", dir.Path());
  EXPECT_FALSE(lock.TryAcquire());

  // kill -9 gives the holder no chance to clean up; the kernel still drops the lock.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(lock.TryAcquire());
  EXPECT_TRUE(lock.Held());

  bool secondLocked = true;
  pid_t second = StartHolder(dir.Path(), secondLocked);
  EXPECT_FALSE(secondLocked);
  kill(second, SIGKILL);
  waitpid(second, nullptr, 0);
}

TEST(InstanceLock, ReleaseLetsTheNextOneIn) {
  TestFolder dir;
  platform::InstanceLock first("L", dir.Path());
  platform::InstanceLock second("L", dir.Path());
  ASSERT_TRUE(first.TryAcquire());
  EXPECT_FALSE(second.TryAcquire());
  first.Release();
  EXPECT_TRUE(second.TryAcquire());
}

TEST(InstanceLock, UnusableFolderIsNotALockAndSaysWhy) {
  TestFolder dir;
  platform::InstanceLock lock("L", dir / "missing");
  EXPECT_EQ(lock.Acquire(), platform::InstanceLock::Result::Unusable);
  EXPECT_FALSE(lock.Held());
  EXPECT_NE(lock.Error().find((dir / "missing" / "L").string()), std::string::npos) << lock.Error();
  EXPECT_NE(lock.Error().find("No such file"), std::string::npos) << lock.Error();

  platform::InstanceLock held("L", dir.Path());
  ASSERT_EQ(held.Acquire(), platform::InstanceLock::Result::Acquired);
  platform::InstanceLock other("L", dir.Path());
  EXPECT_EQ(other.Acquire(), platform::InstanceLock::Result::Busy);
  EXPECT_TRUE(other.Error().empty());
}

TEST(InstanceLock, WithoutARuntimeFolderEachUserHasALockOfTheirOwn) {
  TestFolder runtime;
  TestFolder temp;
  EnvGuard env;
  env.Set("XDG_RUNTIME_DIR", runtime.Path().c_str());
  env.Set("TMPDIR", temp.Path().c_str());
  EXPECT_EQ(platform::InstanceLock("TIVEL_ONCE_MUTEX").Path(), runtime / "TIVEL_ONCE_MUTEX");

  env.Set("XDG_RUNTIME_DIR", nullptr);
  platform::InstanceLock lock("TIVEL_ONCE_MUTEX");
  EXPECT_EQ(lock.Path(), temp / ("TIVEL_ONCE_MUTEX-" + std::to_string(getuid())));
  // Whoever holds the shared temp folder's plain name (another user's old lock) blocks no one.
  bool otherLocked = false;
  pid_t other = StartHolder(temp.Path(), otherLocked);
  ASSERT_GT(other, 0);
  ASSERT_TRUE(otherLocked);
  EXPECT_TRUE(lock.TryAcquire());
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

// A second start's request reaches the running instance's handler; the asker hears back.
TEST(InstanceChannel, ASecondStartsRequestReachesTheHolder) {
  PlatformTestApp();
  TestFolder dir;
  const auto socket = platform::InstanceChannel::BesideLock(dir / "TIVEL_ONCE_MUTEX");
  EXPECT_EQ(socket, dir / "TIVEL_ONCE_MUTEX.socket");
  EXPECT_FALSE(platform::InstanceChannel::AskToShow(socket, 2000)) << "nobody listens yet";

  // A socket left behind by a holder that was killed does not stop the next one.
  { std::ofstream(socket.string()) << "stale"; }
  platform::InstanceChannel channel(socket);
  int requests = 0;
  channel.onShowRequest = [&] { ++requests; };
  ASSERT_TRUE(channel.Listen());
  using std::filesystem::perms;
  EXPECT_EQ(std::filesystem::status(socket).permissions() & (perms::group_all | perms::others_all),
            perms::none)
      << "only the user's own processes may knock";

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round);
    std::atomic<int> answered{-1};
    // The asker blocks, as the second start does; the holder answers from its event loop.
    std::thread asker([&] { answered = platform::InstanceChannel::AskToShow(socket, 20000); });
    QElapsedTimer clock;
    clock.start();
    while ((answered < 0 || requests < round) && clock.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    asker.join();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(requests, round);
  }
}

}  // namespace
