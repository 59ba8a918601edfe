#include "VelumoDlg.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "BroadcasterHosts.h"
#include "RoundRectRegion.h"
#include "VelumoAboutDlg.h"
#include "WebPageWindow.h"
#include "WindowDrag.h"

namespace popup {
namespace {

const QString kPatternPicture = QStringLiteral(":/builtin/1111.png");
// The player's icon: the popup is part of the same program family and has none of its own.
const QString kIconPicture = QStringLiteral(":/builtin/icon/144.png");

// The built-in skin's colours.
constexpr QColor kAccent{145, 86, 206};
constexpr QColor kAccentLight{172, 118, 228};
constexpr QColor kLine{206, 188, 234};
constexpr QColor kDeep{91, 58, 127};

// The close area (static control 1001): reports a click (a press and a release inside it) to
// the window as its command, and draws the skin's round close button, light at rest and
// purple under the pointer.
class CloseArea : public QWidget {
 public:
  explicit CloseArea(platform::WindowBase* window) : QWidget(window), m_window(window) {
    setObjectName(QString::number(VelumoDlg::kIdCloseArea));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("닫기"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double radius = std::min(width(), height()) / 2.0 - 2.5;
    const bool hot = underMouse();
    if (hot) {
      QLinearGradient face(0, centre.y() - radius, 0, centre.y() + radius);
      face.setColorAt(0, kAccentLight);
      face.setColorAt(1, kAccent);
      painter.setBrush(face);
      painter.setPen(QPen(kDeep, 1.0));
    } else {
      painter.setBrush(Qt::white);
      painter.setPen(QPen(kLine, 1.0));
    }
    painter.drawEllipse(centre, radius, radius);
    const double arm = radius * 0.36;
    painter.setPen(QPen(hot ? Qt::white : kAccent, 1.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(-arm, -arm), centre + QPointF(arm, arm));
    painter.drawLine(centre + QPointF(-arm, arm), centre + QPointF(arm, -arm));
  }
  void mousePressEvent(QMouseEvent* event) override {
    m_pressed = event->button() == Qt::LeftButton;
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) m_window->PostCommand(VelumoDlg::kIdCloseArea);
  }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) update();
    return QWidget::event(event);
  }

 private:
  platform::WindowBase* m_window;
  bool m_pressed = false;
};

}  // namespace

std::string VelumoDlg::EndingPageUrl(const std::string& adServer) {
  return adServer.empty() ? std::string() : adServer + kEndingPagePath;
}

int VelumoDlg::ClosePeriodMs(const char* override) {
  int periodMs = 0;
  if (override && *override) {
    const char* end = override + std::strlen(override);
    const auto [last, error] = std::from_chars(override, end, periodMs);
    if (error != std::errc() || last != end) periodMs = 0;
  }
  return periodMs > 0 ? periodMs : kClosePeriodMs;
}

VelumoDlg::VelumoDlg()
    : VelumoDlg(EndingPageUrl(BroadcasterHosts().AdServer()),
                ClosePeriodMs(std::getenv(kClosePeriodVariable))) {}

VelumoDlg::VelumoDlg(std::string pageUrl, int closePeriodMs)
    : platform::WindowBase(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      m_pageUrl(std::move(pageUrl)),
      m_closePeriodMs(closePeriodMs) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Kivo Web"));
  if (QFile::exists(kIconPicture)) setWindowIcon(QIcon(kIconPicture));

  // Without the picture the window keeps its default background.
  m_pattern.load(kPatternPicture);
  setFixedSize(kWidth, kHeight);
  setMask(skin::RoundRectRegion(rect(), kCornerSize, kCornerSize));

  (new CloseArea(this))->setGeometry(kCloseAreaRect);
  m_cancel = new QPushButton(QStringLiteral("취소"), this);
  m_cancel->setObjectName(QString::number(kIdCancel));
  m_cancel->setGeometry(kCancelRect);
  m_cancel->setFocusPolicy(Qt::NoFocus);
  connect(m_cancel, &QPushButton::clicked, this, [this] { PostCommand(kIdCancel); });
  // Escape reaches the cancel button from anywhere in the window, the page included.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, m_cancel, &QPushButton::click);

  m_pageHost = new web::WebPageWindow(this);
  m_pageHost->setGeometry(kPageRect);
}

VelumoDlg::~VelumoDlg() = default;

void VelumoDlg::Open() {
  m_pageHost->SetPageUrl(m_pageUrl);
  m_pageHost->Open();
  m_pageHost->show();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
  show();
  activateWindow();
  SetTimer(kTimerClose, m_closePeriodMs);
}

const std::vector<VelumoDlg::MenuEntry>& VelumoDlg::Menu() {
  static const std::vector<MenuEntry> menu = {
      {"최소화(&N)", kScMinimize},
      {"닫기(&C)", kScClose},
      {"", 0},
      {"Velumo 정보(&A)...", kIdmAboutBox},
  };
  return menu;
}

platform::LResult VelumoDlg::OnMessage(uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam) {
  if (message != kWmSysCommand) return platform::WindowBase::OnMessage(message, wParam, lParam);
  // The low four bits of a window-menu command are the desktop's own.
  switch (wParam & 0xFFF0) {
    case kIdmAboutBox:
      ShowAboutBox();
      break;
    case kScClose:
      close();
      break;
    case kScMinimize:
      showMinimized();
      break;
    default:
      break;
  }
  return 0;
}

bool VelumoDlg::OnCommand(uint32_t commandId) {
  if (commandId != kIdCloseArea && commandId != kIdCancel) return false;
  close();
  return true;
}

void VelumoDlg::OnTimer(uint32_t timerId) {
  // Whether or not the page ever loaded.
  if (timerId == kTimerClose) close();
}

void VelumoDlg::ShowAboutBox() {
  if (m_about) return;
  VelumoAboutDlg about(this);
  m_about = &about;
  about.exec();
}

void VelumoDlg::paintEvent(QPaintEvent* event) {
  if (m_pattern.isNull()) {
    platform::WindowBase::paintEvent(event);
    return;
  }
  QPainter painter(this);
  painter.fillRect(rect(), QBrush(m_pattern));
  // A hairline along the rounded edge keeps the pale window apart from a pale desktop.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(kLine, 1.0));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerSize / 2.0,
                          kCornerSize / 2.0);
}

void VelumoDlg::mousePressEvent(QMouseEvent* event) {
  // The background is the caption.
  if (event->button() == Qt::LeftButton) {
    platform::StartWindowDrag(this, *event);
    return;
  }
  platform::WindowBase::mousePressEvent(event);
}

void VelumoDlg::contextMenuEvent(QContextMenuEvent* event) {
  // A right click on the page comes here when the page declines it; the page shows no menu.
  if (kPageRect.contains(event->pos())) return;
  QMenu menu(this);
  for (const MenuEntry& entry : Menu()) {
    if (entry.command == 0) {
      menu.addSeparator();
      continue;
    }
    menu.addAction(QString::fromUtf8(entry.text))->setData(entry.command);
  }
  if (QAction* chosen = menu.exec(event->globalPos()))
    SendMessage(kWmSysCommand, chosen->data().toUInt());
}

void VelumoDlg::closeEvent(QCloseEvent* event) {
  // The about box must not keep the program alive once the popup has gone.
  if (VelumoAboutDlg* about = m_about.data()) about->reject();
  KillTimer(kTimerClose);
  event->accept();
  if (!m_closed) {
    m_closed = true;
    emit Closed();
  }
}

}  // namespace popup
