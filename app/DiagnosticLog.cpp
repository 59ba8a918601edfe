/*
 * Appends timestamped lines to one log file per process. The file is named from the day of the
 * first enabled line, and its folder is created at that moment. Time and up-time come from
 * injectable callables, so the output can be driven by fixed values.
 */
#include "DiagnosticLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>

#include "ProgramPaths.h"
#include "Uptime.h"

namespace {

std::string FormatLocal(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char text[64];
  size_t n = std::strftime(text, sizeof text, format, &local);
  return std::string(text, n);
}

}  // namespace

DiagnosticLog::DiagnosticLog(std::filesystem::path folder, Clock clock, Uptime uptime)
    : m_folder(std::move(folder)), m_clock(std::move(clock)), m_uptime(std::move(uptime)) {
  // Empty callables are replaced here, so Write can call both without checks.
  if (!m_clock) m_clock = [] { return std::time(nullptr); };
  if (!m_uptime) m_uptime = [] { return platform::UptimeMs(); };
}

void DiagnosticLog::Write(const std::string& text, int enabled) {
  if (enabled == 0) return;
  const std::time_t now = m_clock();
  // The path and folder are fixed only once; if the folder disappears later, open fails and lines
  // are dropped.
  if (!m_path) {
    std::filesystem::path folder = m_folder.empty() ? platform::StateFolder() : m_folder;
    m_path = folder / ("Tivel_" + FormatLocal(now, "%Y.%m.%d") + ".Log");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
  }
  // The up-time field is the platform's 32-bit counter printed signed.
  char uptime[16];
  // Example: an up-time of 3,000,000,000 ms prints as -1294967296.
  std::snprintf(uptime, sizeof uptime, "%" PRId32, static_cast<int32_t>(m_uptime()));
  const std::string line =
      FormatLocal(now, "%Y.%m.%d %H:%M:%S") + " " + uptime + " " + text + "\r\n";

  // The 0600 mode applies only when this call creates the file.
  int fd = ::open(m_path->c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  // One write call per line, so lines of concurrent writers never interleave.
  [[maybe_unused]] ssize_t written = ::write(fd, line.data(), line.size());
  ::close(fd);
}

void WriteLog(const std::string& text, int enabled) {
  // Constructed on the first call, with the default folder and clocks.
  static DiagnosticLog log;
  log.Write(text, enabled);
}
