// The error window (dialog 151) driven as the player drives it: Show with the texts a report's
// answer gives, its timer fired directly, clicks and focus sent to it, its buttons clicked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <memory>
#include <string>
#include <vector>

#include "ErrorDlg.h"
#include "ErrorReport.h"
#include "OpenedAddresses.h"

namespace {

// The local message that ErrorWindowTextForReply falls back on when a reply is not OK.
constexpr char kDescription[] = "The server refused the connection.";
constexpr char kHelp[] = "http://127.0.0.1:8080/Help/ErrorHelp.asp?ERRNO=C00D1197";

void Pump() {
  // Several rounds let events that are posted while handling earlier ones run too.
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class ErrorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // The owner gets the same rectangle as the player used in the placement test.
    owner.setGeometry(200, 150, 238, 334);
    dlg = std::make_unique<CErrorDlg>(
        &owner, "http://127.0.0.1:8080",
        [this](const std::string& address) { opened.push_back(address); });
  }

  // What the player does with a report's answer.
  void Answer(const std::string& reply) {
    dlg->Show(player::ErrorWindowTextForReply(reply, kDescription));
    Pump();
  }
  QPlainTextEdit* Message() const {
    return qobject_cast<QPlainTextEdit*>(dlg->Control(CErrorDlg::kIdMessage));
  }
  bool HelpButtonShown() const {
    // isVisibleTo asks whether the button would show along with the dialog, whether or not the
    // dialog itself is on screen.
    return dlg->Control(CErrorDlg::kIdHelpPage)->isVisibleTo(dlg.get());
  }
  bool NoteShown() const { return dlg->Control(CErrorDlg::kIdNote)->isVisibleTo(dlg.get()); }
  void FireTimer() {
    // Delivers the auto-hide timer's message directly, as the timer would.
    dlg->SendMessage(platform::kWmTimer, CErrorDlg::kTimerAutoHide);
    Pump();
  }

  QWidget owner;
  std::vector<std::string> opened;
  std::unique_ptr<CErrorDlg> dlg;
};

TEST_F(ErrorWindow, AnswersShowWhatTheyCarry) {
  const struct {
    const char* reply;
    bool shown;
    std::string message;
    bool helpButton;
  } cases[] = {
      {"OK연결이 끊어졌습니다|http://127.0.0.1:8080/Help/ErrorHelp.asp?ERRNO=C00D1197", true,
       "연결이 끊어졌습니다", true},
      {"OKjust a message", true, "just a message", false},
      {"OK", false, "", false},
      {"ERR could not record", true, kDescription, false},
      {"", true, kDescription, false},
      {"OKmsg|", true, "msg", false},
      {"OKmsg|file:///etc/passwd", true, "msg", false},
      {"OKmsg|javascript:alert(1)", true, "msg", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    // A fresh dialog per case, built without the recording callback, so one case's visibility or
    // clicks cannot affect the next.
    dlg = std::make_unique<CErrorDlg>(&owner, "http://127.0.0.1:8080");
    Answer(c.reply);
    EXPECT_EQ(dlg->isVisible(), c.shown);
    // A bare "OK" leaves the window hidden, and there is nothing else to check.
    if (!c.shown) continue;
    EXPECT_EQ(Message()->toPlainText().toStdString(), c.message);
    EXPECT_EQ(HelpButtonShown(), c.helpButton);
    EXPECT_TRUE(NoteShown());
    EXPECT_TRUE(dlg->TimerArmed(CErrorDlg::kTimerAutoHide));
    // The window is drawn slightly translucent, at an opacity of 230 out of 255.
    EXPECT_DOUBLE_EQ(dlg->windowOpacity(), 230 / 255.0);
    EXPECT_EQ(dlg->windowTitle().toStdString(), "Windows Media Player");
  }
}

TEST_F(ErrorWindow, JustOkHidesOnlyAWindowStillWaitingToHide) {
  Answer("OKfirst");
  ASSERT_TRUE(dlg->isVisible());
  // A bare "OK" hides a window that is still waiting to hide by itself.
  Answer("OK");
  EXPECT_FALSE(dlg->isVisible());

  Answer("OKsecond");
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  // Focus in the message stops the waiting, so the next bare "OK" leaves the window up.
  QApplication::sendEvent(Message(), &focus);
  Answer("OK");
  EXPECT_TRUE(dlg->isVisible()) << "the listener is reading it";
}

TEST_F(ErrorWindow, ThreeSentencesOnThreeLines) {
  Answer("OK첫째 문장입니다. 둘째 문장입니다. 셋째 문장입니다.");
  // Each "\r\n" from the sentence breaking becomes its own block; toPlainText reports the breaks
  // as "\n".
  EXPECT_EQ(Message()->document()->blockCount(), 3);
  EXPECT_EQ(Message()->toPlainText().toStdString(),
            "첫째 문장입니다.\n둘째 문장입니다.\n셋째 문장입니다.");
}

TEST_F(ErrorWindow, HidesItselfAfterTwentySecondsUnlessClickedOrFocused) {
  Answer("OKmessage");
  EXPECT_TRUE(CErrorDlg::Shown());
  FireTimer();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->TimerArmed(CErrorDlg::kTimerAutoHide));

  // A left click into the window.
  Answer("OKmessage");
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 140), dlg->mapToGlobal(QPointF(5, 140)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  // A left click stops the waiting: the note disappears, Shown turns false and the timer no longer
  // hides the window.
  QApplication::sendEvent(dlg.get(), &press);
  EXPECT_FALSE(NoteShown());
  EXPECT_FALSE(CErrorDlg::Shown());
  FireTimer();
  EXPECT_TRUE(dlg->isVisible());

  // The next message waits to hide again; the message receiving the focus keeps it open.
  Answer("OKanother");
  EXPECT_TRUE(NoteShown());
  QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(Message(), &focus);
  EXPECT_FALSE(NoteShown());
  FireTimer();
  EXPECT_TRUE(dlg->isVisible());

  // A right click is not reading.
  Answer("OKthird");
  QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 140), dlg->mapToGlobal(QPointF(5, 140)),
                    Qt::RightButton, Qt::RightButton, Qt::NoModifier);
  // A right click changes nothing, so the timer still hides the window.
  QApplication::sendEvent(dlg.get(), &right);
  FireTimer();
  EXPECT_FALSE(dlg->isVisible());
}

