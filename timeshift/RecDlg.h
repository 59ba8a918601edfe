#pragma once

#include <cstdint>

#include "SkinnedWindow.h"

class QLabel;

namespace skin {
class PictureSlider;
class SkinButton;
class SkinDescription;
}  // namespace skin

// What the rewind panel needs of the player window that holds it.
class CRecDlgOwner {
 public:
  struct RecTimes {
    int32_t first, position, total;
  };

  virtual ~CRecDlgOwner() = default;
  // The last recorded range the plug-in reported.
  virtual RecTimes CurrentRecTimes() const = 0;
  // The back-to-live button was pressed.
  virtual void OnRecBackToLive() = 0;
  // The listener moved the slider to a position worth sending (seconds from the oldest
  // recorded point).
  virtual void OnRecSeek(int32_t seconds) = 0;
};

// The rewind panel (dialog 167): a child of the player window over its programme area, with
// a slider over the recorded span, a label with the recorded length and a button back to
// live audio. It runs on the UI thread only; the player hands reports over to it there.
class CRecDlg : public skin::SkinnedWindow {
  Q_OBJECT

 public:
  static constexpr uint32_t kDialogId = 167;
  static constexpr uint32_t kSliderId = 1072;
  static constexpr uint32_t kLiveButtonId = 1074;
  static constexpr uint32_t kLabelId = 1075;

  CRecDlg(QWidget* parent, CRecDlgOwner& owner);

  // Whether the panel has taken its skin (its background) yet.
  bool Skinned() const { return static_cast<bool>(BackgroundPicture()); }
  // Background from "ProgramBG", the button from "RecLive", the slider from "Channel_rec" and
  // "Thumb_rec" with the range first..total and its thumb at first.
  void ApplySkin(const skin::SkinDescription& skin, int32_t first, int32_t total);

  // A report's position, on the UI thread: moves the thumb only strictly inside the range.
  void FollowPosition(int32_t position);
  // The panel was just shown: takes the owner's range as the slider's ends, puts the thumb at
  // the reported position and sets the label (kept when the range is empty).
  void OnPanelShown();

  int32_t LowerEnd() const { return m_lower; }
  int32_t UpperEnd() const { return m_upper; }
  skin::PictureSlider& Slider() const { return *m_slider; }
  skin::SkinButton& LiveButton() const { return *m_live; }
  QLabel& Label() const { return *m_label; }

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  bool OnCommand(uint32_t commandId) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CRecDlgOwner& m_owner;
  skin::PictureSlider* m_slider = nullptr;
  skin::SkinButton* m_live = nullptr;
  QLabel* m_label = nullptr;
  int32_t m_lower = 0;
  int32_t m_upper = 0;
  int32_t m_lastSent = -1;
};
