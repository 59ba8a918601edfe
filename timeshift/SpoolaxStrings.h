#pragma once

// The plug-in's texts by their resource numbers.
enum SpoolaxStringId : int {
  kIdsProjName = 100,
  kIdsName = 102,         // the name given to the media player
  kIdsDescription = 103,  // the description given to the media player
  kIdsTitle = 104,        // property page title
  kIdsHelpFile = 105,
  kIdsDocString = 106,  // property page description
  kIdsDelayRange = 109,
  kIdsLevelRange = 110,
};

// The text of `id`, or "" for a number without one.
const char* SpoolaxString(int id);
