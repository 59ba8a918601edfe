#include "ClearSiteCache.h"

#include <QWebEngineProfile>

#include "WebEngineStart.h"

void ClearSiteCache() {
  if (!web::WebEngineStarted()) return;
  try {
    // The engine can only drop its cache as a whole; the pages the player shows are all the
    // broadcaster's, so nothing else is lost.
    if (QWebEngineProfile* profile = web::SharedWebProfile()) profile->clearHttpCache();
  } catch (...) {
    // Failures leave the cache as it was.
  }
}
