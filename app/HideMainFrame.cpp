#include "HideMainFrame.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "AnimationFiles.h"
#include "AtomicFile.h"
#include "AutoRun.h"
#include "AutoUpdate.h"
#include "DiagnosticLog.h"
#include "LoginDlg.h"
#include "MediaPlayer.h"
#include "MessageBox.h"
#include "PictureImage.h"
#include "PlayerDialog.h"
#include "ProgramPaths.h"
#include "RegisterPlugins.h"
#include "RegistryStore.h"
#include "SettingsDlg.h"
#include "SettingsOutcome.h"
#include "ShellOpen.h"
#include "SkinFiles.h"
#include "VersionInfo.h"
#include "WindowShape.h"

namespace {

// The reservation timers are this window's own timers.
class FrameTimers : public ReservationTimers {
 public:
  explicit FrameTimers(platform::WindowBase& window) : m_window(window) {}
  void SetTimer(uint32_t id, int periodMs) override { m_window.SetTimer(id, periodMs); }
  void KillTimer(uint32_t id) override { m_window.KillTimer(id); }

 private:
  platform::WindowBase& m_window;
};

constexpr char kNoRewindMessage[] =
    "되감기 기능을 사용할 수 없습니다. \r\n되감기 기능을 사용하시려면 Tivel 플레이어를 다시 "
    "설치해주세요.";
constexpr char kOldMediaPlayerMessage[] =
    "미디어플레이어 버전을 확인해주세요.\r\n\r\n9.0이상의 미디어플레이어가 설치되어있지 "
    "않습니다.";
constexpr char kHomePagePath[] = "/broad/radio/tivel/index.html";
constexpr char kGuidePath[] = "/broad/radio/tivel/guidance/index.html";
constexpr char kNoteBoxPath[] = "/UserNote/RetrieveUserNoteList.aspx";
constexpr char kFaqPath[] = "/broad/radio/tivel/faq/index.html";

}  // namespace

CHideMainFrame::CHideMainFrame(EndProcess endProcess, EndingPopupLauncher endingPopup)
    : m_endProcess(std::move(endProcess)), m_endingPopup(std::move(endingPopup)), m_tray(*this) {
  if (!m_endProcess) {
    m_endProcess = [](int exitCode) {
      // The process ends here without unwinding the windows, as the original did: the
      // frame's destruction (which would switch the plug-in off) never runs on this path.
      std::fflush(nullptr);
      std::exit(exitCode);
    };
  }
  SetDspEnabled(true);
}

CHideMainFrame::~CHideMainFrame() {
  m_Gateway.Release();
  SetDspEnabled(false);
}

void CHideMainFrame::SetDspEnabled(bool enable) {
  auto& registry = platform::RegistryStore::CurrentUser();
  // An installed plug-in has its switch in the machine root until the listener's own one.
  if (!registry.KeyExists(kSpoolaxDspConfigKey) &&
      !platform::RegistryStore::LocalMachine().KeyExists(kSpoolaxDspConfigKey))
    return;
  registry.WriteString(kSpoolaxDspConfigKey, "Enabled", enable ? "true" : "false");
}

void CHideMainFrame::Log(const std::string& text) {
  WriteLog(text, m_Cfg.Admin);
}

std::string CHideMainFrame::ProgramVersion() const {
  return GetOwnVersionString();
}

void CHideMainFrame::RunUpdateCheck() {
  ExecAutoUpdate(m_Cfg.Admin);
}

bool CHideMainFrame::Create() {
  setWindowTitle(QStringLiteral("QuentaPlayer"));
  // Never shown; the tray icon and the player window are the visible parts.
  setAttribute(Qt::WA_DontShowOnScreen, true);
  m_bCreated = true;
  OnCreate();
  return true;
}

void CHideMainFrame::OnCreate() {
  LoadSchedule();
  if (CreatePlayerWindow() == -1) PostCommand(kCmdExit);
  if (m_pDlg) skin::SetWindowOpacity(m_pDlg.get(), m_Cfg.nTrans);
  ScheduleReservations();
  PostMessage(platform::kWmActivateApp, 1, 0);
}

// Reloads the schedules when due and marks the reserved programmes. Nothing that goes wrong
// here may stop the start-up.
void CHideMainFrame::LoadSchedule() {
  try {
    m_Schedule.LoadSchedules();
    if (m_Schedule.Header().empty()) return;
    Log("LoadSchedule!!!\t");
    // The settings file is read once for all marks: it may hold thousands of keys.
    std::string settings;
    platform::ReadWholeFile(m_Cfg.IniPath(), settings);
    ApplyReservationMarks(m_Schedule, settings);
  } catch (...) {
  }
}

