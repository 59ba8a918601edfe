#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// The diagnostic log: "Tivel_<first day>.Log" in the state folder, one line per call,
// "<date> <time> <up-time ms> <text>\r\n". The file is opened, appended to and closed for
// every line, and named after the day of the first line this process wrote, so a process
// running past midnight keeps its first file. Failures drop the line silently.
class DiagnosticLog {
 public:
  using Clock = std::function<std::time_t()>;
  using Uptime = std::function<int64_t()>;

  // `folder` empty means StateFolder(); the clocks default to the system's.
  explicit DiagnosticLog(std::filesystem::path folder = {}, Clock clock = {}, Uptime uptime = {});

  // Nothing happens (not even the path is computed) when `enabled` is 0.
  void Write(const std::string& text, int enabled);

  // The file of this process, once the first line fixed it.
  const std::optional<std::filesystem::path>& Path() const { return m_path; }

 private:
  std::filesystem::path m_folder;
  Clock m_clock;
  Uptime m_uptime;
  std::optional<std::filesystem::path> m_path;
};

// One line in the process's log; every caller passes the "ADMIN" setting as `enabled`.
// Process-wide because the log file is: every window writes to the one file fixed by the
// first line.
void WriteLog(const std::string& text, int enabled);
