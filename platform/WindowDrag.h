#pragma once

#include <QPoint>
#include <optional>

class QMouseEvent;
class QWidget;

namespace platform {

// Moves the top-level window of `widget` with the mouse until the left button is released,
// as a press on a caption would: through the window manager where it offers a move, else by
// following the pointer ourselves. The drag follows the pointer wherever its events go, so
// the press may have landed anywhere (a web page, another control).
//
// From the left press the caller is handling: the drag starts where that press was.
void StartWindowDrag(QWidget* widget, const QMouseEvent& press);
// Later than the press (a web page asks for it): only while the left button is still down.
// `pressedAt` (screen coordinates) is where it went down; the window then catches up with
// the pointer at once.
void StartWindowDrag(QWidget* widget, std::optional<QPoint> pressedAt = std::nullopt);

}  // namespace platform
