#include "ErrorDlg.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "ErrorReport.h"
#include "ShellOpen.h"

namespace {

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

constexpr int kWidth = 400;
constexpr int kHeight = 152;

}  // namespace

bool CErrorDlg::s_shown = false;

CErrorDlg::CErrorDlg(QWidget* owner, std::string helpSite,
                     std::function<void(const std::string&)> openUrl)
    : platform::WindowBase(owner, Qt::Dialog | Qt::WindowCloseButtonHint),
      m_helpSite(std::move(helpSite)),
      m_openUrl(std::move(openUrl)) {
  setObjectName("ErrorDlg");
  setWindowTitle("Windows Media Player");
  setFixedSize(kWidth, kHeight);
  // The window must not take the focus when it appears: the message receiving it would count
  // as the listener's click and keep the window open.
  setAttribute(Qt::WA_ShowWithoutActivating);

  m_icon = new QLabel(this);
  m_icon->setGeometry(12, 12, 32, 32);
  m_icon->setPixmap(QPixmap(QString(":/builtin/icon/%1.png").arg(kIcon)));

  m_text = new QPlainTextEdit(this);
  m_text->setObjectName("ErrorMessage");
  m_text->setGeometry(56, 12, kWidth - 68, 70);
  m_text->setReadOnly(true);
  // Only the listener's click gives the message the focus, never the window's activation.
  m_text->setFocusPolicy(Qt::ClickFocus);
  m_text->installEventFilter(this);
  m_text->viewport()->installEventFilter(this);

  m_note = new QLineEdit(Q("이 메세지창은 잠시 후 닫히며, 내용은 관리자에게 전달됩니다."), this);
  m_note->setGeometry(12, 88, kWidth - 24, 20);
  m_note->setReadOnly(true);
  m_note->setFrame(false);
  m_note->setFocusPolicy(Qt::NoFocus);

  m_helpSiteButton = new QPushButton(Q("Quenta 고객센터 바로가기"), this);
  m_helpSiteButton->setGeometry(12, 116, 150, 26);
  m_helpPageButton = new QPushButton(Q("이 에러의 도움말 페이지 바로가기"), this);
  m_helpPageButton->setGeometry(168, 116, 172, 26);
  m_helpPageButton->hide();
  m_close = new QPushButton(Q("닫기"), this);
  m_close->setGeometry(kWidth - 56, 116, 44, 26);
  m_close->setDefault(true);
  m_close->setFocus();

  for (auto [button, id] : {std::pair{m_close, kIdClose}, std::pair{m_helpSiteButton, kIdHelpSite},
                            std::pair{m_helpPageButton, kIdHelpPage}})
    connect(button, &QPushButton::clicked, this, [this, id = id] { OnCommand(id); });
}

CErrorDlg::~CErrorDlg() = default;

QWidget* CErrorDlg::Control(uint32_t id) const {
  switch (id) {
    case kIdClose:
      return m_close;
    case kIdMessage:
      return m_text;
    case kIdNote:
      return m_note;
    case kIdHelpSite:
      return m_helpSiteButton;
    case kIdHelpPage:
      return m_helpPageButton;
    default:
      return nullptr;
  }
}

void CErrorDlg::Show(const std::string& text) {
  if (text.empty()) {
    if (s_shown) hide();
    return;
  }
  const player::ErrorWindowText read = player::ReadErrorWindowText(text);
  m_message = read.message;
  m_helpAddress = read.helpAddress;
  // The edit breaks lines at "\n" alone; "\r\n" would leave a stray mark at each break.
  QString shown = Q(m_message);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  m_text->setPlainText(shown);
  m_helpPageButton->setVisible(!m_helpAddress.empty());
  setWindowOpacity(kOpacity / 255.0);
  show();
  // Some desktops tell the frame around a window only while it shows: place it again with it.
  if (m_player) PlaceInside(*m_player);
  raise();
  s_shown = true;
  m_note->show();
  SetTimer(kTimerAutoHide, kAutoHideMs);
}

void CErrorDlg::PlaceInside(const QRect& player) {
  m_player = player;
  const QRect frame = frameGeometry();
  const QPoint bottomRight(player.x() + player.width() - kCornerInset,
                           player.y() + player.height() - kCornerInset);
  QPoint topLeft(bottomRight.x() - frame.width(), bottomRight.y() - frame.height());
  // A player near the screen's top or left edge would push the window off the screen, where
  // nobody could read it: it stays on the player's screen.
  if (const QScreen* screen = QGuiApplication::screenAt(player.center())) {
    const QRect area = screen->availableGeometry();
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
  }
  // The frame's corner goes there; the client area keeps its offset inside the frame.
  move(topLeft + (pos() - frame.topLeft()));
}

bool CErrorDlg::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kIdClose:
      KillTimer(kTimerAutoHide);
      close();
      return true;
    case kIdHelpPage:
      if (!m_helpAddress.empty()) Open(m_helpAddress);
      return true;
    case kIdHelpSite:
      if (!m_helpSite.empty()) Open(m_helpSite + "/");
      return true;
    default:
      return platform::WindowBase::OnCommand(commandId);
  }
}

void CErrorDlg::OnTimer(uint32_t timerId) {
  if (timerId != kTimerAutoHide) return platform::WindowBase::OnTimer(timerId);
  KillTimer(kTimerAutoHide);
  Show({});
}

void CErrorDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) KeepOpen();
  platform::WindowBase::mousePressEvent(event);
}

bool CErrorDlg::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == m_text && event->type() == QEvent::FocusIn) ||
      (watched == m_text->viewport() && event->type() == QEvent::MouseButtonPress))
    KeepOpen();
  return platform::WindowBase::eventFilter(watched, event);
}

// The listener is reading: the window no longer hides by itself.
void CErrorDlg::KeepOpen() {
  m_note->hide();
  s_shown = false;
}

void CErrorDlg::Open(const std::string& address) {
  if (m_openUrl) {
    m_openUrl(address);
    return;
  }
  platform::OpenAddress(address, {});
}
