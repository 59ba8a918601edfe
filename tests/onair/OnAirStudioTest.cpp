/*
 * Tests what the studio's web server remembers about what went on air. Commands are recorded
 * through the studio's Python tool, read back from the SomItem address and parsed by
 * ParseSomItemAnswer. ScriptCommandHandler then replays them into a NowPlayingStore, as the player
 * does at start-up. Other tests check the HTML music list pages and that the schedule, the
 * recorded now-playing command and the music list name the same programme.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "BroadcasterHosts.h"
#include "FetchWebText.h"
#include "ProgrammePanes.h"
#include "ScheduleStore.h"
#include "ScriptCommandHandler.h"
#include "SomItemAnswer.h"
#include "StudioSuite.h"
#include "TimeParameter.h"

namespace {

// The studio's web server remembers what went on air; the player reads it back at start-up
// and on the music-list pane.
class OnAirStudio : public StudioSuite<> {
 protected:
  // What the channels record when they send a command, without a running channel.
  static void Record(const std::string& channel, const std::string& type,
                     const std::string& param) {
    ASSERT_EQ(RunProgram({"python3", (SourceDir() / "tools/studio/onair_items.py").string(),
                          "record", "--dir", s_studio->Dir().string(), channel, type, param}),
              0);
  }

  static std::string Fetch(const std::string& address, long* bytes = nullptr) {
    std::string text;
    // The address is passed through AddTimeParameter first; the number of bytes read is returned
    // separately from the text.
    const long read = FetchWebText(AddTimeParameter(address), text, 1024, [] {});
    if (bytes) *bytes = read;
    return text;
  }

  // The start-up replay as the player window runs it.
  static NowPlayingStore Replay(const ScriptCommandContext& context) {
    // ParseSomItemAnswer needs both the byte count and the text. Every command is replayed into
    // one shared store, and the handler's effects are discarded.
    long bytes = 0;
    const std::string text = Fetch(SomItemAddress(s_studio->BaseUrl()), &bytes);
    NowPlayingStore store{};
    const ScriptCommandHandler handler;
    for (const auto& command : ParseSomItemAnswer(bytes, text).commands)
      handler.OnScriptCommand(command.type, command.param, context, store);
    return store;
  }
};

TEST_F(OnAirStudio, TheLastNowPlayingCommandOfEachChannelIsReplayed) {
  const ScriptCommandContext context{false, 0, "TL_CITY", "demo"};
  long bytes = -1;
  // Before anything is recorded, the answer must be empty.
  Fetch(SomItemAddress(s_studio->BaseUrl()), &bytes);
  EXPECT_EQ(bytes, 0) << "nothing went on air yet";

  // Five commands are recorded. Afterwards the answer holds a single 0001 command for each of
  // three store slots: City Lights replaces First Tune, and the 0003 note is left out.
  Record("quentasfm", "0001", "TOLO\v\vFirst Tune\vTL_CITY");
  Record("TOLO", "0001", "TOLO\vCity Lights - 09:00\vCity Lights\vTL_CITY");
  Record("tolo", "0003", "TOLO\vfrom\va note is not now playing");
  Record("0", "0001", "VEXA\v봄날 - 09:01\v봄날");
  Record("quentaDUNA", "0001", "RDUNA\vx\vStar Night\vOTHER");

  const NowPlayingStore store = Replay(context);
  EXPECT_EQ(store[0], (NowPlayingItem{"봄날", "봄날 - 09:01"}));
  EXPECT_EQ(store[1], (NowPlayingItem{"City Lights", "City Lights - 09:00"}));
  // The RDUNA command names programme OTHER, not the context's TL_CITY, yet its music name is
  // still stored.
  EXPECT_EQ(store[2].musicName, "Star Night") << "stored although foreign";
  EXPECT_EQ(Fetch(SomItemAddress(s_studio->BaseUrl())),
            "0001 VEXA\v봄날 - 09:01\v봄날\r\n"
            "0001 TOLO\vCity Lights - 09:00\vCity Lights\vTL_CITY\r\n"
            "0001 RDUNA\vx\vStar Night\vOTHER\r\n");
}

TEST_F(OnAirStudio, ABrokenAnswerShowsNothing) {
  const ScriptCommandContext context{false, 0, "", "demo"};
  // Each mode switches the studio's SomItem.asp to another broken answer. Whatever commands get
  // parsed may produce only Log or RefreshProgrammeDisplay effects.
  for (const char* mode : {"garbage", "empty", "truncated"}) {
    SCOPED_TRACE(mode);
    s_studio->Switch("/SomItem.asp", mode);
    long bytes = 0;
    const std::string text = Fetch(SomItemAddress(s_studio->BaseUrl()), &bytes);
    const ScriptCommandHandler handler;
    NowPlayingStore store{};
    for (const auto& command : ParseSomItemAnswer(bytes, text).commands)
      for (const ScriptEffect& effect :
           handler.OnScriptCommand(command.type, command.param, context, store))
        EXPECT_TRUE(effect.kind == ScriptEffect::Kind::Log ||
                    effect.kind == ScriptEffect::Kind::RefreshProgrammeDisplay);
  }
}

TEST_F(OnAirStudio, TheMusicListListsWhatWentOnAirAndTheProgrammesPlaylist) {
  // A programme of the studio's schedule grid, with its playlist.
  Record("TOLO", "0001", "TOLO\vd\vNight <Drive> & Co\vTLS04");
  // The recorded name must appear HTML-escaped in the page and before the programme's own playlist
  // entry.
  const std::string page = Fetch(MusicListAddress(s_studio->BaseUrl(), "TLS04"));
  EXPECT_NE(page.find("<title>점심 시간 토크쇼</title>"), std::string::npos) << page;
  EXPECT_NE(page.find("Night &lt;Drive&gt; &amp; Co"), std::string::npos) << page;
  EXPECT_NE(page.find("Long Road Home"), std::string::npos) << page;
  EXPECT_LT(page.find("Night &lt;Drive&gt;"), page.find("Long Road Home"))
      << "what went on air comes first";

  const std::string news = Fetch(MusicListAddress(s_studio->BaseUrl(), "TLN01"));
  EXPECT_NE(news.find("<title>아침 종합 뉴스</title>"), std::string::npos) << news;
  EXPECT_NE(news.find("선곡 정보가 없습니다."), std::string::npos) << "the news plays no music";

  // An unknown id gets the "no music information" text and is echoed back escaped.
  const std::string unknown = Fetch(MusicListAddress(s_studio->BaseUrl(), "NO SUCH <ID>"));
  EXPECT_NE(unknown.find("선곡 정보가 없습니다."), std::string::npos) << unknown;
  EXPECT_NE(unknown.find("NO SUCH &lt;ID&gt;"), std::string::npos) << unknown;
}

// What the player takes from the studio's schedule is what the studio's channels and music
// list speak of: the scheduled now-playing command of each channel names the programme the
// player finds on air, so it is shown, and that programme's music list lists it.
TEST_F(OnAirStudio, TheScheduledNowPlayingCommandNamesTheProgrammeOnAir) {
  const ScriptCommandHandler handler;
  // Channels 0 to 2.
  for (ChannelIndex channel = 0; channel < 3; ++channel) {
    SCOPED_TRACE(channel);
    std::optional<ScheduleEntry> programme;
    // A programme may end between reading the schedule and recording the command: try again.
    for (int attempt = 0; attempt < 3 && !programme; ++attempt) {
      // The schedule is loaded afresh on each attempt from the web server named in the studio's
      // broadcaster settings.
      CScheduleStore store(CScheduleStore::FetchFromWebServer(
          BroadcasterHosts(s_studio->BroadcasterIni()).WebServer()));
      ASSERT_TRUE(store.LoadSchedules());
      const auto before = store.CurrentProgramme(channel, store.ServerNow());
      ASSERT_TRUE(before) << "the studio's grid covers every hour";
      ASSERT_EQ(
          RunProgram({"python3", (SourceDir() / "tools/studio/onair_items.py").string(),
                      "record-now", "--dir", s_studio->Dir().string(), std::to_string(channel)}),
          0);
      const auto after = store.CurrentProgramme(channel, store.ServerNow());
      if (after && after->m_strPrgID == before->m_strPrgID) programme = before;
    }
    ASSERT_TRUE(programme);

    long bytes = 0;
    const std::string text = Fetch(SomItemAddress(s_studio->BaseUrl()), &bytes);
    const ScriptCommandContext context{false, channel, programme->m_strPrgID, "demo"};
    NowPlayingStore store{};
    int replayed = 0;
    for (const auto& command : ParseSomItemAnswer(bytes, text).commands) {
      const auto params = ParseScriptParams(command.param);
      ASSERT_TRUE(params) << command.param;
      // Commands whose parameters name any other set of channels are skipped; exactly one must
      // name this channel alone.
      if (params->channels != std::vector<ChannelIndex>{channel}) continue;
      ++replayed;
      EXPECT_EQ(params->programId, programme->m_strPrgID);
      const auto effects = handler.OnScriptCommand(command.type, command.param, context, store);
      EXPECT_NE(std::find(effects.begin(), effects.end(),
                          ScriptEffect{ScriptEffect::Kind::RefreshProgrammeDisplay, ""}),
                effects.end())
          << "shown, not foreign";
    }
    ASSERT_EQ(replayed, 1) << text;
    const std::string music = store[static_cast<size_t>(channel)].musicName;
    ASSERT_FALSE(music.empty());

    const std::string page = Fetch(MusicListAddress(s_studio->BaseUrl(), programme->m_strPrgID));
    EXPECT_NE(page.find("<title>" + programme->m_strName + "</title>"), std::string::npos) << page;
    // The replayed music name must appear as a table cell on that programme's music list page.
    EXPECT_NE(page.find("<td>" + music + "</td>"), std::string::npos) << page;
  }
}

}  // namespace
