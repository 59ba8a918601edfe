#pragma once

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <cstdint>
#include <string>
#include <vector>

#include "WindowBase.h"

class QPushButton;

namespace web {
class WebPageWindow;
}

namespace popup {

class VelumoAboutDlg;

// The ending popup's window (dialog 102): a frameless, rounded 422 × 336 window with the
// patterned background of built-in bitmap 1111 that shows the broadcaster's ending page in a
// page host (dialog 142) and closes itself after five minutes. The listener closes it sooner
// with the close area at the top right, with Escape, or from its menu; a left press on the
// background, or the page's DRAG command, moves it. The menu the desktop's window menu would
// hold comes up on a right click on the background.
//
// It is a normal top-level window, so it has a taskbar button. UI thread only.
class VelumoDlg : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 102;
  static constexpr int kWidth = 422;
  static constexpr int kHeight = 336;
  // The whole corner ellipse, 7 × 7 pixels.
  static constexpr int kCornerSize = 7;
  static constexpr QRect kPageRect{11, 24, 400, 300};
  // The close area was laid out in dialog units (219, 2, 19 × 20). A unit is taken as 7/4
  // pixel across and 3/2 down, which puts the area 6 pixels in from the right edge; it is cut
  // at the page's top edge, which would otherwise cover most of it.
  static constexpr QRect kCloseAreaRect{219 * 7 / 4, 2 * 3 / 2, 19 * 7 / 4,
                                        kPageRect.top() - 2 * 3 / 2};
  static constexpr uint32_t kIdCloseArea = 1001;
  static constexpr uint32_t kIdCancel = 2;
  // The cancel button is kept out of sight just beyond the window's corner.
  static constexpr QRect kCancelRect{kWidth, kHeight, 1, 1};
  static constexpr uint32_t kTimerClose = 10;
  static constexpr int kClosePeriodMs = 300'000;
  // Shortens the close period, for tests only: a positive number of milliseconds.
  static constexpr char kClosePeriodVariable[] = "TIVEL_VELUMO_CLOSE_MS";

  // The window menu's commands, as the desktop's window menu numbers them; the about entry
  // is any command from 16 to 31.
  static constexpr uint32_t kWmSysCommand = 0x0112;
  static constexpr uint32_t kScMinimize = 0xF020;
  static constexpr uint32_t kScClose = 0xF060;
  static constexpr uint32_t kIdmAboutBox = 0x0010;

  static constexpr char kEndingPagePath[] = "/defaultad/kivo_endingpopup.htm";

  // The ending page on `adServer` ("" without an ad server: the page host then stays empty).
  static std::string EndingPageUrl(const std::string& adServer);
  // The close period: `override` when it is a positive number of milliseconds, else five
  // minutes.
  static int ClosePeriodMs(const char* override);

  // The page on the ad server of broadcaster.ini, the close period from kClosePeriodVariable.
  VelumoDlg();
  VelumoDlg(std::string pageUrl, int closePeriodMs);
  ~VelumoDlg() override;

  // Opens the page, centres the window on its screen, shows it and starts the close timer.
  void Open();

  web::WebPageWindow* PageHost() const { return m_pageHost; }
  const std::string& PageUrl() const { return m_pageUrl; }
  int ClosePeriod() const { return m_closePeriodMs; }

  struct MenuEntry {
    const char* text;  // "" for a separator
    uint32_t command;
  };
  // The window's menu, top to bottom.
  static const std::vector<MenuEntry>& Menu();

 signals:
  // The window has closed: the program ends.
  void Closed();

 protected:
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override;
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void ShowAboutBox();

  std::string m_pageUrl;
  int m_closePeriodMs;
  QPixmap m_pattern;
  web::WebPageWindow* m_pageHost = nullptr;
  QPushButton* m_cancel = nullptr;
  QPointer<VelumoAboutDlg> m_about;
  bool m_closed = false;
};

}  // namespace popup
