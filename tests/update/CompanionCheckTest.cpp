// The start-up's companion check, seen from outside: the real `tivel` runs with a private
// program folder and the studio as its update server.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "AutoUpdate.h"
#include "ProgramFiles.h"
#include "ProgramPaths.h"
#include "StudioSuite.h"
#include "VersionFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once the process has installed its handler for SIGTERM (first thing it does): from
// then on a SIGTERM waits until the start-up is through, which either hands over (status 0)
// or ends in the orderly exit (status 1).
bool HandlesTermination(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) == 0) {
      const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
      return (mask >> (SIGTERM - 1)) & 1;
    }
  }
  return false;
}

// Polls `done` every 10 ms for at most `limit`.
template <typename Condition>
bool WaitFor(Condition done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

enum class Companion { Missing, Empty, Old, Current };

// What the companion file holds after the check.
enum class After { Unchanged, Built, NotCurrent };

struct Case {
  const char* name;
  Companion companion;
  std::vector<std::string> arguments;
  const char* updateServerMode;  // how the studio's update download answers
  bool downloads;                // the player asked the update server
  After after;
  // What the program folder's player was started with by a companion ("/start\n" from the
  // built one, "old\n" from the old one), or nullptr when no companion ran.
  const char* started;
};

class CompanionCheckTest : public StudioSuite<::testing::TestWithParam<Case>> {
 protected:
  void SetUp() override {
    StudioSuite::SetUp();
    m_program = s_studio->NewTempFolder(GetParam().name);
    // The player the companion starts: it only records its arguments.
    const fs::path player = m_program / "tivel";
    std::ofstream(player) << "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n";
    fs::permissions(player, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  }

  fs::path CompanionFile() const { return m_program / "tivelplayer2"; }

  // Runs the real player with this folder as its program folder. Its exit status: 0 when it
  // handed over and ended at start-up; otherwise it went on, and it is asked to exit as the
  // desktop would ask it (its orderly exit ends with status 1).
  std::optional<int> RunPlayer(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{(BuildProgramDir() / "tivel").string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const pid_t pid =
        StartProgramForTest(argv, {{"TIVEL_PROGRAM_DIR", m_program.string()},
                                   {"TIVEL_BROADCASTER", s_studio->BroadcasterIni().string()}});
    if (pid == 0) return std::nullopt;
    int status = 0;
    bool ended = false;
    const bool settled = WaitFor(
        [&] {
          ended = waitpid(pid, &status, WNOHANG) == pid;
          return ended || HandlesTermination(pid);
        },
        60s);
    if (!ended) {
      kill(pid, settled ? SIGTERM : SIGKILL);
      waitpid(pid, &status, 0);
    }
    if (!settled || !WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
  }

  fs::path m_program;
};

TEST_P(CompanionCheckTest, KeepsTheCompanionCurrentAndHandsOverUnlessStartedWithTheFlag) {
  const Case& c = GetParam();
  // The old companion is a runnable script that says so; its record follows its last line.
  const std::string oldScript = "#!/bin/sh\necho old > \"$(dirname \"$0\")/started\"\nexit 0\n";
  switch (c.companion) {
    case Companion::Missing:
      break;
    case Companion::Empty:
      std::ofstream(CompanionFile()).flush();
      break;
    case Companion::Old:
      WriteVersionedFile(CompanionFile(), 3, 0, 0, 2, oldScript);
      fs::permissions(CompanionFile(), fs::perms::owner_all);
      break;
    case Companion::Current:
      WriteVersionedFile(CompanionFile(), 3, 0, 0, 3);
      break;
  }
  s_studio->Switch(kCompanionUpdatePath, c.updateServerMode);
  const std::string before = ReadWholeFile(CompanionFile());
  const size_t downloadsBefore = s_studio->RequestsFor(kCompanionUpdatePath).size();

  const auto exitStatus = RunPlayer(c.arguments);
  ASSERT_TRUE(exitStatus.has_value()) << "the player neither ended nor went on";

  EXPECT_EQ(s_studio->RequestsFor(kCompanionUpdatePath).size() - downloadsBefore,
            c.downloads ? 1u : 0u);
  const std::string after = ReadWholeFile(CompanionFile());
  switch (c.after) {
    case After::Unchanged:
      EXPECT_EQ(after, before);
      break;
    case After::Built:
      EXPECT_EQ(after, ReadWholeFile(BuildProgramDir() / "tivelplayer2"));
      EXPECT_TRUE(CompanionIsCurrent(CompanionFile()));
      EXPECT_EQ(::access(CompanionFile().c_str(), X_OK), 0) << "the download has no run bit";
      EXPECT_FALSE(fs::exists(m_program / "tivelplayer2.New"));
      break;
    case After::NotCurrent:
      EXPECT_NE(after, before);
      EXPECT_FALSE(CompanionIsCurrent(CompanionFile()));
      break;
  }

  const fs::path started = m_program / "started";
  if (c.started) {
    // Handed over: this instance ended at once and the companion started the player.
    EXPECT_EQ(*exitStatus, 0);
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started) && fs::file_size(started) > 0; }, 20s));
    EXPECT_EQ(ReadWholeFile(started), c.started);
  } else {
    EXPECT_EQ(*exitStatus, 1);
    EXPECT_FALSE(fs::exists(started));
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, CompanionCheckTest,
    ::testing::Values(
        Case{"Missing", Companion::Missing, {}, "normal", true, After::Built, "/start\n"},
        Case{"SizeZero", Companion::Empty, {}, "normal", true, After::Built, "/start\n"},
        Case{"Old", Companion::Old, {}, "normal", true, After::Built, "/start\n"},
        Case{"Current", Companion::Current, {}, "normal", false, After::Unchanged, nullptr},
        Case{"OldWithStartFlag", Companion::Old, {"/start"}, "normal", true, After::Built, nullptr},
        Case{"CurrentWithStartFlag",
             Companion::Current,
             {"/start"},
             "normal",
             false,
             After::Unchanged,
             nullptr},
        // A broken download keeps the old companion, which is handed over to all the same.
        Case{"OldAndTruncatedDownload",
             Companion::Old,
             {},
             "truncated",
             true,
             After::Unchanged,
             "old\n"},
        Case{"MissingAndFailedDownload",
             Companion::Missing,
             {},
             "empty",
             true,
             After::Unchanged,
             nullptr},
        // A complete download of something that does not run: start-up goes on.
        Case{"MissingAndGarbageDownload",
             Companion::Missing,
             {},
             "garbage",
             true,
             After::NotCurrent,
             nullptr}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace

namespace {

TEST(ExecAutoUpdateTest, StartsTheCompanionWithoutArgumentsAndLogs) {
  Studio studio;  // for its temporary folder
  const fs::path program = studio.NewTempFolder("auto-update");
  const std::string before = std::getenv("TIVEL_PROGRAM_DIR");
  setenv("TIVEL_PROGRAM_DIR", program.c_str(), 1);
  const fs::path companion = CompanionPath();
  ASSERT_EQ(companion, program / "tivelplayer2");
  std::ofstream(companion) << "#!/bin/sh\necho \"args:$#\" > \"$(dirname \"$0\")/started\"\n";
  fs::permissions(companion, fs::perms::owner_all);

  ExecAutoUpdate(1);

  setenv("TIVEL_PROGRAM_DIR", before.c_str(), 1);
  const fs::path started = program / "started";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(started) && fs::file_size(started) > 0; }, 20s));
  EXPECT_EQ(ReadWholeFile(started), "args:0\n");
  std::string log;
  for (const auto& entry : fs::directory_iterator(platform::StateFolder()))
    log += ReadWholeFile(entry.path());
  EXPECT_NE(log.find(" ExecAutoUpdate!!!  \r\n"), std::string::npos);
}

}  // namespace
