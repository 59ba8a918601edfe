/*
 * Wraps a Qt tray icon and an optional menu for a window owner. Qt's activation reasons are turned
 * back into mouse-message numbers and posted to the owner as the tray callback message. The menu
 * is built from the kTrayMenu table. Each action keeps its command in its data, which is how
 * MenuAction and ApplyEnableRules find it again, and choosing an item hands that command to the
 * owner.
 */
#include "TrayIcon.h"

#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

#include "WindowBase.h"

TrayIcon::TrayIcon(platform::WindowBase& owner)
    : m_owner(owner), m_icon(std::make_unique<QSystemTrayIcon>()) {
  m_icon->setToolTip(QString::fromUtf8(kTip));
  connect(m_icon.get(), &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) {
            // Reasons not listed below, such as a middle click or an unknown reason, are reported
            // as a middle button release.
            intptr_t mouse = kMiddleButtonUp;
            switch (reason) {
              case QSystemTrayIcon::Trigger:
                mouse = kLeftButtonUp;
                break;
              case QSystemTrayIcon::DoubleClick:
                mouse = kLeftButtonDoubleClick;
                break;
              case QSystemTrayIcon::Context:
                mouse = kRightButtonUp;
                break;
              default:
                break;
            }
            m_owner.PostMessage(kMsgTrayCallback, kIconId, mouse);
          });
}

TrayIcon::~TrayIcon() = default;

int TrayIcon::Draw(const QIcon& icon, Action action) {
  if (!icon.isNull()) m_icon->setIcon(icon);
  switch (action) {
    case kAdd:
      m_icon->show();
      break;
    case kChange:
      break;
    case kRemove:
      m_icon->hide();
      break;
  }
  // The result does not depend on the action.
  return 1;
}

bool TrayIcon::Available() {
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::Visible() const {
  return m_icon->isVisible();
}

bool TrayIcon::CreateMenu(const QImage& imageStrip) {
  // Any earlier menu is dropped first, so a failed build leaves no menu at all.
  DestroyMenu();
  // The strip must hold one picture for each entry of the image order, side by side in one row,
  // and be at least one picture high.
  if (imageStrip.width() < kTrayMenuImageWidth * static_cast<int>(kTrayMenuImageOrder.size()) ||
      imageStrip.height() < kTrayMenuImageHeight)
    return false;
  m_menu = std::make_unique<QMenu>();
  for (const TrayMenuItem& item : kTrayMenu) {
    // A command of 0 in the table marks a separator.
    if (item.command == 0) {
      m_menu->addSeparator();
      continue;
    }
    QAction* action = m_menu->addAction(QString::fromUtf8(item.text));
    action->setData(item.command);
    // Items with a negative image index get no picture.
    if (int index = TrayMenuImageIndex(item.command); index >= 0) {
      // The index picks a column of the strip: index 2 copies the picture that starts at x = 2 *
      // kTrayMenuImageWidth, y = 0.
      action->setIcon(QIcon(QPixmap::fromImage(imageStrip.copy(
          index * kTrayMenuImageWidth, 0, kTrayMenuImageWidth, kTrayMenuImageHeight))));
    }
    const uint32_t command = item.command;
    // The command is captured by value, and choosing the item hands it to the owner instead of
    // handling it here.
    connect(action, &QAction::triggered, this, [this, command] { m_owner.PostCommand(command); });
  }
  return true;
}

void TrayIcon::DestroyMenu() {
  m_menu.reset();
}

QAction* TrayIcon::MenuAction(uint32_t command) const {
  if (!m_menu) return nullptr;
  for (QAction* action : m_menu->actions())
    if (!action->isSeparator() && action->data().toUInt() == command) return action;
  return nullptr;
}

void TrayIcon::ApplyEnableRules(const TrayMenuState& state) {
  if (!m_menu) return;
  for (QAction* action : m_menu->actions())
    if (!action->isSeparator())
      action->setEnabled(TrayMenuItemEnabled(action->data().toUInt(), state));
}

void TrayIcon::ShowMenu(const TrayMenuState& state) {
  if (!m_menu) return;
  // The enable states are worked out again from the given state each time the menu opens.
  ApplyEnableRules(state);
  // exec runs a nested event loop and returns only when the menu closes.
  m_menu->exec(QCursor::pos());
}
