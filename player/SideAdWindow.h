#pragma once

#include <QRect>
#include <QWidget>
#include <functional>
#include <string>

namespace web {
class WebPageWindow;
}

// The broadcaster's advertisement kept beside the player window: a frameless window with one
// page and a close control in its title strip. The player places it (its right edge 7 pixels
// left of the player, tops level) and shows and hides it with itself; once the listener has
// closed it, it stays closed for the rest of the run.
class SideAdWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 211;
  static constexpr int kWidth = 132;
  static constexpr int kHeight = 300;
  static constexpr int kStripHeight = 18;
  static constexpr int kGap = 7;

  // `page` is the advertisement's address; the page loads at once.
  SideAdWindow(QWidget* player, const std::string& page,
               std::function<void(const std::string&)> log);

  // Places the window beside `playerFrame` (the player's frame in screen coordinates).
  void FollowPlayer(const QRect& playerFrame);
  // Shows or hides the window with the player, unless the listener closed it.
  void ShowWithPlayer(bool playerVisible);
  bool ClosedByListener() const { return m_closedByListener; }
  QRect CloseControl() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  web::WebPageWindow* m_page = nullptr;
  bool m_closedByListener = false;
  bool m_pressedOnClose = false;
};
