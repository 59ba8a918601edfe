/*
 * Tests the ending popup and the rounded-region helper it uses for its mask. One QApplication,
 * made by a global gtest environment, serves every test. The fixture opens popups on the studio's
 * ending page and watches them through spies on Closed and on the page host's DocumentComplete.
 * Tests drive the window with PostMessage and SendMessage. Menus and about boxes that run their
 * own event loops are answered by an Answerer, which polls from a timer.
 */
#include "VelumoDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <chrono>
#include <fstream>
#include <functional>

#include "EnvGuard.h"
#include "RoundRectRegion.h"
#include "StudioSuite.h"
#include "VelumoAboutDlg.h"
#include "WebEngineStart.h"
#include "WebPageWindow.h"

namespace {

using namespace std::chrono_literals;
using popup::VelumoDlg;

// One application for the whole test program, made as the program makes it. It goes before
// static destruction, which is too late for the web engine.
class PopupApp : public ::testing::Environment {
 public:
  // argc and argv are static because QApplication keeps references to them for as long as it
  // lives. PrepareWebEngine runs before the application is constructed.
  void SetUp() override {
    static int argc = 1;
    static char name[] = "popup_test";
    static char* argv[] = {name, nullptr};
    web::PrepareWebEngine();
    m_app = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velumo"));
  }
  // Resetting the pointer deletes the application once the last test has run, while main is still
  // on the stack.
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};
// gtest takes ownership of the environment. The constant exists only so that the registration runs
// during static initialisation, before the tests start.
const auto* const g_app = ::testing::AddGlobalTestEnvironment(new PopupApp);

// Serves events until `done` holds; false when it did not within `limit` (generous: the web
// engine starts slowly on a loaded machine).
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  // qWaitFor keeps processing events between checks of `done`, so timers, signals and page loads
  // make progress while the test waits.
  return QTest::qWaitFor(done, static_cast<int>(limit.count()));
}

long Area(const QRegion& region) {
  // The rectangles of a QRegion do not overlap, so the sum of their areas is the region's area.
  // The products are taken in long.
  long area = 0;
  for (const QRect& rect : region) area += long{rect.width()} * rect.height();
  return area;
}

QRgb Pixel(const QImage& image, QPoint at) {
  // Alpha is masked off, so a grabbed pixel and a pattern pixel compare by colour alone.
  return image.pixel(at) & RGB_MASK;
}

TEST(RoundRectRegionTest, RoundsOnlyTheCornersAndKeepsDegenerateCornersSquare) {
  struct Case {
    QRect rect;
    int corner;
    std::vector<QPoint> inside, outside;
  } const cases[] = {
      // A 7-pixel corner cuts two pixels from the edge row and one from the next.
      {{0, 0, 40, 30},
       7,
       {{2, 0}, {1, 1}, {0, 2}, {37, 0}, {39, 2}, {2, 29}, {20, 15}},
       {{0, 0}, {1, 0}, {0, 1}, {39, 0}, {38, 0}, {39, 1}, {0, 29}, {39, 29}, {38, 29}}},
      {{5, 9, 40, 30}, 1, {{5, 9}, {44, 38}}, {{4, 9}, {45, 38}}},
      {{0, 0, 40, 30}, 0, {{0, 0}, {39, 29}}, {}},
      // A corner bigger than the rectangle makes an ellipse of it.
      {{0, 0, 10, 10}, 100, {{5, 0}, {0, 5}, {5, 5}, {9, 5}}, {{0, 0}, {9, 9}, {1, 0}, {0, 1}}},
  };
  // Every case must keep its bounding rectangle equal to the input, so rounding only removes
  // pixels inside it. Corners of 1 and 0 keep all four corner pixels: the offset rectangle (5, 9,
  // 40, 30) covers x 5..44 and y 9..38.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.corner);
    const QRegion region = skin::RoundRectRegion(c.rect, c.corner, c.corner);
    EXPECT_EQ(region.boundingRect(), c.rect);
    for (const QPoint& point : c.inside)
      EXPECT_TRUE(region.contains(point)) << point.x() << "," << point.y();
    for (const QPoint& point : c.outside)
      EXPECT_FALSE(region.contains(point)) << point.x() << "," << point.y();
  }
  // An empty rectangle gives an empty region whatever the corner size.
  EXPECT_TRUE(skin::RoundRectRegion({}, 7, 7).isEmpty());
}

