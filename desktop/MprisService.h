#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>
#include <string>

#include "MprisControl.h"

namespace desktop {

// The player on the session bus as "org.mpris.MediaPlayer2.tivel", so the desktop's media
// keys and shell widgets can drive it: the root and the player interfaces of MPRIS 2 over
// Qt D-Bus. The owner calls Refresh whenever something the desktop shows may have changed;
// the service sends PropertiesChanged for what did.
//
// Without a session bus (or with the name taken) the service stays off, says so once through
// `log`, and every call on it does nothing.
class MprisService : public QObject {
  Q_OBJECT

 public:
  static constexpr char kBusName[] = "org.mpris.MediaPlayer2.tivel";
  static constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

  MprisService(MprisControl& control, std::string desktopEntry,
               std::function<void(const std::string&)> log, QObject* parent = nullptr);
  ~MprisService() override;

  bool Registered() const { return m_registered; }
  MprisControl& Control() { return m_control; }
  const std::string& DesktopEntry() const { return m_desktopEntry; }

  // Compares the player's state with the one last announced and announces the difference.
  void Refresh();

 private:
  MprisControl& m_control;
  std::string m_desktopEntry;
  std::optional<MprisState> m_announced;
  bool m_registered = false;
};

}  // namespace desktop
