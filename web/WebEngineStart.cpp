#include "WebEngineStart.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

namespace web {
namespace {

// Process-wide: the engine runs once per process, whichever window first needed a page.
bool g_started = false;

}  // namespace

QWebEngineProfile* SharedWebProfile() {
  if (QCoreApplication::instance() == nullptr) return nullptr;
  g_started = true;
  return QWebEngineProfile::defaultProfile();
}

bool WebEngineStarted() {
  return g_started;
}

}  // namespace web
