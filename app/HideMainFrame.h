#pragma once

#include <functional>
#include <memory>
#include <string>

#include "BroadcasterHosts.h"
#include "EndingPopupLauncher.h"
#include "GatewayConnection.h"
#include "PlayerConfig.h"
#include "PlayerHost.h"
#include "ReservationScheduler.h"
#include "ScheduleStore.h"
#include "SkinDescription.h"
#include "TrayIcon.h"
#include "WindowBase.h"

class CLoginDlg;
class CSettingsDlg;
class PlayerDialog;

// The application's main window. It is never shown: it owns the settings `m_Cfg`, the loaded
// skin, the player window `m_pDlg`, the log-on dialog, the time-shift hub connection and the
// tray icon with its menu. Tray commands arrive here and become calls on the player window;
// its close message ends the process.
class CHideMainFrame : public platform::WindowBase, public PlayerHost {
  Q_OBJECT

 public:
  // Commands of the tray menu handled here.
  static constexpr uint32_t kCmdExit = kCmdTrayExit;
  // Private messages.
  static constexpr uint32_t kMsgTrayCallback = TrayIcon::kMsgTrayCallback;  // 1124
  static constexpr uint32_t kMsgTrayIconState = 1125;
  static constexpr uint32_t kMsgCopyData = 0x004A;
  // The menu's item pictures: toolbar 137.
  static constexpr uint16_t kMenuImagesBitmap = 137;

  // How the process ends after the close message; tests pass their own.
  using EndProcess = std::function<void(int exitCode)>;

  explicit CHideMainFrame(EndProcess endProcess = {},
                          EndingPopupLauncher endingPopup = EndingPopupLauncher());
  ~CHideMainFrame() override;

  // Creates the invisible frame titled "QuentaPlayer" and runs its creation handler.
  bool Create();

  // Creates the hub connection, the tray menu and the player window, loads the skin, adds
  // the tray icon and starts the player. 0, or -1 when start-up must be abandoned.
  int CreatePlayerWindow();
  // Warns when the media engine is missing or too old. Returns 0.
  int CheckMediaPlayerVersion();

  void OpenPlayer();
  // Arms one timer per reserved programme starting within the next 24 hours (server time).
  void ScheduleReservations();
  // A reservation timer fired: re-armed for a day, then the player switches to its channel,
  // or, with nobody logged on, the log-on runs and the new player plays it.
  void OnReservationTimer(uint32_t timerId);
  const ReservationScheduler& Reservations() const { return m_Reservations; }
  // Runs the settings dialog on page 0 (general), 1 (reservations) or 2 (skin) and applies
  // what OK changed.
  void OpenSettings(int page);
  // The settings dialog while it runs, else null.
  CSettingsDlg* SettingsDialog() const { return m_settingsDlg; }
  void LogOff();
  // A second start asked this instance to show itself: the log-on dialog when it is up,
  // else what "열기" does.
  void OnShowRequest();
  // Shows the player at the end of start-up, or leaves only the tray icon (see
  // PlayerAtStartUp).
  void ShowPlayerAtStartUp();
  bool LaunchEndingPopup(bool forced) override { return m_endingPopup.Launch(forced); }

  // Marks the time-shift plug-in enabled or disabled in the media player's per-user plug-in
  // settings; only when that key exists for the user or in the machine root.
  static void SetDspEnabled(bool enable);

  PlayerDialog* Player() const { return m_pDlg.get(); }
  TrayIcon& Tray() { return m_tray; }
  TrayMenuState CurrentTrayMenuState() const;

  // PlayerHost
  CPlayerConfig& Config() override { return m_Cfg; }
  const skin::SkinDescription& Skin() const override { return m_Skin; }
  const BroadcasterHosts& Hosts() const override { return m_Hosts; }
  bool IsReady() const override { return m_bCreated; }
  int RunLogin(int mode) override;
  void ShowTrayMenu() override;
  bool TrayAvailable() const override { return TrayIcon::Available(); }
  void DrawTrayIcon(int element, int image) override;
  void PostExitCommand() override { PostCommand(kCmdExit); }
  gateway::IGateway* Gateway() override { return m_Gateway.Get(); }
  std::optional<double> ServerClockOffsetDays() const override {
    return m_Schedule.ServerClockOffsetDays();
  }
  std::vector<ProgrammeEntry> TodaySchedule(int channel) const override;
  bool AnyTodayScheduleEmpty() const override { return m_Schedule.AnyTodayListEmpty(); }
  void LoadSchedule() override;
  void Log(const std::string& text) override;
  void RunUpdateCheck() override;
  std::string ProgramVersion() const override;
  void SwitchDspPlugin(bool enable) override { SetDspEnabled(enable); }

 signals:
  // A new player window exists (start-up, or a log-on after a log-off).
  void PlayerWindowMade(PlayerDialog* player);

 public:
  CPlayerConfig m_Cfg;
  skin::SkinDescription m_Skin;
  BroadcasterHosts m_Hosts;
  // The broadcast schedules of the three channels (reads the web server of broadcaster.ini).
  CScheduleStore m_Schedule;

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;
  void OnClose() override;

 private:
  void OnCreate();
  void OnExitCommand();
  void DestroyPlayerWindow();
  QIcon TrayImage(int element, int image) const;

  EndProcess m_endProcess;
  EndingPopupLauncher m_endingPopup;
  std::unique_ptr<PlayerDialog> m_pDlg;
  std::unique_ptr<CLoginDlg> m_LoginDlg;
  GatewayConnection m_Gateway;
  TrayIcon m_tray;
  ReservationScheduler m_Reservations;
  std::string m_MediaPlayerVersion;
  bool m_bCreated = false;
  CSettingsDlg* m_settingsDlg = nullptr;
  // Stops a second log-on dialog while one is open (the dialog runs a nested event loop).
  bool m_bLoginBusy = false;
};

// How the player appears when start-up ends: a player stored hidden (ShowType -1) leaves
// only the tray icon, or, with no tray to bring it back from, starts minimised.
enum class StartUpLook { Shown, TrayOnly, Minimised };
StartUpLook PlayerAtStartUp(int showType, bool trayAvailable);

// The media player's per-user settings key of the time-shift plug-in.
inline constexpr char kSpoolaxDspConfigKey[] =
    "Software\\Microsoft\\MediaPlayer\\MediaPlugins\\DSPConfig\\"
    "{1A0BF5BF-D28F-41ED-A040-70A517E52F11}";
