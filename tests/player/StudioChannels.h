#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The studio's live channels (tools/studio/channels.py) for the player's system tests: one
// Icecast server with the three mounts, started once for the whole test program.
class StudioChannels {
 public:
  struct TonePlan {
    int stepS = 0;
    int steps = 0;
    int hzStep = 0;
    std::vector<int> baseHz;  // by ChannelIndex
    std::vector<std::string> channels;
  };

  // The channels of the running test program (started on first use, stopped at exit).
  static StudioChannels& Shared();
  // Stops the shared channels if they were started (at the end of the test program).
  static void StopShared();

  int Port() const { return m_port; }
  const TonePlan& Plan() const { return m_plan; }
  std::string HttpAddress(const std::string& stream) const;
  std::string MmsAddress(const std::string& stream) const;

  // Runs channels.py with the work folder; true when it exits with 0.
  bool Run(const QStringList& arguments, QString* output = nullptr) const;
  bool Start();
  void Stop();
  bool Send(const std::string& channel, const std::string& type, const std::string& param) const;
  bool Title(const std::string& channel, const std::string& text) const;
  // Ends Icecast at once (SIGKILL), as a crash would.
  bool KillServer() const;
  // Freezes Icecast (SIGSTOP), connections open but silent, or lets it run on (SIGCONT).
  bool FreezeServer(bool freeze) const;

 private:
  StudioChannels() = default;
  std::optional<int> IcecastPid() const;

  static StudioChannels* s_shared;
  std::filesystem::path m_dir;
  int m_port = 0;
  TonePlan m_plan;
};
