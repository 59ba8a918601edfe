#pragma once

#include <filesystem>
#include <string>

// The broadcaster's servers: base addresses without a trailing slash, read from the
// "Broadcaster" section of broadcaster.ini. The file named by $TIVEL_BROADCASTER wins over
// the program folder's broadcaster.ini. A missing file or key reads as "" (requests to it
// then fail like requests to an unreachable server).
class BroadcasterHosts {
 public:
  // Reads the file at construction; later changes to it are not seen.
  BroadcasterHosts();
  explicit BroadcasterHosts(const std::filesystem::path& file);

  // The file the hosts are read from.
  static std::filesystem::path File();

  const std::string& WebServer() const { return m_webServer; }
  const std::string& LoginServer() const { return m_loginServer; }
  const std::string& PlayerWebServer() const { return m_playerWebServer; }
  const std::string& UpdateServer() const { return m_updateServer; }
  const std::string& AdServer() const { return m_adServer; }
  const std::string& HelpServer() const { return m_helpServer; }
  // "mms://host:port": the media server of the three channels.
  const std::string& MediaServer() const { return m_mediaServer; }

  static constexpr char kSection[] = "Broadcaster";

 private:
  std::string m_webServer;
  std::string m_loginServer;
  std::string m_playerWebServer;
  std::string m_updateServer;
  std::string m_adServer;
  std::string m_helpServer;
  std::string m_mediaServer;
};
