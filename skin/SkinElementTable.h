#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "Picture.h"

namespace skin {

struct SkinRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool operator==(const SkinRect&) const = default;
};

// The 72 element slots of a skin, in loading order. `Unused` is the one slot that is never
// filled and never read; the rest carry the element names of the description file (the
// three tray slots all read the key "Tray").
enum class SkinElementId : uint8_t {
  Tray1,
  Tray2,
  Tray3,
  Login,
  Login_OK,
  Unused,
  Login_CL,
  Login_BT1,
  Login_BT2,
  Login_BT3,
  BKMax,
  BKMin,
  Setting,
  System1,
  System2,
  System1_Min,
  System2_Min,
  Rec,
  Rec_On,
  Play,
  Play_On,
  Stop,
  SkinHome,
  Play_Min,
  Stop_Min,
  Mute,
  Mute_On,
  Mute_Min,
  Mute_On_Min,
  Channel,
  Channel_Act,
  Thumb,
  Channel_Min,
  Channel_Act_Min,
  Thumb_Min,
  Program,
  Music,
  TOLO,
  VEXA,
  DUNA,
  TOLO_On,
  VEXA_On,
  DUNA_On,
  imgWEB,
  PreView,
  BtnUp,
  EditTab,
  EditTab_s,
  MusicTab,
  MusicTab_s,
  Editbox,
  MusicWeb,
  EditSend,
  GoBBS,
  ProgramBG,
  Channel_rec,
  Thumb_rec,
  RecLive,
  v_Play,
  v_Play_On,
  v_Mute,
  v_Mute_On,
  v_Channel,
  v_Channel_Act,
  v_Thumb,
  v_Min,
  v_Max,
  v_OK,
  v_Home,
  v_Schedule,
  v_Send,
  v_BBSRefresh,
  Count
};

inline constexpr size_t kSkinSlotCount = static_cast<size_t>(SkinElementId::Count);
inline constexpr size_t kNamedElementCount = kSkinSlotCount - 1;
static_assert(kSkinSlotCount == 72);

// How a picture is loaded and released, and where a built-in one is looked up.
enum class ImageKind : uint8_t { Bitmap = 0, Icon = 1, Cursor = 2 };
enum class ResourceKind : uint8_t { Bitmap = 2, Icon = 3 };

// One row of the element table: the element's name and its built-in defaults.
struct SkinElementSpec {
  SkinElementId id;
  const char* name;
  uint16_t builtinHover;
  uint16_t builtinNormal;
  const char* tip;
  SkinColor color;
  SkinRect normalRect;
  SkinRect compactRect;
  ImageKind imageKind;
  ResourceKind resourceKind;
};

// The 71 named elements in loading order.
const std::array<SkinElementSpec, kNamedElementCount>& SkinElementTable();

// The row of an element; nullptr for the unused slot.
const SkinElementSpec* FindElementSpec(SkinElementId id);

// The tooltip of `GoBBS` names the broadcaster's web site.
inline constexpr char kBroadcasterDomain[] = "www.tivel.example";

}  // namespace skin
