#pragma once

#include <string>

class QWebEngineProfile;

// Where Qt WebEngine starts. The engine brings two helper processes and their memory with it,
// so it starts only when a page is really about to be shown: page windows and web panes ask for the
// profile when they first load a page, and nothing else calls SharedWebProfile. Every page of
// the process shares this one profile (cookies, cache). UI thread only.
namespace web {

// Before the application object exists: the engine's sandbox off when running as root (it
// refuses to start otherwise), one renderer process for every page of the process, and the
// GL context sharing the engine needs. Flags the user set in QTWEBENGINE_CHROMIUM_FLAGS stay.
void PrepareWebEngine();

// The flags PrepareWebEngine puts into QTWEBENGINE_CHROMIUM_FLAGS given what is there.
std::string WebEngineFlags(const std::string& existing);

// The profile of every page; the first call starts the engine. Its cache lives in the
// user's cache folder and its cookies in the user's data folder, each under the
// application's name, so the player and the ending popup never share one profile folder
// between two processes. Null without an application object.
QWebEngineProfile* SharedWebProfile();

// Whether the engine has started in this process.
bool WebEngineStarted();

}  // namespace web
