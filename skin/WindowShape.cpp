#include "WindowShape.h"

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "PictureImage.h"
#include "RegionRuns.h"
#include "SkinButton.h"
#include "SkinnedWindow.h"

namespace skin {
namespace {

constexpr size_t kMergeEvery = 2000;

QSize Capped(int width, int height) {
  return {std::min(width, kMaxShapedWidth), std::min(height, kMaxShapedHeight)};
}

// The key colour of the built-in skin's pictures, and of any skin that names none.
constexpr SkinColor kBuiltinKey = Rgb(0, 255, 0);

// A fresh copy of an element picture, loaded as the skin says (path or built-in number), or
// the built-in skin's picture of the same slot.
PictureHandle FreshPicture(const SkinImage& image, bool builtin = false) {
  SkinImage copy = image;
  if (builtin) copy.path.clear();
  return LoadSkinImage(copy);
}

}  // namespace

QRegion BitmapToRegion(const Picture* bitmap, SkinColor key, SkinColor tolerance) {
  if (!bitmap || bitmap->Empty()) return {};
  const std::vector<SkinRect> runs = OpaqueRuns(*bitmap, key, tolerance);
  QRegion region;
  std::vector<QRect> block;
  block.reserve(kMergeEvery);
  auto merge = [&] {
    QRegion part;
    // Runs come top to bottom and left to right without overlap, the banded order
    // QRegion::setRects asks for.
    part.setRects(block.data(), int(block.size()));
    region = region.united(part);
    block.clear();
  };
  for (const SkinRect& run : runs) {
    block.emplace_back(run.left, run.top, run.Width(), 1);
    if (block.size() == kMergeEvery) merge();
  }
  if (!block.empty()) merge();
  return region;
}

void ShapeWindowFromBackground(QSize& size, const SkinElement* background, SkinnedWindow& window,
                               QLabel* strip, ShapeMode mode) {
  SkinColor key = kBuiltinKey;
  if (background) {
    key = background->hover.color;
    PictureHandle picture = FreshPicture(background->hover);
    const SkinRect& described = background->hover.rect;
    // A picture that fails to load leaves the described rectangle; where there is none (the
    // player's background), the window would shrink to nothing and vanish, so the built-in
    // skin's background and shape stand in.
    const bool builtin = !picture && (described.Width() <= 0 || described.Height() <= 0);
    if (builtin) {
      picture = FreshPicture(background->hover, true);
      key = kBuiltinKey;
    }
    if (picture) {
      size = Capped(picture->width, picture->height);
      window.SetBackgroundPicture(std::move(picture));  // drops the cached shapes
    } else {
      size = Capped(described.Width(), described.Height());
      window.SetBackgroundPicture(nullptr);
    }
    window.SetShapeSize(size);
    if (strip) {
      PictureHandle stripPicture = FreshPicture(background->normal);
      if (!stripPicture && builtin) stripPicture = FreshPicture(background->normal, true);
      if (stripPicture) strip->setPixmap(QPixmap::fromImage(ToQImage(*stripPicture)));
    }
  } else {
    size = window.ShapeSize();
  }

  const Picture* picture = window.BackgroundPicture().get();
  if (mode == ShapeMode::Plain) {
    const QRegion region = BitmapToRegion(picture, key, 0);
    window.resize(size);
    if (region.isEmpty())
      window.clearMask();
    else
      window.setMask(region);
    if (strip) strip->hide();
    return;
  }

  if (!window.FullRegion()) window.FullRegion() = BitmapToRegion(picture, key, 0);
  if (!window.ShortRegion()) {
    const QRegion& full = *window.FullRegion();
    window.ShortRegion() = full.intersected(full.translated(0, kShortFormHeight - size.height()));
  }

  if (mode == ShapeMode::Short) {
    const QRegion shape = *window.ShortRegion();
    const QRect box = shape.boundingRect();
    window.resize(std::min(box.x() + box.width(), kMaxShapedWidth),
                  std::min(box.y() + box.height(), kMaxShapedHeight));
    if (!shape.isEmpty()) window.setMask(shape);
    if (strip) {
      strip->setGeometry(box.x(), box.y() + box.height() - 6, box.width(), 6);
      strip->setScaledContents(true);
      strip->show();
      strip->raise();
    }
    return;
  }

  const QRegion shape = *window.FullRegion();
  if (!shape.isEmpty())
    window.setMask(shape);
  else
    window.clearMask();
  if (strip) strip->hide();
  window.resize(size);
}

void ApplySkinElementToButton(SkinButton& button, const SkinElement& element) {
  PictureHandle normal = FreshPicture(element.normal);
  PictureHandle hover = FreshPicture(element.hover);
  button.SetPictures(std::move(hover), element.hover.color, std::move(normal),
                     element.normal.color);
  button.UseParentBackground(false);
  button.SetTip(QString::fromStdString(element.tip), true);
  button.repaint();
}

void SetWindowOpacity(QWidget* window, int alpha) {
  if (!window) return;
  window->setWindowOpacity((alpha & 0xFF) / 255.0);
}

}  // namespace skin
