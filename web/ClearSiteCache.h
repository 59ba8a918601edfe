#pragma once

// Removes the web engine's cached pages (the default profile's HTTP cache, which holds the
// broadcaster's login and web pages) so that the next log-on reads fresh pages. Cookies are
// kept. Does nothing without an application object; every failure is ignored.
void ClearSiteCache();
