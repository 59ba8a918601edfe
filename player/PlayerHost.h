#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ProgrammeDisplay.h"

class BroadcasterHosts;
class CPlayerConfig;
namespace skin {
class SkinDescription;
}
namespace gateway {
struct IGateway;
}

// What the player window needs of the hidden main window that owns it: the settings, the
// loaded skin, the broadcaster's hosts, the log-on, the tray icon and menu, the ending popup,
// the exit command and the time-shift hub. The main window implements it; tests give their
// own.
class PlayerHost {
 public:
  virtual ~PlayerHost() = default;

  virtual CPlayerConfig& Config() = 0;
  virtual const skin::SkinDescription& Skin() const = 0;
  virtual const BroadcasterHosts& Hosts() const = 0;

  // The main window exists and has its window; until then the player ignores events.
  virtual bool IsReady() const = 0;

  // Runs the log-on (mode 1) or the silent log-off notice (mode 0); returns whether a user
  // is logged on afterwards.
  virtual int RunLogin(int mode) = 0;

  // Pops up the tray menu at the cursor (also where the desktop has no tray).
  virtual void ShowTrayMenu() = 0;
  // Whether the desktop shows a system tray now, so a hidden player can come back from it.
  virtual bool TrayAvailable() const = 0;

  // Changes the tray icon to an image of the skin's tray elements: `element` 0 playing,
  // 1 normal (stopped or logged off), 2 memo alert; `image` 0 the first, 1 the second.
  virtual void DrawTrayIcon(int element, int image) = 0;

  // Starts the ending popup: always when forced, else at most once an hour.
  virtual bool LaunchEndingPopup(bool forced) = 0;

  // Posts the tray's exit command to the main window.
  virtual void PostExitCommand() = 0;

  // The time-shift hub, or null when time-shift is unavailable. Calls may fail.
  virtual gateway::IGateway* Gateway() = 0;

  // The server clock's lead over ours in days, once the schedule told it; none before.
  virtual std::optional<double> ServerClockOffsetDays() const = 0;

  // Today's programmes of `channel` from the broadcast schedule, in order; empty until it
  // loaded.
  virtual std::vector<ProgrammeEntry> TodaySchedule(int /*channel*/) const { return {}; }
  virtual bool AnyTodayScheduleEmpty() const { return false; }
  // Reloads the broadcast schedule when due (it serves events while it waits).
  virtual void LoadSchedule() {}

  // A line for the diagnostic log; the main window writes it only in diagnostic mode.
  virtual void Log(const std::string& /*text*/) {}

  // The running program's own version ("%ld.%ld.%ld.%ld"), "" without a version record.
  virtual std::string ProgramVersion() const { return {}; }

  // Runs the automatic update check (the player's timer asks every 5 hours).
  virtual void RunUpdateCheck() {}

  // Switches the time-shift plug-in on or off in the media player's per-user plug-in
  // settings (only where its switch exists), as the main window's SetDspEnabled does; the
  // next stream start follows it.
  virtual void SwitchDspPlugin(bool /*enable*/) {}
};
