#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ChannelTable.h"
#include "NowPlayingStore.h"
#include "SkinElementTable.h"

// The player window's picture of what is on air and the decisions of its programme display:
// which programme of the schedule is current, when that counts as a change, the date line on
// the server's clock, the news flag, and what the programme and music lines show. The window
// keeps one of these, feeds it the schedule and the clock, and draws what it decides.

// One programme of a channel's schedule as the display needs it.
struct ProgrammeEntry {
  std::optional<std::time_t> start;  // none: the schedule's start time is not valid
  std::string name;
  std::string secondName;  // kept, not shown
  std::string homeUrl;     // opened by a click on the programme name
  std::string programId;   // compared with field 4 of script commands
  int16_t visibleRadio = 0;

  bool operator==(const ProgrammeEntry&) const = default;
};

// The programme on air, and the channel it was taken for.
struct ProgrammeRecord {
  ProgrammeEntry programme;
  ChannelIndex channelMark = kNoChannel;
};

// The server's time: ours plus the server clock's lead in days, once the schedule told it.
std::time_t ServerTime(std::time_t now, std::optional<double> offsetDays);

// The programme on air at `now`: the entry before the first one that starts at or after
// `now` (the last one when every entry started earlier). None when the first entry starts
// later or the schedule is empty. An entry without a valid start counts as started.
const ProgrammeEntry* CurrentProgramme(std::span<const ProgrammeEntry> schedule, std::time_t now);

// The date line: the day of `serverNow` in local time as "%Y.%m.%d", so it turns at the
// server's midnight.
std::string DateLine(std::time_t serverNow);

// A programme whose home address contains "/radio_news/", in any case, is news.
bool IsNewsProgramme(std::string_view homeUrl);

// Timer 1103 looks at the schedule again after 40 to 59 seconds, spread by the current second
// so players started together do not ask together.
int ProgrammeRecheckDelayMs(int currentSecond);
// Timer 1111 reloads the music list 0.1 to 9.1 seconds after a music name is shown.
int MusicListRefreshDelayMs(int currentSecond);

struct DisplayDataResult {
  std::string dateLine;  // control 1067's text; its visibility stays
  // A new programme: lay the programme display out again (LayoutLines), move the music-list
  // pane to the new programme's address, refresh the lower pane with News().
  bool newProgramme = false;
  std::vector<std::string> logLines;
  std::optional<std::string> storyText;  // the story box's text (diagnostic mode, new only)
  int recheckMs = 0;                     // re-arm timer 1103 with this
};

// What a scrolling text line shows and where.
struct TextLineLook {
  std::string text;
  bool scrolls = false;
  skin::SkinRect rect;  // an empty rectangle for a hidden music line

  bool operator==(const TextLineLook&) const = default;
};

struct ProgrammeLinesLook {
  // None while no programme is known: the programme line keeps what it shows.
  std::optional<TextLineLook> program;
  TextLineLook music;
  bool programVisible = false;
  bool musicVisible = false;
  std::optional<int> musicListRefreshMs;  // start timer 1111 with this
  std::vector<std::string> logLines;
};

// Where the lines go and how the window shows them now.
struct ProgrammeLinesInput {
  ChannelIndex channel = kNoChannel;
  int showType = 1;  // 0 compact
  bool rewindPanelVisible = false;
  bool musicListPaneExists = false;
  skin::SkinRect programRect;  // the skin's `Program` element
  skin::SkinRect musicRect;    // the skin's `Music` element
  int currentSecond = 0;
};

class ProgrammeDisplay {
 public:
  // Timer 1103's work once the schedule is there (the window reloads it first when any of
  // the three channels' lists is empty): takes the current programme of `schedule` (the
  // selected channel's) at the server's time and compares it with the stored one by name,
  // id, start and channel.
  DisplayDataResult DisplayData(std::span<const ProgrammeEntry> schedule, ChannelIndex channel,
                                std::time_t now, std::optional<double> offsetDays, bool admin);

  // LayoutProgrammeDisplay's text lines for a channel: with a music name the programme name
  // stands still on its line and the music name scrolls on its own; without one the
  // programme name scrolls across both lines. Both hide in the compact layout and behind the
  // rewind panel. Makes the channel's detail line the current one.
  ProgrammeLinesLook LayoutLines(const ProgrammeLinesInput& input);

  const ProgrammeRecord& Programme() const { return m_record; }
  bool News() const { return m_news; }
  // The detail line a click on the music name shows in diagnostic mode.
  const std::string& DetailLine() const { return m_detailLine; }

  // The music names and detail lines the script commands keep.
  NowPlayingStore& NowPlaying() { return m_nowPlaying; }
  const NowPlayingStore& NowPlaying() const { return m_nowPlaying; }

 private:
  ProgrammeRecord m_record;
  NowPlayingStore m_nowPlaying;
  bool m_news = false;
  std::string m_detailLine;
};
