/*
 * Decides what the player's programme display shows from one channel's schedule and the clock.
 * ServerTime shifts our clock by the server's lead, and CurrentProgramme picks the entry on air at
 * that time. ProgrammeDisplay::DisplayData compares that entry with the stored record and replaces
 * it on any change. LayoutLines builds the text lines from that stored record and the now-playing
 * store. The record and the news flag persist between calls, so a new programme reaches
 * LayoutLines only after DisplayData has stored it.
 */
#include "ProgrammeDisplay.h"

#include <algorithm>
#include <cmath>

namespace {

// About 2,700 years either way: beyond that a server clock is broken, and the sum must stay
// inside what localtime can turn into a date.
constexpr double kMaxOffsetDays = 1e6;

std::optional<std::tm> LocalTime(std::time_t when) {
  std::tm local{};
  // localtime_r fills a caller-owned tm; a failed conversion yields none.
  if (!localtime_r(&when, &local)) return std::nullopt;
  return local;
}

int CurrentSecond(std::time_t now) {
  const auto local = LocalTime(now);
  // A failed conversion gives second 0, which yields the shortest delays.
  return local ? local->tm_sec : 0;
}

std::string StoryText(const ProgrammeEntry& programme, bool news) {
  // News programmes get a leading marker line before the id, name and home address.
  std::string text = news ? "EDITBOX HIDE!! \r\n " : "";
  text += programme.programId + " \r\n" + programme.name + " \r\n" + programme.homeUrl;
  return text;
}

}  // namespace

std::time_t ServerTime(std::time_t now, std::optional<double> offsetDays) {
  if (!offsetDays || !std::isfinite(*offsetDays) || std::fabs(*offsetDays) > kMaxOffsetDays)
    return now;
  // Example: an offset of 0.5 days adds 43200 seconds. No offset, a non-finite one or one beyond
  // 1e6 days leaves `now` unchanged.
  return now + static_cast<std::time_t>(std::llround(*offsetDays * 86400.0));
}

const ProgrammeEntry* CurrentProgramme(std::span<const ProgrammeEntry> schedule, std::time_t now) {
  const ProgrammeEntry* current = nullptr;
  for (const ProgrammeEntry& entry : schedule) {
    // Example: with starts at 9:00, 10:00 and 11:00 and now 10:30, the loop keeps 10:00 and stops
    // at 11:00. At exactly 10:00 it stops at the 10:00 entry and returns 9:00.
    if (entry.start && *entry.start >= now) break;
    current = &entry;
  }
  return current;
}

std::string DateLine(std::time_t serverNow) {
  const auto local = LocalTime(serverNow);
  if (!local) return {};
  char text[32];
  // strftime returns 0 when the text does not fit, which gives an empty line.
  const size_t length = std::strftime(text, sizeof text, "%Y.%m.%d", &*local);
  return std::string(text, length);
}

bool IsNewsProgramme(std::string_view homeUrl) {
  std::string lower(homeUrl);
  // Only ASCII letters are lowered; other bytes pass unchanged.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower.find("/radio_news/") != std::string::npos;
}

int ProgrammeRecheckDelayMs(int currentSecond) {
  // Seconds 0 to 59 give 40000 to 59000 ms; for example, second 47 gives 7000 + 40000 = 47000.
  return (currentSecond % 20) * 1000 + 40000;
}

int MusicListRefreshDelayMs(int currentSecond) {
  // For example, second 47 gives 7000 + 100 = 7100 ms.
  return (currentSecond % 10) * 1000 + 100;
}

DisplayDataResult ProgrammeDisplay::DisplayData(std::span<const ProgrammeEntry> schedule,
                                                ChannelIndex channel, std::time_t now,
                                                std::optional<double> offsetDays, bool admin) {
  DisplayDataResult result;
  const std::time_t serverNow = ServerTime(now, offsetDays);
  result.dateLine = DateLine(serverNow);

  // With nothing on air the empty entry is compared, so losing a stored programme also counts as a
  // change and clears it.
  static const ProgrammeEntry kNone;
  const ProgrammeEntry* current = CurrentProgramme(schedule, serverNow);
  const ProgrammeEntry& entry = current ? *current : kNone;
  const ProgrammeEntry& stored = m_record.programme;
  // A channel change always counts, even between two channels airing the same programme.
  if (entry.name != stored.name || entry.programId != stored.programId ||
      entry.start != stored.start || channel != m_record.channelMark) {
    m_record = {entry, channel};
    m_news = IsNewsProgramme(entry.homeUrl);
    result.newProgramme = true;
    result.logLines.push_back("DisplayData = " + entry.name + entry.programId);
    if (admin) result.storyText = StoryText(entry, m_news);
  }
  // The spread uses our own clock's second, not the server's.
  result.recheckMs = ProgrammeRecheckDelayMs(CurrentSecond(now));
  return result;
}

ProgrammeLinesLook ProgrammeDisplay::LayoutLines(const ProgrammeLinesInput& input) {
  ProgrammeLinesLook look;
  static const NowPlayingItem kNothing;
  const NowPlayingItem& item =
      IsChannel(input.channel) ? m_nowPlaying[static_cast<size_t>(input.channel)] : kNothing;
  m_detailLine = item.detailLine;

  const std::string& music = item.musicName;
  if (!music.empty()) {
    look.logLines.push_back("m_CtlMusicName.Scroll =  " + music);
    look.music = {music, true, input.musicRect};
    // Timer 1111 is asked for only when the music-list pane exists.
    if (input.musicListPaneExists)
      look.musicListRefreshMs = MusicListRefreshDelayMs(input.currentSecond);
  }
  const std::string& name = m_record.programme.name;
  // An empty name leaves `program` as none.
  if (!name.empty()) {
    look.logLines.push_back("m_CtlProgramName.Scroll =  " + name);
    if (!music.empty()) {
      look.program = TextLineLook{name, false, input.programRect};
    } else {
      // Without a music name the programme name has both lines to itself.
      const skin::SkinRect both{input.programRect.left, input.programRect.top,
                                input.programRect.right, input.musicRect.bottom};
      look.program = TextLineLook{name, true, both};
    }
  }
  // showType 0 (compact) or a visible rewind panel hides both lines; the music line also needs a
  // music name.
  const bool shown = input.showType != 0 && !input.rewindPanelVisible;
  look.programVisible = shown;
  look.musicVisible = shown && !music.empty();
  return look;
}
