#pragma once

#include <QPoint>
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "ChannelTable.h"
#include "ErrorReport.h"
#include "MediaPlayer.h"
#include "OnAirPanes.h"
#include "Placement.h"
#include "PlayerHost.h"
#include "PlayerLayout.h"
#include "ProgrammeDisplay.h"
#include "ProgrammePanes.h"
#include "RecDlg.h"
#include "ScriptCommandHandler.h"
#include "SkinnedWindow.h"
#include "StoryBox.h"
#include "TrayIconTicker.h"
#include "WebPageWindow.h"

class CErrorDlg;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class SideAdWindow;
class WebRequestBrowser;
namespace web {
class NoticeWnd;
}
namespace player {
class AnimationWidget;
class NoticeSound;
}  // namespace player

namespace skin {
class PictureSlider;
class ScrollingTextLine;
class SkinButton;
struct SkinElement;
}  // namespace skin

// The player window the listener sees: a frameless, skinned window with the hidden media
// player, the channel, play, stop and mute buttons, two volume sliders (one per layout), the
// status line and the programme and music lines. It owns the channel table's use, starts and
// stops the live stream, mirrors the play state into the tray icon, keeps itself inside the
// work area and switches between the normal (short or full) and the compact layout.
//
// The main window creates it hidden, calls StartPlayer once, and then drives it through the
// public operations and posted commands (1003..1005 select channels). Everything runs on the
// UI thread except OnRecTime, which the time-shift hub may call from a streaming thread.
class PlayerDialog : public skin::SkinnedWindow,
                     public web::WebPageOwner,
                     private player::MediaPlayerEvents,
                     private CRecDlgOwner {
  Q_OBJECT

 public:
  // Private messages.
  static constexpr uint32_t kMsgTrayTick = platform::kWmUser + 101;        // 1125
  static constexpr uint32_t kMsgStoryAnswer = platform::kWmUser + 88;      // 1112
  static constexpr uint32_t kMsgMemoSwitchedOff = platform::kWmUser + 44;  // 1068
  // A page asked for the visible-radio mode (wParam 0 off, 1 on, 2 with the board).
  static constexpr uint32_t kMsgViewRadioMode = web::WebPageWindow::kMsgViewRadioMode;  // 2258
  // A time-shift report handed from the streaming thread to the UI thread: wParam the state
  // (high 32 bits) and position (low 32 bits), lParam the total.
  static constexpr uint32_t kMsgRecTime = platform::kWmUser + 160;  // 1184

  // Timers.
  static constexpr uint32_t kTimerPositionPoll = 1101;
  static constexpr uint32_t kTimerPositionDisplay = 1102;
  static constexpr uint32_t kTimerDisplayData = 1103;
  static constexpr uint32_t kTimerSchedule = 1104;
  static constexpr uint32_t kTimerUpdateCheck = 1106;
  static constexpr uint32_t kTimerTrayTick1 = 1107;
  static constexpr uint32_t kTimerTrayTick2 = 1108;
  static constexpr uint32_t kTimerRetry = 1109;
  static constexpr uint32_t kTimerRecLit = 1110;
  static constexpr uint32_t kTimerMusicListRefresh = 1111;
  static constexpr uint32_t kTimerNowPlaying = 1112;
  static constexpr uint32_t kTimerSideAd = 1113;

  static constexpr int kRetryDelayMs = 30 * 1000;
  static constexpr int kRecLitDelayMs = 10 * 1000;
  static constexpr int kFiveHoursMs = 5 * 60 * 60 * 1000;

  // Commands the window answers besides its controls' ids.
  static constexpr uint32_t kIdOk = 1;
  static constexpr uint32_t kIdCancel = 2;

  explicit PlayerDialog(PlayerHost& host, QWidget* parent = nullptr);
  ~PlayerDialog() override;

  // Logs on through the host, lays the window out, places it and starts the stored channel.
  // 1 on success, 0 when nobody is logged on or when the window was destroyed while the
  // log-on ran (its waits serve events); then nothing of the window may be touched. A player
  // stored hidden (ShowType -1) is laid out in the normal layout and stays hidden: ShowType
  // remains -1 for the start-up to see.
  int StartPlayer();
  // Whether StartPlayer placed the window at its stored position; before that the window's
  // position means nothing and must not be saved.
  bool Placed() const { return m_placed; }

  // Switches to channel `index` (0 Vexa, 1 Tolo, 2 Duna) and plays it; the channel already
  // current is left alone.
  void SelectChannel(int index);
  // Restarts the stored channel (any stored value other than 0 and 1 plays channel 2) and
  // applies the stored volume.
  void ReplayCurrentChannel();
  // 1 play, 0 stop.
  void SetPlayMode(int mode);
  // Sets the volume (0..100) as the sliders do: the media player, both sliders and the
  // settings.
  void SetVolume(int percent);
  // showType 0 compact, 1 normal short, 2 normal full; `full` also reloads every picture.
  void ApplyLayout(int showType, bool full);
  // The rewind button shows the skin's "Rec" element again (the time-shift switch changed).
  void ResetRewindButton();
  // Keeps the window above others or not, without moving or sizing it.
  void SetTopmost(bool topmost);

  // Show restores the layout saved at hide (and a minimised window); hide saves it
  // (ShowType becomes -1) and offers the ending popup. Without a system tray nothing could
  // bring a hidden window back, so hide minimises it instead and the layout stays.
  void ShowPlayer();
  void HidePlayer();

  // Opens an address for the listener: the log-on's "URL:" items, the broadcaster's pop-up
  // answers, the skin's and the programme's home pages. The broadcaster's opener page opens
  // it; before that page is there, or when it fails, the desktop does. Only http and https
  // addresses open; anything else is refused and logged.
  void OpenUrl(const std::string& url);
  // Plays an animation on the desktop (a "1001" command, a log-on's "SWF:" item); either
  // argument may be empty. While a movie downloads, events are served and this window may end.
  void ShowFlash(const std::string& file, const std::string& address);

  // A media error: reports it to the broadcaster (values from the media player's newest queued
  // error, else `code` and `text`) and, when `show` is 1, shows the answer in the error window.
  // While the listener wants to hear the stream, it is tried again in 30 s.
  void ReportPlayerError(int show, uint32_t code, const std::string& text);
  // Sends the report and shows the broadcaster's answer ("OK" and the text to show), or the
  // report's own message when the answer is anything else or does not come.
  void SendErrorReport(int show, const player::ErrorReportValues& values);
  // The error window, null until the first report was shown.
  CErrorDlg* ErrorWindow() const { return m_errorDlg; }

  // What the broadcaster's pages may ask of the player (page commands).
  platform::WindowBase& OwnerWindow() override { return *this; }
  void SetLowerPaneMode(int mode) override {
    m_lowerPaneTab = mode == 1 ? LowerPaneTab::MusicList : LowerPaneTab::Story;
  }
  Programme CurrentProgramme() const override;
  LowerPaneTab LowerPaneShown() const { return m_lowerPaneTab; }

  // What is on air: the programme record, the music names, the display's decisions.
  const ProgrammeDisplay& OnAir() const { return m_programmeDisplay; }
  // The programme display's web panes (the logo page, the music list).
  const OnAirPanes& Panes() const { return *m_panes; }

  // The hidden opener page (null until the log-on succeeded) and the side advertisement
  // (null until its timer ran).
  web::WebPageWindow* OpenerPage() const { return m_openerPage; }
  SideAdWindow* SideAd() const { return m_sideAd; }

  // The notice window: kinds 2 personal note, 3 programme note, 4 notice page; -1 shows the
  // last notice again (the tray's "열기" with a memo waiting).
  void ShowNotice(int kind, const std::string& text);

  // The time-shift bridge's report: (first, position, total) seconds. Safe from any thread.
  void OnRecTime(int32_t state, int32_t position, int32_t total);

  int32_t LastPlayState() const { return m_lastPlayState; }
  int16_t PlayMode() const { return m_playMode; }
  const std::string& StatusText() const { return m_statusText; }
  const std::string& PositionText() const { return m_positionText; }
  bool RecLit() const { return m_recLit; }
  unsigned DockedEdges() const { return m_dockedEdges; }
  ScreenRect WorkArea() const { return m_workArea; }
  struct RecordedRange {
    int32_t first, position, total;
  };
  RecordedRange RecordedTimes() const;

  // The rewind panel: created by the first press of the rewind button (null before).
  CRecDlg* RecPanel() const { return m_RecDlg; }
  bool RewindPanelVisible() const { return m_rewindPanelVisible; }
  // Shows (the rewind button, back to the recorded audio) or hides (back to live) the panel.
  void OnRec(bool show);

  player::MediaPlayer& Media() { return *m_player; }
  // The settings pages of the time-shift plug-in (Ctrl+P on this window), in the standard
  // frame; while a stream plays through the plug-in they work on that running object.
  static constexpr const char* kPluginSettingsKey = "Ctrl+P";
  void OpenPluginSettings();
  // A control by its id, or null.
  QWidget* Control(uint32_t id) const;

  // Memo-alert tray mode; read by the main window's tray menu, written only by 1125.
  int32_t m_bMsgOn = 0;

 signals:
  // The play state, the channel, the volume or the programme and music names may have
  // changed (for the desktop's media controls).
  void OnAirChanged();

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;

  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Media player events.
  void PlayStateChange(int32_t newState) override;
  void ScriptCommand(const std::string& type, const std::string& param) override;
  void Error() override;
  void HandlePlayStateChange(int32_t newState);

  // Rewind panel.
  RecTimes CurrentRecTimes() const override;
  void OnRecBackToLive() override;
  void OnRecSeek(int32_t seconds) override;
  void ShowRecPanel();
  void FollowRecTime(platform::WParam wParam, platform::LParam lParam);
  void SetRewindCovered(bool covered);

  CPlayerConfig& Cfg() { return m_host.Config(); }
  const skin::SkinDescription& Skin() const { return m_host.Skin(); }
  const skin::SkinElement& Element(skin::SkinElementId id) const;
  bool Compact() const;
  void Log(const std::string& text);

  void CreateControls();
  skin::SkinButton* AddButton(uint32_t id);
  void SetButtonElement(uint32_t id, skin::SkinElementId element);
  void LoadFullImages();
  void SetupSlider(skin::PictureSlider& slider, skin::SkinElementId track,
                   skin::SkinElementId filled, skin::SkinElementId thumb);
  void PlaceControls(bool compact);
  void LayOutProgrammeArea();
  void LayoutProgrammeDisplay(int channel, int showType, bool full);
  void RefreshChannelDisplay();
  void DisplayData();
  void RefreshLowerPane();
  void ChooseLowerPaneTab(LowerPaneTab tab);
  std::string LogoPageAddress() const;
  void CallPlayStatus();
  web::PageCall ChangeChannelCall() const;
  void CarryOut(const ScriptEffect& effect);
  void SendStory();
  void ReadStoryAnswer();
  void UpdatePlayStatus();
  void SetStatusLine(const std::string& text);
  void SetMuteLook(bool muted);
  void ToggleMute();
  void OnSliderMoving(uint32_t sliderId, int position);
  void OnSliderReleased();
  void ToggleLayout();
  void FoldLowerPane();
  void UnfoldLowerPane();
  void CloseBehaviour();
  void UpgradePrompt();
  void TrayTick(platform::WParam wParam, platform::LParam lParam);
  void NowPlayingLookup();
  static bool PagesWanted();
  void OpenOpenerPage();
  void OpenSideAd();
  void KeepSideAdBeside();

  ScreenRect ComputeWorkArea() const;
  ScreenRect WindowRect() const;
  void MoveTo(const ScreenRect& rect);
  void ClampIntoWorkArea();
  void ReapplyDockedEdges();
  std::string BuildStreamToken() const;

  PlayerHost& m_host;
  std::unique_ptr<player::MediaPlayer> m_player;

  std::map<uint32_t, skin::SkinButton*> m_buttons;
  skin::PictureSlider* m_volume = nullptr;
  skin::PictureSlider* m_volumeCompact = nullptr;
  skin::ScrollingTextLine* m_programName = nullptr;
  skin::ScrollingTextLine* m_musicName = nullptr;
  QLabel* m_statusLine = nullptr;
  QLabel* m_dateLine = nullptr;
  QPushButton* m_channelLogo = nullptr;
  QPlainTextEdit* m_storyText = nullptr;
  QLabel* m_newsCover = nullptr;
  QLabel* m_strip = nullptr;

  int16_t m_playMode = 0;
  int32_t m_lastPlayState = 0;
  int16_t m_wasMuted = 1;  // so the first layout shows the unmuted look
  std::string m_statusText;
  std::string m_positionText;
  bool m_recLit = false;
  int16_t m_savedShowType = 1;
  bool m_placed = false;
  ChannelIndex m_lastPlayingChannel = kNoChannel;
  TrayIconTicker m_trayTicker;

  // Written by the time-shift hub's thread, read on the UI thread.
  std::atomic<int32_t> m_recFirst{0};
  std::atomic<int32_t> m_recPosition{0};
  std::atomic<int32_t> m_recTotal{0};

  ProgrammeDisplay m_programmeDisplay;
  ScriptCommandHandler m_scriptCommands;
  std::unique_ptr<OnAirPanes> m_panes;
  LowerPaneTab m_lowerPaneTab = LowerPaneTab::Story;
  story::StoryBox m_storyBox;
  std::unique_ptr<WebRequestBrowser> m_postPane;  // the hidden browser stories are posted through
  std::unique_ptr<player::NoticeSound> m_noticeSound;
  std::unique_ptr<web::NoticeWnd> m_notice;  // made by the first notice; a top-level window
  std::unique_ptr<player::AnimationWidget> m_animation;  // made by the first animation

  web::WebPageWindow* m_openerPage = nullptr;  // a child: destroyed with the window
  SideAdWindow* m_sideAd = nullptr;            // likewise
  CRecDlg* m_RecDlg = nullptr;                 // a child: destroyed with the window
  CErrorDlg* m_errorDlg = nullptr;             // likewise
  bool m_rewindPanelVisible = false;

  ScreenRect m_workArea;
  unsigned m_dockedEdges = 0;
  bool m_inPlayStateChange = false;
  bool m_inTrayTick = false;
};
