/*
 * Gates the desktop opener: both calls read the address through ReadAddress and accept it only
 * when IsWebUrl does, so the test and the open see the same QUrl.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

namespace platform {
namespace {

Q_LOGGING_CATEGORY(lcShellOpen, "tivel.shell")

// The one reading of an address, so that what is checked is what is opened.
QUrl ReadAddress(const std::string& address) {
  return QUrl::fromUserInput(QString::fromStdString(address));
}

bool IsWebUrl(const QUrl& url) {
  const QString scheme = url.scheme();
  // The host test refuses http or https URLs that name no host.
  return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

}  // namespace

bool IsWebAddress(const std::string& address) {
  return IsWebUrl(ReadAddress(address));
}

bool OpenAddress(const std::string& address, const std::function<void(const std::string&)>& log) {
  const QUrl url = ReadAddress(address);
  if (!IsWebUrl(url)) {
    // The refused address goes into the line, for the process log and for `log`.
    const std::string line = "OpenAddress refused (not an http or https address): " + address;
    qCWarning(lcShellOpen, "%s", line.c_str());
    if (log) log(line);
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace platform
