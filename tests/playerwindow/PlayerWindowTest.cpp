// The player window driven as the main window drives it: commands and messages posted to it,
// its buttons clicked, with a host that records what the window asks of its owner. The media
// server is a closed port on loopback, so streams fail the way a dead server fails and the
// audio goes nowhere ($TIVEL_AUDIO_SINK=fakesink).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "BroadcasterHosts.h"
#include "ErrorDlg.h"
#include "FakePlayerHost.h"
#include "OpenedAddresses.h"
#include "PictureSlider.h"
#include "PlayerConfig.h"
#include "PlayerDialog.h"
#include "SideAdWindow.h"
#include "SkinButton.h"
#include "SkinDescription.h"
#include "StatusText.h"
#include "StreamToken.h"
#include "WebEngineStart.h"

namespace {

namespace ids = player_ids;
// Port 9 on loopback, where nothing is expected to listen, so every stream start fails quickly,
// the way it fails against a dead server.
constexpr char kMediaServer[] = "mms://127.0.0.1:9";

// Each call writes the broadcaster file to the temp directory and overwrites any earlier copy.
// Both the media and web server addresses point at the closed loopback port, and the returned path
// is read by BroadcasterHosts.
std::filesystem::path BroadcasterFile() {
  const auto path = std::filesystem::temp_directory_path() / "playerwindow-broadcaster.ini";
  std::ofstream(path) << "[Broadcaster]\nMediaServer=" << kMediaServer
                      << "\nWebServer=http://127.0.0.1:9\n";
  return path;
}

// The member initializer writes the broadcaster file before BroadcasterHosts reads it. Every
// fixture therefore gets a fresh host whose servers are the closed port, with empty config, log
// and counters.
class FakeHost : public FakePlayerHost {
 public:
  FakeHost() : FakePlayerHost(BroadcasterHosts(BroadcasterFile())) {}
};

// Runs the event loop until `done` holds or `limitMs` passed.
bool WaitFor(const std::function<bool()>& done, int limitMs = 5000) {
  // The deadline is checked only on poll ticks, so a timeout can overrun the limit by up to one 10
  // ms interval.
  QDeadlineTimer deadline(limitMs);
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || deadline.hasExpired()) loop.quit();
  });
  poll.start(10);
  // Skipping exec when `done` already holds returns at once. The final call rechecks `done`, so a
  // timeout returns false instead of true.
  if (!done()) loop.exec();
  return done();
}

// Delivers everything posted so far (messages, commands, button clicks).
void Pump() {
  // Handling one event can post another, as when a click posts a command that then posts a
  // message. Three passes deliver such chains a few steps deep, and anything slower or
  // asynchronous needs WaitFor instead.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// Converts the skin's left/top plus Width()/Height() into Qt's origin-and-size form. For example,
// left 10, top 20, width 30 and height 12 become QRect(10, 20, 30, 12).
QRect Rect(const skin::SkinRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

class PlayerWindow : public ::testing::Test {
 protected:
  // Baseline for every test. The user and member texts match the token that ExpectedUrl builds,
  // ShowType 1 is the normal layout, MoveFree 0 keeps the window inside the work area and
  // OnCloseType 0 makes close hide the window. Tests change single fields before calling Start.
  void SetUp() override {
    host.config.UserId = "demo";
    host.config.MemberText1 = "m1";
    host.config.MemberText2 = "m2";
    host.config.ShowType = 1;
    host.config.SelChannel = 1;
    host.config.Volume = 40;
    host.config.Playercx = 100;
    host.config.Playercy = 100;
    host.config.MoveFree = 0;
    host.config.OnCloseType = 0;
  }

  PlayerDialog& Start() {
    // Replacing `dialog` destroys any earlier window. StoredChannelsRestartAsMapped relies on this
    // to start a new window in each loop pass.
    dialog = std::make_unique<PlayerDialog>(host);
    // EXPECT rather than ASSERT, because a helper that returns a reference cannot use ASSERT. A
    // failed start is recorded and the test goes on.
    EXPECT_EQ(dialog->StartPlayer(), 1);
    dialog->ShowPlayer();
    // Delivers the work that start-up and showing posted, so tests see the started state at once.
    Pump();
    return *dialog;
  }

  void Click(uint32_t id) {
    auto* button = qobject_cast<QPushButton*>(dialog->Control(id));
    // An ASSERT in a void helper only returns from the helper, and the test continues. The id is
    // streamed so the failing control can be identified.
    ASSERT_NE(button, nullptr) << id;
    button->click();
    Pump();
  }

  skin::PictureSlider* Slider(uint32_t id) {
    // Returns null when the control is missing or is not a PictureSlider. Callers dereference the
    // result directly.
    return qobject_cast<skin::PictureSlider*>(dialog->Control(id));
  }

  std::string ExpectedUrl(int channel) {
    // The expected URL is the channel's stream URL followed by a token from the same user and
    // member texts as SetUp. The last field is left empty, which
    // TheTokenCarriesMinutesOnceTheServerClockIsKnown contrasts with a known server clock.
    return ChannelStreamUrl(kMediaServer, channel) +
           BuildStreamToken({"demo", "m1", "m2", std::nullopt});
  }

  FakeHost host;
  std::unique_ptr<PlayerDialog> dialog;
};

TEST_F(PlayerWindow, StartLogsOnAndPlaysTheStoredChannel) {
  // A single login with the value 1 is recorded. The stored volume of 40 must reach the media
  // player and both sliders.
  Start();
  EXPECT_EQ(host.logins, std::vector<int>{1});
  EXPECT_EQ(dialog->windowTitle(), "Kivo");
  EXPECT_EQ(dialog->Media().URL(), ExpectedUrl(1));
  EXPECT_EQ(dialog->PlayMode(), 1);
  EXPECT_EQ(dialog->Media().settings().volume(), 40);
  EXPECT_EQ(Slider(ids::kVolume)->GetSliderPosition(), 40);
  EXPECT_EQ(Slider(ids::kVolumeCompact)->GetSliderPosition(), 40);
}

TEST_F(PlayerWindow, TheTokenCarriesMinutesOnceTheServerClockIsKnown) {
  // A nonzero clock offset gives the host a known server clock, so the token built at start-up is
  // not the plain ExpectedUrl form.
  host.clockOffsetDays = 0.25;
  Start();
  const std::string url = dialog->Media().URL();
  const std::string withoutMinutes = ExpectedUrl(1);
  // Only the shape of the token is checked: a "?" right after the channel URL, a trailing "E", and
  // more than four extra characters compared with the form without minutes.
  ASSERT_TRUE(url.starts_with(ChannelStreamUrl(kMediaServer, 1) + "?"));
  EXPECT_TRUE(url.ends_with("E"));
  // The minutes since 2006 are at least seven digits, so the record grows.
  EXPECT_GT(url.size(), withoutMinutes.size() + 4);
}

TEST_F(PlayerWindow, NobodyLoggedOnMeansNoPlayer) {
  // A failed login must leave the window without a player. A local window is used because Start
  // would expect StartPlayer to return 1.
  host.loginResult = 0;
  PlayerDialog window(host);
  EXPECT_EQ(window.StartPlayer(), 0);
  EXPECT_EQ(window.Media().URL(), "");
}

TEST_F(PlayerWindow, StoredChannelsRestartAsMapped) {
  // Pairs of stored and played channels. Channels 0 to 2 play as stored, and the out-of-range
  // values -1 and 9 both fall back to channel 2. The config is rewritten to the channel that
  // actually plays.
  const std::pair<int16_t, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 2}, {9, 2}};
  for (auto [stored, played] : cases) {
    SCOPED_TRACE(stored);
    host.config.SelChannel = stored;
    Start();
    EXPECT_EQ(host.config.SelChannel, played);
    EXPECT_EQ(dialog->Media().URL(), ExpectedUrl(played));
  }
}