void CHideMainFrame::ScheduleReservations() {
  FrameTimers timers(*this);
  m_Reservations.ScheduleReservations(m_Schedule, timers);
}

namespace {

// What an OK of the settings dialog changes in the running program.
class FrameSettingsTarget : public SettingsTarget {
 public:
  explicit FrameSettingsTarget(CHideMainFrame& frame) : m_frame(frame) {}
  bool HasPlayer() const override { return m_frame.Player() != nullptr; }
  void ResetRewindButton() override { m_frame.Player()->ResetRewindButton(); }
  void ReplayCurrentChannel() override { m_frame.Player()->ReplayCurrentChannel(); }
  void SetDspEnabled(bool enable) override { CHideMainFrame::SetDspEnabled(enable); }
  void WriteReservationMarks() override {
    for (int channel = 0; channel < kScheduleChannels; ++channel)
      m_frame.m_Cfg.WriteIniStrings(ReservationSection(channel),
                                    ::ReservationMarkEntries(m_frame.m_Schedule, channel));
  }
  void SetPlayerOpacity(int alpha) override { skin::SetWindowOpacity(m_frame.Player(), alpha); }
  void ReloadPlayerSkin() override {
    PlayerDialog* player = m_frame.Player();
    player->ReleaseRegions();
    skin::ApplyConfiguredSkin(m_frame.m_Cfg, m_frame.m_Skin);
    player->ApplyLayout(m_frame.m_Cfg.ShowType, true);
    player->update();
    for (QWidget* child : player->findChildren<QWidget*>()) child->update();
  }
  void ScheduleReservations() override { m_frame.ScheduleReservations(); }

 private:
  CHideMainFrame& m_frame;
};

}  // namespace

void CHideMainFrame::OpenSettings(int page) {
  // The tray stays live while the dialog runs; a second one would only stand in its way.
  if (m_settingsDlg) {
    m_settingsDlg->raise();
    m_settingsDlg->activateWindow();
    return;
  }
  const std::string rememberedSkin = m_Cfg.SelectSkinSet;

  SettingsDialogInputs inputs;
  inputs.startPage = page;
  int autoRun = 0;
  SetAutoRun(autoRun, true);
  inputs.general = GeneralSettings::FromConfig(m_Cfg, autoRun != 0);
  inputs.version = GetOwnVersionString();
  for (int channel = 0; channel < kScheduleChannels; ++channel)
    inputs.reservations[static_cast<size_t>(channel)] =
        m_Schedule.List(ScheduleList::Full, channel);
  inputs.autoRun = [](int& state, bool query) { return SetAutoRun(state, query); };
  inputs.ownerTopmost = [this](bool topmost) {
    if (m_pDlg) m_pDlg->SetTopmost(topmost);
  };
  inputs.openHelp = [this] { platform::OpenAddress(m_Hosts.WebServer() + kFaqPath); };
  // The skin page works on settings of its own, read afresh from the same file.
  CPlayerConfig chosen;

  CSettingsDlg dialog(std::move(inputs), chosen);
  m_settingsDlg = &dialog;
  const int result = dialog.DoModal();
  m_settingsDlg = nullptr;

  // The page's checks become the marks, also after Cancel; a schedule reloaded while the
  // dialog ran keeps its own marks where its entries are no longer the ones shown.
  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    const auto& shown = dialog.CheckedReservations()[static_cast<size_t>(channel)];
    const auto& current = m_Schedule.List(ScheduleList::Full, channel);
    for (size_t j = 0; j < shown.size() && j < current.size(); ++j) {
      if (current[j].m_strPrgID != shown[j].m_strPrgID) continue;
      ScheduleEntry entry = current[j];
      entry.m_bReserved = shown[j].m_bReserved;
      m_Schedule.Replace(ScheduleList::Full, channel, j, entry);
    }
  }

  if (result != CSettingsDlg::kIdOk) {
    m_Cfg.SelectSkinSet = rememberedSkin;
    return;
  }
  FrameSettingsTarget target(*this);
  ApplySettingsOnOk(m_Cfg, dialog.General().Settings(), {chosen.SelectSkinSet, chosen.nTrans},
                    target);
}

void CHideMainFrame::OnTimer(uint32_t timerId) {
  OnReservationTimer(timerId);
}

