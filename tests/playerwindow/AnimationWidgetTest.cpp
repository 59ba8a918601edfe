/*
 * Drives AnimationWidget against the studio test server. Each test gets a fresh movie folder from
 * the studio and a widget whose log lines collect in m_log. It then calls ShowFlash with served
 * addresses and checks frame counts, size, position, the shape mask, the end timer, the folder's
 * contents and the server's request counts. The end-of-movie timer is never waited for:
 * FireEndTimer delivers its message directly. The QApplication made in main must exist before any
 * widget is built.
 */
#include "AnimationWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "StudioSuite.h"

namespace fs = std::filesystem;
using player::AnimationWidget;

namespace {

constexpr const char* kStar = "/player/swf/star.gif";

// Serves events until `done` holds or a generous limit passes.
bool WaitFor(const std::function<bool()>& done, int limitMs = 60'000) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > limitMs) return false;
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    std::this_thread::yield();
  }
  return true;
}

class AnimationWidgetTest : public StudioSuite<> {
 protected:
  void SetUp() override {
    // The base setup must run first, because s_studio provides the folder used below.
    StudioSuite::SetUp();
    m_folder =
        s_studio->NewTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    // m_widget is declared after m_log, so it is destroyed first and its log callback never writes
    // into a destroyed string.
    m_widget = std::make_unique<AnimationWidget>(
        [this](const std::string& line) { m_log += line + "\n"; });
    m_widget->SetMovieFolder(m_folder);
  }

  std::string Url(const std::string& path) const { return s_studio->BaseUrl() + path; }
  void FireEndTimer() {
    // Sends the end timer's message with that timer's id, just as the timer firing would.
    m_widget->SendMessage(platform::kWmTimer, AnimationWidget::kTimerMovieEnd);
  }
  std::vector<std::string> FolderEntries() const {
    // Only top-level names are listed, in iteration order. The tests compare against zero- or
    // one-entry lists, so the order never matters.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_folder))
      names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path m_folder;
  std::string m_log;
  std::unique_ptr<AnimationWidget> m_widget;
};

TEST_F(AnimationWidgetTest, PlaysEachKindOfMovieCentredOnTheScreen) {
  struct Case {
    const char* path;
    int frames;
    QSize size;
  } const cases[] = {
      {"/player/swf/star.gif", 8, {160, 160}},
      {"/player/swf/star.webp", 8, {160, 160}},
      {"/player/swf/star.swf", 8, {160, 160}},  // a GIF under a Flash name
      {"/player/swf/dot.gif", 1, {64, 64}},
  };
  const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(m_widget->ShowFlash("", Url(c.path))) << m_log;
    EXPECT_TRUE(m_widget->isVisible());
    EXPECT_EQ(m_widget->TotalFrames(), c.frames);
    EXPECT_EQ(m_widget->size(), c.size);
    // A distance of at most one pixel allows for integer rounding of the two centres.
    EXPECT_LE((m_widget->geometry().center() - screenCentre).manhattanLength(), 1);
    EXPECT_TRUE(m_widget->TimerArmed(AnimationWidget::kTimerMovieEnd));
    // Shaped like the frame: its middle is there, its transparent corner is not.
    EXPECT_TRUE(m_widget->mask().contains(QPoint(c.size.width() / 2, c.size.height() / 2)));
    EXPECT_FALSE(m_widget->mask().contains(QPoint(1, 1)));
  }
}

TEST_F(AnimationWidgetTest, TwoShowFlashWithOneAddressDownloadOnce) {
  const size_t before = s_studio->RequestsFor(kStar).size();
  ASSERT_TRUE(m_widget->ShowFlash("", Url(kStar))) << m_log;
  ASSERT_TRUE(m_widget->ShowFlash("", Url(kStar))) << m_log;
  // The second call finds star.gif already in the folder, so the server sees exactly one more
  // request.
  EXPECT_EQ(s_studio->RequestsFor(kStar).size(), before + 1);
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{"star.gif"});
}

TEST_F(AnimationWidgetTest, EventsRunDuringADownloadAndDoNotStartItTwice) {
  constexpr const char* kNotes = "/player/swf/notes.gif";  // 256 bytes: 2 s when slow
  const size_t before = s_studio->RequestsFor(kNotes).size();
  s_studio->Switch(kNotes, "slow");
  bool served = false;
  // The zero-delay timer can only run if ShowFlash handles events while the slow download is going
  // on. Inside it, a second ShowFlash for the same address must log "already being downloaded" and
  // make no request of its own.
  QTimer::singleShot(0, m_widget.get(), [&] {
    served = true;
    m_widget->ShowFlash("", Url(kNotes));
  });
  m_widget->ShowFlash("", Url(kNotes));
  EXPECT_TRUE(served) << "no event ran while the movie downloaded";
  EXPECT_NE(m_log.find("already being downloaded"), std::string::npos) << m_log;
  EXPECT_EQ(s_studio->RequestsFor(kNotes).size(), before + 1);
}