// ClosePeriodMs gets the variable's raw text, or nullptr when it is unset. In the cases, a
// trailing letter, a leading space, zero, a negative value and 99999999999, which is too large,
// all fall back to 300'000 ms. Only 250 and 1 are taken as milliseconds.
TEST(VelumoClosePeriodTest, OnlyAPositiveNumberShortensTheFiveMinutes) {
  struct Case {
    const char* value;
    int periodMs;
  } const cases[] = {
      {nullptr, 300'000}, {"", 300'000},    {"0", 300'000},           {"-5", 300'000},
      {"12x", 300'000},   {"abc", 300'000}, {"99999999999", 300'000}, {" 250", 300'000},
      {"250", 250},       {"1", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    EXPECT_EQ(VelumoDlg::ClosePeriodMs(c.value), c.periodMs);
  }
}

// Answers, from the event loops they run, the menus and about boxes that come up while it
// lives: a menu is read and its about entry taken by its mnemonic; an about box is read and
// then dismissed with its button, or handed to `onAbout`.
class Answerer {
 public:
  // textsFit holds when the version line, the about line and the OK button are each at least as
  // wide as their size hint and each lies inside the dialog's rectangle.
  struct About {
    QString title, version, about, button;
    bool textsFit;
  };

  // A 20 ms timer also fires inside the nested event loop that a menu or modal dialog runs. That
  // lets Look act while the code under test is blocked waiting on it.
  Answerer() {
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
    m_timer.start();
  }

  std::vector<QStringList> menus;
  std::vector<About> abouts;
  std::function<void(popup::VelumoAboutDlg*)> onAbout;

 private:
  void Look() {
    // Menus are checked before about boxes. Key_A picks the entry whose mnemonic is A; in the
    // window menu that is the about entry.
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      QStringList texts;
      for (const QAction* action : menu->actions()) texts << action->text();
      menus.push_back(texts);
      QTest::keyClick(menu, Qt::Key_A);
      return;
    }
    auto* about = qobject_cast<popup::VelumoAboutDlg*>(QApplication::activeModalWidget());
    // m_lastAbout stops one box from being recorded on every tick while it stays open. The
    // QPointer turns null when the box is deleted, so a later box is recorded even if it gets the
    // same address.
    if (!about || about == m_lastAbout) return;
    m_lastAbout = about;
    bool fit = true;
    for (const QWidget* text :
         {static_cast<QWidget*>(about->VersionLine()), static_cast<QWidget*>(about->AboutLine()),
          static_cast<QWidget*>(about->OkButton())})
      fit = fit && text->width() >= text->sizeHint().width() &&
            about->rect().contains(text->geometry());
    abouts.push_back({about->windowTitle(), about->VersionLine()->text(),
                      about->AboutLine()->text(), about->OkButton()->text(), fit});
    // With onAbout set, the test decides how the box ends, instead of the OK click ending it.
    if (onAbout)
      onAbout(about);
    else
      QTest::mouseClick(about->OkButton(), Qt::LeftButton);
  }

  QTimer m_timer;
  QPointer<popup::VelumoAboutDlg> m_lastAbout;
};

class VelumoDlgTest : public StudioSuite<> {
 protected:
  // PageRequests counts how often the studio has served the ending page. Tests compare it with a
  // count taken before opening, so a request left over from an earlier test does not count.
  static std::string PageUrl() { return s_studio->BaseUrl() + VelumoDlg::kEndingPagePath; }
  static size_t PageRequests() { return s_studio->RequestsFor(VelumoDlg::kEndingPagePath).size(); }

  // The popup on the studio's ending page, opened and active.
  std::unique_ptr<VelumoDlg> OpenPopup(int closePeriodMs = VelumoDlg::kClosePeriodMs) {
    // The spies are made before Open, so a Closed or DocumentComplete emitted while opening is not
    // missed. Each call replaces the spies of the previous window.
    auto window = std::make_unique<VelumoDlg>(PageUrl(), closePeriodMs);
    m_closed = std::make_unique<QSignalSpy>(window.get(), &VelumoDlg::Closed);
    m_documents =
        std::make_unique<QSignalSpy>(window->PageHost(), &web::WebPageWindow::DocumentComplete);
    window->Open();
    // A window that does not become active within 20 s fails the expectation, but it is still
    // returned.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 20'000));
    return window;
  }
  // Delivers what the window posted to itself, then tells whether it closed.
  bool Closed(VelumoDlg& window) {
    QCoreApplication::sendPostedEvents(&window);
    // Requires exactly one Closed emission and a hidden window. A second emission, or a window
    // that stays visible, both count as not closed.
    return m_closed->count() == 1 && !window.isVisible();
  }
  // Waits for the ending page to have completed in the page host.
  bool PageLoaded() {
    return Within(60s, [&] {
      // Only the last completed document counts, and its address must be the ending page itself.
      return !m_documents->isEmpty() &&
             m_documents->last().at(0).toString().toStdString() == PageUrl();
    });
  }