void CHideMainFrame::OnReservationTimer(uint32_t timerId) {
  FrameTimers timers(*this);
  const std::optional<int> channel = m_Reservations.OnReservationTimer(timerId, timers);
  if (!channel) return;
  m_Cfg.SelChannel = static_cast<int16_t>(*channel);
  Log(ReservationSwitchLogLine(*channel, m_pDlg != nullptr));
  if (m_pDlg)
    m_pDlg->ReplayCurrentChannel();
  else
    OpenPlayer();
}

std::vector<ProgrammeEntry> CHideMainFrame::TodaySchedule(int channel) const {
  std::vector<ProgrammeEntry> programmes;
  for (const ScheduleEntry& entry : m_Schedule.List(ScheduleList::Today, channel)) {
    ProgrammeEntry programme;
    if (entry.m_dtStart) programme.start = ToTimeT(*entry.m_dtStart);
    programme.name = entry.m_strName;
    programme.secondName = entry.SecondName();
    programme.homeUrl = entry.HomeUrl();
    programme.programId = entry.m_strPrgID;
    programme.visibleRadio = entry.VisibleRadio();
    programmes.push_back(std::move(programme));
  }
  return programmes;
}

int CHideMainFrame::CreatePlayerWindow() {
  if (m_pDlg) {
    m_pDlg->show();
    return -1;
  }
  try {
    Log("CreateDlg");
    m_pDlg = std::make_unique<PlayerDialog>(*this);
    emit PlayerWindowMade(m_pDlg.get());

    auto target = [this](int32_t state, int32_t position, int32_t total) {
      // Reports arrive on the plug-in's streaming thread; the player only stores them.
      if (PlayerDialog* player = m_pDlg.get()) player->OnRecTime(state, position, total);
    };
    if (!m_Gateway.Create()) {
      // The component libraries may have lost their registration (or, on the first start,
      // never had one): repair it, waiting for both runs, and try once more.
      component::RegisterPlugins(platform::ProgramFolder());
      if (!m_Gateway.Create()) {
        m_Cfg.TurnOffRecForRun();
        platform::ShowMessageBox(nullptr, kNoRewindMessage);
      }
    }
    m_Gateway.SetTarget(target);

    const skin::LoadedPicture strip =
        skin::LoadBuiltinPicture(kMenuImagesBitmap, skin::ResourceKind::Bitmap);
    Log("LoadMenu");
    // The strip's pure green is its key colour, as everywhere in the skin.
    if (!strip.picture ||
        !m_tray.CreateMenu(skin::KeyedImage(*strip.picture, skin::Rgb(0, 255, 0)))) {
      Log("LoadMenu FAIL!!!!!!");
      m_tray.DestroyMenu();
      return -1;
    }

    Log("m_pDlg->Create");
    Log("INI : " + m_Cfg.IniPath().string());
    m_Cfg.WriteInstanceHandle(static_cast<uint32_t>(::getpid()));

    m_pDlg->hide();
    skin::ApplyConfiguredSkin(m_Cfg, m_Skin);
    Log("m_Cfg.LoadImage");

    m_tray.Draw(TrayImage(1, 0), TrayIcon::kAdd);
    Log("DrawTrayIcon NIM_ADD");

    if (!m_pDlg->StartPlayer()) {
      DestroyPlayerWindow();
      return -1;
    }
    return 0;
  } catch (...) {
    CheckMediaPlayerVersion();
    return 0;
  }
}

int CHideMainFrame::CheckMediaPlayerVersion() {
  Log("bCheckWMPVersion");
  // The media engine's version, as far as a media player can be made at all.
  try {
    m_MediaPlayerVersion = player::MediaPlayer().versionInfo();
  } catch (...) {
    m_MediaPlayerVersion.clear();
  }
  const char first = m_MediaPlayerVersion.empty() ? '\0' : m_MediaPlayerVersion[0];
  if (first == '\0' || first == '8' || first == '7') {
    platform::ShowMessageBox(nullptr, kOldMediaPlayerMessage);
    platform::OpenAddress(m_Hosts.WebServer() + kHomePagePath);
  }
  Log("WMPVersion : " + m_MediaPlayerVersion);
  return 0;
}

void CHideMainFrame::DestroyPlayerWindow() {
  m_Gateway.SetTarget({});
  if (!m_pDlg) return;
  PlayerDialog* player = m_pDlg.release();
  player->hide();
  // The player may be below us on the stack (its start-up waits in the log-on's own event
  // loop), so it is deleted by the next event loop that runs, which may be that nested one:
  // the start-up checks for that when the log-on returns.
  player->deleteLater();
}