TEST_F(PlayerWindow, ChannelButtonsAndTrayCommandsSelectTheirChannel) {
  Start();
  // The loop order matters: kTolo comes last, so channel 1 is left selected for the no-restart
  // check below.
  const std::pair<uint32_t, int> cases[] = {{ids::kVexa, 0}, {ids::kDuna, 2}, {ids::kTolo, 1}};
  for (auto [id, channel] : cases) {
    SCOPED_TRACE(id);
    Click(id);
    EXPECT_EQ(host.config.SelChannel, channel);
    EXPECT_EQ(dialog->Media().URL(), ExpectedUrl(channel));
    EXPECT_EQ(dialog->PlayMode(), 1);
  }
  // The tray's channel popup posts the same ids.
  for (auto [id, channel] : cases) {
    SCOPED_TRACE(id);
    // Presets a different channel so the command is not ignored as already selected. For example,
    // channel 2 presets (2+1)%3 = 0.
    host.config.SelChannel = int16_t((channel + 1) % 3);
    dialog->PostCommand(id);
    Pump();
    EXPECT_EQ(host.config.SelChannel, channel);
    EXPECT_EQ(dialog->Media().URL(), ExpectedUrl(channel));
  }
  // The channel already selected is not restarted.
  const int starts = host.Logged("MediaServer");
  // After the loops channel 1 (kTolo) is still selected. Posting it again must add no
  // "MediaServer" log line, which means no stream restart.
  dialog->PostCommand(ids::kTolo);
  Pump();
  EXPECT_EQ(host.Logged("MediaServer"), starts);
}

TEST_F(PlayerWindow, PlayAndStopReachTheMediaPlayer) {
  Start();
  // Stop must clear PlayMode, stop the media player and disarm any pending retry.
  Click(ids::kStop);
  EXPECT_EQ(dialog->PlayMode(), 0);
  EXPECT_EQ(dialog->Media().playState(), player::PlayState::Stopped);
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerRetry));
  // The count is taken before Play, so a failure caused by this play can be told apart from
  // earlier ones.
  const int errorsBefore = dialog->Media().Error().errorCount();
  Click(ids::kPlay);
  EXPECT_EQ(dialog->PlayMode(), 1);
  // At least two PLAY lines are expected: one from Start and one from this click.
  EXPECT_GE(host.Logged("PLAY"), 2);
  // Nothing listens on the media server's port, so the start may already have failed (and
  // stopped again) by now; either way the media player was asked to play.
  EXPECT_TRUE(dialog->Media().playState() != player::PlayState::Stopped ||
              dialog->Media().Error().errorCount() > errorsBefore);
}

TEST_F(PlayerWindow, AStreamThatFailsWhilePlayingIsRetriedLater) {
  Start();
  // Nothing listens on the media server's port: the stream fails and is logged.
  ASSERT_TRUE(WaitFor([&] { return dialog->TimerArmed(PlayerDialog::kTimerRetry); }));
  EXPECT_TRUE(std::any_of(host.log.begin(), host.log.end(), [](const std::string& line) {
    return line.starts_with("MediaPlayer Error ");
  }));
  // This broadcaster has no player web server: the report is not sent and nothing shows.
  EXPECT_EQ(dialog->ErrorWindow(), nullptr);
  const int plays = host.Logged("PLAY");
  // Posting the timer message stands in for the retry timer firing. It must issue exactly one more
  // PLAY and keep PlayMode at 1.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerRetry);
  Pump();
  EXPECT_EQ(host.Logged("PLAY"), plays + 1);
  EXPECT_EQ(dialog->PlayMode(), 1);
}

