// Runs the real program: single instance, the start flag, signals and the exit path.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

#include "PrivateProfile.h"
#include "ProgramPaths.h"
#include "QuentaLivePlayer.h"
#include "TestFolder.h"

// posix_spawn takes an explicit environment, and environ supplies the test's own variables to copy
// into it.
extern char** environ;

namespace {

using namespace std::chrono_literals;

struct StartFlagCase {
  std::vector<std::string> arguments;
  bool expected;
};

// HasStartFlag looks only at the last six characters, case-sensitively. Joining puts one space
// between arguments, so an empty last argument makes the line end in a blank and "/start now" ends
// in "rt now".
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
  // Arguments are joined with single spaces and no quoting, so "b c" reads the same as two
  // arguments.
  EXPECT_EQ(JoinCommandLine({"a", "b c", "d"}), "a b c d");
}

// One run of the real `tivel` with private folders.
class Program {
 public:
  // `overrides` ("NAME=value") replace the private folders' values.
  explicit Program(const TestFolder& dir, const std::vector<std::string>& overrides = {}) {
    const std::string program = (platform::ProgramFolder() / "tivel").string();
    std::vector<std::string> own = overrides;
    // Each private folder variable is added only when no override sets it. Names are compared with
    // their '=', so an override of TIVEL_CONFIG_DIRX would not count as TIVEL_CONFIG_DIR.
    for (std::string value : {
             "TIVEL_CONFIG_DIR=" + (dir / "config").string(),
             "XDG_RUNTIME_DIR=" + (dir / "run").string(),
             "XDG_STATE_HOME=" + (dir / "state").string(),
             std::string("QT_QPA_PLATFORM=offscreen"),
         }) {
      const std::string name = value.substr(0, value.find('=') + 1);
      if (std::none_of(own.begin(), own.end(), [&](auto& o) { return o.starts_with(name); }))
        own.push_back(value);
    }
    // Inherited variables follow, leaving out any name the own list sets, so the child sees each
    // name once, with the test's value.
    std::vector<std::string> env = own;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('=') + 1);
      if (std::none_of(own.begin(), own.end(), [&](auto& o) { return o.starts_with(name); }))
        env.push_back(entry);
    }
    std::vector<char*> envp;
    // The pointers lead into env's strings, which live until the constructor ends and so outlast
    // the posix_spawn call.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    // A failed spawn leaves m_pid at -1, which the destructor skips and ASSERT_GT(Pid(), 0)
    // catches.
    if (posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) m_pid = -1;
  }
  ~Program() {
    // A program still running when the test ends is killed and reaped, so no instance keeps
    // holding the lock into the next test; one that was already waited for is left alone.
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
      // WNOHANG keeps each poll from blocking. Once the child is reaped its status is kept, so
      // later calls return it without waiting again.
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        // A death by signal is reported as 128 plus the signal number, for example 137 for SIGKILL
        // (9).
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
  // /proc/locks gives the device as major:minor:inode. Appending a space and matching ":inode "
  // keeps inode 12 from matching 112, since ":112 " does not end in ":12 ".
  const std::string inode = ":" + std::to_string(st.st_ino) + " ";
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, mode, access, holder, device;
    // Fields are the ordinal, lock kind, advisory or mandatory, read or write, holder pid and
    // device:inode; only FLOCK locks of the given pid count.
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

// Polls `done` until it holds or 20 s passed; for effects inside another process.
bool WaitUntil(const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + 20s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Whether the process has mapped a library of that file name.
bool MapsLibrary(pid_t pid, const std::string& name) {
  // Each mapping line ends in the mapped file's path, so matching "/" + name finds the library in
  // any folder.
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.ends_with("/" + name)) return true;
  return false;
}

class StartUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(m_dir / "run");
    // The run folder is created owner-only before each test, as XDG_RUNTIME_DIR is expected to be.
    std::filesystem::permissions(m_dir / "run", std::filesystem::perms::owner_all);
  }
  std::filesystem::path Lock() const { return m_dir / "run" / "TIVEL_ONCE_MUTEX"; }
  std::filesystem::path Ini() const { return m_dir / "config" / "Tivel.INI"; }
  void WriteIni(const std::string& settingLines) const {
    std::filesystem::create_directories(m_dir / "config");
    std::ofstream(Ini()) << "[SETTING]\n" << settingLines;
  }
  // Everything the programs of this test wrote to the diagnostic log.
  std::string LogText() const {
    std::string text;
    std::error_code ec;
    // The error_code form turns a missing log folder into an empty loop instead of an exception,
    // so LogText then returns "".
    for (const auto& entry : std::filesystem::directory_iterator(m_dir / "state" / "tivel", ec)) {
      std::ifstream file(entry.path());
      std::ostringstream content;
      content << file.rdbuf();
      text += content.str();
    }
    return text;
  }
  TestFolder m_dir;
};