  std::unique_ptr<QSignalSpy> m_documents;
  std::unique_ptr<QSignalSpy> m_closed;
};

TEST_F(VelumoDlgTest, WindowIsARoundedPatternedTopLevelWithThePageBelowItsCloseArea) {
  VelumoDlg window(PageUrl(), VelumoDlg::kClosePeriodMs);
  EXPECT_EQ(window.size(), QSize(422, 336));
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.windowTitle(), "Kivo Web");
  // A normal top-level window has a taskbar button; a tool window would not.
  EXPECT_EQ(window.windowType(), Qt::Window);
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_FALSE(window.windowIcon().isNull());

  const QRegion mask = window.mask();
  // Each of the four corners loses three pixels, as in the 7-pixel case above; at the top left
  // these are (0,0), (1,0) and (0,1). That gives 4 * 3 pixels less than the full rectangle.
  EXPECT_EQ(Area(mask), 422L * 336 - 4 * 3);
  for (QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(421, 0), QPoint(420, 0),
                        QPoint(421, 1), QPoint(0, 335), QPoint(0, 334), QPoint(1, 335),
                        QPoint(421, 335), QPoint(420, 335), QPoint(421, 334)})
    EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
  for (QPoint edge : {QPoint(2, 0), QPoint(1, 1), QPoint(0, 2), QPoint(419, 0), QPoint(211, 0),
                      QPoint(0, 168), QPoint(421, 168), QPoint(211, 335), QPoint(419, 335)})
    EXPECT_TRUE(mask.contains(edge)) << edge.x() << "," << edge.y();

  const web::WebPageWindow* host = window.PageHost();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->parentWidget(), &window);
  // The page leaves 11 pixels on the left and 24 at the top. Since 11 + 400 = 411 and 24 + 300 =
  // 324, it also leaves 11 on the right and 12 at the bottom.
  EXPECT_EQ(host->geometry(), QRect(11, 24, 400, 300));

  // The close area sits in the top right corner, wholly above the page.
  const auto* closeArea = window.findChild<QWidget*>("1001");
  ASSERT_NE(closeArea, nullptr);
  // The close area spans y 3..23, so it ends just where the page starts at row 24. It spans x
  // 383..415, inside the 422-wide window.
  EXPECT_EQ(closeArea->geometry(), QRect(383, 3, 33, 21));
  EXPECT_FALSE(closeArea->geometry().intersects(host->geometry()));
  EXPECT_TRUE(mask.contains(closeArea->geometry()));
  // The cancel button is there but out of sight.
  const auto* cancel = window.findChild<QPushButton*>("2");
  ASSERT_NE(cancel, nullptr);
  // At (422, 336) the 1x1 button starts one pixel past the window's last column and row.
  EXPECT_EQ(cancel->geometry(), QRect(422, 336, 1, 1));
  EXPECT_FALSE(window.rect().intersects(cancel->geometry()));

  // The background is bitmap 1111 repeated from the window's corner, and a close glyph is
  // drawn on it.
  const QImage pattern(":/builtin/1111.png");
  ASSERT_FALSE(pattern.isNull());
  const QImage shot = window.grab().toImage();
  // Each sampled pixel must equal the pattern pixel at its coordinates taken modulo the pattern
  // size. That holds only if the tiling starts at the window's top left corner.
  for (QPoint at : {QPoint(20, 4), QPoint(33, 17), QPoint(200, 10), QPoint(5, 200),
                    QPoint(300, 330), QPoint(415, 100)})
    EXPECT_EQ(Pixel(shot, at),
              Pixel(pattern, {at.x() % pattern.width(), at.y() % pattern.height()}))
        << at.x() << "," << at.y();
  const QColor glyph(Pixel(shot, closeArea->geometry().center()));
  // The glyph is judged by hue alone: a strong blue, with red well above green.
  EXPECT_TRUE(glyph.blue() > 150 && glyph.red() > glyph.green() + 40) << glyph.name().toStdString();
}