TEST_F(PlayerWindow, StopCancelsAPendingRetryAndLaterFailuresAreNotRetried) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return dialog->TimerArmed(PlayerDialog::kTimerRetry); }));
  Click(ids::kStop);
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerRetry));
  // Clears the queue so the wait below counts only the failure caused by the direct play.
  dialog->Media().Error().clearErrorQueue();
  dialog->Media().setURL(ChannelStreamUrl(kMediaServer, 0));
  // Plays through the media player directly, bypassing the window. The window still holds PlayMode
  // 0 from the stop, so the failure that follows must not arm a retry.
  dialog->Media().controls().play();  // fails while the window means to stop
  ASSERT_TRUE(WaitFor([&] { return dialog->Media().Error().errorCount() > 0; }));
  // Lets the window handle the failure notice before the timer is checked.
  Pump();
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerRetry));
}

TEST_F(PlayerWindow, EitherVolumeSliderMovesTheOther) {
  Start();
  // Each case posts a moving message from one slider. The other slider, the media volume and the
  // stored volume must all follow, including the edge position 0.
  const struct {
    uint32_t from;
    uint32_t other;
    int position;
    int volume;
  } cases[] = {
      {ids::kVolume, ids::kVolumeCompact, 30, 30},
      {ids::kVolumeCompact, ids::kVolume, 75, 75},
      {ids::kVolume, ids::kVolumeCompact, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    // The message carries the source slider's id and the new position as its two parameters.
    dialog->PostMessage(skin::kMsgSliderMoving, c.from, c.position);
    Pump();
    EXPECT_EQ(Slider(c.other)->GetSliderPosition(), c.position);
    EXPECT_EQ(dialog->Media().settings().volume(), c.volume);
    EXPECT_EQ(host.config.Volume, c.volume);
  }
}

TEST_F(PlayerWindow, KeysOnEitherVolumeSliderChangeTheVolume) {
  Start();
  // The cases run in order and build on each other. End sets 100, Left then lowers that to 99, and
  // Home on the compact slider sets 0. Reordering them would change the expected volumes.
  const struct {
    uint32_t slider;
    uint32_t other;
    int key;
    int volume;
  } cases[] = {
      {ids::kVolume, ids::kVolumeCompact, Qt::Key_End, 100},
      {ids::kVolume, ids::kVolumeCompact, Qt::Key_Left, 99},
      {ids::kVolumeCompact, ids::kVolume, Qt::Key_Home, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.volume);
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
    // Sent synchronously to the slider itself, as a focused slider would receive it.
    QCoreApplication::sendEvent(Slider(c.slider), &press);
    Pump();
    EXPECT_EQ(dialog->Media().settings().volume(), c.volume);
    EXPECT_EQ(host.config.Volume, c.volume);
    EXPECT_EQ(Slider(c.other)->GetSliderPosition(), c.volume);
  }
}

TEST_F(PlayerWindow, ReleasingASliderWhileMutedUnmutes) {
  Start();
  // Two clicks check that mute toggles. The third click mutes again, so the release that follows
  // starts from the muted state.
  Click(ids::kMute);
  EXPECT_TRUE(dialog->Media().settings().mute());
  Click(ids::kMute);
  EXPECT_FALSE(dialog->Media().settings().mute());
  Click(ids::kMute);
  // A moved message is the slider's release. Sent while muted, it must unmute.
  dialog->PostMessage(skin::kMsgSliderMoved, ids::kVolume, 50);
  Pump();
  EXPECT_FALSE(dialog->Media().settings().mute());
  // Released while not muted: stays unmuted.
  dialog->PostMessage(skin::kMsgSliderMoved, ids::kVolume, 50);
  Pump();
  EXPECT_FALSE(dialog->Media().settings().mute());
}

TEST_F(PlayerWindow, LayoutSwitchMovesControlsAndReshapes) {
  Start();
  // Control geometry is checked against the skin's hover rectangles for each layout: the normal
  // layout's Play element, then the compact layout's Stop_Min element.
  const skin::SkinDescription& s = host.skin;
  const QSize shortSize = dialog->size();
  const QRegion shortMask = dialog->mask();
  EXPECT_EQ(dialog->Control(ids::kPlay)->geometry(),
            Rect(s.Element(skin::SkinElementId::Play).hover.rect));
  EXPECT_TRUE(dialog->Control(ids::kVolume)->isVisible());
  EXPECT_FALSE(dialog->Control(ids::kVolumeCompact)->isVisible());
  EXPECT_TRUE(dialog->Control(ids::kStrip)->isVisible());

  // Switching from the normal layout (ShowType 1) to the compact one (ShowType 0) swaps the volume
  // sliders, hides the channel and strip controls, and changes both size and mask.
  Click(ids::kLayoutSwitch);
  EXPECT_EQ(host.config.ShowType, 0);
  EXPECT_EQ(dialog->Control(ids::kStop)->geometry(),
            Rect(s.Element(skin::SkinElementId::Stop_Min).hover.rect));
  EXPECT_FALSE(dialog->Control(ids::kVolume)->isVisible());
  EXPECT_TRUE(dialog->Control(ids::kVolumeCompact)->isVisible());
  EXPECT_FALSE(dialog->Control(ids::kTolo)->isVisible());
  EXPECT_FALSE(dialog->Control(ids::kStrip)->isVisible());
  EXPECT_NE(dialog->size(), shortSize);
  EXPECT_NE(dialog->mask(), shortMask);
  // Play and stop share one place in the compact layout: only stop shows while playing.
  EXPECT_FALSE(dialog->Control(ids::kPlay)->isVisible());
  EXPECT_TRUE(dialog->Control(ids::kStop)->isVisible());

  // Switching back must restore exactly the earlier size and mask, with both play and stop showing
  // again.
  Click(ids::kLayoutSwitch);
  EXPECT_EQ(host.config.ShowType, 1);
  EXPECT_EQ(dialog->size(), shortSize);
  EXPECT_EQ(dialog->mask(), shortMask);
  EXPECT_TRUE(dialog->Control(ids::kPlay)->isVisible());
  EXPECT_TRUE(dialog->Control(ids::kStop)->isVisible());

  // The lower pane unfolds to the full shape and folds back.
  dialog->PostCommand(ids::kUnfold);
  Pump();
  EXPECT_EQ(host.config.ShowType, 2);
  EXPECT_GT(dialog->height(), shortSize.height());
  dialog->PostCommand(ids::kFold);
  Pump();
  EXPECT_EQ(host.config.ShowType, 1);
  EXPECT_EQ(dialog->size(), shortSize);
}

TEST_F(PlayerWindow, AWindowDockedRightAndBottomStaysDockedAcrossLayouts) {
  Start();
  const ScreenRect work = dialog->WorkArea();
  // Moves the window past the work area's bottom-right corner. The test expects it to be pulled
  // flush to both edges and to be marked docked on them.
  dialog->move(work.right + 50, work.bottom + 50);
  Pump();
  EXPECT_EQ(dialog->DockedEdges(), unsigned(kDockedRight | kDockedBottom));
  // Two switches cover the compact layout and the way back. Each changes the height, yet the right
  // and bottom edges must stay on the work area's edges.
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    Click(ids::kLayoutSwitch);
    EXPECT_EQ(dialog->x() + dialog->width(), work.right);
    EXPECT_EQ(dialog->y() + dialog->height(), work.bottom);
  }
}

