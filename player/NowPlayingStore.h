#pragma once

#include <array>
#include <string>

#include "ChannelTable.h"

// What each channel has on air as its last now-playing command ("0001") said: the music name
// the music line shows and the detail line shown on request in diagnostic mode. Indexed by
// ChannelIndex; kept across programme changes, since the stream says it only when it changes.
struct NowPlayingItem {
  std::string musicName;
  std::string detailLine;
  bool operator==(const NowPlayingItem&) const = default;
};

using NowPlayingStore = std::array<NowPlayingItem, kChannels.size()>;
