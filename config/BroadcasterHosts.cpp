/*
 * Reads the broadcaster's server base addresses once, each through ReadHost, from the file File()
 * picks: the environment variable's path when it is set and non-empty, else broadcaster.ini in the
 * program folder.
 */
#include "BroadcasterHosts.h"

#include <cstdlib>

#include "PrivateProfile.h"
#include "ProgramPaths.h"

namespace {

std::string ReadHost(const std::filesystem::path& file, const char* key) {
  std::string value = config::ReadProfileString(file, BroadcasterHosts::kSection, key, "");
  // Callers append paths that start with "/".
  while (!value.empty() && value.back() == '/') value.pop_back();
  return value;
}

}  // namespace

std::filesystem::path BroadcasterHosts::File() {
  // An empty variable counts as unset and falls through to the program folder's file.
  if (const char* override = std::getenv("TIVEL_BROADCASTER"); override && *override)
    return override;
  return platform::ProgramFolder() / "broadcaster.ini";
}

BroadcasterHosts::BroadcasterHosts() : BroadcasterHosts(File()) {}

BroadcasterHosts::BroadcasterHosts(const std::filesystem::path& file)
    : m_webServer(ReadHost(file, "WebServer")),
      m_loginServer(ReadHost(file, "LoginServer")),
      m_playerWebServer(ReadHost(file, "PlayerWebServer")),
      m_updateServer(ReadHost(file, "UpdateServer")),
      m_adServer(ReadHost(file, "AdServer")),
      m_helpServer(ReadHost(file, "HelpServer")),
      m_mediaServer(ReadHost(file, "MediaServer")) {}