TEST_F(PlayerWindow, MovingStaysInsideTheWorkAreaUnlessMoveFree) {
  Start();
  const ScreenRect work = dialog->WorkArea();
  // A move past the top-left corner must clamp the window to the work area's origin and mark it
  // docked left and top.
  dialog->move(work.left - 40, work.top - 30);
  Pump();
  EXPECT_EQ(dialog->pos(), QPoint(work.left, work.top));
  EXPECT_EQ(dialog->DockedEdges(), unsigned(kDockedLeft | kDockedTop));

  // MoveFree is changed without a restart, so the window must read it when it moves.
  host.config.MoveFree = 1;
  dialog->move(work.left - 40, work.top - 30);
  Pump();
  EXPECT_EQ(dialog->pos(), QPoint(work.left - 40, work.top - 30));
}

TEST_F(PlayerWindow, SavedPositionIsClampedToTheScreen) {
  // A negative x and an oversized y are stored. The start must clamp them to 0 and to the screen
  // height, and place the window at the work area's left edge with its bottom edge on the work
  // area's bottom.
  host.config.Playercx = -20;
  host.config.Playercy = 100000;
  Start();
  EXPECT_EQ(host.config.Playercx, 0);
  EXPECT_EQ(host.config.Playercy, dialog->screen()->geometry().height());
  const ScreenRect work = dialog->WorkArea();
  EXPECT_EQ(dialog->x(), work.left);
  EXPECT_EQ(dialog->y() + dialog->height(), work.bottom);
}

TEST_F(PlayerWindow, CloseHidesOrExitsAsConfigured) {
  Start();
  // With OnCloseType 0, close hides the window. ShowType becomes -1, one ending popup is recorded
  // with false, and no exit command is sent.
  Click(ids::kClose);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(host.config.ShowType, -1);
  EXPECT_EQ(host.endingPopups, std::vector<bool>{false});
  EXPECT_EQ(host.exitCommands, 0);
  dialog->ShowPlayer();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(host.config.ShowType, 1);

  // With OnCloseType 1, close asks the owner to exit, and the window itself stays visible.
  host.config.OnCloseType = 1;
  Click(ids::kClose);
  EXPECT_EQ(host.exitCommands, 1);
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PlayerWindow, StoredHiddenPlayerStartsHiddenAndOpensInTheNormalLayout) {
  host.config.ShowType = -1;
  // Built without Start, because Start calls ShowPlayer and that would overwrite the stored -1.
  dialog = std::make_unique<PlayerDialog>(host);
  ASSERT_EQ(dialog->StartPlayer(), 1);
  Pump();
  EXPECT_EQ(host.config.ShowType, -1) << "the start-up must see the stored hidden state";
  EXPECT_FALSE(dialog->isVisible());
  // The window is placed on screen even though it stays hidden.
  EXPECT_TRUE(dialog->Placed());
  // "열기" shows it in the normal layout.
  dialog->ShowPlayer();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(host.config.ShowType, 1);
  // 238×153 is the size this test expects for the normal layout.
  EXPECT_EQ(dialog->size(), QSize(238, 153));
}

