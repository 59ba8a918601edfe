/*
 * Maps each skinned control id to the skin elements it uses in the normal and compact layouts, and
 * turns one entry plus a loaded skin into a rectangle. ControlPlacements exposes the table and
 * FindControlPlacement looks an id up in it. ControlRect picks the element and which of its two
 * rectangles to read from the layout and the entry's CompactPlacement, and treats an empty
 * rectangle as hidden. PlayStopButtons separately settles whether play and stop share one place.
 */
#include "PlayerLayout.h"

#include <array>

namespace {

using skin::SkinElementId;
using E = SkinElementId;
using CP = CompactPlacement;
namespace ids = player_ids;

// Each id appears once, so the first match in FindControlPlacement is the only one. Volume uses
// two controls: kVolume only in the normal layout and kVolumeCompact only in the compact one.
constexpr std::array<ControlPlacement, 21> kPlacements = {{
    {ids::kTolo, E::TOLO, E::TOLO, CP::SharedSecond},
    {ids::kVexa, E::VEXA, E::VEXA, CP::SharedSecond},
    {ids::kDuna, E::DUNA, E::DUNA, CP::SharedSecond},
    {ids::kPlay, E::Play, E::Play_Min, CP::OwnElement},
    {ids::kStop, E::Stop, E::Stop_Min, CP::OwnElement},
    {ids::kLayoutSwitch, E::System1, E::System1_Min, CP::OwnElement},
    {ids::kClose, E::System2, E::System2_Min, CP::OwnElement},
    {ids::kMute, E::Mute, E::Mute_Min, CP::OwnElement},
    {ids::kVolume, E::Channel, std::nullopt, CP::Hidden},
    {ids::kVolumeCompact, std::nullopt, E::Channel_Min, CP::OwnElement},
    {ids::kRewind, E::Rec, E::Rec, CP::SharedSecond},
    {ids::kMenu, E::Setting, E::Setting, CP::SharedSecond},
    {ids::kSkinHome, E::SkinHome, E::SkinHome, CP::SharedSecond},
    {ids::kProgramName, E::Program, std::nullopt, CP::Hidden},
    {ids::kMusicName, E::Music, std::nullopt, CP::Hidden},
    {ids::kStoryText, E::Editbox, E::Editbox, CP::SharedSecond},
    {ids::kSendStory, E::EditSend, E::EditSend, CP::SharedSecond},
    {ids::kMemoBoard, E::GoBBS, E::GoBBS, CP::SharedSecond},
    {ids::kEditTab, E::EditTab, E::EditTab, CP::SharedSecond},
    {ids::kMusicTab, E::MusicTab, E::MusicTab, CP::SharedSecond},
    {ids::kFold, E::BtnUp, E::BtnUp, CP::SharedSecond},
}};

// A zero or negative width or height counts as hidden; for example, an element left at 0,0,0,0
// hides its control.
std::optional<skin::SkinRect> Visible(const skin::SkinRect& rect) {
  if (rect.Width() <= 0 || rect.Height() <= 0) return std::nullopt;
  return rect;
}

}  // namespace

std::span<const ControlPlacement> ControlPlacements() {
  return kPlacements;
}

// Ids not in the table, such as kMediaPlayer or kStatusLine, give nullptr.
const ControlPlacement* FindControlPlacement(uint32_t id) {
  for (const ControlPlacement& control : kPlacements)
    if (control.id == id) return &control;
  return nullptr;
}

// The element's hover rectangle serves as its first rectangle and its normal rectangle as its
// second.
std::optional<skin::SkinRect> ControlRect(const ControlPlacement& control,
                                          const skin::SkinDescription& skin, bool compact) {
  if (!compact) {
    if (!control.normal) return std::nullopt;
    return Visible(skin.Element(*control.normal).hover.rect);
  }
  if (!control.compact) return std::nullopt;
  switch (control.compactPlacement) {
    case CP::Hidden:
      return std::nullopt;
    case CP::OwnElement:
      return Visible(skin.Element(*control.compact).hover.rect);
    case CP::SharedSecond:
      return Visible(skin.Element(*control.compact).normal.rect);
  }
  // Reached only for a value outside the three enumerators.
  return std::nullopt;
}

PlayStopVisibility PlayStopButtons(const skin::SkinRect& play, const skin::SkinRect& stop,
                                   int playMode) {
  // Different rectangles show both. Equal rectangles with playMode 1 show only stop, and any other
  // mode shows only play.
  if (play != stop) return {true, true};
  return {playMode != 1, playMode == 1};
}
