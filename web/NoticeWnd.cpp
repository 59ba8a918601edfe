/*
 * Puts NoticeSequence on screen. ShowNotice reads the two settings, sizes the window to the
 * background of the resolved kind, and passes the work area's bottom and the window height to
 * Show. Every Effects record, whether from Show, a timer tick, a click or SwitchOff, goes through
 * Apply. Apply turns timer changes into the base window's SetTimer and KillTimer calls, loads the
 * pane, sets opacity and position, shows, restacks and hides the window, plays the sound and posts
 * the tray alert. Prepare lays out the pane and close button again for each shown notice.
 */
#include "NoticeWnd.h"

#include <QFile>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegion>
#include <QScreen>

#include "PictureImage.h"
#include "PictureLoader.h"
#include "PlayerConfig.h"
#include "RoundRectRegion.h"
#include "WebPageWindow.h"

namespace web {
namespace {

// The size of the built-in backgrounds, kept when a background cannot be loaded.
constexpr QSize kFallbackSize(220, 150);
// The inner pane's place: below the title strip, inside the frame.
constexpr int kPaneLeft = 2;
constexpr int kPaneTop = 31;
constexpr int kCloseButtonRight = 16;
constexpr int kCloseButtonTop = 5;
constexpr int kCloseButtonSize = 11;

}  // namespace

std::string NoticeWnd::NoticeTemplate() {
  QFile file(QStringLiteral(":/builtin/html/210.html"));
  // Without the resource the template is "$" and a newline, so a notice shows its text followed by
  // a newline.
  if (!file.open(QIODevice::ReadOnly)) return "$\n";
  return file.readAll().toStdString();
}

NoticeWnd::NoticeWnd(CPlayerConfig& config, QWidget* player, platform::WindowBase* alertTarget,
                     std::function<void()> playSound, std::function<void(const std::string&)> log)
    : platform::WindowBase(nullptr,
                           Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_config(config),
      m_player(player),
      m_alertTarget(alertTarget),
      m_playSound(std::move(playSound)),
      m_sequence(NoticeTemplate()) {
  setObjectName(QString::number(kDialogId));
  setWindowTitle(QStringLiteral("Kivo"));
  // A notice never takes the keyboard from what the listener is typing into.
  setAttribute(Qt::WA_ShowWithoutActivating);
  resize(kFallbackSize);
  m_pane = new WebPageWindow(this, std::move(log));
  m_closeButton = new QPushButton(this);
  m_closeButton->setObjectName(QString::number(kCloseButtonId));
  m_closeButton->setFlat(true);
  m_closeButton->setFocusPolicy(Qt::NoFocus);
  m_closeButton->setCursor(Qt::PointingHandCursor);
  // The background draws the close mark; the button only takes the click.
  m_closeButton->setStyleSheet(QStringLiteral("QPushButton { border: none; background: none; }"));
  connect(m_closeButton, &QPushButton::clicked, this, [this] { Apply(m_sequence.Close()); });
}

NoticeWnd::~NoticeWnd() = default;

QRect NoticeWnd::WorkArea() const {
  QScreen* screen = m_player ? m_player->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  // Example: without any screen the area is 220 by 150 at the origin, so notices still get a
  // position.
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kFallbackSize);
}

void NoticeWnd::ShowNotice(int kind, const std::string& text) {
  const NoticeSequence::Settings settings{m_config.KivoMsg, m_config.KivoMsg2};
  const QRect work = WorkArea();
  // The size comes with the background, which the kind decides; a kind that shows nothing
  // changes nothing.
  const int resolved = kind == NoticeSequence::kKindLast ? m_sequence.LastKind() : kind;
  if (resolved >= NoticeSequence::kKindPersonal && resolved <= NoticeSequence::kKindPage)
    Prepare(resolved);
  // The bottom is y plus height, the first row past the work area. height() is read after Prepare,
  // so it is the new background's height.
  Apply(m_sequence.Show(kind, text, settings, work.y() + work.height(), height()));
}

void NoticeWnd::SwitchOff() {
  m_config.KivoMsg = 0;
  Apply(m_sequence.SwitchOff());
}

void NoticeWnd::Prepare(int kind) {
  // Kind 2 has its own background; kinds 3 and 4 share one.
  const uint16_t number = kind == NoticeSequence::kKindPersonal ? kPersonalBitmap : kNoticeBitmap;
  if (auto loaded = skin::LoadBuiltinPicture(number, skin::ResourceKind::Bitmap); loaded.picture)
    m_background = skin::ToQImage(*loaded.picture);
  else
    m_background = QImage();
  // A background that fails to load leaves a null image, which means the fallback size here and a
  // white fill in paintEvent.
  const QSize size = m_background.isNull() ? kFallbackSize : m_background.size();
  setFixedSize(size);
  setMask(skin::RoundRectRegion(QRect(QPoint(0, 0), size), kCornerDiameter, kCornerDiameter));
  // Example: the 220 by 150 fallback gives a 216 by 117 pane at (2, 31), with two pixels of frame
  // on each side and below.
  const QSize paneSize(size.width() - 2 * kPaneLeft, size.height() - kPaneTop - kPaneLeft);
  m_pane->setGeometry(QRect(QPoint(kPaneLeft, kPaneTop), paneSize));
  m_pane->setMask(skin::RoundRectRegion(QRect(QPoint(0, 0), paneSize), kPaneCornerDiameter,
                                        kPaneCornerDiameter));
  // The button sits at x = width - 16 and is raised so the pane never covers it.
  m_closeButton->setGeometry(size.width() - kCloseButtonRight, kCloseButtonTop, kCloseButtonSize,
                             kCloseButtonSize);
  m_closeButton->raise();
  update();
}

void NoticeWnd::Apply(const NoticeSequence::Effects& effects) {
  // Timers are handled first, so kills take effect before the window moves or hides.
  for (const NoticeSequence::TimerChange& change : effects.timers) {
    if (change.periodMs > 0)
      SetTimer(change.id, change.periodMs);
    else
      KillTimer(change.id);
  }
  if (effects.content) {
    if (!m_pane->PagePaneView()) m_pane->Open();
    if (effects.content->isAddress)
      m_pane->NavigateTo(effects.content->value, true);
    else
      m_pane->LoadHtml(effects.content->value);
  }
  if (effects.alpha) setWindowOpacity(*effects.alpha / 255.0);
  if (effects.top) {
    const QRect work = WorkArea();
    // Example: a work area starting at x 0 and 1920 wide, with a 220-pixel window, gives x = 1920
    // - 5 - 220 = 1695.
    move(work.x() + work.width() - kRightMargin - width(), *effects.top);
  }
  if (effects.show) show();
  if (effects.stackBelowPlayer) {
    // The desktop cannot put one window right under another; the notice comes up and the
    // player goes back over it where they overlap.
    raise();
    if (QWidget* player = m_player.data();
        player && !player->isHidden() && player->frameGeometry().intersects(frameGeometry()))
      player->raise();
  }
  if (effects.hide) hide();
  if (effects.playSound && m_playSound) m_playSound();
  // alert has a value only when the sequence switches it; lParam is 1 for on and 0 for off.
  if (effects.alert && m_alertTarget)
    m_alertTarget->PostMessage(kMsgTrayIconState, kTrayMemoAlert, *effects.alert ? 1 : 0);
}

void NoticeWnd::OnTimer(uint32_t timerId) {
  Apply(m_sequence.OnTimer(timerId));
}

void NoticeWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_background.isNull())
    painter.drawImage(0, 0, m_background);
  else
    painter.fillRect(rect(), Qt::white);
}

void NoticeWnd::mousePressEvent(QMouseEvent* event) {
  // A left click on the window closes the notice; other buttons keep the base window's handling.
  if (event->button() == Qt::LeftButton) {
    Apply(m_sequence.Close());
    return;
  }
  platform::WindowBase::mousePressEvent(event);
}

}  // namespace web
