#include "ShellOpen.h"

#include <QDesktopServices>
#include <QUrl>

namespace platform {

bool OpenAddress(const std::string& address) {
  return QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromStdString(address)));
}

}  // namespace platform
