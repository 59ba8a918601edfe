#include "RegisterPlugins.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace component {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `program` with `args` as a child of ours; -1 when it could not start.
pid_t Spawn(const std::filesystem::path& program, std::vector<std::string> args) {
  std::string name = program.string();
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (::posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

// Whether `pid` ended with status 0 before `deadline`. The children run for a few
// milliseconds, so a short poll costs nothing and needs no signal handling.
bool EndedWell(pid_t pid, Clock::time_point deadline) {
  if (pid < 0) return false;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 || Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace

bool RegisterPlugins(const std::filesystem::path& programFolder, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  const auto regsvr = programFolder / kRegsvrProgramName;
  // Both run at once, as before; the registry store serialises their writes.
  const pid_t gateway = Spawn(regsvr, {"/s", (programFolder / kGatewayLibraryName).string()});
  const pid_t spoolax = Spawn(regsvr, {"/s", (programFolder / kSpoolaxLibraryName).string()});
  const bool gatewayDone = EndedWell(gateway, deadline);
  const bool spoolaxDone = EndedWell(spoolax, deadline);
  return gatewayDone && spoolaxDone;
}

}  // namespace component
