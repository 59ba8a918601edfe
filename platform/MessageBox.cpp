/*
 * Sends every message box through one process-wide handler slot. When the slot is empty, a modal
 * QMessageBox with a fixed caption is shown instead.
 */
#include "MessageBox.h"

#include <QMessageBox>

namespace platform {
namespace {

MessageBoxHandler& Handler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  Handler() = std::move(handler);
}

MessageBoxResult ShowMessageBox(QWidget* owner, const std::string& text,
                                MessageBoxButtons buttons) {
  // A set handler replaces the dialog completely, and owner is not passed to it.
  if (Handler()) return Handler()(text, buttons);
  QMessageBox box(owner);
  box.setWindowTitle(QStringLiteral("Kivo"));
  box.setText(QString::fromStdString(text));
  box.setIcon(QMessageBox::Information);
  if (buttons == MessageBoxButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // Any answer other than Yes counts as No.
    return box.exec() == QMessageBox::Yes ? MessageBoxResult::Yes : MessageBoxResult::No;
  }
  box.setStandardButtons(QMessageBox::Ok);
  // The Ok form returns Ok however the box is closed.
  box.exec();
  return MessageBoxResult::Ok;
}

}  // namespace platform
