/*
 * Runs the settings page that picks a skin and an opacity, with a preview in a separate frameless
 * window. Showing the page starts a short timer whose handler fills the skin list. Each combo
 * selection loads that skin whole into m_previewSkin and shows its preview picture. Slider
 * messages change nTrans and the preview's opacity at once. m_filling keeps the selection handler
 * out while the list is rebuilt, and m_previewLoaded must be set before ClosePage commits the
 * chosen key.
 */
#include "SkinPage.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include "PictureImage.h"
#include "PictureSlider.h"
#include "PlayerConfig.h"
#include "WindowShape.h"

namespace skin {
namespace {

constexpr SkinColor kSliderKey = Rgb(0, 255, 0);
constexpr uint16_t kTrackPicture = 162;
constexpr uint16_t kFilledTrackPicture = 226;
constexpr uint16_t kThumbPicture = 163;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

SkinPage::SkinPage(QWidget* parent, CPlayerConfig& config)
    : SettingsPage(parent), m_config(config), m_currentKey(config.SelectSkinSet) {
  AddCaption(QStringLiteral("> 스킨 설정하기"), QRect(12, 12, 160, 18));
  m_combo = new QComboBox(this);
  m_combo->setGeometry(12, 36, 156, 22);
  StyleControl(m_combo);
  // The signal also fires while the combo is cleared and refilled; OnSelectionChanged ignores it
  // during a fill.
  connect(m_combo, &QComboBox::currentIndexChanged, this,
          [this](int index) { OnSelectionChanged(index); });

  AddCaption(QStringLiteral("> 투명도 설정하기"), QRect(12, 84, 160, 18));
  m_slider = new PictureSlider(this, kIdOpacity);
  m_slider->setGeometry(30, 116, 100, 7);
  m_slider->SetTrackPictures(kTrackPicture, kFilledTrackPicture, true, kSliderKey, 0, 0, nullptr,
                             nullptr, QRect(0, 0, 100, 7));
  m_slider->SetThumbPictures(kThumbPicture, 0, true, kSliderKey, 0, 0, nullptr, nullptr,
                             QRect(0, 0, 4, 7));
  m_slider->SetLimits(kLowestOpacity, kHighestOpacity);
  // The slider starts at the stored opacity.
  m_slider->SetSliderPosition(m_config.nTrans);
  auto* clear = new QLabel(QStringLiteral("투명"), this);
  clear->setGeometry(12, 128, 40, 16);
  auto* opaque = new QLabel(QStringLiteral("불투명"), this);
  opaque->setGeometry(110, 128, 50, 16);

  m_wait = new QLabel(QStringLiteral("잠시만 기다려주세요...."), this);
  m_wait->setGeometry(12, 170, 160, 18);
  m_wait->hide();

  // Neither is ever shown: the picture mirrors the preview; the button would add a folder.
  m_picture = new QLabel(this);
  m_picture->hide();
  m_addSkin = new QPushButton(QStringLiteral("스킨 추가하기"), this);
  m_addSkin->hide();
  connect(m_addSkin, &QPushButton::clicked, this, [this] {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("스킨이 저장되어있는 폴더를 선택하세요."));
    if (!folder.isEmpty()) FillSkinList(folder.toStdString());
  });
  for (QWidget* control :
       {static_cast<QWidget*>(clear), static_cast<QWidget*>(opaque), static_cast<QWidget*>(m_wait)})
    StyleControl(control);

