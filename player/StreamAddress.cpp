/*
 * Rewrites mms-family addresses to http for the media framework and returns any other address
 * unchanged.
 */
#include "StreamAddress.h"

#include <array>
#include <cctype>

namespace player {

std::string PlayableAddress(std::string_view address) {
  static constexpr std::array<std::string_view, 3> kRolledOver{"mms://", "mmsh://", "mmst://"};
  for (std::string_view scheme : kRolledOver) {
    if (address.size() < scheme.size()) continue;
    bool same = true;
    for (size_t i = 0; i < scheme.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(address[i])) == scheme[i];
    }
    if (same) return "http://" + std::string{address.substr(scheme.size())};
  }
  return std::string{address};
}

}  // namespace player
