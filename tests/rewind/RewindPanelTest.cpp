// The rewind panel inside the player window: the rewind button shows it (with its rules),
// reports from another thread move its thumb, its slider seeks, its button returns to live,
// and a channel change leaves it. The hub is a recording stand-in: the real hub only relays
// calls to the plug-in, which the system test drives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "BroadcasterHosts.h"
#include "ComObject.h"
#include "FakePlayerHost.h"
#include "IGateway.h"
#include "MessageBox.h"
#include "PictureSlider.h"
#include "PlayerDialog.h"
#include "RecDlg.h"
#include "SkinButton.h"
#include "WebEngineStart.h"

namespace {

namespace ids = player_ids;

// The message-box text the player must show when rewinding is switched off in the configuration
// (OnUseRec 0), as checked in RefusalsSayWhy.
constexpr char kNoRewindSetting[] =
    "Kivo타임머신을 사용하시려면\r\n환경설정에서 되감기를 체크해주세요.";
// Controls of the player window that the panel lies over. Each must be hidden while the panel
// shows.
constexpr uint32_t kCovered[] = {ids::kProgramName, ids::kStatusLine, ids::kMusicName,
                                 ids::kDateLine, ids::kChannelLogo};

// Writes a broadcaster file in the temp folder that points the media server at a loopback address,
// and returns its path. Each RewindHost rewrites the same file.
std::filesystem::path BroadcasterFile() {
  const auto path = std::filesystem::temp_directory_path() / "rewind-broadcaster.ini";
  std::ofstream(path) << "[Broadcaster]\nMediaServer=mms://127.0.0.1:9\n";
  return path;
}

// Records every call the player makes; `failMode` makes SetMode fail.
class RecordingGateway : public component::ComObject<gateway::IGateway> {
 public:
  // ReportTime and Init succeed without recording anything; the tests check only mode and position
  // calls.
  component::HRESULT ReportTime(int32_t, int32_t, int32_t) override { return component::S_OK; }
  component::HRESULT SetMode(int16_t mode) override {
    modes.push_back(mode);
    return failMode ? component::E_FAIL : component::S_OK;
  }
  component::HRESULT SetPosition(int32_t seconds) override {
    positions.push_back(seconds);
    return component::S_OK;
  }
  component::HRESULT Init(int16_t) override { return component::S_OK; }

  std::vector<int16_t> modes;
  std::vector<int32_t> positions;
  bool failMode = false;
};

// A player host that hands out the fixture's RecordingGateway and keeps each DSP plug-in switch in
// order, so tests can see when time shift was turned on.
class RewindHost : public FakePlayerHost {
 public:
  RewindHost() : FakePlayerHost(BroadcasterHosts(BroadcasterFile())) {}
  gateway::IGateway* Gateway() override { return hub; }
  void SwitchDspPlugin(bool enable) override { dspSwitches.push_back(enable); }

