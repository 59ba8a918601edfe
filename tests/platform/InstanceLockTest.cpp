#include "InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

TEST(InstanceLock, UnusableFolderIsNotALock) {
  TestFolder dir;
  platform::InstanceLock lock("L", dir / "missing");
  EXPECT_FALSE(lock.TryAcquire());
  EXPECT_FALSE(lock.Held());
}

}  // namespace
