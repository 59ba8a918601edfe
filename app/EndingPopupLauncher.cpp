/*
 * Rate-limits unforced starts of the ending popup by up-time and starts it only when the file
 * exists.
 */
#include "EndingPopupLauncher.h"

#include "ProgramFiles.h"
#include "Shell.h"
#include "Uptime.h"

EndingPopupLauncher::EndingPopupLauncher(Start start, Uptime uptime, std::filesystem::path popup)
    : m_start(std::move(start)), m_uptime(std::move(uptime)), m_popup(std::move(popup)) {
  if (!m_start) m_start = [](const std::filesystem::path& p) { return platform::StartProgram(p); };
  if (!m_uptime) m_uptime = [] { return platform::UptimeMs(); };
}

bool EndingPopupLauncher::Launch(bool forced) {
  if (!forced) {
    const int64_t now = m_uptime();
    // Example: last start 0, up-time 1,800,000 ms, so 1,800,000 < 3,600,000 and nothing starts.
    if (now - m_lastUnforcedMs < kUnforcedIntervalMs) return false;
    // Recorded before the existence check, so a missing popup still uses up the hour.
    m_lastUnforcedMs = now;
  }
  const std::filesystem::path popup = m_popup.empty() ? EndingPopupPath() : m_popup;
  // The popup ships with the player; a folder without it simply has no closing page.
  std::error_code ec;
  if (!std::filesystem::exists(popup, ec)) return false;
  return m_start(popup);
}