TEST_F(ErrorWindow, ButtonsOpenThroughThePlayerAndClose) {
  Answer(std::string("OKmsg|") + kHelp);
  qobject_cast<QPushButton*>(dlg->Control(CErrorDlg::kIdHelpPage))->click();
  qobject_cast<QPushButton*>(dlg->Control(CErrorDlg::kIdHelpSite))->click();
  // The help site button opens the dialog's base address with a '/' appended.
  EXPECT_EQ(opened, (std::vector<std::string>{kHelp, "http://127.0.0.1:8080/"}));
  qobject_cast<QPushButton*>(dlg->Control(CErrorDlg::kIdClose))->click();
  Pump();
  EXPECT_FALSE(dlg->isVisible());
  EXPECT_FALSE(dlg->TimerArmed(CErrorDlg::kTimerAutoHide));
}

TEST_F(ErrorWindow, WithoutThePlayerTheDesktopOpensThePages) {
  OpenedAddresses desktop;
  // Without a callback, the dialog hands both addresses elsewhere; `desktop` is expected to record
  // them.
  dlg = std::make_unique<CErrorDlg>(&owner, "http://127.0.0.1:8080");
  Answer(std::string("OKmsg|") + kHelp);
  qobject_cast<QPushButton*>(dlg->Control(CErrorDlg::kIdHelpPage))->click();
  qobject_cast<QPushButton*>(dlg->Control(CErrorDlg::kIdHelpSite))->click();
  EXPECT_EQ(desktop.urls, (std::vector<std::string>{kHelp, "http://127.0.0.1:8080/"}));
}

TEST_F(ErrorWindow, SitsTenPixelsInsideThePlayersBottomRightCorner) {
  Answer("OKmessage");
  const QRect player(200, 150, 238, 334);
  dlg->PlaceInside(player);
  const QRect frame = dlg->frameGeometry();
  // The right and bottom edges of the frame sit 10 pixels inside the player's.
  EXPECT_EQ(frame.x() + frame.width(), player.x() + player.width() - 10);
  EXPECT_EQ(frame.y() + frame.height(), player.y() + player.height() - 10);
  EXPECT_EQ(dlg->size(), QSize(400, 152)) << "the size is kept";

  // A player in the screen's top-left corner does not push the window off the screen.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  // The player here is smaller than the dialog, so right-aligning would push the frame past the
  // left edge; it is held at the area's top-left instead.
  dlg->PlaceInside(QRect(area.topLeft(), QSize(238, 153)));
  EXPECT_EQ(dlg->frameGeometry().topLeft(), area.topLeft());
}

}  // namespace

int main(int argc, char** argv) {
  // The QApplication exists before gtest parses its flags and before any test builds a widget.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
