#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "RegistryStore.h"

extern char** environ;

// Shared by the component, hub and plug-in tests: the program folder the build fills, and
// the regsvr helper run the way an installer would.
namespace component_test {

inline std::filesystem::path ProgramDir() {
  const char* dir = std::getenv("TIVEL_PROGRAM_DIR");
  return dir ? dir : "";
}

inline std::string LibraryPath(const char* name) {
  return (ProgramDir() / name).string();
}

// Runs `program` with `args` and waits for it; its exit status, or -1.
inline int RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::vector<std::string> all{program.string()};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, all[0].c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

inline int RunRegsvr(const std::vector<std::string>& args) {
  return RunAndWait(ProgramDir() / "regsvr", args);
}

// Forgets every class entry and plug-in enrolment of the test's registry store.
inline void ForgetRegistrations() {
  auto& store = platform::RegistryStore::CurrentUser();
  store.DeleteKey("CLSID");
  store.DeleteKey("Software\\Microsoft\\MediaPlayer");
  store.DeleteKey("Software\\Spoolax");
}

// Polls `done` until it holds or `timeout` passes; for effects of detached processes, which
// give no signal of their own.
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace component_test
