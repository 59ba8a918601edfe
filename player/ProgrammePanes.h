#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ChannelTable.h"
#include "SkinElementTable.h"

// The panes around the programme display: the places of the small controls inside the
// programme area, the lower pane's three looks, and the addresses of the two web panes.

// Where the channel logo (1079), the date line (1067) and the status line (1015) go inside
// the skin's `ProgramBG` rectangle.
struct ProgrammeAreaPlaces {
  skin::SkinRect logo;
  skin::SkinRect dateLine;
  skin::SkinRect statusLine;

  bool operator==(const ProgrammeAreaPlaces&) const = default;
};
ProgrammeAreaPlaces PlaceProgrammeArea(const skin::SkinRect& programBG);

enum class LowerPaneTab { Story, MusicList };

// What the lower pane shows for a tab: the two tab images, and which of the story controls
// (story box 1020, memo-board button 1021, send button 1016), the music-list pane and the
// news cover (static 1080, placed on the `Editbox` rectangle) are visible. The story tab of a
// news programme puts the cover over the story controls and leaves them as they are.
struct LowerPaneLook {
  skin::SkinElementId editTab;
  skin::SkinElementId musicTab;
  std::optional<bool> storyControls;  // none: leave them as they are
  bool musicList = false;
  bool newsCover = false;

  bool operator==(const LowerPaneLook&) const = default;
};
LowerPaneLook LowerPaneFor(LowerPaneTab tab, bool newsProgramme);

// The music-list pane's address for a programme, without its "tm" parameter, on the
// broadcaster's web server. The programme id is percent-encoded.
std::string MusicListAddress(std::string_view webServer, std::string_view programId);

// The logo page in the program folder (its path kept as it is, in any case, with a "/" at
// the end or not): "file://" + folder + "Logo/Logo.html?a=<channel>&b=<programme id>
// &c=<visible-radio flag>&d=<skin name>&tm=<up-time ms>", the path and the texts
// percent-encoded.
std::string LogoPageAddress(std::string_view programFolder, ChannelIndex channel,
                            std::string_view programId, int visibleRadio, std::string_view skinName,
                            int64_t uptimeMs);
