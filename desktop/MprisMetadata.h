#pragma once

#include <QString>
#include <QVariantMap>
#include <optional>

#include "MprisControl.h"

namespace desktop {

// The MPRIS player interface's values for a state: the track is the channel, its title the
// music name (else the programme), its album the programme, its artist the channel's name.
// No channel gives the "no track" id and nothing else.
QVariantMap MprisMetadata(const MprisState& state);
QString MprisPlaybackStatus(const MprisState& state);
// MPRIS volume is 0.0 … 1.0 (larger values, which the interface allows, count as full volume);
// the player's is a whole percent. A volume that is no number is refused.
double MprisVolume(int percent);
std::optional<int> PercentFromMprisVolume(double volume);

}  // namespace desktop
