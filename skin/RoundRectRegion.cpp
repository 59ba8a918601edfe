#include "RoundRectRegion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace skin {

QRegion RoundRectRegion(const QRect& rect, int cornerWidth, int cornerHeight) {
  if (rect.isEmpty()) return {};
  const double rx = std::min(cornerWidth, rect.width()) / 2.0;
  const double ry = std::min(cornerHeight, rect.height()) / 2.0;
  if (rx < 1 || ry < 1) return QRegion(rect);
  std::vector<QRect> runs;
  runs.reserve(static_cast<size_t>(rect.height()));
  for (int y = 0; y < rect.height(); ++y) {
    // Distance of the row's centre from the corner ellipses' centre line, when it lies in a
    // corner band; the rows between the bands run the full width.
    const double fromTop = ry - (y + 0.5);
    const double fromBottom = (y + 0.5) - (rect.height() - ry);
    const double dy = std::max(fromTop, fromBottom);
    int inset = 0;
    if (dy > 0) {
      const double dx = rx * std::sqrt(std::max(0.0, 1.0 - (dy / ry) * (dy / ry)));
      inset = static_cast<int>(std::ceil(rx - dx - 0.5));
    }
    if (rect.width() - 2 * inset > 0)
      runs.emplace_back(rect.left() + inset, rect.top() + y, rect.width() - 2 * inset, 1);
  }
  QRegion region;
  region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

}  // namespace skin
