#pragma once

#include <QColor>
#include <QImage>
#include <QRegion>
#include <optional>

#include "PictureLoader.h"
#include "WindowBase.h"

namespace skin {

// The base of every skinned window: a background picture stretched over the client area
// and the two cached shapes (full and short form) that ShapeWindowFromBackground keeps.
class SkinnedWindow : public platform::WindowBase {
  Q_OBJECT

 public:
  explicit SkinnedWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

  // Takes the picture as the background; the previous background's shapes are dropped.
  void SetBackgroundPicture(PictureHandle picture);
  const PictureHandle& BackgroundPicture() const { return m_background; }
  QSize BackgroundSize() const;

  std::optional<QRegion>& FullRegion() { return m_fullRegion; }
  std::optional<QRegion>& ShortRegion() { return m_shortRegion; }
  void ReleaseRegions();

  // The size the last ShapeWindowFromBackground asked for (the full form).
  QSize ShapeSize() const { return m_shapeSize; }
  void SetShapeSize(QSize size) { m_shapeSize = size; }

  void SetBackgroundColor(const QColor& color) { m_backgroundColor = color; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  PictureHandle m_background;
  QImage m_backgroundImage;
  std::optional<QRegion> m_fullRegion;
  std::optional<QRegion> m_shortRegion;
  QSize m_shapeSize;
  QColor m_backgroundColor{250, 247, 255};
};

}  // namespace skin
