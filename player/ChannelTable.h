#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The broadcaster's three live channels. A ChannelIndex is 16 bits wide as stored in the
// settings; -1 means no channel is selected.
using ChannelIndex = int16_t;

inline constexpr ChannelIndex kNoChannel = -1;

struct Channel {
  ChannelIndex index;
  std::string_view name;
  uint32_t buttonId;
  std::string_view element;     // skin element of the button when not selected
  std::string_view elementOn;   // ... and when selected
  std::string_view streamName;  // the media server's mount
  std::string_view scriptCode;  // the channel's code in stream script commands
  uint16_t logoBitmap;          // built-in picture number of the channel logo
};

inline constexpr std::array<Channel, 3> kChannels = {{
    {0, "Vexa", 1004, "VEXA", "VEXA_On", "quentamfm", "VEXA", 180},
    {1, "Tolo", 1003, "TOLO", "TOLO_On", "quentasfm", "TOLO", 244},
    {2, "Duna", 1005, "DUNA", "DUNA_On", "quentaDUNA", "RDUNA", 245},
}};

// The channel a stored index starts: 0 and 1 are themselves, anything else is channel 2.
constexpr ChannelIndex StoredChannelToPlay(int stored) {
  return (stored == 0 || stored == 1) ? static_cast<ChannelIndex>(stored) : ChannelIndex{2};
}

// The channel a button or tray command selects, or kNoChannel.
constexpr ChannelIndex ChannelForCommand(uint32_t commandId) {
  for (const Channel& channel : kChannels)
    if (channel.buttonId == commandId) return channel.index;
  return kNoChannel;
}

constexpr bool IsChannel(int index) {
  return index >= 0 && index < static_cast<int>(kChannels.size());
}

// The stream address of a channel without its access token: "mms://" + the media server's
// host (with its port) + "/" + the stream name. `mediaServer` is the configured
// "mms://host:port"; a bare "host:port" is taken as well. Empty for an unknown channel or
// when no media server is configured.
std::string ChannelStreamUrl(std::string_view mediaServer, int index);
