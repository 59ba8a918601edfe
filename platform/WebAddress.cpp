#include "WebAddress.h"

#include <QString>
#include <QUrl>

namespace platform {

bool IsAbsoluteWebAddress(std::string_view address) {
  // Blanks and control characters are refused here; the rest is read as a browser reads it
  // ("|" or a stray "%" in a query is common in the wild).
  for (const char c : address)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
  const QUrl url(QString::fromUtf8(address.data(), qsizetype(address.size())), QUrl::TolerantMode);
  return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https") &&
         !url.host().isEmpty();
}

}  // namespace platform
