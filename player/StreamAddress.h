#pragma once

#include <string>
#include <string_view>

namespace player {

// The address the media framework opens for an address the player was given. No element
// speaks the old "mms://" protocol, so, like the rollover of the original media player,
// "mms://host[:port]/path?query" (also "mmsh://", "mmst://", any letter case) is opened as
// "http://" on the same host, port, path and query. Every other address is left as it is.
std::string PlayableAddress(std::string_view address);

}  // namespace player
