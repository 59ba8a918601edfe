#include "ClearSiteCache.h"

#include <QCoreApplication>
#include <QWebEngineProfile>

void ClearSiteCache() {
  if (QCoreApplication::instance() == nullptr) return;
  try {
    // The engine can only drop its cache as a whole; the pages the player shows are all the
    // broadcaster's, so nothing else is lost.
    if (QWebEngineProfile* profile = QWebEngineProfile::defaultProfile()) profile->clearHttpCache();
  } catch (...) {
    // Failures leave the cache as it was.
  }
}
