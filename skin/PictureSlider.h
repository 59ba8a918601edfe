#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>
#include <cstdint>

#include "PictureLoader.h"

namespace skin {

// Notifications the slider posts to its parent window: wParam = control id, lParam = position.
inline constexpr uint32_t kMsgSliderMoving = 10449;  // while dragging, or a key moved it
inline constexpr uint32_t kMsgSliderMoved = 10450;   // drag ended, or after a key

// A slider drawn from pictures: a track (with an optional "filled" track up to the thumb)
// and a thumb. The parent learns of changes only through posted messages, so a handler
// never runs inside the slider's own event handling.
class PictureSlider : public QWidget {
  Q_OBJECT

 public:
  // Keys of 0xFF000000 mean "the colour of the sample pixel".
  static constexpr SkinColor kSampleKey = 0xFF000000;

  PictureSlider(QWidget* parent, uint32_t controlId);

  // A given picture is used as is, else built-in picture `number` is loaded. A channel number
  // of 0 with no picture clears the track. False, keeping nothing new, when a picture fails.
  bool SetTrackPictures(uint16_t channelNumber, uint16_t activeChannelNumber, bool transparent,
                        SkinColor keyColor, int sampleX, int sampleY, PictureHandle channel,
                        PictureHandle activeChannel, QRect targetRect = {});
  bool SetThumbPictures(uint16_t thumbNumber, uint16_t activeThumbNumber, bool transparent,
                        SkinColor keyColor, int sampleX, int sampleY, PictureHandle thumb,
                        PictureHandle activeThumb, QRect targetRect = {});

  void SetLimits(int lower, int upper);
  void SetSliderPosition(int position);
  int GetSliderPosition() const { return m_position; }
  void SetPageStep(int step) { m_pageStep = step; }
  void SetMargins(int left, int top, int right, int bottom);
  void SetEnabled(bool enabled);
  void SetVertical(bool vertical) { m_vertical = vertical; }
  uint32_t ControlId() const { return m_controlId; }
  bool Dragging() const { return m_dragging; }

  // The mapping between positions and the thumb centre's pixel along the track.
  int PixelOfPosition(int position) const;
  int PositionOfPixel(int pixel) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  int Length() const { return m_vertical ? height() : width(); }
  int MarginStart() const { return m_vertical ? m_marginTop : m_marginLeft; }
  int MarginEnd() const { return m_vertical ? m_marginBottom : m_marginRight; }
  int ThumbLength() const;
  int Clamp(int position) const;
  void Notify(uint32_t message);
  void DragTo(int pointer);
  bool LoadPair(uint16_t number, uint16_t activeNumber, bool transparent, SkinColor keyColor,
                int sampleX, int sampleY, PictureHandle picture, PictureHandle active,
                QImage& image, QImage& activeImage);

  uint32_t m_controlId;
  int m_lower = 0;
  int m_upper = 100;
  int m_position = 0;
  int m_pageStep = 10;
  bool m_vertical = false;
  int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
  QImage m_channel, m_activeChannel, m_thumb, m_activeThumb;  // keyed when transparent
  QSize m_channelNominal, m_thumbNominal;  // stretch targets; invalid = natural size
  bool m_dragging = false;
  int m_grabOffset = 0;
};

}  // namespace skin
