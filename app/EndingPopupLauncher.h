#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

// Starts the ending popup "velumo" beside the program: always when forced (at exit), and
// when unforced (the player was hidden) only when an hour of system up-time has passed
// since the last unforced start. The last start is counted from 0, so no unforced start
// happens during the system's first hour.
class EndingPopupLauncher {
 public:
  static constexpr int64_t kUnforcedIntervalMs = 3'600'000;

  using Start = std::function<bool(const std::filesystem::path&)>;
  using Uptime = std::function<int64_t()>;

  // Defaults: the platform's detached start and up-time, and the program folder's popup.
  explicit EndingPopupLauncher(Start start = {}, Uptime uptime = {},
                               std::filesystem::path popup = {});

  // True when the popup was started.
  bool Launch(bool forced);

 private:
  Start m_start;
  Uptime m_uptime;
  std::filesystem::path m_popup;
  int64_t m_lastUnforcedMs = 0;
};