  // A top-level window does not follow its parent's moves, hence the event filter below. Owning it
  // as the page's child still destroys it with the page.
  m_preview =
      new SkinnedWindow(this, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
  m_preview->setObjectName(QStringLiteral("SkinPreview"));
  m_preview->setAttribute(Qt::WA_ShowWithoutActivating);
  m_preview->resize(kPreviewRect.size());
  m_preview->SetBackgroundPicture(m_previewSkin.Element(SkinElementId::PreView).hover.handle);
  // This is installed only when the page sits inside another window, so that window's moves can
  // reposition the preview.
  if (QWidget* top = window(); top != this) top->installEventFilter(this);
}

SkinPage::~SkinPage() = default;

QWidget* SkinPage::PreviewWindow() const {
  return m_preview;
}

void SkinPage::PlacePreview() {
  m_preview->move(mapToGlobal(kPreviewRect.topLeft()));
}

bool SkinPage::eventFilter(QObject* watched, QEvent* event) {
  // A hidden preview is not moved; showEvent places it before showing it.
  if (watched == window() && event->type() == QEvent::Move && m_preview->isVisible())
    PlacePreview();
  return SettingsPage::eventFilter(watched, event);
}

void SkinPage::showEvent(QShowEvent* event) {
  SettingsPage::showEvent(event);
  m_wait->show();
  PlacePreview();
  m_preview->show();
  // The preview is fully opaque while the list fills; the stored opacity is applied once the fill
  // is done.
  SetWindowOpacity(m_preview, 255);
  // The short delay lets the page and the wait label paint before the blocking fill starts.
  SetTimer(kTimerFill, kFillDelayMs);
}

void SkinPage::hideEvent(QHideEvent* event) {
  m_preview->hide();
  SettingsPage::hideEvent(event);
}

void SkinPage::OnTimer(uint32_t timerId) {
  if (timerId != kTimerFill) return;
  // Killing the timer first makes the fill run once per show.
  KillTimer(kTimerFill);
  FillSkinList("");
  SetWindowOpacity(m_preview, m_config.nTrans);
  m_wait->hide();
}

void SkinPage::FillSkinList(const std::string& folder) {
  // The guard stops a second fill started from inside processEvents.
  if (!m_list.Entries().empty() || m_filling) return;
  m_filling = true;
  m_combo->clear();
  // Only paints and timers run meanwhile: a click could close the dialog under the fill.
  m_list.Fill(m_config, folder, m_previewSkin,
              [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
  m_previewLoaded = m_previewSkin.status == 1;
  {
    // Signals are blocked while items are added, so the selection is handled once, below, after
    // m_filling is cleared.
    const QSignalBlocker quiet(m_combo);
    for (const SkinListEntry& entry : m_list.Entries()) m_combo->addItem(Q(entry.name));
    m_combo->setCurrentIndex(static_cast<int>(m_list.IndexOfKey(m_currentKey)));
  }
  m_filling = false;
  OnSelectionChanged(m_combo->currentIndex());
}

void SkinPage::OnSelectionChanged(int index) {
  // The index is -1 when the combo is empty.
  if (m_filling || index < 0 || static_cast<size_t>(index) >= m_list.Entries().size()) return;
  // If the load fails, the previous preview picture and m_previewLoaded stay as they were.
  if (!LoadWholeSkin(m_list.Entries()[static_cast<size_t>(index)].path, m_previewSkin)) return;
  m_previewLoaded = true;
  const PictureHandle& picture = m_previewSkin.Element(SkinElementId::PreView).hover.handle;
  m_preview->SetBackgroundPicture(picture);
  m_picture->setPixmap(picture ? QPixmap::fromImage(ToQImage(*picture)) : QPixmap());
}

platform::LResult SkinPage::OnMessage(uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam) {
  if (message == kMsgSliderMoving && wParam == kIdOpacity) {
    const int position = static_cast<int>(lParam);
    // Out-of-range positions are swallowed without changing anything.
    if (position >= kLowestOpacity && position <= kHighestOpacity) {
      m_config.nTrans = position;
      SetWindowOpacity(m_preview ? static_cast<QWidget*>(m_preview) : window(), position);
    }
    return 0;
  }
  return SettingsPage::OnMessage(message, wParam, lParam);
}

void SkinPage::CommitSkinChoice() {
  const int index = m_combo->currentIndex();
  // Nothing is committed until some preview skin has loaded, so the stored choice stays unchanged.
  if (!m_previewLoaded || index < 0 || static_cast<size_t>(index) >= m_list.Entries().size())
    return;
  m_config.SelectSkinSet = m_list.Entries()[static_cast<size_t>(index)].key;
}

void SkinPage::ClosePage() {
  // The commit reads the entries, so it has to run before Clear. Emptying the list lets the next
  // show refill it.
  CommitSkinChoice();
  m_list.Clear();
  m_combo->clear();
  m_preview->hide();
}

}  // namespace skin
