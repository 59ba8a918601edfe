#pragma once

#include <functional>

#include "EndingPopupLauncher.h"
#include "PlayerConfig.h"
#include "WindowBase.h"

// The application's main window. It is never shown: it owns the settings object `m_Cfg`
// and the long-lived parts of the program, receives the tray's commands, and its close
// message ends the process.
class CHideMainFrame : public platform::WindowBase {
  Q_OBJECT

 public:
  // Tray menu commands handled here.
  static constexpr uint32_t kCmdExit = 32771;

  // How the process ends after the close message; tests pass their own.
  using EndProcess = std::function<void(int exitCode)>;

  explicit CHideMainFrame(EndProcess endProcess = {},
                          EndingPopupLauncher endingPopup = EndingPopupLauncher());
  ~CHideMainFrame() override;

  // Creates the invisible frame titled "QuentaPlayer" and runs its creation handler.
  bool Create();

  // Starts the ending popup: always when forced, else at most once an hour.
  bool LaunchEndingPopup(bool forced) { return m_endingPopup.Launch(forced); }

  // Marks the time-shift plug-in enabled or disabled in the media player's per-user plug-in
  // settings; only when that key exists.
  static void SetDspEnabled(bool enable);

  CPlayerConfig m_Cfg;

 protected:
  bool OnCommand(uint32_t commandId) override;
  void OnClose() override;

 private:
  void OnCreate();
  void OnExitCommand();

  EndProcess m_endProcess;
  EndingPopupLauncher m_endingPopup;
};

// The media player's per-user settings key of the time-shift plug-in.
inline constexpr char kSpoolaxDspConfigKey[] =
    "Software\\Microsoft\\MediaPlayer\\MediaPlugins\\DSPConfig\\"
    "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}";
