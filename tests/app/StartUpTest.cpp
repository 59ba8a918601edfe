// Runs the real program: single instance, the start flag, signals and the exit path.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "PrivateProfile.h"
#include "ProgramPaths.h"
#include "QuentaLivePlayer.h"
#include "TestFolder.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

struct StartFlagCase {
  std::vector<std::string> arguments;
  bool expected;
};

TEST(StartFlag, LastSixCharactersOfTheJoinedCommandLine) {
  const StartFlagCase cases[] = {
      {{"/opt/tivel/tivel", "/start"}, true},
      {{"/opt/tivel/tivel", "x/start"}, true},
      {{"/opt/tivel/tivel/start"}, true},
      {{"/opt/tivel/tivel", "/start", ""}, false},  // joined: ends in a blank
      {{"/opt/tivel/tivel", "/START"}, false},
      {{"/opt/tivel/tivel", "/start "}, false},
      {{"/opt/tivel/tivel"}, false},
      {{"/start", "now"}, false},
  };
  for (const auto& c : cases) {
    std::string line = JoinCommandLine(c.arguments);
    SCOPED_TRACE(line);
    EXPECT_EQ(HasStartFlag(line), c.expected);
  }
  EXPECT_EQ(JoinCommandLine({"a", "b c", "d"}), "a b c d");
}

// One run of the real `tivel` with private folders.
class Program {
 public:
  explicit Program(const TestFolder& dir) {
    const std::string program = (platform::ProgramFolder() / "tivel").string();
    const std::vector<std::string> own = {
        "TIVEL_CONFIG_DIR=" + (dir / "config").string(),
        "XDG_RUNTIME_DIR=" + (dir / "run").string(),
        "XDG_STATE_HOME=" + (dir / "state").string(),
        "QT_QPA_PLATFORM=offscreen",
    };
    std::vector<std::string> env = own;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(own.begin(), own.end(), [&](auto& o) { return o.starts_with(name); }))
        env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) m_pid = -1;
  }
  ~Program() {
    if (m_pid > 0 && !m_status) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  pid_t Pid() const { return m_pid; }

  // The exit status, once the program ended within `limit`.
  std::optional<int> Wait(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!m_status && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        break;
      }
      std::this_thread::sleep_for(10ms);
    }
    return m_status;
  }

 private:
  pid_t m_pid = -1;
  std::optional<int> m_status;
};

// Whether `pid` holds a lock on `file`, as the kernel lists it in /proc/locks.
bool HoldsLock(pid_t pid, const std::filesystem::path& file) {
  struct stat st {};
  if (stat(file.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    fields >> number >> kind >> mode >> access >> holder >> device;
    if (kind == "FLOCK" && holder == std::to_string(pid) && (device + " ").ends_with(inode))
      return true;
  }
  return false;
}

bool WaitForLock(pid_t pid, const std::filesystem::path& file) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (HoldsLock(pid, file)) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "run");
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all);
  }
  std::filesystem::path Lock() const { return m_dir / "run" / "TIVEL_ONCE_MUTEX"; }
  std::filesystem::path Ini() const { return m_dir / "config" / "Tivel.INI"; }
  TestFolder m_dir;
};

TEST_F(StartUpTest, SecondInstanceEndsAtOnceAndTheFirstExitsOnSigterm) {
  Program first(m_dir);
  ASSERT_GT(first.Pid(), 0);
  ASSERT_TRUE(WaitForLock(first.Pid(), Lock()));

  Program second(m_dir);
  EXPECT_EQ(second.Wait(20s), 0);
  EXPECT_FALSE(first.Wait(0ms)) << "the first instance runs on";

  kill(first.Pid(), SIGTERM);
  EXPECT_EQ(first.Wait(20s), 1);
  EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "setup", ""),
            (platform::ProgramFolder() / "tivel").string());
}

TEST_F(StartUpTest, EveryTerminationSignalRunsTheOrderlyExit) {
  for (int sig : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::filesystem::remove(Ini());
    Program program(m_dir);
    ASSERT_TRUE(WaitForLock(program.Pid(), Lock()));
    kill(program.Pid(), sig);
    EXPECT_EQ(program.Wait(20s), 1);
    EXPECT_TRUE(std::filesystem::exists(Ini()));
  }
}

TEST_F(StartUpTest, KilledInstanceDoesNotBlockTheNextStart) {
  {
    Program crashed(m_dir);
    ASSERT_TRUE(WaitForLock(crashed.Pid(), Lock()));
    kill(crashed.Pid(), SIGKILL);
    EXPECT_EQ(crashed.Wait(20s), 128 + SIGKILL);
  }
  Program next(m_dir);
  EXPECT_TRUE(WaitForLock(next.Pid(), Lock()));
  kill(next.Pid(), SIGTERM);
  EXPECT_EQ(next.Wait(20s), 1);
}

}  // namespace