TEST_F(PlayerWindow, WithoutATrayHidingMinimisesAndTheMenuStaysOnTheRightClick) {
  host.trayAvailable = false;
  Start();
  // Without a tray nothing could reopen a hidden window, so close minimises instead of hiding,
  // keeps the layout and still records the ending popup.
  Click(ids::kClose);  // "OnCloseType" 0: hide
  EXPECT_TRUE(dialog->isVisible()) << "nothing could bring a hidden window back";
  EXPECT_TRUE(dialog->isMinimized());
  EXPECT_EQ(host.config.ShowType, 1) << "the layout stays";
  EXPECT_EQ(host.endingPopups, std::vector<bool>{false});
  // (5, 60) is a background point, as DraggingTheBackgroundMovesTheWindow checks, so the release
  // reaches the window itself.
  const QPointF at(5, 60);
  QMouseEvent release(QEvent::MouseButtonRelease, at, dialog->mapToGlobal(at), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog.get(), &release);
  EXPECT_EQ(host.trayMenus, 1) << "the tray menu's commands stay reachable";
  dialog->ShowPlayer();
  EXPECT_FALSE(dialog->isMinimized());
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(PlayerWindow, TrayTicksDrawTheTrayImages) {
  Start();
  Click(ids::kStop);
  host.trayIcons.clear();
  // Posts a tray tick with the given parameters. In the cases below, a first parameter of 1 sets
  // the memo alert from the second parameter, and 0 sends a play tick of the given kind.
  auto tick = [&](platform::WParam w, platform::LParam l) {
    dialog->PostMessage(PlayerDialog::kMsgTrayTick, w, l);
    Pump();
  };
  tick(0, 1);  // not playing: the steady stopped image
  tick(1, 1);  // memo alert on: the alert images alternate
  EXPECT_EQ(dialog->m_bMsgOn, 1);
  tick(0, 2);  // play ticks are ignored meanwhile
  tick(1, 1);
  tick(1, 0);  // memo alert off
  EXPECT_EQ(dialog->m_bMsgOn, 0);
  tick(0, 1);
  // Traced from the ticks above: stopped gives {1,0}; alert on gives {2,0}; the play tick while
  // alerting draws nothing; the next alert tick gives {2,1}; alert off draws nothing; and the
  // final play tick gives the stopped image {1,0} again.
  const std::vector<std::pair<int, int>> expected = {{1, 0}, {2, 0}, {2, 1}, {1, 0}};
  EXPECT_EQ(host.trayIcons, expected);
}

TEST_F(PlayerWindow, MenuButtonAndRightClickShowTheTrayMenu) {
  Start();
  // The menu button and a right-button release on the background each count one tray menu.
  Click(ids::kMenu);
  EXPECT_EQ(host.trayMenus, 1);
  const QPointF at(5, 60);
  QMouseEvent release(QEvent::MouseButtonRelease, at, dialog->mapToGlobal(at), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(dialog.get(), &release);
  EXPECT_EQ(host.trayMenus, 2);
}

// The skin's home address comes from a skin file: only a web address opens; anything else is
// refused and logged.
TEST_F(PlayerWindow, SkinHomeOpensOnlyWebAddresses) {
  Start();
  struct Case {
    const char* address;
    bool opens;
  };
  // Only http and https addresses may open. File, script, custom-scheme and bare-path addresses
  // must each be refused and logged exactly once.
  const Case cases[] = {
      {"http://127.0.0.1/skin", true}, {"https://127.0.0.1/skin", true},
      {"file:///etc/passwd", false},   {"javascript:alert(1)", false},
      {"tivel://exit", false},         {"/usr/bin/xterm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    host.skin.homeUrl = c.address;
    // The log is cleared and a new opener is made in each pass, so both counts cover only this
    // pass's click.
    host.log.clear();
    OpenedAddresses opener;
    Click(ids::kSkinHome);
    EXPECT_EQ(opener.urls.size(), c.opens ? 1u : 0u);
    // A refusal is a log line that contains both "refused" and the address itself.
    const auto refusals = std::count_if(host.log.begin(), host.log.end(), [&](const auto& line) {
      return line.find("refused") != std::string::npos && line.find(c.address) != std::string::npos;
    });
    EXPECT_EQ(refusals, c.opens ? 0 : 1);
  }
}

// A click on the programme name opens the programme's home page.
TEST_F(PlayerWindow, AClickOnTheProgrammeNameOpensItsHome) {
  ProgrammeEntry programme;
  // The programme started ten minutes ago, which makes it the current entry whose name line the
  // test expects to be visible.
  programme.start = std::time(nullptr) - 600;
  programme.name = "생활 경제";
  programme.homeUrl = "http://127.0.0.1/program/home.asp?sPrgID=TLS03";
  programme.programId = "TLS03";
  host.schedule = {programme};
  Start();
  QWidget* line = dialog->Control(ids::kProgramName);
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->isVisible());
  OpenedAddresses opener;
  const QPointF at(line->width() / 2.0, line->height() / 2.0);
  // Press and then release at the line's centre form a full left click. The release reports no
  // buttons held.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, line->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(line, &event);
  }
  Pump();
  // Exactly one address must open, and it must be the programme's home URL as given.
  EXPECT_EQ(opener.urls, std::vector<std::string>{programme.homeUrl});
}

TEST_F(PlayerWindow, SideAdvertisementStaysBesideThePlayerAndFollowsItsVisibility) {
  Start();
  // No side advertisement exists until its timer fires.
  EXPECT_EQ(dialog->SideAd(), nullptr);
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerSideAd);
  Pump();
  SideAdWindow* ad = dialog->SideAd();
  ASSERT_NE(ad, nullptr);
  // The side advertisement timer fires only once: after creating the advertisement it must not be
  // rearmed.
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerSideAd));
  // The advertisement sits to the left of the player, separated by kGap, with its top aligned to
  // the player's top. Its x is the player's x minus its own width minus the gap.
  const auto beside = [&] {
    return ad->pos() == QPoint(dialog->x() - ad->width() - SideAdWindow::kGap, dialog->y());
  };
  EXPECT_TRUE(ad->isVisible());
  EXPECT_TRUE(beside());
  EXPECT_TRUE(ad->windowFlags().testFlag(Qt::FramelessWindowHint));

  // Moving the player must move the advertisement with it.
  dialog->move(dialog->x() + 40, dialog->y() + 25);
  Pump();
  EXPECT_TRUE(beside());

  // Hiding and showing the player must hide and show the advertisement too.
  dialog->HidePlayer();
  Pump();
  EXPECT_FALSE(ad->isVisible());
  dialog->ShowPlayer();
  Pump();
  EXPECT_TRUE(ad->isVisible());

  // Closed by the listener: it stays closed through hiding and showing, and a second timer
  // makes no second window.
  const QPointF close = ad->CloseControl().center();
  // A full click on the advertisement's own close control, standing in for the listener closing
  // it.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, close, ad->mapToGlobal(close), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(ad, &event);
  }
  EXPECT_FALSE(ad->isVisible());
  EXPECT_TRUE(ad->ClosedByListener());
  dialog->HidePlayer();
  dialog->ShowPlayer();
  // A second timer after the listener's close must reuse the same window and leave it hidden.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerSideAd);
  Pump();
  EXPECT_EQ(dialog->SideAd(), ad);
  EXPECT_FALSE(ad->isVisible());
}

