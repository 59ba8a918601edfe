#pragma once

#include <QIcon>
#include <QObject>
#include <functional>
#include <memory>

#include "TrayMenu.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
namespace platform {
class WindowBase;
}

// The tray icon and its menu. Clicks on the icon reach the owner as the tray callback
// message 1124 with the mouse message as its second parameter, as the notification area
// delivered them; the menu's commands reach it as posted commands.
class TrayIcon : public QObject {
  Q_OBJECT

 public:
  static constexpr uint32_t kMsgTrayCallback = 1124;
  static constexpr uint32_t kIconId = 128;
  static constexpr char kTip[] = "kivo";
  // The mouse messages the callback carries.
  static constexpr intptr_t kLeftButtonUp = 0x0202;
  static constexpr intptr_t kLeftButtonDoubleClick = 0x0203;
  static constexpr intptr_t kRightButtonUp = 0x0205;
  static constexpr intptr_t kMiddleButtonUp = 0x0208;

  enum Action { kAdd = 0, kChange = 1, kRemove = 2 };

  explicit TrayIcon(platform::WindowBase& owner);
  ~TrayIcon() override;

  // Adds, changes or removes the icon; a null icon keeps the current picture. Always 1.
  int Draw(const QIcon& icon, Action action);
  // Whether the desktop offers a system tray now (many Wayland desktops do not).
  static bool Available();
  bool Visible() const;

  // Builds the menu from the tray menu table with its item images (the 16 x 15 pictures of
  // `imageStrip` in the table's image order). False, and no menu, when the strip is missing.
  bool CreateMenu(const QImage& imageStrip);
  void DestroyMenu();
  bool HasMenu() const { return static_cast<bool>(m_menu); }

  // Pops the menu up at the cursor with the enable rules applied and waits until it closes;
  // a chosen item is posted to the owner as a command.
  void ShowMenu(const TrayMenuState& state);

  // The menu's item for `command` (tests read texts, images and enable states).
  QAction* MenuAction(uint32_t command) const;
  QMenu* Menu() const { return m_menu.get(); }
  void ApplyEnableRules(const TrayMenuState& state);

 private:
  platform::WindowBase& m_owner;
  std::unique_ptr<QSystemTrayIcon> m_icon;
  std::unique_ptr<QMenu> m_menu;
};