  // Not owned here: the fixture holds the reference and releases it in TearDown.
  RecordingGateway* hub = nullptr;
  std::vector<bool> dspSwitches;
};

// Three rounds of event processing, so that a posted command, and whatever it posts in turn, is
// handled before the next check.
void Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class RewindPanel : public ::testing::Test {
 protected:
  // The configuration turns rewinding on (OnUseRec 1) for channel 1. The message-box handler
  // collects each text and answers Ok, so a refusal never blocks the test.
  void SetUp() override {
    hub = new RecordingGateway;
    // The fixture's own reference, given back in TearDown after the dialog is gone.
    hub->AddRef();
    host.hub = hub;
    host.config.UserId = "demo";
    host.config.ShowType = 1;
    host.config.SelChannel = 1;
    host.config.OnUseRec = 1;
    platform::SetMessageBoxHandler([this](const std::string& text, platform::MessageBoxButtons) {
      messageBoxes.push_back(text);
      return platform::MessageBoxResult::Ok;
    });
  }
  void TearDown() override {
    // The dialog is destroyed while the message-box handler and the hub are still in place.
    dialog.reset();
    platform::SetMessageBoxHandler({});
    hub->Release();
  }

  // Builds and shows a new player and expects StartPlayer to return 1. It then clears the modes
  // recorded during start-up, so each test sees only the calls it causes. Calling it again
  // replaces the previous dialog.
  PlayerDialog& Start() {
    dialog = std::make_unique<PlayerDialog>(host);
    EXPECT_EQ(dialog->StartPlayer(), 1);
    dialog->ShowPlayer();
    Pump();
    hub->modes.clear();
    return *dialog;
  }

  // A report as the plug-in sends it: from its own streaming thread.
  void Report(int32_t first, int32_t position, int32_t total) {
    // The thread is joined before Pump, so whatever OnRecTime hands to the GUI thread has been
    // handled by the time Report returns; capturing by reference is fine for the same reason.
    std::thread([&] { dialog->OnRecTime(first, position, total); }).join();
    Pump();
  }

  // Goes through the command queue, as the button would, and then lets the command run.
  void PressRewind() {
    dialog->PostCommand(ids::kRewind);
    Pump();
  }

  // Expects the dialog to have made the panel already.
  CRecDlg& Panel() {
    CRecDlg* panel = dialog->RecPanel();
    EXPECT_NE(panel, nullptr);
    return *panel;
  }

  bool Visible(uint32_t id) { return dialog->Control(id)->isVisible(); }

  RewindHost host;
  RecordingGateway* hub = nullptr;
  std::vector<std::string> messageBoxes;
  std::unique_ptr<PlayerDialog> dialog;
};

// A report of 10 seconds is refused with a log line and no hub call. A report of 11 seconds shows
// the panel, switches the hub to mode 1 and hides the controls the panel covers.
TEST_F(RewindPanel, ShowingNeedsMoreThanTenSecondsOnRecord) {
  Start();
  Report(0, 0, 10);
  PressRewind();
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_TRUE(hub->modes.empty());
  EXPECT_EQ(host.Logged(" 10초 이상의 스트림이 저장되어있지 않습니다.  0, 0, 10"), 1);
  // The plug-in was switched on at start, because OnUseRec is 1.
  EXPECT_EQ(host.dspSwitches.back(), true);

  Report(0, 0, 11);
  PressRewind();
  ASSERT_TRUE(dialog->RewindPanelVisible());
  EXPECT_EQ(hub->modes, std::vector<int16_t>{1});
  EXPECT_TRUE(Panel().isVisible());
  EXPECT_EQ(Panel().Label().text(), QStringLiteral("11s"));
  EXPECT_EQ(Panel().geometry(), QRect(13, 44, 146, 76));  // the "ProgramBG" rectangle
  EXPECT_EQ(Panel().LiveButton().geometry(), QRect(57, 55, 82, 16));
  EXPECT_EQ(Panel().Slider().geometry(), QRect(12, 37, 125, 13));
  for (uint32_t id : kCovered) EXPECT_FALSE(Visible(id)) << id;
  // The rewind, play and stop buttons are hidden too, and both the position display timer and the
  // rec light are off.
  for (uint32_t id : {ids::kRewind, ids::kPlay, ids::kStop}) EXPECT_FALSE(Visible(id)) << id;
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerPositionDisplay));
  EXPECT_FALSE(dialog->RecLit());
}

// Each round reports a total, presses rewind and then leaves through the live button, so the next
// press is a new show. 75 gives 1:15, 60 stays in seconds, 300 gives 5:00, and 7 is too short to
// show.
TEST_F(RewindPanel, TheLabelShowsTheSpanAtEachShow) {
  Start();
  struct Case {
    int32_t total;
    const char* label;
  };
  for (const Case& c : {Case{75, "1:15"}, Case{60, "60s"}, Case{300, "5:00"}, Case{7, "5:00"}}) {
    SCOPED_TRACE(c.total);
    Report(0, 0, c.total);
    PressRewind();
    // 7 s cannot be shown: the panel stays hidden and keeps its last text.
    EXPECT_EQ(dialog->RewindPanelVisible(), c.total > 10);
    EXPECT_EQ(Panel().Label().text(), QString::fromUtf8(c.label));
    Panel().LiveButton().click();
    Pump();
  }
}

// Three refusals, each with its own log line. With rewinding off in the configuration, a message
// box appears. With a player that is not playing (play mode 0), no hub call is made. OnRec on a
// dialog that never made the panel is also refused.
TEST_F(RewindPanel, RefusalsSayWhy) {
  Start();
  Report(0, 0, 70);
  host.config.OnUseRec = 0;
  PressRewind();
  EXPECT_EQ(messageBoxes, std::vector<std::string>{kNoRewindSetting});
  EXPECT_EQ(host.Logged(" 되감기 기능을 사용하지 않습니다.... "), 1);

  host.config.OnUseRec = 1;
  dialog->SetPlayMode(0);
  hub->modes.clear();
  PressRewind();
  EXPECT_EQ(host.Logged(" 현재 재생중이 아닙니다..... "), 1);
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_TRUE(hub->modes.empty());

  // The routine alone, before the button ever made the panel.
  PlayerDialog fresh(host);
  fresh.OnRec(true);
  EXPECT_EQ(host.Logged(" m_RecDlg 가 생성되지 않았습니다... "), 1);
}