TEST_F(PlayerWindow, PageCommandsReachThePlayerThroughItsOwnerSide) {
  Start();
  // The opener page exists once the listener is logged on, owned by the player.
  ASSERT_NE(dialog->OpenerPage(), nullptr);
  EXPECT_EQ(dialog->OpenerPage()->size(), QSize(0, 0));
  host.log.clear();
  // SendMessage is checked with no Pump, so its handling must complete before the call returns.
  dialog->SendMessage(PlayerDialog::kMsgViewRadioMode, 2);
  EXPECT_NE(std::find(host.log.begin(), host.log.end(),
                      "ViewRadio mode 2 (no visible radio in this player)"),
            host.log.end());
  // Lower pane mode 1 is expected to show the music list tab.
  dialog->SetLowerPaneMode(1);
  EXPECT_EQ(dialog->LowerPaneShown(), LowerPaneTab::MusicList);
}

TEST_F(PlayerWindow, RecordedTimesAreOnlyStored) {
  Start();
  // The three values must come back unchanged as the first, position and total fields.
  dialog->OnRecTime(3, 40, 120);
  const auto times = dialog->RecordedTimes();
  EXPECT_EQ(times.first, 3);
  EXPECT_EQ(times.position, 40);
  EXPECT_EQ(times.total, 120);
}

TEST_F(PlayerWindow, FramelessTopmostWithTheHandOverEveryControl) {
  // OnTop 1 must give the window the stays-on-top flag, and it must also be frameless.
  host.config.OnTop = 1;
  Start();
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_TRUE(dialog->isVisible());
  const uint32_t handControls[] = {
      ids::kTolo,         ids::kVexa,      ids::kDuna,          ids::kPlay,     ids::kStop,
      ids::kLayoutSwitch, ids::kClose,     ids::kMute,          ids::kRewind,   ids::kMenu,
      ids::kSkinHome,     ids::kSendStory, ids::kMemoBoard,     ids::kEditTab,  ids::kMusicTab,
      ids::kFold,         ids::kVolume,    ids::kVolumeCompact, ids::kMusicName};
  // Every listed control must show the pointing hand, while the background keeps another cursor.
  for (uint32_t id : handControls) {
    SCOPED_TRACE(id);
    ASSERT_NE(dialog->Control(id), nullptr);
    EXPECT_EQ(dialog->Control(id)->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_NE(dialog->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(PlayerWindow, DraggingTheBackgroundMovesTheWindow) {
  Start();
  const QPoint start = dialog->pos();
  const QPointF at(5, 60);  // left of the programme area: background only
  // The point must have no child widget under it, so the press lands on the background.
  ASSERT_EQ(dialog->childAt(at.toPoint()), nullptr);
  // Events carry the global point, and the local point is worked out from it. Once the window
  // moves, the local coordinates still follow the same screen position.
  auto send = [&](QEvent::Type type, QPointF global, Qt::MouseButtons buttons) {
    QMouseEvent event(type, dialog->mapFromGlobal(global), global, Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(dialog.get(), &event);
  };
  const QPointF global = dialog->mapToGlobal(at);
  send(QEvent::MouseButtonPress, global, Qt::LeftButton);
  send(QEvent::MouseMove, global + QPointF(30, 20), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, global + QPointF(30, 20), Qt::NoButton);
  Pump();
  // Press, move by (30, 20) and release must move the window by exactly that offset.
  EXPECT_EQ(dialog->pos(), start + QPoint(30, 20));
}

TEST_F(PlayerWindow, TimersDoTheirWork) {
  // Enables time-shift, so the rewind button's lighting can be tested.
  host.config.OnUseRec = 1;
  Start();
  // The start arms the now-playing lookup, which starts the display, update and tray timers.
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerSchedule));
  ASSERT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerNowPlaying));
  // Firing the now-playing lookup must disarm it and arm the position display, update-check and
  // first tray timers.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerNowPlaying);
  Pump();
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerNowPlaying));
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerPositionDisplay));
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerUpdateCheck));
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerTrayTick1));
  // The second tray timer is armed later and asynchronously, so the test waits for it.
  ASSERT_TRUE(WaitFor([&] { return dialog->TimerArmed(PlayerDialog::kTimerTrayTick2); }));

  // The update check must reach the host once and be rearmed, so it keeps repeating.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerUpdateCheck);
  Pump();
  EXPECT_EQ(host.updateChecks, 1);
  EXPECT_TRUE(dialog->TimerArmed(PlayerDialog::kTimerUpdateCheck));

  // The rewind button lights 10 s after play when time-shift is on.
  EXPECT_FALSE(dialog->RecLit());
  // The rec-lit timer lights the rewind button and then disarms itself.
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerRecLit);
  Pump();
  EXPECT_TRUE(dialog->RecLit());
  EXPECT_FALSE(dialog->TimerArmed(PlayerDialog::kTimerRecLit));
  // A new play must put the light out.
  Click(ids::kPlay);
  EXPECT_FALSE(dialog->RecLit());
  // With time-shift turned off, the same timer must no longer light the button.
  host.config.OnUseRec = 0;
  dialog->PostMessage(platform::kWmTimer, PlayerDialog::kTimerRecLit);
  Pump();
  EXPECT_FALSE(dialog->RecLit());
}

