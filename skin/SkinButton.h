#pragma once

#include <QImage>
#include <QPushButton>

#include "PictureLoader.h"

namespace skin {

// A flat, text-less push button drawn from two pictures: the hover picture while the pointer
// is on it or it is pressed (a check box: pressed or ticked), else the normal picture (or the
// hover picture when there is none). Pixels of a picture's key colour show the parent's
// background. A click reaches the parent as the command of the button's control id.
class SkinButton : public QPushButton {
  Q_OBJECT

 public:
  enum class Kind { Push, CheckBox, DefaultPush };
  enum SetPicturesResult { kPicturesOk = 0, kNoPictureSize = 1, kNoMask = 2 };

  SkinButton(QWidget* parent, uint32_t controlId, Kind kind = Kind::Push);

  uint32_t ControlId() const { return m_controlId; }
  Kind ButtonKind() const { return m_kind; }

  // Takes the pictures; releases those given earlier. On failure nothing is kept.
  int SetPictures(PictureHandle hoverPicture, SkinColor hoverKey, PictureHandle normalPicture,
                  SkinColor normalKey);
  // From now on the parent's pixels show through the key colour (Qt composes the parent
  // under a child that does not fill itself, so no snapshot needs to be taken).
  void UseParentBackground(bool repaintNow);
  void SetTip(const QString& text, bool activate);

  bool Hovering() const { return m_hovering; }
  // The picture the next paint shows and where: for tests and the showcase.
  enum class Shown { None, Hover, Normal };
  Shown ShownPicture() const;
  QPoint PictureOffset() const;

  static constexpr QPoint kPressedOffset{1, 1};

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetHovering(bool hovering);
  void ReportClick();

  uint32_t m_controlId;
  Kind m_kind;
  PictureHandle m_hoverPicture;
  PictureHandle m_normalPicture;
  QImage m_hoverImage;  // drawn through the key colour's mask
  QImage m_normalImage;
  bool m_hovering = false;
  bool m_parentBackground = false;
  QString m_tip;
};

}  // namespace skin