// With SetMode failing, the panel stays hidden and the status line it would cover stays visible.
TEST_F(RewindPanel, AFailingHubCallShowsNothing) {
  Start();
  Report(0, 0, 70);
  hub->failMode = true;
  PressRewind();
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_FALSE(Panel().isVisible());
  EXPECT_TRUE(Visible(ids::kStatusLine));
}

// ApplyLayout(0, false) puts the player in the compact layout, where a rewind press neither shows
// the panel nor calls the hub.
TEST_F(RewindPanel, CompactLayoutDoesNothing) {
  Start();
  dialog->ApplyLayout(0, false);
  Report(0, 0, 70);
  PressRewind();
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_TRUE(hub->modes.empty());
}

TEST_F(RewindPanel, SwitchingToCompactReturnsToLive) {
  Start();
  Report(0, 0, 70);
  PressRewind();
  ASSERT_TRUE(dialog->RewindPanelVisible());
  // Mode 1 comes from showing the panel and mode 0 from leaving it on the layout switch.
  dialog->PostCommand(ids::kLayoutSwitch);
  Pump();
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_FALSE(Panel().isVisible());
  EXPECT_EQ(hub->modes, (std::vector<int16_t>{1, 0}));
  // Play or stop stays reachable in the compact layout.
  EXPECT_TRUE(Visible(ids::kPlay) || Visible(ids::kStop));
}

// The slider range is taken from the report in force at the show (0..70). Later reports move the
// thumb only when they fall strictly between those ends.
TEST_F(RewindPanel, ReportsMoveTheThumbOnlyStrictlyInside) {
  Start();
  Report(0, 0, 70);
  PressRewind();
  ASSERT_TRUE(dialog->RewindPanelVisible());
  skin::PictureSlider& slider = Panel().Slider();
  EXPECT_EQ(Panel().LowerEnd(), 0);
  EXPECT_EQ(Panel().UpperEnd(), 70);
  Report(0, 25, 70);
  EXPECT_EQ(slider.GetSliderPosition(), 25);
  Report(0, 70, 72);  // the upper end as last set
  EXPECT_EQ(slider.GetSliderPosition(), 25);
  Report(0, 0, 72);  // the lower end
  EXPECT_EQ(slider.GetSliderPosition(), 25);
  Report(-1, 5, 6);  // a negative state is only logged
  EXPECT_EQ(host.Logged("-1 5 6"), 1);
  // The negative report changed nothing: the total is still 72 from the report before it.
  EXPECT_EQ(dialog->RecordedTimes().total, 72);
  EXPECT_EQ(Panel().Label().text(), QStringLiteral("1:10"));  // reports leave the label alone
}

// Each position is sent as a moving and then a moved message, as a drag would. Only values
// strictly between 0 and 600 reach SetPosition, and a repeat of the current thumb position is not
// sent again. So 0, the second 20, 600 and 700 drop out.
TEST_F(RewindPanel, SliderPositionsSeekInsideZeroToSixHundred) {
  Start();
  Report(0, 0, 300);
  PressRewind();
  for (int32_t position : {0, 20, 20, 150, 600, 700, 599}) {
    // Posted, not sent: all the messages are queued and handled in order by the Pump below.
    Panel().PostMessage(skin::kMsgSliderMoving, CRecDlg::kSliderId, position);
    Panel().PostMessage(skin::kMsgSliderMoved, CRecDlg::kSliderId, position);
  }
  Pump();
  EXPECT_EQ(hub->positions, (std::vector<int32_t>{20, 150, 599}));
}

