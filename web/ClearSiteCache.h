#pragma once

// Removes the web engine's cached pages (the shared profile's HTTP cache, which holds the
// broadcaster's login and web pages) so that the next log-on reads fresh pages. Cookies are
// kept. Does nothing before the engine has started (nothing is cached then, and starting it
// only to clear it would cost its helper processes); every failure is ignored.
void ClearSiteCache();
