#pragma once

class QWebEngineProfile;

// Where Qt WebEngine starts. The engine brings two helper processes and their memory with it,
// so it starts only when a page is really about to be shown: page windows and web panes ask for the
// profile when they first load a page, and nothing else calls SharedWebProfile. Every page of
// the process shares this one profile (cookies, cache). UI thread only.
namespace web {

// The profile of every page; the first call starts the engine. Null without an application
// object.
QWebEngineProfile* SharedWebProfile();

// Whether the engine has started in this process. The profile keeps its cache in memory, so
// before the engine starts there is nothing cached.
bool WebEngineStarted();

}  // namespace web
