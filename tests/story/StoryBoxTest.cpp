/*
 * Tests StoryBox, which decides whether a story text may be sent, builds the POST that registers
 * it, and turns the server's answer into effects for the player window. A box is built with a
 * callback that supplies a key. Sending keeps the encoded text as the last sent text; ReadAnswer
 * either confirms it, which clears it, or keeps it so that OnFocusGained can put the story back.
 * Free functions build the failure-report and memo-board addresses and cut a story to
 * kMaxCharacters whole characters.
 */
#include "StoryBox.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

namespace story {
namespace {

// The fields hold the web base, id, password, programme id and home address. Each contains '&',
// '+', '=', a blank or '?#', so the expected body shows every one of them escaped.
const StoryContext kContext{"http://web", "id&1", "pw+=", "P 1", "http://home/?a=1&b=2#c"};
constexpr int64_t kUptimeMs = 4242;

// The key callback returns a fixed string, and it can count its calls so a test can check the key
// is computed once.
StoryBox NewBox(int* keyCalls = nullptr) {
  return StoryBox([keyCalls] {
    if (keyCalls) ++*keyCalls;
    return std::string("00:11:22:33:44:55");
  });
}

// Counts UTF-8 characters.
size_t Characters(const std::string& text) {
  size_t count = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx); for example, a three-byte
  // Korean syllable counts as one.
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

TEST(StoryBoxTest, ThePlaceholderTheFailureTextAndTheLastResultAreNotSendable) {
  StoryBox box = NewBox();
  // This confirmed answer becomes the last result message. The exact same text is then not
  // sendable, but adding a trailing blank makes it sendable, so the comparison is exact.
  box.ReadAnswer("OK$MSG|고맙습니다");
  struct Case {
    std::string text;
    bool sendable;
  };
  const Case cases[] = {
      {kPlaceholder, false},
      {"사연&신청곡 남기기\n제작진에게 전달됩니다.", false},  // the edit box's own line break
      {kFailureText, false},
      {"고맙습니다", false},
      {"고맙습니다 ", true},
      {"사연&신청곡 남기기", true},
      {"오늘도 좋은 방송 감사합니다", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(box.IsSendable(c.text), c.sendable);
    // IsSendable and SendStory must agree for every case: a text is posted only when it is
    // sendable.
    EXPECT_EQ(box.SendStory(c.text, kContext, kUptimeMs).has_value(), c.sendable);
  }
}

TEST(StoryBoxTest, TheSendButtonTrimsAndIgnoresAnEmptyText) {
  StoryBox box = NewBox();
  EXPECT_FALSE(box.OnSendButton(" \r\n\t ", kContext, kUptimeMs));
  const auto post = box.OnSendButton("  신청곡 \r\n", kContext, kUptimeMs);
  ASSERT_TRUE(post);
  // The last sent text is the encoded form of the trimmed story, with the surrounding blanks and
  // line break gone.
  EXPECT_EQ(box.LastSentText(), "%EC%8B%A0%EC%B2%AD%EA%B3%A1");
}

TEST(StoryBoxTest, APostCarriesTheFormWithEveryValueEncoded) {
  int keyCalls = 0;
  StoryBox box = NewBox(&keyCalls);
  const auto post = box.SendStory("a&sID=x+y=z#%한", kContext, kUptimeMs);
  ASSERT_TRUE(post);
  EXPECT_EQ(post->url, "http://web/UserNote/RegisterKivoMemoInfo.aspx?tm=4242");
  // The fields come in a fixed order: sKey, sID, sPW, sPrgID, TEXT, sHUrl. Even the key's colons
  // are escaped.
  EXPECT_EQ(post->body,
            "sKey=00%3A11%3A22%3A33%3A44%3A55&sID=id%261&sPW=pw%2B%3D&sPrgID=P%201"
            "&TEXT=a%26sID%3Dx%2By%3Dz%23%25%ED%95%9C"
            "&sHUrl=http%3A%2F%2Fhome%2F%3Fa%3D1%26b%3D2%23c");
  EXPECT_EQ(post->LogLine(), "사연보내기 : " + post->url + "\r\n POST : " + post->body);
  EXPECT_EQ(box.LastSentText(), "a%26sID%3Dx%2By%3Dz%23%25%ED%95%9C");
  // The key is computed once per box.
  ASSERT_TRUE(box.SendStory("second", kContext, kUptimeMs));
  // The second send does not call the key callback again.
  EXPECT_EQ(keyCalls, 1);
}

TEST(StoryBoxTest, ANotSendableTextIsNotPostedAndForgetsTheLastSentText) {
  StoryBox box = NewBox();
  ASSERT_TRUE(box.SendStory("first", kContext, kUptimeMs));
  EXPECT_FALSE(box.SendStory(kPlaceholder, kContext, kUptimeMs));
  // A send that is refused also clears the text kept from the previous send.
  EXPECT_EQ(box.LastSentText(), "");
}

TEST(StoryBoxTest, FocusPutsTheUnconfirmedStoryBackAsPlainTextAndThePlaceholderIntoAnEmptyBox) {
  StoryBox box = NewBox();
  // A box showing the placeholder is cleared on focus, and a nullopt result means the text is left
  // as it is. OnFocusLost puts the placeholder back only into an empty box, not into a blank one.
  EXPECT_EQ(box.OnFocusGained(kPlaceholder), "");
  EXPECT_EQ(box.OnFocusGained("my own words"), std::nullopt);
  EXPECT_EQ(StoryBox::OnFocusLost(""), std::string(kPlaceholder));
  EXPECT_EQ(StoryBox::OnFocusLost(" "), std::nullopt);

  const std::string story = "100% 좋아요\t& 신청곡: a+b=c #1";
  ASSERT_TRUE(box.SendStory(story, kContext, kUptimeMs));
  // The post failed: the box shows the failure text; the story comes back on focus.
  const auto effects = box.ReadAnswer("Server Error");
  EXPECT_EQ(effects.boxText, std::string(kFailureText));
  // Because the failure kept the sent text, focusing the failure text brings back the decoded
  // story with all its escaped characters.
  EXPECT_EQ(box.OnFocusGained(kFailureText), story);
  // A line break went as one blank, and comes back as one.
  ASSERT_TRUE(box.SendStory("line\r\nbreak", kContext, kUptimeMs));
  box.ReadAnswer("OK$RETURN|0");
  // RETURN|0 keeps the story. The CRLF went as one blank, so it comes back as a single blank.
  EXPECT_EQ(box.OnFocusGained(kPlaceholder), "line break");
  // Once confirmed, nothing comes back.
  ASSERT_TRUE(box.SendStory("confirmed", kContext, kUptimeMs));
  box.ReadAnswer("OK$RETURN|1$MSG|감사합니다");
  // RETURN|1 clears the kept story, so focusing the confirmation message only empties the box.
  EXPECT_EQ(box.OnFocusGained("감사합니다"), "");
}

// A new programme's details come into the box in the diagnostic mode, but a story being
// written stays: the studio moving to the next programme while a listener types must not
// throw the typed words away (and send the details in their place).
TEST(StoryBoxTest, ProgrammeDetailsNeverReplaceAStoryBeingWritten) {
  StoryBox box = NewBox();
  // New details replace the placeholder, an empty or blank box, the failure text, or the previous
  // details, even when the box turned CRLF into LF; any other text counts as a story and yields
  // nullopt.
  EXPECT_EQ(box.ProgrammeDetailsFor(kPlaceholder, "Playing A"), "Playing A");
  EXPECT_EQ(box.ProgrammeDetailsFor("Playing A", "Playing B"), "Playing B");
  ASSERT_EQ(box.ProgrammeDetailsFor("Playing B", "Name\r\nDetail"), "Name\r\nDetail");
  EXPECT_EQ(box.ProgrammeDetailsFor("Name\nDetail", "Playing B"), "Playing B")
      << "the box hands the details back with its own line breaks";
  EXPECT_EQ(box.ProgrammeDetailsFor("", "Playing C"), "Playing C");
  EXPECT_EQ(box.ProgrammeDetailsFor("  \n", "Playing D"), "Playing D");
  EXPECT_EQ(box.ProgrammeDetailsFor(kFailureText, "Playing E"), "Playing E");
  EXPECT_EQ(box.ProgrammeDetailsFor("신청곡: 봄날", "Playing F"), std::nullopt);
  EXPECT_EQ(box.ProgrammeDetailsFor("Playing E typed on", "Playing F"), std::nullopt);
}

struct AnswerCase {
  const char* name;
  std::string answer;
  std::optional<std::string> boxText;
  std::vector<std::string> opened;
  std::vector<std::string> refused;
  std::optional<std::string> report;
  // The expected effects of one answer; report holds the failure report text, and sentKept says
  // whether the last sent text survives.
  bool sentKept;  // the story stays for the next focus
};

TEST(StoryBoxTest, AnswerItemsDecideWhatThePlayerDoes) {
  const std::string failure = kFailureText;
  const std::string none;
  // From these rows: the answer must start with an upper-case OK after trimming, and the character
  // after it, even a multi-byte one, is skipped as a separator. Items split at their first bar,
  // and the last MSG wins. Popups open only for an http or https address with a host. Answers with
  // an unknown key show text and drop the story.
  const AnswerCase cases[] = {
      {"confirmed with message", "OK$RETURN|1$MSG|감사합니다", "감사합니다", {}, {}, {}, false},
      {"refused by the server", "OK$RETURN|0", {}, {}, {}, none, true},
      {"other return value", "OK$RETURN|2$MSG|x", "x", {}, {}, none, true},
      {"return without value", "OK$RETURN", {}, {}, {}, none, true},
      {"value split at first bar", "OK$MSG|a|b", "a|b", {}, {}, {}, true},
      {"empty message", "OK$MSG", "", {}, {}, {}, true},
      {"last message wins", "OK$MSG|one$MSG|two", "two", {}, {}, {}, true},
      {"popup", "OK$POPUP|http://web/p?a=1", {}, {"http://web/p?a=1"}, {}, {}, true},
      {"popup https any case", "OK$POPUP|HTTPS://web/p", {}, {"HTTPS://web/p"}, {}, {}, true},
      {"popup file", "OK$POPUP|file:///etc/passwd", {}, {}, {"file:///etc/passwd"}, {}, true},
      {"popup script", "OK$POPUP|javascript:alert(1)", {}, {}, {"javascript:alert(1)"}, {}, true},
      {"popup bare host", "OK$POPUP|www.example.com", {}, {}, {"www.example.com"}, {}, true},
      {"popup no host", "OK$POPUP|http://", {}, {}, {"http://"}, {}, true},
      {"popup empty", "OK$POPUP", {}, {}, {""}, {}, true},
      {"unknown key",
       "OK$RETURN VALUE : 1/사연 잘 받았습니다",
       "사연 잘 받았습니다",
       {},
       {},
       {},
       false},
      {"unknown key keeps its value out", "OK$NOTE|ignored", "NOTE", {}, {}, {}, false},
      {"not OK", "ERR database", failure, {}, {}, failure, true},
      {"lower case ok", "ok$MSG|x", failure, {}, {}, failure, true},
      {"empty page", "", failure, {}, {}, failure, true},
      {"only OK", "OK", {}, {}, {}, {}, true},
      {"OK and separator", "OK$", {}, {}, {}, {}, true},
      {"empty items", "OK$$MSG|x$$", "x", {}, {}, {}, true},
      {"other separator", "OK|MSG|x", "x", {}, {}, {}, true},
      {"wide separator", "OK한MSG|x", "x", {}, {}, {}, true},
      {"trimmed page", " \r\n\tOK$MSG|hi \r\n", "hi", {}, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoryBox box = NewBox();
    ASSERT_TRUE(box.SendStory("story", kContext, kUptimeMs));
    const AnswerEffects effects = box.ReadAnswer(c.answer);
    EXPECT_EQ(effects.boxText, c.boxText);
    EXPECT_EQ(effects.openAddresses, c.opened);
    EXPECT_EQ(effects.refusedAddresses, c.refused);
    EXPECT_EQ(effects.failureReportText, c.report);
    EXPECT_EQ(box.LastSentText().empty(), !c.sentKept);
    // The last result message follows the box text only when there is one and it is not the
    // failure text.
    const bool result = c.boxText && *c.boxText != failure;
    EXPECT_EQ(box.LastResultMessage(), result ? *c.boxText : "");
  }
}

TEST(StoryBoxTest, APopupOnceAddressOpensOncePerProcess) {
  const std::string first = "http://once.test/first";
  const std::string second = "http://once.test/second";
  StoryBox box = NewBox();
  EXPECT_EQ(box.ReadAnswer("OK$POPUP_ONCE|" + first).openAddresses, std::vector{first});
  EXPECT_TRUE(box.ReadAnswer("OK$POPUP_ONCE|" + first).openAddresses.empty());
  // Another player window of the same process remembers it too.
  StoryBox other = NewBox();
  // The remembered address is shared by every box in the process, so even two once-popups in one
  // answer open nothing.
  EXPECT_TRUE(
      other.ReadAnswer("OK$POPUP_ONCE|" + first + "$POPUP_ONCE|" + first).openAddresses.empty());
  // Only the last one is remembered.
  EXPECT_EQ(other.ReadAnswer("OK$POPUP_ONCE|" + second).openAddresses, std::vector{second});
  // Only the last opened address is remembered: after the second address opens, the first one
  // opens again.
  EXPECT_EQ(other.ReadAnswer("OK$POPUP_ONCE|" + first).openAddresses, std::vector{first});
  // A refused address is not remembered in place of an opened one.
  EXPECT_EQ(other.ReadAnswer("OK$POPUP_ONCE|file:///x").refusedAddresses,
            std::vector<std::string>{"file:///x"});
  // The refused file address did not replace the remembered first address, so the first still
  // stays closed.
  EXPECT_TRUE(other.ReadAnswer("OK$POPUP_ONCE|" + first).openAddresses.empty());
  // Plain "POPUP" is not limited.
  EXPECT_EQ(other.ReadAnswer("OK$POPUP|" + first).openAddresses, std::vector{first});
}

TEST(StoryBoxTest, HostileAnswersLeaveTheBoxUsable) {
  const size_t mib = 1024 * 1024;
  std::string garbage(mib, '\0');
  // A fixed seed makes the random megabyte the same on every run.
  std::mt19937 random(15);
  for (auto& c : garbage) c = static_cast<char>(random());
  std::string manyPopups = "OK";
  std::string manyMessages = "OK";
  for (int i = 0; i < 5000; ++i) {
    manyPopups += "$POPUP|http://flood.test/" + std::to_string(i);
    manyMessages += "$MSG|" + std::to_string(i);
  }
  struct Case {
    const char* name;
    std::string answer;
    size_t boxCharacters;  // what the box then shows
    size_t opened;
    bool failure;
  };
  // The box text is capped at kMaxCharacters whole characters and the openings at
  // kMaxOpenedPerAnswer. Of 5000 messages the last, "4999", wins with 4 characters.
  const Case cases[] = {
      {"1 MiB message", "OK$MSG|" + std::string(mib, 'x'), kMaxCharacters, 0, false},
      {"1 MiB Korean message",
       "OK$MSG|" +
           [] {
             std::string s;
             while (s.size() < 1024 * 1024) s += "한";
             return s;
           }(),
       kMaxCharacters, 0, false},
      {"1 MiB without separators", "OK" + std::string(mib, 'y'), kMaxCharacters, 0, false},
      {"1 MiB not OK", std::string(mib, 'z'), Characters(kFailureText), 0, true},
      {"thousands of popups", manyPopups, 0, kMaxOpenedPerAnswer, false},
      {"thousands of messages", manyMessages, 4, 0, false},
      {"garbage", garbage, Characters(kFailureText), 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StoryBox box = NewBox();
    ASSERT_TRUE(box.SendStory("story", kContext, kUptimeMs));
    const AnswerEffects effects = box.ReadAnswer(c.answer);
    EXPECT_EQ(effects.boxText ? Characters(*effects.boxText) : 0u, c.boxCharacters);
    EXPECT_EQ(effects.openAddresses.size(), c.opened);
    EXPECT_EQ(effects.failureReportText.has_value(), c.failure);
    // Whatever came, the listener can write and send the next story.
    EXPECT_TRUE(box.IsSendable("next story"));
    EXPECT_TRUE(box.SendStory("next story", kContext, kUptimeMs));
  }
}

TEST(StoryBoxTest, TheBoxHoldsTwoHundredWholeCharacters) {
  std::string korean;
  for (int i = 0; i < 250; ++i) korean += "한";
  // 250 three-byte characters are cut to kMaxCharacters characters, which is three times as many
  // bytes, with no character split.
  EXPECT_EQ(LimitStoryText(korean).size(), 3 * kMaxCharacters);
  EXPECT_EQ(LimitStoryText("short"), "short");
  EXPECT_EQ(LimitStoryText(std::string(300, 'a')), std::string(kMaxCharacters, 'a'));
}

TEST(StoryBoxTest, AddressesOfTheFailureReportAndTheMemoBoard) {
  // ERR is limited to 50 characters: 60 identical syllables leave 50 escaped ones. An empty base
  // leaves the address starting at '/'.
  EXPECT_EQ(FailureReportUrl("http://player", "my id", kFailureText, 42),
            "http://player/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=my%20id"
            "&ERR=%EC%A0%84%EC%86%A1%EC%9D%B4%20%EC%8B%A4%ED%8C%A8%EB%90%98%EC%97%88%EC%8A%B5"
            "%EB%8B%88%EB%8B%A4.&tm=42");
  EXPECT_EQ(FailureReportUrl("http://player", "id", "", 7),
            "http://player/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=id&ERR=&tm=7");
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "가";
  std::string fifty;
  for (int i = 0; i < 50; ++i) fifty += "%EA%B0%80";
  EXPECT_EQ(FailureReportUrl("", "u", longText, 1),
            "/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=u&ERR=" + fifty + "&tm=1");
  EXPECT_EQ(MemoBoardUrl("http://web", "P&1", 99),
            "http://web/Player/KivoMemoLinker.aspx?ProgCode=P%261&tm=99");
  // The log line is a fixed label followed by the raw answer.
  EXPECT_EQ(AnswerLogLine("OK$RETURN|1"), "admin.. 방명록 쓰기 결과 : OK$RETURN|1");
}

}  // namespace
}  // namespace story