QIcon CHideMainFrame::TrayImage(int element, int image) const {
  const auto id = static_cast<skin::SkinElementId>(static_cast<int>(skin::SkinElementId::Tray1) +
                                                   std::clamp(element, 0, 2));
  const skin::SkinElement& tray = m_Skin.Element(id);
  const skin::PictureHandle& picture = image == 0 ? tray.hover.handle : tray.normal.handle;
  if (picture) return QIcon(QPixmap::fromImage(skin::ToQImage(*picture)));
  // A skin not loaded yet still shows the built-in icons.
  const uint16_t builtin = image == 0 ? tray.hover.builtinImage : tray.normal.builtinImage;
  const skin::LoadedPicture fallback =
      skin::LoadBuiltinPicture(builtin ? builtin : 144, skin::ResourceKind::Icon);
  return fallback.picture ? QIcon(QPixmap::fromImage(skin::ToQImage(*fallback.picture))) : QIcon();
}

void CHideMainFrame::DrawTrayIcon(int element, int image) {
  m_tray.Draw(TrayImage(element, image), TrayIcon::kChange);
}

TrayMenuState CHideMainFrame::CurrentTrayMenuState() const {
  TrayMenuState state;
  state.playerExists = static_cast<bool>(m_pDlg);
  if (m_pDlg) {
    state.playerHiddenOrIconic = !m_pDlg->isVisible() || m_pDlg->isMinimized();
    state.lastPlayState = m_pDlg->LastPlayState();
  }
  state.showType = m_Cfg.ShowType;
  return state;
}

void CHideMainFrame::ShowTrayMenu() {
  if (!m_tray.HasMenu()) return;
  m_tray.ShowMenu(CurrentTrayMenuState());
  PostMessage(platform::kWmNull);
}

int CHideMainFrame::RunLogin(int mode) {
  if (mode == 1 && m_LoginDlg && m_LoginDlg->LoggedIn()) return 1;
  if (m_bLoginBusy) return 0;
  if (!m_LoginDlg) {
    m_LoginDlg = std::make_unique<CLoginDlg>(m_Cfg, m_Skin, m_Hosts);
    m_LoginDlg->log = [this](const std::string& text) { Log(text); };
    m_LoginDlg->onUrl = [this](const std::string& url) {
      if (m_pDlg)
        m_pDlg->OpenUrl(url);
      else
        platform::OpenAddress(url, [this](const std::string& line) { Log(line); });
    };
    m_LoginDlg->onSwf = [this](const std::string& item) {
      if (!m_pDlg) return;
      const player::FlashArguments movie = player::SwfItemArguments(item);
      m_pDlg->ShowFlash(movie.file, movie.url);
    };
  }
  m_bLoginBusy = true;
  const int ok = m_LoginDlg->DoModal(mode, this, m_Cfg.Save, m_Cfg.Admin);
  if (ok == 1) {
    m_Cfg.Save = m_LoginDlg->SaveFlag();
    m_Cfg.SaveSettings();
  }
  m_bLoginBusy = false;
  return m_LoginDlg->LoggedIn() ? 1 : 0;
}

void CHideMainFrame::OpenPlayer() {
  if (m_LoginDlg && m_LoginDlg->IsShown()) return;
  if (!m_pDlg) {
    if (!RunLogin(1)) return;
    DrawTrayIcon(1, 0);
    // The new player window is made hidden; logging on from here is asking to see it.
    if (CreatePlayerWindow() != 0 || !m_pDlg) return;
  }
  if (!m_pDlg->isVisible() || m_pDlg->isMinimized()) m_pDlg->ShowPlayer();
  m_pDlg->showNormal();
  m_pDlg->raise();
  m_pDlg->activateWindow();
  if (m_pDlg->m_bMsgOn) {
    Log("m_pDlg->m_bMsgOn");
    m_pDlg->ShowNotice(-1, "");
  }
}

StartUpLook PlayerAtStartUp(int showType, bool trayAvailable) {
  if (showType != -1) return StartUpLook::Shown;
  return trayAvailable ? StartUpLook::TrayOnly : StartUpLook::Minimised;
}

void CHideMainFrame::ShowPlayerAtStartUp() {
  if (!m_pDlg) return;
  switch (PlayerAtStartUp(m_Cfg.ShowType, TrayAvailable())) {
    case StartUpLook::Shown:
      m_pDlg->show();
      break;
    case StartUpLook::TrayOnly:
      m_pDlg->hide();
      break;
    case StartUpLook::Minimised:
      m_pDlg->ShowPlayer();
      m_pDlg->showMinimized();
      break;
  }
}

