/*
 * Drives a real notice window next to a minimal player window inside the web engine's application.
 * SetUp makes the application once and sets KivoMsg to 10 and KivoMsg2 to 1. It shows a Player
 * that logs the tray-state messages the notice sends it, and the notice counts sounds through the
 * callback it is given. The tests wait on the event loop with WaitFor until position, opacity,
 * visibility or page text reach the expected state. They check the frame, pane and close-button
 * geometry, the tray alert, switching off, the notice-page path with the last-notice request, and
 * that page commands from a notice's script have no effect.
 */
#include "NoticeWnd.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QWebEngineView>
#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include "PageTestApp.h"
#include "PlayerConfig.h"
#include "WebPageWindow.h"

namespace {

using namespace std::chrono_literals;

// The player as the notice sees it: a window that receives message 1125.
class Player : public platform::WindowBase {
 public:
  // Each tray-state message received, as (wParam, lParam), in arrival order.
  std::vector<std::pair<platform::WParam, platform::LParam>> trayStates;

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override {
    // Records first, then passes the message on, so the base window still handles it.
    if (message == web::NoticeWnd::kMsgTrayIconState) trayStates.emplace_back(wParam, lParam);
    return platform::WindowBase::OnMessage(message, wParam, lParam);
  }
};

class NoticeWndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the first call makes the application; later calls return at once.
    PageTestApp::Make("notice_wnd_test");
    m_config = std::make_unique<CPlayerConfig>();
    m_config->KivoMsg = 10;
    m_config->KivoMsg2 = 1;
    m_player = std::make_unique<Player>();
    m_player->setGeometry(40, 40, 200, 120);
    m_player->show();
    // The lambda counts each sound the notice asks to play.
    m_notice = std::make_unique<web::NoticeWnd>(*m_config, m_player.get(), m_player.get(),
                                                [this] { ++m_sounds; });
  }
  void TearDown() override {
    // The notice goes first, since it was built with pointers to the player.
    m_notice.reset();
    m_player.reset();
  }

  std::string PaneText(const char* elementId) {
    QWebEngineView* view = m_notice->Pane()->PagePaneView();
    // Returns "" until the pane has a view; RunInPage then waits for the script's result, which is
    // "" for a missing element.
    if (!view) return {};
    return RunInPage(*view->page(),
                     QStringLiteral("(function(){var e=document.getElementById('%1');"
                                    "return e?e.textContent:'';})()")
                         .arg(QLatin1String(elementId)));
  }
  // True once the notice has reported the memo alert with this lParam: the tests look for 1 while
  // the alert blinks and 0 after it ends.
  bool Has(platform::LParam alert) const {
    for (const auto& [wParam, lParam] : m_player->trayStates)
      if (wParam == web::NoticeWnd::kTrayMemoAlert && lParam == alert) return true;
    return false;
  }

  std::unique_ptr<CPlayerConfig> m_config;
  std::unique_ptr<Player> m_player;
  std::unique_ptr<web::NoticeWnd> m_notice;
  int m_sounds = 0;
};

