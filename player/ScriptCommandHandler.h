#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelTable.h"
#include "NowPlayingStore.h"

// The broadcaster's commands inside the live stream (and their replay at start-up): what each
// one means for this listener, decided without a window. The player window logs
// "OnScriptCommand!! <type> <param>", hands the command here and carries out the effects
// returned, in their order.
//
// A parameter has up to five fields separated by 0x0B (vertical tab):
//   1 channel list  codes separated by tabs, without regard to case: "VEXA"/"MFM" channel 0,
//                   "TOLO"/"SFM" 1, "RDUNA"/"DUNA" 2; other codes are dropped, order and
//                   repeats are kept (a channel listed twice runs its note twice)
//   2 text          note text, notice or animation address, or the now-playing detail line
//   3 title         music name, sender line or note text; must not be blank
//   4 programme id  when given and not the current programme's, the command is foreign
//   5 recipients    the user ids a personal note is for
// Every pair of adjacent separators first becomes separator, blank, separator (one pass from
// the left), so an empty field reads as a single blank. Fields 1, 2 and 3 must be present.
//
// Types: "0001" now playing, "0002" personal note, "0003" note to the programme's listeners,
// "0004" notice page, "1001" animation, "9999" update check. Each has a variant with a leading
// "9", taken only in diagnostic mode, which lets foreign commands through; in diagnostic mode
// the plain types let them through too.

// A parameter split by the field rules.
struct ScriptParams {
  std::vector<ChannelIndex> channels;  // field 1: the recognised codes, in order
  std::string text;                    // field 2
  std::string title;                   // field 3, trimmed; never empty
  std::string programId;               // field 4, trimmed; empty when absent
  std::string recipients;              // field 5 in upper case; empty when absent
};

// A longer channel list is cut here: no broadcast lists a channel more than a few times, and
// every entry can show a note, so a hostile list must not raise thousands of windows.
inline constexpr size_t kMaxListedChannels = 16;

// None when field 1, 2 or 3 is missing or field 3 is blank.
std::optional<ScriptParams> ParseScriptParams(std::string_view param);

// The channel of a script code ("VEXA", "mfm", ...), or kNoChannel.
ChannelIndex ChannelForScriptCode(std::string_view code);

// Whether a personal note's recipients (field 5) name the logged-on user. The list is split
// into ids at every character that cannot be part of one (ids are ASCII letters, digits and
// "_", "-", ".", "@"), and an id must match whole, without regard to case; an empty user id
// matches nobody.
bool IsRecipient(std::string_view recipients, std::string_view userId);

// One thing the player window does for a command.
struct ScriptEffect {
  enum class Kind {
    Log,                      // text: a diagnostic log line
    ShowNotice,               // noticeKind and text: the notice window's ShowNotice
    ShowFlash,                // text: the animation's address (ShowFlash with no file name)
    RefreshProgrammeDisplay,  // lay the programme display out for the current channel
    RunUpdateCheck,           // run the update check now and re-arm its 5-hour timer 1106
  };
  Kind kind;
  std::string text;
  int noticeKind = 0;  // 2 personal note, 3 programme note, 4 notice page

  bool operator==(const ScriptEffect&) const = default;
};

// The notice kinds of ShowNotice.
inline constexpr int kNoticePersonal = 2;
inline constexpr int kNoticeProgramme = 3;
inline constexpr int kNoticePage = 4;

// What the handler needs to know of the player at the moment of the command.
struct ScriptCommandContext {
  bool admin = false;  // the ADMIN setting
  ChannelIndex currentChannel = kNoChannel;
  std::string_view programId;  // the current programme's id
  std::string_view userId;     // the logged-on user's id
};

class ScriptCommandHandler {
 public:
  // Decides one command. A now-playing command updates `store` here; everything else the
  // window does from the effects. An empty parameter does nothing; a malformed one only
  // logs "OnScriptCommand bSkip!! <param>"; unknown types and administrator types outside
  // diagnostic mode do nothing. Never throws: a failure ends the handling with the effects
  // so far and the line "OnScriptCommand catch!! <param>".
  std::vector<ScriptEffect> OnScriptCommand(std::string_view type, std::string_view param,
                                            const ScriptCommandContext& context,
                                            NowPlayingStore& store) const;
};
