/*
 * Decides from a TrayMenuState snapshot whether each tray command's item is enabled, and finds a
 * command's picture by a linear search of kTrayMenuImageOrder, so its position in that array is
 * its index in the image strip.
 */
#include "TrayMenu.h"

#include <algorithm>

namespace {
// The media player's playing state; any other last state, stopped (1) included, enables Play and
// disables Stop.
constexpr int kPlaying = 3;
}  // namespace

bool TrayMenuItemEnabled(uint32_t command, const TrayMenuState& state) {
  const bool player = state.playerExists;
  switch (command) {
    case kCmdTrayOpen:
      return player && state.playerHiddenOrIconic;
    case kCmdTrayPlay:
      return player && state.lastPlayState != kPlaying;
    case kCmdTrayStop:
      return player && state.lastPlayState == kPlaying;
    case kCmdTrayNormalMode:
      return player && state.showType == 0;
    case kCmdTrayCompactMode:
      return player && (state.showType == 1 || state.showType == 2);
    case kCmdTrayLogOff:
      return player;
    case kCmdTrayLogOn:
      return !player;
    default:
      return true;
  }
}

int TrayMenuImageIndex(uint32_t command) {
  auto it = std::find(kTrayMenuImageOrder.begin(), kTrayMenuImageOrder.end(), command);
  return it == kTrayMenuImageOrder.end() ? -1 : static_cast<int>(it - kTrayMenuImageOrder.begin());
}
