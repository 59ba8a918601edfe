/*
 * Prepares Qt WebEngine's environment before the application exists, then creates on first request
 * the one profile all pages share. PrepareWebEngine sets environment variables and an application
 * attribute, so it must run before the QCoreApplication is built. SharedWebProfile needs that
 * application as the profile's parent and marks the engine as started for WebEngineStarted.
 */
#include "WebEngineStart.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QPointer>
#include <QWebEngineProfile>
#include <cstdlib>

#include "ProgramPaths.h"

namespace web {
namespace {

constexpr char kRendererLimit[] = "--renderer-process-limit=1";

// Process-wide: the engine runs once per process, whichever window first needed a page. The
// application object owns the profile; the pointer clears itself when it goes.
bool g_started = false;
QPointer<QWebEngineProfile> g_profile;

QString Folder(const std::filesystem::path& base) {
  return QString::fromStdString(
      (base / "web" / QCoreApplication::applicationName().toStdString()).string());
}

}  // namespace

std::string WebEngineFlags(const std::string& existing) {
  // A limit the user already gave, such as "--renderer-process-limit=3", is kept as it is.
  if (existing.find("--renderer-process-limit") != std::string::npos) return existing;
  return existing.empty() ? kRendererLimit : existing + " " + kRendererLimit;
}

void PrepareWebEngine() {
  // The final 0 keeps a sandbox setting the user already made.
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  const char* flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", WebEngineFlags(flags ? flags : "").c_str(), 1);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

QWebEngineProfile* SharedWebProfile() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return nullptr;
  if (!g_profile) {
    // Parented to the application, so it is deleted with it, and g_profile then reads null.
    auto* profile = new QWebEngineProfile(QStringLiteral("pages"), app);
    profile->setCachePath(Folder(platform::CacheFolder()));
    profile->setPersistentStoragePath(Folder(platform::DataFolder()));
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    g_profile = profile;
  }
  g_started = true;
  return g_profile;
}

bool WebEngineStarted() {
  return g_started;
}

}  // namespace web
