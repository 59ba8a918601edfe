#pragma once

#include <QRect>
#include <string>

#include "SettingsPage.h"
#include "SkinDescription.h"
#include "SkinList.h"

class CPlayerConfig;
class QComboBox;
class QLabel;
class QPushButton;

namespace skin {

class PictureSlider;

// The skin and opacity page of the settings dialog (page 165). It works on a temporary copy
// of the settings: only its "SelectSkinSet" and "nTrans" leave the page, and only the
// settings dialog's OK applies them. The chosen skin's preview picture is shown in a
// separate borderless window (206) over a hole in the dialog, and the opacity slider acts
// on that window live, so the listener sees the desktop through it.
class SkinPage : public SettingsPage {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdCombo = 1008;
  static constexpr uint32_t kIdAddSkin = 1018;
  static constexpr uint32_t kIdPicture = 1012;
  static constexpr uint32_t kIdOpacity = 1066;
  static constexpr uint32_t kIdWaitLabel = 1103;
  static constexpr uint32_t kTimerFill = 1024;
  static constexpr int kFillDelayMs = 10;
  static constexpr int kLowestOpacity = 30;
  static constexpr int kHighestOpacity = 255;
  // Where the preview window lies, in page coordinates.
  static constexpr QRect kPreviewRect{180, 34, 119, 167};

  SkinPage(QWidget* parent, CPlayerConfig& config);
  ~SkinPage() override;

  // Builds the combo list once (see SkinList); selects the current skin and previews it.
  void FillSkinList(const std::string& folder);
  // The combo's selection becomes the temporary settings' "SelectSkinSet", when a preview
  // skin ever loaded.
  void CommitSkinChoice();
  // The page closes with the dialog: the choice is committed and the lists emptied.
  void ClosePage();

  // The preview window (206); its opacity shows only where the desktop composes windows.
  QWidget* PreviewWindow() const;
  QComboBox* Combo() const { return m_combo; }
  PictureSlider* OpacitySlider() const { return m_slider; }
  QLabel* WaitLabel() const { return m_wait; }
  const SkinList& Skins() const { return m_list; }

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  void OnTimer(uint32_t timerId) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSelectionChanged(int index);
  void PlacePreview();

  CPlayerConfig& m_config;
  std::string m_currentKey;
  SkinList m_list;
  SkinDescription m_previewSkin;
  bool m_previewLoaded = false;
  SkinnedWindow* m_preview = nullptr;  // a top-level child: goes with the page
  QComboBox* m_combo = nullptr;
  PictureSlider* m_slider = nullptr;
  QLabel* m_wait = nullptr;
  QLabel* m_picture = nullptr;
  QPushButton* m_addSkin = nullptr;
  bool m_filling = false;
};

}  // namespace skin