// The studio's live channels, for what only a playing stream shows. One studio serves the
// suite; it is stopped when the suite ends.
class PlayerWindowPlaying : public PlayerWindow {
 protected:
  // Runs the studio tool from TIVEL_SOURCE_DIR, or from the current directory, and waits up to 60
  // s. It returns an empty string on success, and the tool's stderr plus a note on failure or
  // timeout. Callers compare the result with "".
  static std::string Studio(const QStringList& args) {
    const char* source = std::getenv("TIVEL_SOURCE_DIR");
    QProcess studio;
    studio.start(QString::fromUtf8(source ? source : ".") + "/tools/studio/studio", args);
    if (!studio.waitForFinished(60000) || studio.exitCode() != 0)
      return studio.readAllStandardError().toStdString() + " (studio did not answer)";
    return {};
  }
  // Runs once for the whole suite. A start failure is stored rather than asserted, so each test's
  // SetUp fails with the studio's message.
  static void SetUpTestSuite() {
    s_dir = std::filesystem::temp_directory_path() / "playerwindow-studio";
    s_error = Studio({"start", "--dir", QString::fromStdString(s_dir.string())});
  }
  static void TearDownTestSuite() {
    // The stop result is ignored.
    Studio({"stop", "--dir", QString::fromStdString(s_dir.string())});
  }
  void SetUp() override {
    // A failed studio start ends each test here with the stored message.
    ASSERT_EQ(s_error, "");
    PlayerWindow::SetUp();
    // The studio writes its own broadcaster file into the suite directory, so this host points at
    // live servers instead of the closed port.
    studioHost = std::make_unique<FakePlayerHost>(BroadcasterHosts(s_dir / "broadcaster.ini"));
    studioHost->config.UserId = "demo";
    studioHost->config.MemberText1 = "m1";
    studioHost->config.MemberText2 = "m2";
    studioHost->config.SelChannel = 0;
    studioHost->config.ShowType = 1;
  }

  // Inline statics are shared by every test in the suite and set by SetUpTestSuite.
  static inline std::filesystem::path s_dir;
  static inline std::string s_error;
  std::unique_ptr<FakePlayerHost> studioHost;
};

TEST_F(PlayerWindowPlaying, PlayStateReachesStatusLineAndTrayIcon) {
  PlayerDialog window(*studioHost);
  ASSERT_EQ(window.StartPlayer(), 1);
  // Waits up to 20 s for play state 3. On timeout the media status is printed.
  ASSERT_TRUE(WaitFor([&] { return window.LastPlayState() == 3; }, 20000))
      << window.Media().status();
  // The window's status text must be the shortened media status, and the label must begin with it.
  EXPECT_EQ(window.StatusText(), ShortenStatus(window.Media().status()));
  const QString shown = qobject_cast<QLabel*>(window.Control(ids::kStatusLine))->text();
  EXPECT_TRUE(shown.startsWith(QString::fromStdString(window.StatusText()))) << shown.toStdString();

  // The position shows beside the status once audio runs.
  ASSERT_TRUE(
      WaitFor([&] { return !window.Media().controls().currentPositionString().empty(); }, 20000));
  // Once a position string exists, firing the position display timer must fill PositionText, and
  // the label must show the combined status line.
  window.PostMessage(platform::kWmTimer, PlayerDialog::kTimerPositionDisplay);
  Pump();
  EXPECT_FALSE(window.PositionText().empty());
  EXPECT_EQ(qobject_cast<QLabel*>(window.Control(ids::kStatusLine))->text().toStdString(),
            StatusLine(window.StatusText(), window.PositionText()));

  // Playing: the tray's two playing images alternate.
  studioHost->trayIcons.clear();
  // Play ticks of kinds 1, 2, 1 must each draw element 0, with consecutive images differing.
  for (int kind : {1, 2, 1}) {
    window.PostMessage(PlayerDialog::kMsgTrayTick, 0, kind);
    Pump();
  }
  ASSERT_EQ(studioHost->trayIcons.size(), 3u);
  for (const auto& [element, image] : studioHost->trayIcons) EXPECT_EQ(element, 0);
  EXPECT_NE(studioHost->trayIcons[0].second, studioHost->trayIcons[1].second);
  EXPECT_NE(studioHost->trayIcons[1].second, studioHost->trayIcons[2].second);

  // Stopped: the steady image, drawn by the window's own tick.
  studioHost->trayIcons.clear();
  // After stop, the test waits for state 1 and for the window's own tick to draw. The last image
  // must be the steady {1, 0}.
  window.PostCommand(ids::kStop);
  ASSERT_TRUE(WaitFor([&] { return window.LastPlayState() == 1; }));
  ASSERT_TRUE(WaitFor([&] { return !studioHost->trayIcons.empty(); }));
  EXPECT_EQ(studioHost->trayIcons.back(), std::make_pair(1, 0));
}

