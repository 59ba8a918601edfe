#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QString>
#include <QUrl>
#include <string>
#include <vector>

// Stands in for the desktop's opener while it lives: every address handed to the opener for
// one of the schemes below is recorded instead of opened.
class OpenedAddresses : public QObject {
  Q_OBJECT

 public:
  OpenedAddresses() {
    for (const char* scheme : kSchemes) QDesktopServices::setUrlHandler(scheme, this, "Open");
  }
  ~OpenedAddresses() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  std::vector<std::string> urls;

 public slots:
  void Open(const QUrl& url) { urls.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }

 private:
  static constexpr const char* kSchemes[] = {"http",   "https", "file",  "javascript", "data",
                                             "mailto", "ftp",   "tivel", "vbscript",   "about"};
};