void CHideMainFrame::OnShowRequest() {
  Log("ShowRequest");
  if (m_LoginDlg && m_LoginDlg->IsShown()) {
    m_LoginDlg->raise();
    m_LoginDlg->activateWindow();
    return;
  }
  OpenPlayer();
}

void CHideMainFrame::LogOff() {
  if (!(m_LoginDlg && m_LoginDlg->LoggedIn()) || !m_pDlg) return;
  RunLogin(0);
  m_Cfg.SaveSettings();
  DestroyPlayerWindow();
  DrawTrayIcon(1, 1);
}

platform::LResult CHideMainFrame::OnMessage(uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam) {
  switch (message) {
    case kMsgTrayCallback:
      if (lParam == TrayIcon::kLeftButtonUp || lParam == TrayIcon::kLeftButtonDoubleClick) {
        OpenPlayer();
      } else if (lParam == TrayIcon::kRightButtonUp) {
        ShowTrayMenu();
      } else {
        PostMessage(platform::kWmNull);
      }
      return 1;
    case kMsgTrayIconState:
      if (!m_pDlg) return 0;
      m_pDlg->PostMessage(kMsgTrayIconState, 0, 0);
      return 1;
    case kMsgCopyData:
      if (lParam == 0) Log("예약프로그램 실행");
      return 1;
    default:
      return WindowBase::OnMessage(message, wParam, lParam);
  }
}

bool CHideMainFrame::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kCmdTrayOpen:
    case kCmdTrayLogOn:
      OpenPlayer();
      return true;
    case kCmdTrayPlay:
      if (m_pDlg) m_pDlg->SetPlayMode(1);
      return true;
    case kCmdTrayStop:
      if (m_pDlg) m_pDlg->SetPlayMode(0);
      return true;
    case kCmdTraySkin:
      OpenSettings(2);
      return true;
    case kCmdTrayReservations:
      OpenSettings(1);
      return true;
    case kCmdTraySettings:
      OpenSettings(0);
      return true;
    case kCmdTrayNormalMode:
      if (m_pDlg && m_Cfg.ShowType == 0) m_pDlg->ApplyLayout(1, false);
      return true;
    case kCmdTrayCompactMode:
      if (m_pDlg && (m_Cfg.ShowType == 1 || m_Cfg.ShowType == 2)) m_pDlg->ApplyLayout(0, false);
      return true;
    case kCmdTrayHome:
      platform::OpenAddress(m_Hosts.WebServer() + kHomePagePath);
      return true;
    case kCmdTrayGuide:
      platform::OpenAddress(m_Hosts.WebServer() + kGuidePath);
      return true;
    case kCmdTrayNoteBox: {
      const std::string url = m_Hosts.PlayerWebServer() + kNoteBoxPath;
      if (m_pDlg)
        m_pDlg->OpenUrl(url);
      else
        platform::OpenAddress(url);
      return true;
    }
    case kCmdTrayLogOff:
      LogOff();
      return true;
    case kCmdTrayHide:
      if (m_pDlg) m_pDlg->HidePlayer();
      return true;
    case kCmdExit:
      OnExitCommand();
      return true;
    case kCmdChannelTolo:
    case kCmdChannelVexa:
    case kCmdChannelDuna:
      if (m_pDlg) m_pDlg->PostCommand(commandId);
      return true;
    default:
      return false;
  }
}

void CHideMainFrame::OnExitCommand() {
  try {
    if (m_pDlg) {
      m_pDlg->SetPlayMode(0);
      if (m_pDlg->Placed()) {
        const QRect frame = m_pDlg->frameGeometry();
        m_Cfg.SavePlayerPosition(frame.left(), frame.top(), frame.right() + 1, frame.bottom() + 1);
      } else {
        // Exit before the start-up placed the window (during the first log-on): its
        // position is no position, so the stored one stays.
        m_Cfg.SaveSettings();
      }
      // The log-off notice only for a session that logged on: without one the notice has no
      // ID and would stop the exit (a signal, the session ending) at an "enter your ID" box.
      if (m_LoginDlg && m_LoginDlg->LoggedIn()) RunLogin(0);
      DestroyPlayerWindow();
    }
  } catch (...) {
    // Errors on the way out must not stop the close message below.
  }
  PostMessage(platform::kWmClose);
}

void CHideMainFrame::OnClose() {
  m_tray.Draw(QIcon(), TrayIcon::kRemove);
  m_tray.DestroyMenu();
  DestroyPlayerWindow();
  FrameTimers timers(*this);
  m_Reservations.StopAll(timers);
  m_Schedule.ClearLists();
  m_Gateway.Release();
  LaunchEndingPopup(true);
  m_endProcess(1);
}
