/*
 * Converts the player's plain state into the values of the MPRIS player interface: the metadata
 * map, the status string, and the volume in both directions.
 */
#include "MprisMetadata.h"

#include <QDBusObjectPath>
#include <QStringList>
#include <QUrl>
#include <algorithm>
#include <cmath>

namespace desktop {

namespace {

// The std::string is read as UTF-8.
QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

QVariantMap MprisMetadata(const MprisState& state) {
  QVariantMap map;
  if (state.channel < 0) {
    map.insert(QStringLiteral("mpris:trackid"),
               QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack")));
    return map;
  }
  // Each channel gets its own track id, e.g. channel 7 gives /tivel/channel/7, so a channel change
  // reads as a new track.
  map.insert(
      QStringLiteral("mpris:trackid"),
      QVariant::fromValue(QDBusObjectPath(QStringLiteral("/tivel/channel/%1").arg(state.channel))));
  // E.g. with no music and programme "News", title and album are both "News".
  const std::string& title = state.music.empty() ? state.programme : state.music;
  if (!title.empty()) map.insert(QStringLiteral("xesam:title"), Q(title));
  if (!state.programme.empty()) map.insert(QStringLiteral("xesam:album"), Q(state.programme));
  // xesam:artist is a list of strings, hence the one-element list.
  if (!state.channelName.empty())
    map.insert(QStringLiteral("xesam:artist"), QStringList{Q(state.channelName)});
  if (!state.artPath.empty())
    map.insert(QStringLiteral("mpris:artUrl"),
               QUrl::fromLocalFile(Q(state.artPath)).toString(QUrl::FullyEncoded));
  return map;
}

QString MprisPlaybackStatus(const MprisState& state) {
  return state.playing ? QStringLiteral("Playing") : QStringLiteral("Stopped");
}

double MprisVolume(int percent) {
  // E.g. 150 gives 1.0, -5 gives 0.0 and 42 gives 0.42.
  return std::clamp(percent, 0, 100) / 100.0;
}

std::optional<int> PercentFromMprisVolume(double volume) {
  if (std::isnan(volume)) return std::nullopt;
  // E.g. 0.333 gives 33 and 1.7 gives 100; NaN is caught before the clamp.
  return static_cast<int>(std::lround(std::clamp(volume, 0.0, 1.0) * 100.0));
}

}  // namespace desktop
