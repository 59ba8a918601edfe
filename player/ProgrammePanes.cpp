/*
 * Pure helpers for the panes around the programme display. Three small controls get fixed offsets
 * inside the programme background. Each lower-pane tab gets its tab images and visibility flags.
 * The music-list and logo addresses are built from their parts with percent-encoding.
 */
#include "ProgrammePanes.h"

#include "PercentEncoding.h"
#include "ScriptTitle.h"

using skin::SkinElementId;
using skin::SkinRect;

namespace {

// Converts a width and height into right and bottom edges.
SkinRect At(int32_t left, int32_t top, int32_t width, int32_t height) {
  return {left, top, left + width, top + height};
}

}  // namespace

ProgrammeAreaPlaces PlaceProgrammeArea(const SkinRect& area) {
  const int32_t width = area.Width();
  // Example: area 100,200,300,260 (width 200) gives logo 108,205,148,215, date 152,206,292,218 and
  // status 108,244,292,255.
  return {At(area.left + 8, area.top + 5, 40, 10), At(area.left + 52, area.top + 6, width - 60, 12),
          At(area.left + 8, area.bottom - 16, width - 16, 11)};
}

LowerPaneLook LowerPaneFor(LowerPaneTab tab, bool newsProgramme) {
  // The music-list tab hides the story controls and shows the list.
  if (tab == LowerPaneTab::MusicList)
    return {SkinElementId::EditTab, SkinElementId::MusicTab_s, false, true, false};
  if (newsProgramme)
    return {SkinElementId::EditTab_s, SkinElementId::MusicTab, std::nullopt, false, true};
  return {SkinElementId::EditTab_s, SkinElementId::MusicTab, true, false, false};
}

std::string MusicListAddress(std::string_view webServer, std::string_view programId) {
  return std::string(webServer) + "/SomList.aspx?sPrgID=" + platform::PercentEncode(programId);
}

std::string LogoPageAddress(std::string_view programFolder, ChannelIndex channel,
                            std::string_view programId, int visibleRadio, std::string_view skinName,
                            int64_t uptimeMs) {
  std::string address = "file://";
  // Each path segment is encoded on its own, so the "/" between them stay.
  while (!programFolder.empty()) {
    const size_t slash = programFolder.find('/');
    address += platform::PercentEncode(programFolder.substr(0, slash));
    if (slash == std::string_view::npos) {
      address += '/';
      break;
    }
    address += '/';
    programFolder.remove_prefix(slash + 1);
  }
  address += "Logo/Logo.html?a=" + std::to_string(channel);
  address += "&b=" + platform::PercentEncode(programId);
  address += "&c=" + std::to_string(visibleRadio);
  address += "&d=" + platform::PercentEncode(skinName);
  address += "&tm=" + std::to_string(uptimeMs);
  return address;
}