TEST_F(RewindPanel, ClickingTheSameSpotAgainAfterPlaybackMovedOnSeeksAgain) {
  Start();
  Report(0, 0, 300);
  PressRewind();
  // Each click posts a moving and a moved message and runs them, as a press on the slider would.
  auto click = [this](int32_t position) {
    Panel().PostMessage(skin::kMsgSliderMoving, CRecDlg::kSliderId, position);
    Panel().PostMessage(skin::kMsgSliderMoved, CRecDlg::kSliderId, position);
    Pump();
  };
  click(100);
  click(100);           // the thumb stands there already
  Report(0, 104, 300);  // playback moved the thumb on from the spot
  ASSERT_EQ(Panel().Slider().GetSliderPosition(), 104);
  click(100);
  // The second click at 100 is not sent, because the thumb is already there. After the report
  // moved the thumb to 104, the third click is sent.
  EXPECT_EQ(hub->positions, (std::vector<int32_t>{100, 100}));
}

// Leaving by the live button or by kDuna switches the hub back to mode 0 and hides the panel. The
// live button also brings back the covered controls and rearms both timers.
TEST_F(RewindPanel, LiveButtonAndChannelChangeReturnToLive) {
  Start();
  Report(0, 0, 70);
  PressRewind();
  ASSERT_TRUE(dialog->RewindPanelVisible());
  // The rec-light timer is killed first, so the TimerArmed check below proves that the live button
  // armed it again.
  dialog->KillTimer(PlayerDialog::kTimerRecLit);
  Panel().LiveButton().click();
  Pump();
  EXPECT_EQ(hub->modes, (std::vector<int16_t>{1, 0}));
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_FALSE(Panel().isVisible());
  for (uint32_t id : {ids::kProgramName, ids::kStatusLine, ids::kDateLine, ids::kRewind})
    EXPECT_TRUE(Visible(id)) << id;
  // No music name is known, so its line stays hidden; the programme name takes both lines.
  EXPECT_FALSE(Visible(ids::kMusicName));
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerRecLit));
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerPositionDisplay));
  // Ten seconds later the button looks available again.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerRecLit);
  Pump();
  EXPECT_TRUE(dialog->RecLit());

  PressRewind();
  ASSERT_TRUE(dialog->RewindPanelVisible());
  EXPECT_FALSE(dialog->RecLit());
  hub->modes.clear();
  // Only the first mode recorded after the command is checked, and it must be 0.
  dialog->PostCommand(ids::kDuna);
  Pump();
  EXPECT_FALSE(dialog->RewindPanelVisible());
  EXPECT_FALSE(Panel().isVisible());
  ASSERT_FALSE(hub->modes.empty());
  EXPECT_EQ(hub->modes.front(), 0);
}

// With MoveFree set, a press on empty panel background starts a drag of the whole player. A move
// of (30, 20) sent to the dialog moves it by that much.
TEST_F(RewindPanel, PressingThePanelBackgroundDragsThePlayer) {
  host.config.MoveFree = 1;
  Start();
  Report(0, 0, 70);
  PressRewind();
  CRecDlg& panel = Panel();
  const QPoint start = dialog->pos();
  const QPoint at(140, 20);  // the panel's title row: background only
  // The point must hit no child widget, so the press lands on the panel itself.
  ASSERT_EQ(panel.childAt(at), nullptr);
  const QPointF global = panel.mapToGlobal(QPointF(at));
  auto send = [&](QWidget* to, QEvent::Type type, QPointF where, Qt::MouseButtons buttons) {
    // Positions stay global and are mapped into each receiver, since the press and the moves go to
    // different widgets.
    QMouseEvent event(type, to->mapFromGlobal(where), where, Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  };
  // The press goes to the panel; the player takes it over and gets what follows.
  send(&panel, QEvent::MouseButtonPress, global, Qt::LeftButton);
  send(dialog.get(), QEvent::MouseMove, global + QPointF(30, 20), Qt::LeftButton);
  send(dialog.get(), QEvent::MouseButtonRelease, global + QPointF(30, 20), Qt::NoButton);
  Pump();
  EXPECT_EQ(dialog->pos(), start + QPoint(30, 20));
}

// Start runs twice in one test. The second call replaces the first dialog, and with OnUseRec 0 it
// makes no DSP switch.
TEST_F(RewindPanel, StartingWithTimeShiftSwitchesThePluginOn) {
  Start();
  EXPECT_EQ(host.dspSwitches, std::vector<bool>{true});
  host.dspSwitches.clear();
  host.config.OnUseRec = 0;
  Start();
  EXPECT_TRUE(host.dspSwitches.empty());
}

}  // namespace

// QApplication takes its own arguments out of argc and argv before gtest reads the rest.
int main(int argc, char** argv) {
  web::PrepareWebEngine();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
