// A player killed while it writes its settings leaves either the old file or the new one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "TestFolder.h"

namespace {

TEST(SettingsWrite, KilledAtAnyMomentTheFileIsTheOldOrTheNewOne) {
  TestFolder dir;
  const auto ini = dir / "Tivel.INI";
  // A large value makes each write long enough for kills to land inside it.
  const std::string filler(256 * 1024, 'f');
  ASSERT_TRUE(config::WriteProfileString(ini, "LOGIN", "Memo", filler));
  ASSERT_TRUE(config::WriteProfileString(ini, "SETTING", "Round", "1"));
  std::string one, two;
  ASSERT_TRUE(platform::ReadWholeFile(ini, one));
  ASSERT_TRUE(config::WriteProfileString(ini, "SETTING", "Round", "2"));
  ASSERT_TRUE(platform::ReadWholeFile(ini, two));

  std::mt19937 random(20261213);
  std::uniform_int_distribution<int> moment(0, 4000);  // microseconds into the writing
  int kills = 0, sawOne = 0, sawTwo = 0;
  for (; kills < 200; ++kills) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      // Every other writer starts with the other value, so kills land in writes of both.
      const bool oneFirst = kills % 2 == 0;
      for (;;) {
        config::WriteProfileString(ini, "SETTING", "Round", oneFirst ? "1" : "2");
        config::WriteProfileString(ini, "SETTING", "Round", oneFirst ? "2" : "1");
      }
    }
    ::usleep(static_cast<useconds_t>(moment(random)));
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    std::string now;
    ASSERT_TRUE(platform::ReadWholeFile(ini, now)) << "after kill " << kills;
    if (now == one)
      ++sawOne;
    else if (now == two)
      ++sawTwo;
    else
      FAIL() << "after kill " << kills << " the file holds " << now.size() << " other bytes";
  }
  int leftovers = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    leftovers += entry.path().filename() != "Tivel.INI";
  std::printf("%d kills: %d old, %d new, %d temporary files left by kills mid-write\n", kills,
              sawOne, sawTwo, leftovers);
}

}  // namespace
