#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// Starts a program detached from this process (no shell, so nothing in the path or the
// arguments is interpreted); its exit is never waited for. False when it could not start.
bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args = {});

// A program started as a child of this process (no shell), whose end can be awaited.
class ChildProgram {
 public:
  static ChildProgram Start(const std::filesystem::path& program, std::vector<std::string> args);

  bool Started() const { return m_pid >= 0; }
  // Whether it ended with status 0 before `deadline`. One still running then is left to
  // finish on its own.
  bool EndedWell(std::chrono::steady_clock::time_point deadline) const;

 private:
  pid_t m_pid = -1;
};

}  // namespace platform
