#pragma once

#include <QObject>
#include <filesystem>
#include <functional>
#include <memory>

class QLocalServer;

namespace platform {

// The running instance's door for a second start: a local socket beside the instance lock
// ("<lock file>.socket", private to the user). Only the holder of the lock listens; a
// second start, refused the lock, knocks once with a request to show the player and ends.
//
// The exchange is one line each way: "show\n" from the second start, "ok\n" back.
class InstanceChannel : public QObject {
  Q_OBJECT

 public:
  explicit InstanceChannel(std::filesystem::path socketPath, QObject* parent = nullptr);
  ~InstanceChannel() override;

  // Starts listening; a socket left by an ended holder is replaced. Call only while holding
  // the instance lock. False when the socket cannot be made.
  bool Listen();
  const std::filesystem::path& SocketPath() const { return m_path; }

  // Runs on the UI thread for every request to show the player.
  std::function<void()> onShowRequest;

  // The second start's side: asks the holder listening at `socketPath` to show its player
  // and waits for its answer, at most `limitMs` in all. True when the holder answered.
  static bool AskToShow(const std::filesystem::path& socketPath, int limitMs);

  // The socket beside the lock file `lockPath`.
  static std::filesystem::path BesideLock(const std::filesystem::path& lockPath);

 private:
  void Accept();

  std::filesystem::path m_path;
  std::unique_ptr<QLocalServer> m_server;
};

}  // namespace platform