TEST_F(VelumoDlgTest, PageAddressComesFromTheAdServerOfBroadcasterIni) {
  EnvGuard env;
  // Unsetting the period variable makes the default five-minute period apply.
  env.Set(VelumoDlg::kClosePeriodVariable, nullptr);
  env.Set("TIVEL_BROADCASTER", s_studio->BroadcasterIni().c_str());
  {
    VelumoDlg window;
    EXPECT_EQ(window.PageUrl(), s_studio->BaseUrl() + "/defaultad/kivo_endingpopup.htm");
    EXPECT_EQ(window.ClosePeriod(), 300'000);
  }
  // Without an ad server there is no page to show.
  const auto ini = s_studio->NewTempFolder("no-ad-server") / "broadcaster.ini";
  // This ini has a WebServer entry but no ad server, so the window ends up with an empty page
  // address.
  std::ofstream(ini) << "[Broadcaster]\nWebServer=" << s_studio->BaseUrl() << "\n";
  env.Set("TIVEL_BROADCASTER", ini.c_str());
  VelumoDlg window;
  EXPECT_EQ(window.PageUrl(), "");
  // EndingPageUrl appends the fixed page path to whatever server address it is given.
  EXPECT_EQ(VelumoDlg::EndingPageUrl("http://ad.example:81"),
            "http://ad.example:81/defaultad/kivo_endingpopup.htm");
}

TEST_F(VelumoDlgTest, OpensCentredOnTheEndingPageWithTheCloseTimerRunning) {
  const size_t before = PageRequests();
  auto window = OpenPopup();
  EXPECT_TRUE(window->TimerArmed(VelumoDlg::kTimerClose));
  QRect centred(QPoint(), window->size());
  // The window is centred on the screen's available geometry, which leaves out areas the desktop
  // reserves.
  centred.moveCenter(window->screen()->availableGeometry().center());
  EXPECT_EQ(window->geometry(), centred);

  ASSERT_TRUE(Within(60s, [&] { return PageRequests() > before; }));
  ASSERT_TRUE(PageLoaded());
  QWebEngineView* pane = window->PageHost()->PagePaneView();
  EXPECT_EQ(pane->title(), "ending");
  // The page pane lands at the page host's offset, (11, 24) in window coordinates.
  EXPECT_EQ(pane->mapTo(window.get(), QPoint()), QPoint(11, 24));
  EXPECT_EQ(pane->size(), QSize(400, 300));
  EXPECT_FALSE(Closed(*window));
}

TEST_F(VelumoDlgTest, AClickOnTheCloseAreaClosesButAPressDraggedOffItDoesNot) {
  struct Case {
    const char* what;
    QPoint press, release;  // in the close area
    bool closes;
  } const cases[] = {
      {"click", {16, 10}, {16, 10}, true},
      {"press in, release outside", {16, 10}, {-40, 10}, false},
      {"press outside, release in", {-40, 10}, {16, 10}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto window = OpenPopup();
    auto* closeArea = window->findChild<QWidget*>("1001");
    ASSERT_NE(closeArea, nullptr);
    // A press outside the close area is sent to the window, with its point mapped from close-area
    // coordinates: (-40, 10) becomes (343, 13), because the area starts at (383, 3). The release
    // goes to the same widget as the press.
    QWidget* pressed = closeArea->rect().contains(c.press) ? closeArea : window.get();
    const QPoint pressAt = pressed == closeArea ? c.press : closeArea->mapTo(window.get(), c.press);
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressAt);
    QTest::mouseRelease(
        pressed, Qt::LeftButton, {},
        pressed == closeArea ? c.release : closeArea->mapTo(window.get(), c.release));
    // The popup closes only when both the press and the release are inside the area. A press that
    // leaves the area before release, or one that enters it only for the release, leaves the popup
    // open.
    EXPECT_EQ(Closed(*window), c.closes);
  }
}

TEST_F(VelumoDlgTest, EscapeClosesWhereverTheKeyboardFocusIs) {
  for (bool onPage : {false, true}) {
    SCOPED_TRACE(onPage ? "focus on the page" : "focus on the window");
    auto window = OpenPopup();
    ASSERT_TRUE(PageLoaded());
    QWidget* target = window.get();
    if (onPage) {
      // The web view's focus proxy is the widget that takes keyboard input for the page.
      target = window->PageHost()->PagePaneView()->focusProxy();
      ASSERT_NE(target, nullptr);
      target->setFocus();
    }
    // An ordinary key must not close the popup, so the test shows that only Escape ends it.
    QTest::keyClick(target, Qt::Key_A);
    EXPECT_FALSE(Closed(*window));
    QTest::keyClick(target, Qt::Key_Escape);
    // The test waits here rather than checking once, since the close may need further events to be
    // processed first.
    EXPECT_TRUE(Within(10s, [&] { return Closed(*window); }));
  }
}

TEST_F(VelumoDlgTest, TheCloseTimerEndsThePopupWhetherOrNotThePageLoaded) {
  {
    auto window = OpenPopup();
    // Posting the timer message with the close id makes the popup handle its close timer at once.
    // Afterwards that timer must no longer be armed.
    window->PostMessage(platform::kWmTimer, VelumoDlg::kTimerClose);
    EXPECT_TRUE(Closed(*window));
    EXPECT_FALSE(window->TimerArmed(VelumoDlg::kTimerClose));
  }
  // The period shortened through the environment, against a server that never answers.
  s_studio->Switch(VelumoDlg::kEndingPagePath, "silent");
  EnvGuard env;
  env.Set(VelumoDlg::kClosePeriodVariable, "1500");
  env.Set("TIVEL_BROADCASTER", s_studio->BroadcasterIni().c_str());
  VelumoDlg window;
  EXPECT_EQ(window.ClosePeriod(), 1500);
  QSignalSpy closed(&window, &VelumoDlg::Closed);
  const size_t before = PageRequests();
  window.Open();
  // The request must reach the studio first, which shows the close happening while the page is
  // still pending.
  ASSERT_TRUE(Within(60s, [&] { return PageRequests() > before; }));
  EXPECT_TRUE(Within(60s, [&] { return closed.count() == 1; }));
  EXPECT_FALSE(window.isVisible());
}

TEST_F(VelumoDlgTest, WindowMenuCommandsShowTheAboutBoxMinimiseOrClose) {
  struct Case {
    // The cases bracket the about entry: 0x10, 0x11 and 0x1F open the about box, while 0x0F and
    // 0x20 just outside do nothing. 0xF020 minimises the window, and both 0xF060 and 0xF062 close
    // it.
    platform::WParam command;
    bool about, minimised, closes;
  } const cases[] = {
      {0x10, true, false, false},   {0x11, true, false, false},   {0x1F, true, false, false},
      {0x20, false, false, false},  {0x0F, false, false, false},  {0xF020, false, true, false},
      {0xF060, false, false, true}, {0xF062, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    auto window = OpenPopup();
    Answerer answerer;
    // SendMessage comes back only after the command is handled, so the about box has already been
    // answered and recorded by then.
    window->SendMessage(VelumoDlg::kWmSysCommand, c.command);
    ASSERT_EQ(answerer.abouts.size(), c.about ? 1u : 0u);
    if (c.about) {
      EXPECT_EQ(answerer.abouts[0].title, "Velumo 정보");
      EXPECT_EQ(answerer.abouts[0].version, "Velumo 버전 1.0");
      EXPECT_FALSE(answerer.abouts[0].about.isEmpty());
      EXPECT_EQ(answerer.abouts[0].button, "확인");
      EXPECT_TRUE(answerer.abouts[0].textsFit);
    }
    EXPECT_EQ(window->isMinimized(), c.minimised);
    EXPECT_EQ(Closed(*window), c.closes);
  }
}

TEST_F(VelumoDlgTest, RightClickOnTheBackgroundOffersTheAboutBoxAndThePageDoesNot) {
  auto window = OpenPopup();
  ASSERT_TRUE(PageLoaded());
  Answerer answerer;
  // The first point is on the patterned background and the second lies over the page host at (11,
  // 24, 400, 300). Only the first may open a menu, so exactly one is recorded.
  for (QPoint at : {QPoint(5, 200), QPoint(200, 150)}) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, window->mapToGlobal(at));
    QApplication::sendEvent(window.get(), &event);
  }
  ASSERT_EQ(answerer.menus.size(), 1u);
  // The empty text is the separator. The Answerer's A key takes the last entry, which opens the
  // about box checked below.
  EXPECT_EQ(answerer.menus[0], (QStringList{"최소화(&N)", "닫기(&C)", "", "Velumo 정보(&A)..."}));
  ASSERT_EQ(answerer.abouts.size(), 1u);
  EXPECT_EQ(answerer.abouts[0].title, "Velumo 정보");
  EXPECT_FALSE(Closed(*window));
}

TEST_F(VelumoDlgTest, TheCloseTimerAlsoEndsAnOpenAboutBox) {
  auto window = OpenPopup();
  Answerer answerer;
  // Instead of clicking OK, the handler posts the close timer message, so the box has to end
  // because the popup closes.
  answerer.onAbout = [&](popup::VelumoAboutDlg*) {
    window->PostMessage(platform::kWmTimer, VelumoDlg::kTimerClose);
  };
  window->SendMessage(VelumoDlg::kWmSysCommand, VelumoDlg::kIdmAboutBox);
  // Back here only once the about box has gone.
  EXPECT_EQ(answerer.abouts.size(), 1u);
  // No modal widget is left once the popup has closed, so the about box went with it.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_TRUE(Closed(*window));
}

}  // namespace