TEST_F(AnimationWidgetTest, AnAddressWithoutSlashPlaysTheDefaultMovieFromTheFolder) {
  const size_t before = s_studio->RequestsFor("/player/swf/dot.gif").size();
  ASSERT_TRUE(m_widget->ShowFlash("", Url("/player/swf/dot.gif")));
  // Renaming the file puts a file under the default name kivo.swf into the folder. "dot.gif" has
  // no slash, so the new widget plays that one-frame file without a request; the count rises only
  // by the first download.
  fs::rename(m_folder / "dot.gif", m_folder / "kivo.swf");
  m_widget = std::make_unique<AnimationWidget>([](const std::string&) {});
  m_widget->SetMovieFolder(m_folder);
  EXPECT_TRUE(m_widget->ShowFlash("", "dot.gif"));
  EXPECT_EQ(m_widget->TotalFrames(), 1);
  EXPECT_EQ(s_studio->RequestsFor("/player/swf/dot.gif").size(), before + 1);
}

TEST_F(AnimationWidgetTest, AFileAddressIsNotCopiedIntoTheFolder) {
  // A playable movie outside the folder, named by a "file:" address.
  const fs::path elsewhere = m_folder.string() + "-elsewhere";
  fs::create_directories(elsewhere);
  // DownloadMovie places a playable file outside the movie folder, so a refusal below comes from
  // the "file:" address, not from a missing file.
  AnimationWidget::DownloadMovie(Url("/player/swf/dot.gif"), elsewhere / "dot.gif");
  ASSERT_TRUE(fs::exists(elsewhere / "dot.gif"));
  EXPECT_FALSE(m_widget->ShowFlash("", "file://" + (elsewhere / "dot.gif").string()));
  EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  EXPECT_NE(m_log.find("not a web address"), std::string::npos) << m_log;
}

TEST_F(AnimationWidgetTest, AOneFrameMovieClosesAtTheFirstTick) {
  ASSERT_TRUE(m_widget->ShowFlash("", Url("/player/swf/dot.gif"))) << m_log;
  // With a single frame, the first end tick already finds the movie at its last frame.
  FireEndTimer();
  EXPECT_FALSE(m_widget->Playing());
  EXPECT_FALSE(m_widget->isVisible());
  EXPECT_FALSE(m_widget->TimerArmed(AnimationWidget::kTimerMovieEnd));
}

TEST_F(AnimationWidgetTest, AMovieStaysUntilItsLastFrameAndPlaysOnce) {
  ASSERT_TRUE(m_widget->ShowFlash("", Url(kStar))) << m_log;
  // The star has eight frames, numbered 0 to 7. A tick before frame 7 must leave it playing.
  FireEndTimer();
  ASSERT_TRUE(m_widget->Playing()) << "closed before its last frame";
  ASSERT_TRUE(WaitFor([&] { return m_widget->FrameNumber() == 7; }));
  // The star loops forever as a GIF; here it holds its last frame for the timer.
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  EXPECT_EQ(m_widget->FrameNumber(), 7);
  FireEndTimer();
  EXPECT_FALSE(m_widget->Playing());
  EXPECT_FALSE(m_widget->isVisible());
}

TEST_F(AnimationWidgetTest, AMovieThatCannotBePlayedShowsNothingAndLeavesNothingInTheFolder) {
  struct Case {
    const char* what;
    const char* path;
    // The switch mode makes the studio answer with an error, a broken transfer and so on; nullptr
    // serves the file normally.
    const char* switchMode;  // how the studio answers, or nullptr for normally
    const char* logged;
  } const cases[] = {
      {"not found", "/player/swf/missing.gif", nullptr, "movie missing"},
      {"server error", kStar, "error", "movie missing"},
      {"transfer broken off", kStar, "truncated", "movie missing"},
      {"a GIF cut short", "/player/swf/cut.gif", nullptr, "cut short"},
      {"a 16384 x 16384 header", "/player/swf/huge.gif", nullptr, "size 16384 x 16384"},
      {"text under a GIF name", "/player/swf/notes.gif", nullptr, "not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The switches are reset for every case, so the error mode set for kStar in one case does not
    // reach the next.
    s_studio->ResetSwitches();
    if (c.switchMode) s_studio->Switch(c.path, c.switchMode);
    // Clearing the log ensures that `logged` is matched only against this case's lines.
    m_log.clear();
    EXPECT_FALSE(m_widget->ShowFlash("", Url(c.path)));
    EXPECT_FALSE(m_widget->isVisible());
    EXPECT_NE(m_log.find(c.logged), std::string::npos) << m_log;
    // Nothing from a failed or rejected download may remain in the folder.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{});
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
