#pragma once

#include <QPoint>
#include <optional>

class QWidget;

namespace platform {

// Moves the top-level window of `widget` with the mouse until the left button is released,
// as a press on a caption would: through the window manager where it offers a move, else by
// following the pointer ourselves. The press may have landed anywhere (a web page, another
// control); the drag follows the pointer wherever its events go. Does nothing when the left
// button is not down. `pressedAt` (screen coordinates) is where the button went down, when
// the drag starts later than the press (a web page asks for it): the window then catches up
// with the pointer at once.
void StartWindowDrag(QWidget* widget, std::optional<QPoint> pressedAt = std::nullopt);

}  // namespace platform