TEST_F(NoticeWndTest, SlidesUpAtTheBottomRightOfTheWorkAreaWithItsDocument) {
  const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
  m_notice->ShowNotice(3, "<b id=\"n\">오늘의 공지 & \"TEST\"</b>");
  // Right edge 5 px in from the work area's right edge, bottom edge on its bottom.
  const QPoint finalPlace(work.x() + work.width() - 5 - m_notice->width(),
                          work.y() + work.height() - m_notice->height());
  ASSERT_TRUE(WaitFor([&] {
    return m_notice->isVisible() && m_notice->pos() == finalPlace &&
           m_notice->windowOpacity() == 1.0;
  })) << "at "
      << m_notice->x() << "," << m_notice->y();
  EXPECT_EQ(m_notice->size(), QSize(220, 150));  // the background's size
  EXPECT_EQ(m_sounds, 1);
  // The pane inside the frame, the close button in the title strip's corner.
  EXPECT_EQ(m_notice->Pane()->geometry(), QRect(2, 31, 220 - 4, 150 - 33));
  // An 11 px square, 5 px below the top and 5 px in from the right edge: x = 220 - 16 = 204.
  EXPECT_EQ(m_notice->CloseButton()->geometry(), QRect(220 - 16, 5, 11, 11));
  EXPECT_TRUE(m_notice->mask().contains(QPoint(110, 75)));
  EXPECT_FALSE(m_notice->mask().contains(QPoint(0, 0))) << "the corners are not rounded";
  ASSERT_TRUE(WaitFor([&] { return PaneText("n") == "오늘의 공지 & \"TEST\""; }));
  // The tray icon blinks while the alert runs.
  ASSERT_TRUE(WaitFor([&] { return Has(1); }, 30s));

  // The close button slides it away.
  m_notice->CloseButton()->click();
  ASSERT_TRUE(WaitFor([&] { return !m_notice->isVisible(); }));
  // Slid down to the work area's bottom before it was hidden.
  EXPECT_EQ(m_notice->y(), work.y() + work.height());

  // Notices switched off: the alert ends and later notices show nothing.
  m_notice->SwitchOff();
  // Switching off writes 0 display seconds back into the configuration.
  EXPECT_EQ(m_config->KivoMsg, 0);
  ASSERT_TRUE(WaitFor([&] { return Has(0); }));
  m_notice->ShowNotice(2, "again");
  EXPECT_FALSE(m_notice->isVisible());
  EXPECT_FALSE(m_notice->Sequence().Shown());
  // The ignored notice plays no sound.
  EXPECT_EQ(m_sounds, 1);
}

TEST_F(NoticeWndTest, NoticePageOpensItsAddressAndComesBackAsTheLastNotice) {
  // Sound off, so neither the page nor its repeat plays anything.
  m_config->KivoMsg2 = 0;
  // A data: address loads without any server.
  const std::string page = "data:text/html,<p id=\"p\">notice page</p>";
  m_notice->ShowNotice(4, page);
  ASSERT_TRUE(WaitFor([&] { return PaneText("p") == "notice page"; }));
  EXPECT_EQ(m_notice->Pane()->CurrentUrl(), page);
  EXPECT_EQ(m_sounds, 0);
  ASSERT_TRUE(WaitFor([&] { return m_notice->windowOpacity() == 1.0; }));

  // A click in the window closes it; the last notice comes back on request.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 10), QPointF(100, 10), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  // Sent straight to the window at (100, 10), above the pane, so the window itself gets the click.
  QCoreApplication::sendEvent(m_notice.get(), &press);
  ASSERT_TRUE(WaitFor([&] { return !m_notice->isVisible(); }));
  m_notice->ShowNotice(-1, "");
  // The repeat slides and fades in again to full opacity.
  ASSERT_TRUE(WaitFor([&] { return m_notice->isVisible() && m_notice->windowOpacity() == 1.0; }));
  EXPECT_EQ(m_sounds, 0);
  EXPECT_EQ(PaneText("p"), "notice page");

  // A kind outside 2..4 leaves the shown notice as it is.
  m_notice->ShowNotice(7, "ignored");
  EXPECT_TRUE(m_notice->Sequence().Shown());
  // The page keeps its address.
  EXPECT_EQ(m_notice->Pane()->CurrentUrl(), page);
}

}  // namespace

namespace {

TEST_F(NoticeWndTest, ScriptInANoticeRunsButItsPageCommandsNeedAnOwner) {
  m_config->KivoMsg2 = 0;
  // The broadcaster's HTML as sent, script included; the script then asks for the player's
  // exit and its music tab, which a notice pane has no owner to carry out.
  m_notice->ShowNotice(3,
                       "<p id=\"s\"></p><p id=\"t\"></p><script>"
                       "document.getElementById('s').textContent = 'ran';"
                       "setTimeout(function () { location.href = 'EVENT:EXIT'; }, 0);"
                       "setTimeout(function () { location.href = 'EVENT:MUSICTAB'; }, 10);"
                       "setTimeout(function () {"
                       "  document.getElementById('t').textContent = 'still here'; }, 50);"
                       "</script>");
  // The 50 ms timer firing shows that the page survived both command navigations.
  ASSERT_TRUE(WaitFor([&] { return PaneText("t") == "still here"; }));
  EXPECT_EQ(PaneText("s"), "ran");
  EXPECT_TRUE(m_notice->isVisible());
  // Neither the notice nor the player closed because of EVENT:EXIT.
  EXPECT_TRUE(m_player->isVisible());
}

}  // namespace
