#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "SkinDescription.h"

// Where the player window's skinned controls go in its two layouts. The normal layout puts
// every control at its element's first (normal-layout) rectangle. The compact layout uses
// the dedicated "_Min" elements at their first rectangle and, for the elements both layouts
// share, their second (compact-layout) rectangle; normal-only controls are hidden there.

// Control ids of dialog 102.
namespace player_ids {
inline constexpr uint32_t kMediaPlayer = 1002;
inline constexpr uint32_t kTolo = 1003;
inline constexpr uint32_t kVexa = 1004;
inline constexpr uint32_t kDuna = 1005;
inline constexpr uint32_t kVolume = 1006;
inline constexpr uint32_t kPlay = 1007;
inline constexpr uint32_t kStop = 1008;
inline constexpr uint32_t kLayoutSwitch = 1009;
inline constexpr uint32_t kClose = 1010;
inline constexpr uint32_t kProgramName = 1012;
inline constexpr uint32_t kMute = 1013;
inline constexpr uint32_t kRewind = 1014;
inline constexpr uint32_t kStatusLine = 1015;
inline constexpr uint32_t kSendStory = 1016;
inline constexpr uint32_t kUpgradePrompt = 1017;
inline constexpr uint32_t kMusicName = 1018;
inline constexpr uint32_t kUnfold = 1019;
inline constexpr uint32_t kStoryText = 1020;
inline constexpr uint32_t kMemoBoard = 1021;
inline constexpr uint32_t kVolumeCompact = 1022;
inline constexpr uint32_t kEditTab = 1023;
inline constexpr uint32_t kFold = 1024;
inline constexpr uint32_t kDateLine = 1067;
inline constexpr uint32_t kChannelLogo = 1079;
inline constexpr uint32_t kNewsCover = 1080;
inline constexpr uint32_t kStrip = 1081;
inline constexpr uint32_t kMenu = 1101;
inline constexpr uint32_t kSkinHome = 1102;
inline constexpr uint32_t kMusicTab = 174;
}  // namespace player_ids

enum class CompactPlacement {
  Hidden,        // a normal-only control
  OwnElement,    // the compact element ("_Min") at its first rectangle
  SharedSecond,  // the same element at its second rectangle
};

struct ControlPlacement {
  uint32_t id;
  std::optional<skin::SkinElementId> normal;   // none: hidden in the normal layout
  std::optional<skin::SkinElementId> compact;  // the element used in the compact layout
  CompactPlacement compactPlacement;
};

// Every control placed from a skin element, in both layouts.
std::span<const ControlPlacement> ControlPlacements();

const ControlPlacement* FindControlPlacement(uint32_t id);

// The rectangle of a control in a layout, or none when it is hidden there (not in that
// layout, or an empty rectangle).
std::optional<skin::SkinRect> ControlRect(const ControlPlacement& control,
                                          const skin::SkinDescription& skin, bool compact);

// Which of play and stop show: both have their own place, or they share one and only the
// one that can act now shows (stop while playing, play while stopped).
struct PlayStopVisibility {
  bool play;
  bool stop;
  bool operator==(const PlayStopVisibility&) const = default;
};
PlayStopVisibility PlayStopButtons(const skin::SkinRect& play, const skin::SkinRect& stop,
                                   int playMode);
