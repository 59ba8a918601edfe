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
#include "StudioSuite.h"
#include "VersionFixture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// True once the process has installed its handler for SIGTERM: the player does so right
// after its start-up routine created the main window, so it has passed the companion check
// without handing over.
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

struct Case {
  const char* name;
  Companion companion;
  std::vector<std::string> arguments;
  bool downloads;
  bool handsOver;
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
  switch (c.companion) {
    case Companion::Missing:
      break;
    case Companion::Empty:
      std::ofstream(CompanionFile()).flush();
      break;
    case Companion::Old:
      WriteVersionedFile(CompanionFile(), 3, 0, 0, 2);
      break;
    case Companion::Current:
      WriteVersionedFile(CompanionFile(), 3, 0, 0, 3);
      break;
  }
  const std::string before = ReadWholeFile(CompanionFile());
  const size_t downloadsBefore = s_studio->RequestsFor(kCompanionUpdatePath).size();

  const auto exitStatus = RunPlayer(c.arguments);
  ASSERT_TRUE(exitStatus.has_value()) << "the player neither ended nor went on";

  const std::string after = ReadWholeFile(CompanionFile());
  EXPECT_EQ(s_studio->RequestsFor(kCompanionUpdatePath).size() - downloadsBefore,
            c.downloads ? 1u : 0u);
  if (c.downloads) {
    EXPECT_EQ(after, ReadWholeFile(BuildProgramDir() / "tivelplayer2"));
    EXPECT_TRUE(CompanionIsCurrent(CompanionFile()));
    EXPECT_EQ(::access(CompanionFile().c_str(), X_OK), 0) << "the download has no run bit";
    EXPECT_FALSE(fs::exists(m_program / "tivelplayer2.New"));
  } else {
    EXPECT_EQ(after, before);
  }

  const fs::path started = m_program / "started";
  if (c.handsOver) {
    EXPECT_EQ(*exitStatus, 0);
    // The companion runs and starts the program folder's player, flagged not to hand over.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(started) && fs::file_size(started) > 0; }, 20s));
    EXPECT_EQ(ReadWholeFile(started), "/start\n");
  } else {
    EXPECT_EQ(*exitStatus, 1);
    EXPECT_FALSE(fs::exists(started));
  }
}

INSTANTIATE_TEST_SUITE_P(
    StartUp, CompanionCheckTest,
    ::testing::Values(Case{"Missing", Companion::Missing, {}, true, true},
                      Case{"SizeZero", Companion::Empty, {}, true, true},
                      Case{"Old", Companion::Old, {}, true, true},
                      Case{"Current", Companion::Current, {}, false, false},
                      Case{"OldWithStartFlag", Companion::Old, {"/start"}, true, false},
                      Case{"CurrentWithStartFlag", Companion::Current, {"/start"}, false, false}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
