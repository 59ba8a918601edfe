/*
 * Maps the plug-in's resource string numbers to fixed texts by a linear search of a small table; a
 * number with no entry gives an empty string.
 */
#include "SpoolaxStrings.h"

namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr StringEntry kStrings[] = {
    {kIdsProjName, "Spoolax"},
    {kIdsName, "Spoolax Plugin"},
    {kIdsDescription, "Description of Spoolax plugin."},
    {kIdsTitle, "Spoolax Plug-in"},
    {kIdsHelpFile, "Help File Name"},
    {kIdsDocString, "Spoolax Settings"},
    {kIdsDelayRange, "You must enter a delay time between 0 and 2000 milliseconds.\n\n"},
    {kIdsLevelRange, "You must enter an effect level between 0 and 100 percent."},
};

}  // namespace

const char* SpoolaxString(int id) {
  for (const auto& entry : kStrings) {
    if (entry.id == id) return entry.text;
  }
  // The texts are string literals with static storage, so callers may keep the pointers.
  return "";
}
