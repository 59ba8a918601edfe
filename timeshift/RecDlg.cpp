#include "RecDlg.h"

#include <QLabel>
#include <QMouseEvent>

#include "PictureSlider.h"
#include "RewindRules.h"
#include "SkinButton.h"
#include "SkinDescription.h"
#include "WindowShape.h"

namespace {

QRect ToQRect(const skin::SkinRect& r) {
  return QRect(r.left, r.top, r.Width(), r.Height());
}

// The label sits left of the back-to-live button, in the panel's lower row.
constexpr QRect kLabelRect{12, 55, 44, 16};

}  // namespace

CRecDlg::CRecDlg(QWidget* parent, CRecDlgOwner& owner)
    : skin::SkinnedWindow(parent, Qt::Widget), m_owner(owner) {
  setObjectName(QStringLiteral("dlg%1").arg(kDialogId));
  m_slider = new skin::PictureSlider(this, kSliderId);
  m_slider->setObjectName(QStringLiteral("ctl%1").arg(kSliderId));
  m_slider->setCursor(Qt::PointingHandCursor);
  m_slider->hide();  // shown once skinned
  m_live = new skin::SkinButton(this, kLiveButtonId);
  m_live->setObjectName(QStringLiteral("ctl%1").arg(kLiveButtonId));
  m_live->setCursor(Qt::PointingHandCursor);
  m_live->setFocusPolicy(Qt::NoFocus);
  m_label = new QLabel(this);
  m_label->setObjectName(QStringLiteral("ctl%1").arg(kLabelId));
  m_label->setGeometry(kLabelRect);
  m_label->setAttribute(Qt::WA_TranslucentBackground);
  m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_label->setAlignment(Qt::AlignCenter);
  QPalette palette = m_label->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  m_label->setPalette(palette);
  m_label->setAutoFillBackground(false);
}

void CRecDlg::ApplySkin(const skin::SkinDescription& skin, int32_t first, int32_t total) {
  using skin::SkinElementId;
  // The background's key colour (its rounded corners) shows the player window through.
  const QRect placed = geometry();
  QSize size;
  skin::ShapeWindowFromBackground(size, &skin.Element(SkinElementId::ProgramBG), *this, nullptr,
                                  skin::ShapeMode::Plain);
  setGeometry(placed);

  const skin::SkinElement& live = skin.Element(SkinElementId::RecLive);
  skin::ApplySkinElementToButton(*m_live, live);
  m_live->setGeometry(ToQRect(live.hover.rect));

  m_slider->SetLimits(first, total);
  m_slider->SetSliderPosition(first);
  const skin::SkinElement& track = skin.Element(SkinElementId::Channel_rec);
  m_slider->SetTrackPictures(0, 0, true, track.hover.color, 0, 0, track.hover.handle, nullptr,
                             ToQRect(track.hover.rect));
  const skin::SkinElement& thumb = skin.Element(SkinElementId::Thumb_rec);
  m_slider->SetThumbPictures(0, 0, true, thumb.hover.color, 0, 0, thumb.hover.handle, nullptr);
  m_slider->setGeometry(ToQRect(track.hover.rect));
  m_slider->update();
  m_slider->show();
}

void CRecDlg::FollowPosition(int32_t position) {
  if (isHidden()) return;
  if (!rewinding::ThumbFollows(m_lower, m_upper, position)) return;
  m_slider->SetSliderPosition(position);
  // The thumb stands somewhere new, so a click on the spot sent before seeks again.
  m_lastSent = position;
}

void CRecDlg::OnPanelShown() {
  const CRecDlgOwner::RecTimes times = m_owner.CurrentRecTimes();
  m_lower = times.first;
  m_upper = times.total;
  m_slider->SetLimits(m_lower, m_upper);
  m_slider->SetSliderPosition(times.position);
  m_lastSent = -1;
  if (auto text = rewinding::RecordedLengthLabel(m_lower, m_upper))
    m_label->setText(QString::fromStdString(*text));
}

platform::LResult CRecDlg::OnMessage(uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam) {
  if ((message == skin::kMsgSliderMoving || message == skin::kMsgSliderMoved) &&
      wParam == kSliderId) {
    // Both notifications carry the position; each position goes out once.
    const auto position = static_cast<int32_t>(lParam);
    if (rewinding::PositionSent(position) && position != m_lastSent) {
      m_lastSent = position;
      m_owner.OnRecSeek(position);
    }
    return 0;
  }
  return skin::SkinnedWindow::OnMessage(message, wParam, lParam);
}

bool CRecDlg::OnCommand(uint32_t commandId) {
  if (commandId != kLiveButtonId) return skin::SkinnedWindow::OnCommand(commandId);
  m_owner.OnRecBackToLive();
  return true;
}

void CRecDlg::mousePressEvent(QMouseEvent* event) {
  // A press on the background belongs to the player window, which drags itself from it; the
  // pointer grab follows the window that takes the press, so no button stays held here.
  event->ignore();
}
