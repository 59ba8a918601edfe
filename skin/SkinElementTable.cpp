/*
 * Holds the constant table of every named skin element. Each row gives the id, key name, built-in
 * hover and normal picture numbers, default tip, default colour, and default normal and compact
 * rectangles. Row marks the image and resource kinds as bitmaps and defaults the compact rectangle
 * to kNone. Tray fills the three tray slots as icons with no tip or rectangle. A compile-time
 * check keeps the rows in slot order, and two accessors expose the table.
 */
#include "SkinElementTable.h"

namespace skin {
namespace {

using E = SkinElementId;
// Green is the default key colour of most rows. Program and Music use kTextBack, RGB(201, 167,
// 242), as their text line's background instead.
constexpr SkinColor kGreen = Rgb(0, 255, 0);
// A parsed black falls back to the row's default, so only the rows whose default is kBlack can end
// up with a black colour.
constexpr SkinColor kBlack = Rgb(0, 0, 0);
constexpr SkinColor kTextBack = Rgb(201, 167, 242);
// kNone is used wherever a row gives no default rectangle.
constexpr SkinRect kNone{0, 0, 0, 0};
constexpr ImageKind kBmp = ImageKind::Bitmap;
constexpr ResourceKind kBmpRes = ResourceKind::Bitmap;

// When the file gives no rectangle, LoadSkinElement puts normalRect into the hover slot and
// compactRect into the normal slot. compactRect defaults to kNone, so only rows passing a fifth
// value, Rec_On and v_OK, have a compact default.
constexpr SkinElementSpec Row(E id, const char* name, uint16_t hover, uint16_t normal,
                              const char* tip, SkinColor color, SkinRect normalRect,
                              SkinRect compactRect = kNone) {
  return {id, name, hover, normal, tip, color, normalRect, compactRect, kBmp, kBmpRes};
}

// All tray rows share the key name "Tray", which is why the checker numbers them. They load as
// icons with a green key, no tip and no rectangles.
constexpr SkinElementSpec Tray(E id, uint16_t hover, uint16_t normal) {
  return {id, "Tray", hover, normal, "", kGreen, kNone, kNone, ImageKind::Icon, ResourceKind::Icon};
}

// clang-format off
constexpr std::array<SkinElementSpec, kNamedElementCount> kTable{{
  Tray(E::Tray1, 145, 146),
  Tray(E::Tray2, 144, 147),
  Tray(E::Tray3, 148, 149),
  Row(E::Login,           "Login",           179,  0,    "",           kGreen, kNone),
  Row(E::Login_OK,        "Login_OK",        182,  181,  "",           kGreen, {205, 48, 270, 100}),
  Row(E::Login_CL,        "Login_CL",        184,  183,  "",           kGreen, {205, 100, 263, 139}),
  Row(E::Login_BT1,       "Login_BT1",       187,  185,  "",           kGreen, {44, 155, 83, 178}),
  Row(E::Login_BT2,       "Login_BT2",       188,  186,  "",           kGreen, {83, 155, 173, 178}),
  Row(E::Login_BT3,       "Login_BT3",       1129, 1130, "",           kGreen, {173, 155, 263, 178}),
  Row(E::BKMax,           "BKMax",           143,  255,  "",           kGreen, kNone),
  Row(E::BKMin,           "BKMin",           144,  0,    "",           kGreen, kNone),
  Row(E::Setting,         "Setting",         240,  239,  "Setting",    kGreen, {173, -1, 211, 10}),
  Row(E::System1,         "System1",         151,  145,  "mini mode",  kGreen, {211, -2, 224, 11}),
  Row(E::System2,         "System2",         154,  155,  "hide",       kGreen, {223, -2, 236, 11}),
  Row(E::System1_Min,     "System1_Min",     175,  174,  "normal mode", kGreen, {62, 21, 74, 33}),
  Row(E::System2_Min,     "System2_Min",     177,  176,  "hide",       kGreen, {78, 35, 90, 47}),
  Row(E::Rec,             "Rec",             223,  0,    "rewind",     kGreen, {12, 22, 26, 36}),
  Row(E::Rec_On,          "Rec_On",          243,  241,  "rewind",     kGreen, {12, 22, 26, 36}, {12, 22, 26, 36}),
  Row(E::Play,            "Play",            157,  156,  "Play",       kGreen, {30, 22, 44, 36}),
  Row(E::Play_On,         "Play_On",         157,  156,  "play_On",    kGreen, {30, 22, 44, 36}),
  Row(E::Stop,            "Stop",            159,  158,  "stop",       kGreen, {47, 22, 61, 36}),
  Row(E::SkinHome,        "SkinHome",        1128, 1127, "SkinHome",   kGreen, kNone),
  Row(E::Play_Min,        "Play_Min",        248,  249,  "Play",       kGreen, {27, 35, 45, 53}),
  Row(E::Stop_Min,        "Stop_Min",        251,  250,  "stop",       kGreen, {27, 35, 45, 53}),
  Row(E::Mute,            "Mute",            160,  0,    "mute on",    kGreen, {119, 23, 133, 34}),
  Row(E::Mute_On,         "Mute_On",         172,  0,    "mute off",   kGreen, {119, 23, 133, 34}),
  Row(E::Mute_Min,        "Mute_Min",        246,  0,    "mute on",    kGreen, {59, 64, 72, 77}),
  Row(E::Mute_On_Min,     "Mute_On_Min",     247,  0,    "mute off",   kGreen, {59, 64, 72, 77}),
  Row(E::Channel,         "Channel",         162,  0,    "",           kGreen, {138, 24, 225, 31}),
  Row(E::Channel_Act,     "Channel_Act",     226,  0,    "",           kGreen, {138, 24, 225, 31}),
  Row(E::Thumb,           "Thumb",           163,  0,    "",           kGreen, kNone),
  Row(E::Channel_Min,     "Channel_Min",     254,  0,    "",           kGreen, {75, 66, 110, 75}),
  Row(E::Channel_Act_Min, "Channel_Act_Min", 253,  0,    "",           kGreen, {75, 66, 110, 75}),
  Row(E::Thumb_Min,       "Thumb_Min",       252,  0,    "",           kGreen, kNone),
  Row(E::Program,         "Program",         0,    0,    "",           kTextBack, {26, 70, 146, 84}),
  Row(E::Music,           "Music",           0,    0,    "",           kTextBack, {26, 84, 146, 98}),
  Row(E::TOLO,            "TOLO",            168,  164,  "TOLO",       kGreen, {13, 126, 64, 143}),
  Row(E::VEXA,            "VEXA",            170,  166,  "VEXA",       kGreen, {67, 126, 107, 143}),
  Row(E::DUNA,            "DUNA",            221,  222,  "DUNA",       kGreen, {117, 126, 147, 143}),
  Row(E::TOLO_On,         "TOLO_On",         168,  0,    "TOLO",       kGreen, kNone),
  Row(E::VEXA_On,         "VEXA_On",         170,  0,    "VEXA",       kGreen, kNone),
  Row(E::DUNA_On,         "DUNA_On",         221,  0,    "DUNA",       kGreen, kNone),
  Row(E::imgWEB,          "imgWEB",          0,    0,    "",           kGreen, {164, 40, 237, 147}),
  Row(E::PreView,         "PreView",         225,  0,    "",           kGreen, kNone),
  Row(E::BtnUp,           "BtnUp",           233,  0,    "BtnUp",      kGreen, {210, 160, 222, 172}),
  Row(E::EditTab,         "EditTab",         173,  0,    "Edit",       kGreen, {14, 160, 94, 175}),
  Row(E::EditTab_s,       "EditTab_s",       231,  0,    "Edit",       kBlack, kNone),
  Row(E::MusicTab,        "MusicTab",        230,  0,    "MusicList",  kGreen, {105, 160, 166, 175}),
  Row(E::MusicTab_s,      "MusicTab_s",      232,  0,    "MusicList",  kBlack, kNone),
  Row(E::Editbox,         "Editbox",         0,    0,    "",           kBlack, {36, 193, 200, 272}),
  Row(E::MusicWeb,        "MusicWeb",        0,    0,    "",           kBlack, {26, 192, 210, 298}),
  Row(E::EditSend,        "EditSend",        153,  152,  "send",       kGreen, {50, 278, 101, 294}),
  Row(E::GoBBS,           "GoBBS",           236,  178,  kBroadcasterDomain, kGreen, {100, 278, 206, 294}),
  Row(E::ProgramBG,       "ProgramBG",       171,  0,    "ProgramBG",  kGreen, {13, 44, 159, 120}),
  Row(E::Channel_rec,     "Channel_rec",     234,  0,    "",           kGreen, {12, 37, 137, 50}),
  Row(E::Thumb_rec,       "Thumb_rec",       235,  0,    "",           kGreen, kNone),
  Row(E::RecLive,         "RecLive",         257,  256,  "Live",       kGreen, {57, 55, 139, 71}),
  Row(E::v_Play,          "v_Play",          1112, 1112, "Play",       kGreen, {173, 350, 200, 377}),
  Row(E::v_Play_On,       "v_Play_On",       1113, 1113, "stop",       kGreen, kNone),
  Row(E::v_Mute,          "v_Mute",          1114, 0,    "mute on",    kGreen, {200, 350, 223, 377}),
  Row(E::v_Mute_On,       "v_Mute_On",       1115, 0,    "mute off",   kGreen, {200, 350, 223, 377}),
  Row(E::v_Channel,       "v_Channel",       1116, 0,    "",           kGreen, {237, 350, 357, 377}),
  Row(E::v_Channel_Act,   "v_Channel_Act",   1117, 0,    "",           kGreen, {237, 350, 357, 377}),
  Row(E::v_Thumb,         "v_Thumb",         1118, 0,    "",           kGreen, kNone),
  Row(E::v_Min,           "v_Min",           1119, 1119, "min",        kBlack, {376, 195, 383, 209}),
  Row(E::v_Max,           "v_Max",           1120, 1120, "max",        kBlack, {376, 195, 383, 209}),
  Row(E::v_OK,            "v_OK",            1121, 1121, "close",      kBlack, {748, 8, 774, 35}, {360, 8, 386, 35}),
  Row(E::v_Home,          "v_Home",          1124, 1124, "Home",       kBlack, {119, 350, 146, 377}),
  Row(E::v_Schedule,      "v_Schedule",      1125, 1125, "Schedule",   kBlack, {146, 350, 173, 377}),
  Row(E::v_Send,          "v_Send",          1123, 1123, "Send",       kBlack, {621, 350, 684, 372}),
  Row(E::v_BBSRefresh,    "v_BBSRefresh",    1126, 1126, "refresh",    kBlack, {684, 350, 747, 372}),
}};
// clang-format on

// Every slot but the unused one appears once, in slot order.
constexpr bool TableInSlotOrder() {
  // `slot` tracks the id the next row must have. On reaching E::Unused it steps past it once, so
  // the table holds no row for that slot.
  size_t slot = 0;
  for (const SkinElementSpec& row : kTable) {
    // For example, with ids 0, 1 and 2 and Unused as 1, the rows must be 0 then 2, and slot ends
    // at 3. The skip only happens before a row, so Unused cannot be the last slot.
    if (slot == static_cast<size_t>(E::Unused)) ++slot;
    if (static_cast<size_t>(row.id) != slot) return false;
    ++slot;
  }
  // Ending exactly at kSkinSlotCount means no slot is left without a row; a row out of place,
  // repeated or missing already failed the id check.
  return slot == kSkinSlotCount;
}
// The check runs at compile time, so a misordered table does not build, and
// SkinDescription::Element can index elements directly by id.
static_assert(TableInSlotOrder());

}  // namespace

// Callers walk this one shared array in slot order, as LoadSkin and CheckSkin do.
const std::array<SkinElementSpec, kNamedElementCount>& SkinElementTable() {
  return kTable;
}

// A linear search over the rows. It returns null for an id with no row; E::Unused is one, as the
// check above proves.
const SkinElementSpec* FindElementSpec(SkinElementId id) {
  for (const SkinElementSpec& row : kTable)
    if (row.id == id) return &row;
  return nullptr;
}

}  // namespace skin