// A media error (a stream the media server does not have) is reported to the studio with
// every key, and the studio's answer, as its switch chooses it, reaches the error window.
TEST_F(PlayerWindowPlaying, AMediaErrorIsReportedAndTheAnswerShown) {
  // Places the player away from the screen edge, so its bottom-right corner can anchor the error
  // window.
  studioHost->config.Playercx = 400;
  studioHost->config.Playercy = 300;
  PlayerDialog window(*studioHost);
  ASSERT_EQ(window.StartPlayer(), 1);
  const std::string path = "/player/ErrorLog/ErrorLog.asp";
  const std::filesystem::path reports = s_dir / "ErrorReports.log";
  // Counts host log lines that hold the studio's reply to an error report.
  const auto answers = [&] {
    return std::count_if(
        studioHost->log.begin(), studioHost->log.end(),
        [](const std::string& line) { return line.starts_with("ErrorLog reply: "); });
  };
  // Each case sets the studio's reply mode for the error-log path. It also records whether the
  // error window shows, the start of its text ("" means the media player's description) and
  // whether the help button shows.
  const struct {
    const char* mode;
    bool shown;
    std::string message;  // the start of what is shown; "" for the media player's description
    bool helpButton;
  } cases[] = {
      {"message", true, "방송 서버와의 연결이 끊어졌습니다.\n잠시 후 다시 연결합니다.\n", true},
      {"normal", false, "", false},
      {"not-ok", true, "", false},
      {"no-address", true, "방송 서버와의", false},
      {"unsafe-address", true, "방송 서버와의", false},
      {"big", true, "가나다라마바사", false},
      {"error", true, "", false},
      {"silent", true, "", false},
  };
  // The first case always sets this to false, whether or not its window showed. The first case
  // here, "message", is one that shows.
  bool firstShown = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // Switching mode goes through the studio tool, and a non-empty result means the switch failed.
    ASSERT_EQ(Studio({"switch", "--dir", QString::fromStdString(s_dir.string()),
                      QString::fromStdString(path), c.mode}),
              "");
    const auto answersBefore = answers();
    // Hides any window left from the previous case, so the visibility below reflects only this
    // case.
    if (window.ErrorWindow()) window.ErrorWindow()->hide();
    // A distinct stream name per mode makes FILE2 differ in each case, so each report can be told
    // apart.
    const std::string url = studioHost->Hosts().MediaServer() + "/nosuch-" + c.mode;
    window.Media().Error().clearErrorQueue();
    window.Media().setURL(url);
    window.Media().controls().play();
    // Waits up to 30 s for one more reply line than before this case.
    ASSERT_TRUE(WaitFor([&] { return answers() > answersBefore; }, 30000));
    const player::MediaErrorItem newest =
        window.Media().Error().item(window.Media().Error().errorCount() - 1);

    // The studio recorded the report, decoded.
    std::ifstream in(reports);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(last)).object();
    QStringList keys;
    for (const QJsonValue& key : report["keys"].toArray()) keys << key.toString();
    // Keys must arrive in exactly this order.
    EXPECT_EQ(keys.join(",").toStdString(),
              "ERRNO,ID,UID,WMPv,OSv,IEv,PRGv,PRG,lang1,lang2,lang3,FILE1,FILE2,ERR,tm");
    const QJsonObject values = report["values"].toObject();
    char code[16];
    // ERRNO must be the error code in uppercase hexadecimal; a code of 255, for example, gives
    // "FF".
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(newest.errorCode));
    EXPECT_EQ(values["ERRNO"].toString().toStdString(), code);
    EXPECT_EQ(values["UID"].toString().toStdString(), "demo");
    EXPECT_EQ(values["FILE2"].toString().toStdString(), url);
    EXPECT_EQ(values["ERR"].toString().toStdString(), newest.errorDescription);
    EXPECT_EQ(values["PRG"].toString().toStdString(), "kivo_App");
    EXPECT_EQ(values["WMPv"].toString().toStdString(), window.Media().versionInfo());
    // OSv must be three dot-separated numbers.
    EXPECT_TRUE(
        QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(values["OSv"].toString()).hasMatch());
    EXPECT_FALSE(values["IEv"].toString().isEmpty());

    Pump();
    CErrorDlg* dlg = window.ErrorWindow();
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->isVisible(), c.shown);
    // Cases whose window stays hidden skip the text, help button and placement checks.
    if (!c.shown) continue;
    const std::string shown = qobject_cast<QPlainTextEdit*>(dlg->Control(CErrorDlg::kIdMessage))
                                  ->toPlainText()
                                  .toStdString();
    // Every ". " in the description becomes ".\n", so each sentence starts a new line.
    if (c.message.empty())  // the description, a sentence to a line
      EXPECT_EQ(QString::fromStdString(shown),
                QString::fromStdString(newest.errorDescription).replace(". ", ".\n"));
    else
      EXPECT_TRUE(shown.starts_with(c.message)) << shown.substr(0, 200);
    // The shown text must never exceed kMaxErrorTextBytes.
    EXPECT_LE(shown.size(), player::kMaxErrorTextBytes);
    // isVisibleTo checks the button relative to its dialog, regardless of whether the dialog is on
    // screen.
    EXPECT_EQ(dlg->Control(CErrorDlg::kIdHelpPage)->isVisibleTo(dlg), c.helpButton);
    // Inside the player's bottom-right corner. The frame the desktop puts around a window is
    // known once it has shown, so the first placement may miss by the frame's width.
    if (!firstShown) {
      const QRect player = window.frameGeometry();
      // The error window's bottom-right corner must sit 10 pixels in, on both axes, from the
      // player's bottom-right corner, both measured on frame geometry.
      EXPECT_EQ(dlg->frameGeometry().bottomRight(), player.bottomRight() - QPoint(10, 10));
    }
    firstShown = false;
  }
  // Restores the "normal" reply mode for later runs. The result is ignored.
  Studio({"switch", "--dir", QString::fromStdString(s_dir.string()), QString::fromStdString(path),
          "normal"});
}

}  // namespace

int main(int argc, char** argv) {
  // Called before the QApplication is constructed.
  web::PrepareWebEngine();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
