/*
 * Checks ScriptCommandHandler::OnScriptCommand, which takes a type code, a parameter of fields
 * split by vertical tabs, and a context of diagnostic mode, current channel, current programme id
 * and user id. It returns the effects to carry out and updates a per-channel NowPlayingStore.
 * Field 1 lists channel codes split by tabs, and field 3 must not be blank. A field 4 that differs
 * from the current programme id after trimming makes a command foreign. Table tests cover music
 * names, notes, notices, animations and update checks; further tests cover the parsing and
 * recipient helpers and floods of hostile input.
 */
#include "ScriptCommandHandler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "OnAirTestSupport.h"

namespace {

// A field 4 equal to this, with blanks around it ignored, is not foreign.
constexpr char kProgramme[] = "PRG1";

// Index 0 is Vexa, 1 Tolo and 2 Duna, as ChannelIndex numbers them.
std::array<std::string, 3> Music(const char* vexa, const char* tolo, const char* duna) {
  return {vexa, tolo, duna};
}

struct NowPlayingCase {
  const char* name;
  std::string param;
  bool admin;
  NowPlayingStore before;
  std::array<std::string, 3> musicAfter;  // by ChannelIndex
  std::vector<ScriptEffect> effects;
};

TEST(ScriptCommandHandler, NowPlayingCommandsKeepEachChannelsMusicName) {
  // Each changed channel logs ScrollUpdate, and after all updates one Refresh and a SetDisplayData
  // line follow. A foreign title is stored but refreshes nothing, unless diagnostic mode adds "
  // [AdminLOG]" to the last listed channel, even one already holding the title. A title equal to
  // the stored one after trimming is no change. In the code case, tolo and SFM both name channel
  // 1, so SFM is a repeat; Mfm sets channel 0, and KBS and the empty code are skipped.
  const NowPlayingCase cases[] = {
      {"two separators between fields 1 and 2 make an empty detail line a blank",
       "VEXA\v\vSpring Day",
       false,
       {},
       Music("Spring Day", "", ""),
       {Log("ScrollUpdate Spring Day"), Refresh(), Log("SetDisplayData Spring Day")}},
      {"the stored music name again changes nothing and logs nothing",
       "VEXA\vdetail\v Spring Day ",
       false,
       {{{"Spring Day", "old detail"}, {}, {}}},
       Music("Spring Day", "", ""),
       {}},
      {"a foreign one is stored but not shown",
       "VEXA\vdetail\vSpring Day\vOTHER",
       false,
       {},
       Music("Spring Day", "", ""),
       {Log("ScrollUpdate Spring Day"), Log("SetDisplayData Cancel!!! PRG1!=OTHER")}},
      {"a foreign one in diagnostic mode is marked and shown",
       "VEXA\vdetail\vSpring Day\vOTHER",
       true,
       {},
       Music("Spring Day  [AdminLOG]", "", ""),
       {Log("ScrollUpdate Spring Day"), Refresh(), Log("SetDisplayData Cancel!!! PRG1!=OTHER")}},
      {"the current programme's id, blanks around it, is not foreign",
       "VEXA\vdetail\vSpring Day\v  PRG1\t",
       false,
       {},
       Music("Spring Day", "", ""),
       {Log("ScrollUpdate Spring Day"), Refresh(), Log("SetDisplayData Spring Day")}},
      {"codes in any case and old names, in order; a repeat and unknown codes change nothing",
       "tolo\tMfm\tSFM\tKBS\t\tduna\vdetail\vTune",
       false,
       {},
       Music("Tune", "Tune", "Tune"),
       {Log("ScrollUpdate Tune"), Log("ScrollUpdate Tune"), Log("ScrollUpdate Tune"), Refresh(),
        Log("SetDisplayData Tune")}},
      {"a foreign one in diagnostic mode marks the last listed channel",
       "VEXA\tRDUNA\tTOLO\vd\vTune\vOTHER",
       true,
       {{{}, {"Tune", ""}, {}}},
       Music("Tune", "Tune  [AdminLOG]", "Tune"),
       {Log("ScrollUpdate Tune"), Log("ScrollUpdate Tune"), Refresh(),
        Log("SetDisplayData Cancel!!! PRG1!=OTHER")}},
      {"no channel this player knows", "KBS\tMBC\vd\vTune", false, {}, Music("", "", ""), {}},
  };
  const ScriptCommandHandler handler;
  for (const NowPlayingCase& c : cases) {
    SCOPED_TRACE(c.name);
    NowPlayingStore store = c.before;
    // The player is on Tolo; now-playing data updates every channel it lists.
    const ScriptCommandContext context{c.admin, 1, kProgramme, "kim"};
    EXPECT_EQ(handler.OnScriptCommand("0001", c.param, context, store), c.effects);
    for (size_t i = 0; i < store.size(); ++i) EXPECT_EQ(store[i].musicName, c.musicAfter[i]) << i;
  }
}

// Defaults: not diagnostic, listening to channel 0, with a non-empty user id.
struct CommandCase {
  const char* name;
  std::string type;
  std::string param;
  std::vector<ScriptEffect> effects;
  bool admin = false;
  ChannelIndex channel = 0;
  std::string userId = "kim";
};

// A parameter whose field 3 is missing, empty or only blanks and tabs is logged raw after
// "OnScriptCommand bSkip!! ", whatever the type; an empty parameter yields nothing. With three
// separators in a row, only the first pair is filled, so field 3 stays empty.
std::vector<CommandCase> Cases() {
  // A note, notice or animation needs a listed channel equal to the current one. A foreign one
  // shows only in diagnostic mode, with "[ADMIN LOG]" in its log line; outside it, 0003 logs only
  // a Skip line, and 90003 and 99999 are ignored. 0002, 0004 and 1001 show field 2, while 0003
  // shows field 3. 0002 logs the upper-cased recipients, then title and text joined. 9999 runs for
  // any channel and programme.
  return {

      // Malformed parameters.
      {"field 3 missing", "0003", "VEXA\vtext", {Log("OnScriptCommand bSkip!! VEXA\vtext")}},
      {"field 3 blank",
       "0003",
       "VEXA\vtext\v \t ",
       {Log("OnScriptCommand bSkip!! VEXA\vtext\v \t ")}},
      {"three separators in a row leave field 3 empty",
       "0001",
       "VEXA\v\v\vTune",
       {Log("OnScriptCommand bSkip!! VEXA\v\v\vTune")}},
      {"only field 1", "0002", "VEXA", {Log("OnScriptCommand bSkip!! VEXA")}},
      {"an empty parameter is not even logged", "0001", "", {}},
      {"a malformed parameter of an unknown type is logged too",
       "7777",
       "VEXA",
       {Log("OnScriptCommand bSkip!! VEXA")}},

      // Update check.
      {"9999 requires the three mandatory fields",
       "9999",
       "VEXA\vx",
       {Log("OnScriptCommand bSkip!! VEXA\vx")}},
      {"9999 runs for any channel list and programme",
       "9999",
       "TOLO\vx\vy\vOTHER",
       {UpdateCheck()}},
      {"99999 outside diagnostic mode is ignored", "99999", "VEXA\vx\vy", {}},
      {"99999 in diagnostic mode", "99999", "VEXA\vx\vy", {UpdateCheck()}, true},

      // Personal notes.
      {"0002 reaches a recipient among others",
       "0002",
       "VEXA\vSee you\vDJ Lee\v\vlee, Kim;park",
       {Log("Kivo 개인 쪽지:\tLEE, KIM;PARK => DJ LeeSee you"),
        Notice(kNoticePersonal, "See you")}},
      {"0002 does not reach an id inside a longer one",
       "0002",
       "VEXA\vSee you\vDJ\v\vKIMBERLY,JOKIM,KIM2",
       {}},
      {"0002 with an empty user id reaches nobody",
       "0002",
       "VEXA\vSee you\vDJ\v\vLEE",
       {},
       false,
       0,
       " "},
      {"0002 without recipients reaches nobody", "0002", "VEXA\vSee you\vDJ", {}},
      {"0002 for Tolo is ignored while Vexa plays", "0002", "TOLO\vSee you\vDJ\v\vKIM", {}},
      {"0002 foreign is ignored outside diagnostic mode",
       "0002",
       "VEXA\vSee you\vDJ\vOTHER\vKIM",
       {}},
      {"0002 foreign in diagnostic mode",
       "0002",
       "VEXA\vSee you\vDJ\vOTHER\vKIM",
       {Log("Kivo 개인 쪽지[ADMIN LOG]:\tKIM => DJSee you"), Notice(kNoticePersonal, "See you")},
       true},

      // Programme notes.
      {"0003 to the current channel",
       "0003",
       "VEXA\tTOLO\vfrom\vHello all",
       {Log("Kivo쪽지:\tHello all"), Notice(kNoticeProgramme, "Hello all")}},
      {"0003 listing the channel twice shows twice",
       "0003",
       "VEXA\tvexa\vfrom\vHello",
       {Log("Kivo쪽지:\tHello"), Notice(kNoticeProgramme, "Hello"), Log("Kivo쪽지:\tHello"),
        Notice(kNoticeProgramme, "Hello")}},
      {"0003 foreign outside diagnostic mode only logs the skip",
       "0003",
       "VEXA\vfrom\vHello\vOTHER",
       {Log("Skip\tHellofrom")}},
      {"90003 outside diagnostic mode is ignored", "90003", "VEXA\vfrom\vHello\vOTHER", {}},
      {"90003 in diagnostic mode shows a foreign note",
       "90003",
       "VEXA\vfrom\vHello\vOTHER",
       {Log("Kivo쪽지[ADMIN LOG]:\tHello"), Notice(kNoticeProgramme, "Hello"),
        Log("Skip\tHellofrom")},
       true},

      // Notice pages and animations.
      {"0004 shows the address of field 2",
       "0004",
       "VEXA\vhttp://127.0.0.1/notice.html\vNotice",
       {Log("Kivo 전체 공지(URL) :\thttp://127.0.0.1/notice.html"),
        Notice(kNoticePage, "http://127.0.0.1/notice.html")}},
      {"0004 foreign outside diagnostic mode", "0004", "VEXA\vhttp://a/n.html\vNotice\vOTHER", {}},
      {"90004 foreign in diagnostic mode",
       "90004",
       "VEXA\vhttp://a/n.html\vNotice\vOTHER",
       {Log("Kivo 전체 공지(URL) [ADMIN LOG]:\thttp://a/n.html"),
        Notice(kNoticePage, "http://a/n.html")},
       true},
      {"1001 plays the animation of field 2",
       "1001",
       "VEXA\vhttp://a/swf/star.gif\vStar",
       {Log("Kivo SWF 팝업 :\thttp://a/swf/star.gif"), Flash("http://a/swf/star.gif")}},
      {"1001 on Duna while Duna plays",
       "1001",
       "rduna\vhttp://a/b.gif\vStar",
       {Log("Kivo SWF 팝업 :\thttp://a/b.gif"), Flash("http://a/b.gif")},
       false,
       2},
      {"1001 foreign in diagnostic mode",
       "1001",
       "VEXA\vhttp://a/b.gif\vStar\vOTHER",
       {Log("Kivo SWF 팝업 [ADMIN LOG]:\thttp://a/b.gif"), Flash("http://a/b.gif")},
       true},

      // Types.
      {"types compare exactly", " 0003", "VEXA\vfrom\vHello", {}},
      {"an unknown type", "0005", "VEXA\vfrom\vHello", {}},
  };
}

TEST(ScriptCommandHandler, NotesNoticesAnimationsAndChecksFollowTheRules) {
  const ScriptCommandHandler handler;
  for (const CommandCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    NowPlayingStore store{};
    const ScriptCommandContext context{c.admin, c.channel, kProgramme, c.userId};
    EXPECT_EQ(handler.OnScriptCommand(c.type, c.param, context, store), c.effects);
    // None of these types may touch the music names.
    EXPECT_EQ(store, NowPlayingStore{});
  }
}

TEST(ScriptCommandHandler, NowPlayingKeepsTheDetailLineWithTheName) {
  const ScriptCommandHandler handler;
  NowPlayingStore store{};
  const ScriptCommandContext context{false, 0, kProgramme, "kim"};
  handler.OnScriptCommand("0001", "VEXA\v봄날 - 03:10\v봄날", context, store);
  // The detail line is field 2 and the name is field 3.
  EXPECT_EQ(store[0], (NowPlayingItem{"봄날", "봄날 - 03:10"}));
  // A repeat with another detail line is no change at all.
  handler.OnScriptCommand("0001", "VEXA\vother detail\v봄날", context, store);
  EXPECT_EQ(store[0].detailLine, "봄날 - 03:10");
}

struct RecipientCase {
  const char* recipients;
  const char* userId;
  bool reached;
};

// The literal rule (the user id anywhere inside field 5) reaches every listener whose id is
// part of a longer one, and every logged-off listener; whole ids reach only the recipients.
TEST(ScriptCommandHandler, PersonalNotesReachWholeIdsOnly) {
  // Commas, blanks, tabs, ';', '|', '/', a middle dot and Hangul all split ids, while '.', '@',
  // '_' and '-' belong to them. Matching ignores case and blanks around the user id. An empty user
  // id is never reached, and a blank inside it never matches.
  const RecipientCase cases[] = {
      {"KIM", "kim", true},
      {"LEE,KIM", "Kim", true},
      {"LEE KIM\tPARK", "park", true},
      {"LEE;KIM|PARK/CHOI", "choi", true},
      {"김KIM·LEE", "lee", true},
      {"A.B@MAIL.COM;X", "a.b@mail.com", true},
      {"MY_ID-2", "my_id-2", true},
      {"KIM", "  kim\t", true},
      {"KIMBERLY", "kim", false},
      {"JOKIM", "kim", false},
      {"KIM2", "kim", false},
      {"A.B@MAIL.COM", "b", false},
      {"LEE", "", false},
      {"", "", false},
      {"", "kim", false},
      {",,,", "", false},
      {"KIM", "ki m", false},
  };
  for (const RecipientCase& c : cases) {
    SCOPED_TRACE(std::string(c.recipients) + " / " + c.userId);
    EXPECT_EQ(IsRecipient(c.recipients, c.userId), c.reached);
  }
}

TEST(ScriptCommandHandler, FieldsAfterTheFillingPass) {
  // Empty and unknown channel codes are dropped. The \v\v pair is filled to a blank text. Title
  // and programme id are trimmed, recipients upper-cased, and the sixth field ignored.
  auto params = ParseScriptParams("vexa\tSFM\t\tnone\v\v  Tune \v PRG \vkim, lee\vsixth");
  ASSERT_TRUE(params);
  EXPECT_EQ(params->channels, (std::vector<ChannelIndex>{0, 1}));
  EXPECT_EQ(params->text, " ");
  EXPECT_EQ(params->title, "Tune");
  EXPECT_EQ(params->programId, "PRG");
  EXPECT_EQ(params->recipients, "KIM, LEE");

  // Four separators: two pairs, each filled; field 3 is the blank between them.
  EXPECT_FALSE(ParseScriptParams("VEXA\v\v\v\vTune"));
  // Codes ignore letter case but not surrounding blanks.
  EXPECT_EQ(ChannelForScriptCode("rDuNa"), 2);
  EXPECT_EQ(ChannelForScriptCode(" VEXA"), kNoChannel);
}

// Every type, plain and administrator, in and out of diagnostic mode, on every channel.
std::vector<std::string> AllTypes() {
  return {"0001",  "0002",  "0003",  "0004",  "1001",  "9999",
          "90001", "90002", "90003", "90004", "91001", "99999"};
}

struct HostileCase {
  const char* name;
  std::string param;
  // The rules let a note, notice or animation through (in diagnostic mode foreign ones too).
  bool mayShow;
  bool mayShowInDiagnosticMode;
};

// Keeps embedded NUL bytes, dropping only the terminating one.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

// The 1,000-fields case shows only in diagnostic mode because field 4 becomes f0, a foreign id;
// the hour-99 case is foreign the same way. A NUL after VEXA leaves no known channel. 200,000
// repeated VEXA codes probe how many notes one command may show.
std::vector<HostileCase> HostileCases() {
  const std::string mib(1 << 20, 'x');
  std::string manyFields = "VEXA\vtext\vtitle";
  for (int i = 0; i < 1000; ++i) manyFields += "\vf" + std::to_string(i);
  std::string manyCodes;
  for (int i = 0; i < 200000; ++i) manyCodes += "VEXA\t";
  std::string manyJunk;
  for (int i = 0; i < 1000; ++i) manyJunk += "\t\xff\xfe";
  return {
      {"empty", "", false, false},
      {"only field separators", std::string(64, '\v'), false, false},
      {"only tabs", std::string(64, '\t'), false, false},
      {"separators and blanks", "\v \v \v \v", false, false},
      {"1 MiB without separators", mib, false, false},
      {"1 MiB of separators", std::string(1 << 20, '\v'), false, false},
      {"1 MiB title", "VEXA\vtext\v" + mib, true, true},
      {"1 MiB text", "VEXA\v" + mib + "\vtitle", true, true},
      {"1 MiB of channel codes", manyCodes + "\vnote\vtitle", true, true},
      {"1 MiB of recipients", "VEXA\vnote\vtitle\v\v" + mib + ",KIM", true, true},
      {"invalid UTF-8 as channel", "\xff\xfe\v\xc3\v\xe0\x80", false, false},
      {"invalid UTF-8 in texts", "VEXA\v\xff\xc3\v\xe0\x80\xc3\x28", true, true},
      {"NUL inside the channel code", Bytes("VEXA\0\vx\vy"), false, false},
      {"NUL bytes in the texts", Bytes("VEXA\vx\0y\vt\0\vPRG1\vKIM\0"), true, true},
      {"1,000 fields", manyFields, false, true},
      {"1,000 junk codes", manyJunk + "\vnote\vtitle", false, false},
      {"hour 99 as programme", "VEXA\v99:99:99\v99시 99분\v99999999 99:00:00", false, true},
  };
}

// Every hostile case runs with every type, in and out of diagnostic mode, listening to channel 0.
TEST(ScriptCommandHandler, HostileParametersNeverShowWhatTheRulesReject) {
  const ScriptCommandHandler handler;
  const auto cases = HostileCases();
  for (const HostileCase& c : cases) {
    for (const std::string& type : AllTypes()) {
      for (bool admin : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " " + type + (admin ? " admin" : ""));
        NowPlayingStore store{};
        const ScriptCommandContext context{admin, 0, kProgramme, "kim"};
        const auto effects = handler.OnScriptCommand(type, c.param, context, store);
        const auto shown = std::count_if(effects.begin(), effects.end(), Shows);
        if (!(admin ? c.mayShowInDiagnosticMode : c.mayShow)) {
          EXPECT_EQ(shown, 0);
        }
        // Even 200,000 listings of the current channel may show at most kMaxListedChannels
        // effects.
        EXPECT_LE(static_cast<size_t>(shown), kMaxListedChannels);
        size_t bytes = 0;
        for (const ScriptEffect& effect : effects) bytes += effect.text.size();
        // Effect text must stay linear in the input: at most 64 bytes per input byte, plus 4096.
        EXPECT_LE(bytes, 64u * c.param.size() + 4096) << "effects grow with the input only";
        for (const NowPlayingItem& item : store)
          EXPECT_LE(item.musicName.size() + item.detailLine.size(), c.param.size() + 64);
      }
    }
  }
}

}  // namespace