TEST_F(StartUpTest, SecondInstanceEndsAtOnceAndTheFirstExitsOnSigterm) {
  Program first(m_dir);
  ASSERT_GT(first.Pid(), 0);
  // Waiting until the first instance holds the lock makes sure the second start finds it taken.
  ASSERT_TRUE(WaitForLock(first.Pid(), Lock()));

  Program second(m_dir);
  // The second instance finds the lock held and ends at once with 0. SIGTERM makes the first take
  // its orderly exit with status 1, which writes setup into Tivel.INI.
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
    // The settings file is removed each round, so finding it afterwards shows that this signal's
    // exit wrote it.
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
    // SIGKILL runs no handler, so the lock file stays behind; the next start still gets the lock
    // because an flock ends with the process that held it.
    kill(crashed.Pid(), SIGKILL);
    EXPECT_EQ(crashed.Wait(20s), 128 + SIGKILL);
  }
  Program next(m_dir);
  EXPECT_TRUE(WaitForLock(next.Pid(), Lock()));
  kill(next.Pid(), SIGTERM);
  EXPECT_EQ(next.Wait(20s), 1);
}

TEST_F(StartUpTest, FirstStartRegistersTheComponentsAndKeepsRewind) {
  // Nothing registered: the settings folder is empty, as after an install.
  Program program(m_dir);
  ASSERT_GT(program.Pid(), 0);
  // The hub library is loaded only once the hub was created: no "rewind unavailable" box.
  EXPECT_TRUE(WaitUntil([&] { return MapsLibrary(program.Pid(), "libgateway.so"); }))
      << "the hub was not created after the registration repair";
  kill(program.Pid(), SIGTERM);
  EXPECT_EQ(program.Wait(20s), 1);
}

TEST_F(StartUpTest, ExitDuringTheFirstLogOnKeepsTheStoredPosition) {
  // A stored size of 300 by 200 must survive an exit that comes before the window was ever placed.
  WriteIni("Playercx=300\nPlayercy=200\n");
  Program program(m_dir);
  ASSERT_TRUE(WaitForLock(program.Pid(), Lock()));
  // The exit is handled in the first event loop, the log-on dialog's: the player window
  // exists but was never placed.
  kill(program.Pid(), SIGTERM);
  EXPECT_EQ(program.Wait(20s), 1);
  EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "Playercx", ""), "300");
  EXPECT_EQ(config::ReadProfileString(Ini(), "SETTING", "Playercy", ""), "200");
}

TEST_F(StartUpTest, SecondStartAsksTheRunningInstanceToShowItself) {
  WriteIni("ADMIN=1\n");
  Program first(m_dir);
  ASSERT_TRUE(WaitForLock(first.Pid(), Lock()));
  // A second start reaches the first through the socket beside the lock file, so the test waits
  // until that socket exists.
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(Lock().string() + ".socket"); }));

  Program second(m_dir);
  EXPECT_EQ(second.Wait(20s), 0);
  // The first instance logs ShowRequest once the request arrives; on failure the whole log is
  // printed.
  EXPECT_TRUE(WaitUntil([&] { return LogText().find(" ShowRequest\r\n") != std::string::npos; }))
      << LogText();
  EXPECT_FALSE(first.Wait(0ms)) << "the first instance runs on";
  kill(first.Pid(), SIGTERM);
  EXPECT_EQ(first.Wait(20s), 1);
}

TEST_F(StartUpTest, AnUnusableLockFolderIsReportedInTheLog) {
  // Below a plain file: a folder no one can make (the tests may run as root, whom no
  // permission stops).
  std::ofstream(m_dir / "plain-file") << "x";
  // No one can create a path below a plain file, so the lock cannot be made; the program then
  // exits with 0 and logs a FAIL line with the lock's path.
  const auto missing = m_dir / "plain-file" / "run";
  Program program(m_dir, {"XDG_RUNTIME_DIR=" + missing.string()});
  EXPECT_EQ(program.Wait(20s), 0);
  const std::string log = LogText();
  EXPECT_NE(log.find("TIVEL_ONCE_MUTEX FAIL " + (missing / "TIVEL_ONCE_MUTEX").string()),
            std::string::npos)
      << log;
}

}  // namespace
