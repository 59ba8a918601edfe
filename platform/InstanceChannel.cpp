#include "InstanceChannel.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace platform {
namespace {

constexpr char kShowRequest[] = "show\n";
constexpr char kAnswer[] = "ok\n";
// A request is one short line; a peer that sends more, or nothing for this long, is cut off.
constexpr qint64 kMaxLineBytes = 64;
constexpr int kPeerLimitMs = 5000;

QString SocketName(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

}  // namespace

InstanceChannel::InstanceChannel(std::filesystem::path socketPath, QObject* parent)
    : QObject(parent), m_path(std::move(socketPath)) {}

InstanceChannel::~InstanceChannel() = default;

std::filesystem::path InstanceChannel::BesideLock(const std::filesystem::path& lockPath) {
  return std::filesystem::path(lockPath.string() + ".socket");
}

bool InstanceChannel::Listen() {
  m_server = std::make_unique<QLocalServer>();
  m_server->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock says no other instance runs, so a socket of this name is a dead one's.
  QLocalServer::removeServer(SocketName(m_path));
  if (!m_server->listen(SocketName(m_path))) {
    m_server.reset();
    return false;
  }
  connect(m_server.get(), &QLocalServer::newConnection, this, &InstanceChannel::Accept);
  return true;
}

void InstanceChannel::Accept() {
  while (QLocalSocket* peer = m_server->nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    QTimer::singleShot(kPeerLimitMs, peer, [peer] { peer->abort(); });
    connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
      if (!peer->canReadLine()) {
        if (peer->bytesAvailable() > kMaxLineBytes) peer->abort();
        return;
      }
      const QByteArray line = peer->readLine(kMaxLineBytes);
      if (line != kShowRequest) {
        peer->abort();
        return;
      }
      peer->write(kAnswer);
      peer->flush();
      peer->disconnectFromServer();
      // Not from inside the socket's handler: showing may open a dialog with its own loop.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (onShowRequest) onShowRequest();
          },
          Qt::QueuedConnection);
    });
  }
}

bool InstanceChannel::AskToShow(const std::filesystem::path& socketPath, int limitMs) {
  const QDeadlineTimer deadline(limitMs);
  QLocalSocket socket;
  socket.connectToServer(SocketName(socketPath));
  if (!socket.waitForConnected(int(deadline.remainingTime()))) return false;
  socket.write(kShowRequest);
  if (!socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
  while (!socket.canReadLine()) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
      return false;
  }
  return socket.readLine(kMaxLineBytes) == kAnswer;
}

}  // namespace platform
