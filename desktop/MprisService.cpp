/*
 * Registers the object and the bus name on the session bus, with the adaptors created first, then
 * keeps the last state announced. Refresh compares the control's state with it and sends one
 * PropertiesChanged signal holding only the player properties that differ. The destructor
 * withdraws what the constructor registered, and does nothing when registration failed.
 */
#include "MprisService.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

#include "MprisAdaptors.h"
#include "MprisMetadata.h"

namespace desktop {

namespace {

constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

}  // namespace

MprisService::MprisService(MprisControl& control, std::string desktopEntry,
                           std::function<void(const std::string&)> log, QObject* parent)
    : QObject(parent), m_control(control), m_desktopEntry(std::move(desktopEntry)) {
  // Created before registerObject so they are exported with the object; Qt parents them to this.
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) {
    log("MPRIS off: no session bus (" + bus.lastError().message().toStdString() + ")");
    return;
  }
  if (!bus.registerObject(QString::fromLatin1(kObjectPath), this)) {
    log("MPRIS off: the object path is taken");
    return;
  }
  if (!bus.registerService(QString::fromLatin1(kBusName))) {
    // Withdraws the object so a failed start leaves nothing half registered.
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
    log("MPRIS off: the bus name " + std::string(kBusName) + " is taken (" +
        bus.lastError().message().toStdString() + ")");
    return;
  }
  m_registered = true;
  // Seeded with the state at registration, so the first Refresh reports only later changes.
  m_announced = m_control.State();
}

MprisService::~MprisService() {
  if (!m_registered) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(QString::fromLatin1(kBusName));
  bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

void MprisService::Refresh() {
  if (!m_registered) return;
  const MprisState now = m_control.State();
  // An equal state sends nothing.
  if (m_announced && *m_announced == now) return;
  QVariantMap changed;
  if (!m_announced || m_announced->playing != now.playing)
    changed.insert(QStringLiteral("PlaybackStatus"), MprisPlaybackStatus(now));
  if (!m_announced || m_announced->volumePercent != now.volumePercent)
    changed.insert(QStringLiteral("Volume"), MprisVolume(now.volumePercent));
  // Every field except playing and volume counts as the track: a new programme or logo resends the
  // whole metadata.
  const bool sameTrack = m_announced && m_announced->channel == now.channel &&
                         m_announced->channelName == now.channelName &&
                         m_announced->programme == now.programme &&
                         m_announced->music == now.music && m_announced->artPath == now.artPath;
  if (!sameTrack) changed.insert(QStringLiteral("Metadata"), MprisMetadata(now));
  // Recorded before the send so the next call compares with this state.
  m_announced = now;
  if (changed.isEmpty()) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The signal carries the interface name, the changed values and an empty list of invalidated
  // names; e.g. a volume change from 40 to 55 alone sends only Volume 0.55.
  signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

}  // namespace desktop
