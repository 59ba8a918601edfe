// The story box's post through the player's post pane (the real WebRequestBrowser) to the
// local studio, which decodes and records what it got, and its answers read back.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "FetchWebText.h"
#include "StoryBox.h"
#include "StudioSuite.h"
#include "WebRequestBrowser.h"

namespace story {
namespace {

// The machine key every box in these tests returns; the studio's record must carry it back
// unchanged as "sKey".
constexpr char kMachineKey[] = "00:11:22:33:44:55";
constexpr char kThanks[] = "사연이 전달되었습니다. 감사합니다.";

class StoryPostTest : public StudioSuite<> {
 protected:
  // ForgetLastPostBody is static, so it clears what WebRequestBrowser keeps across instances
  // before each test, not just in one pane.
  void SetUp() override {
    StudioSuite::SetUp();
    WebRequestBrowser::ForgetLastPostBody();
  }

  StoryContext Context() const {
    // Each field holds characters that mean something in a query string or URL (space, &, =, +, #,
    // ?), so any field posted without encoding comes back wrong in the round-trip test.
    return {s_studio->BaseUrl(), "demo id&x=1", "p+w=d#", "P&1", "http://home.test/?a=1&b=2#top"};
  }

  // What the player does: the post through its pane, then the answer read (message 1112).
  AnswerEffects PostAndRead(StoryBox& box, const std::string& text) {
    // An empty result from SendStory means nothing was posted; the helper then returns default
    // effects, so the test goes on with the failed expectation recorded.
    const auto post = box.SendStory(text, Context(), 1234);
    EXPECT_TRUE(post);
    if (!post) return {};
    WebRequestBrowser pane([] {});
    // The box's URL and body go through the pane under its control id, and the studio's reply text
    // is handed to ReadAnswer for decoding into effects.
    EXPECT_TRUE(
        pane.Request(post->url, {}, false, nullptr, post->body, "", WebRequestBrowser::kControlId));
    return box.ReadAnswer(pane.ReadReplyText(300));
  }

  // The last record of Stories.log.
  static QJsonObject LastStory() {
    // Only the final line is kept, so each post must append exactly one JSON line; an empty log
    // yields an empty object.
    std::istringstream log(ReadWholeFile(s_studio->Dir() / "Stories.log"));
    std::string last;
    for (std::string line; std::getline(log, line);) last = line;
    return QJsonDocument::fromJson(QByteArray::fromStdString(last)).object();
  }
};

TEST_F(StoryPostTest, TheStudioReadsTheStoryAndEveryFieldBackExactly) {
  StoryBox box([] { return std::string(kMachineKey); });
  // The story mixes &, a field-like "sID=", +, =, #, % and a non-ASCII character, so any step that
  // skips encoding reads it back differently.
  const std::string story = "a&sID=x+y=z#%한";
  const AnswerEffects effects = PostAndRead(box, story);
  EXPECT_EQ(effects.boxText, std::string(kThanks));
  EXPECT_FALSE(effects.failureReportText);
  // After the studio's thanks the box keeps no sent text, unlike the failure test below, where the
  // story comes back on focus.
  EXPECT_EQ(box.LastSentText(), "");

  const QJsonObject record = LastStory();
  // The studio marks a record it could not decode with "refused" and gives its reason, which is
  // printed here.
  ASSERT_FALSE(record.contains("refused")) << record["refused"].toString().toStdString();
  const StoryContext context = Context();
  const std::pair<const char*, std::string> fields[] = {
      {"sKey", kMachineKey},           {"sID", context.id}, {"sPW", context.pw},
      {"sPrgID", context.programmeId}, {"TEXT", story},     {"sHUrl", context.programmeHomeUrl},
  };
  for (const auto& [name, value] : fields) {
    SCOPED_TRACE(name);
    EXPECT_EQ(record[name].toString().toStdString(), value);
  }
  // Six keys exactly: no field beyond the six listed was posted.
  EXPECT_EQ(record.size(), 6);
}

TEST_F(StoryPostTest, TheStudiosAnswersReachTheBox) {
  const std::string base = s_studio->BaseUrl();
  const std::string failure = kFailureText;
  struct Case {
    const char* mode;
    std::optional<std::string> boxText;
    std::vector<std::string> opened;
    std::optional<std::string> report;
  };
  // An empty report ("return-0") differs from no report at all; the popup address carries the
  // programme id P&1 encoded as P%261, and the last three modes all set the failure text as both
  // box text and report.
  const Case cases[] = {
      {"normal", kThanks, {}, {}},
      {"return-1", {}, {}, {}},
      {"return-0", {}, {}, ""},
      {"popup", {}, {base + "/Player/KivoMemoLinker.aspx?ProgCode=P%261"}, {}},
      {"popup-once", {}, {base + "/UserNote/RetrieveUserNoteList.aspx"}, {}},
      {"unsafe-popup", {}, {}, {}},
      {"unknown-key", "사연 잘 받았습니다", {}, {}},
      {"not-ok", failure, {}, failure},
      {"garbage", failure, {}, failure},
      {"empty", failure, {}, failure},
  };
  // n numbers the stories so each case posts a different text.
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    s_studio->Switch(kPostPath, c.mode);
    // A new box for each case, so nothing sent or kept in an earlier case reaches this one.
    StoryBox box([] { return std::string(kMachineKey); });
    const AnswerEffects effects = PostAndRead(box, "story " + std::to_string(++n));
    EXPECT_EQ(effects.boxText, c.boxText);
    EXPECT_EQ(effects.openAddresses, c.opened);
    EXPECT_EQ(effects.failureReportText, c.report);
  }
}

TEST_F(StoryPostTest, TheFailureReportAndTheMemoBoardReachTheStudio) {
  s_studio->Switch(kPostPath, "not-ok");
  StoryBox box([] { return std::string(kMachineKey); });
  const AnswerEffects effects = PostAndRead(box, "failing story");
  // The "not-ok" answer must produce a report, or the rest of the test has nothing to send.
  ASSERT_TRUE(effects.failureReportText);
  // The player's text fetch, as it sends the report.
  std::string ignored;
  // The user "demo", the report text and the time 77 must appear in the studio's log line as UID,
  // the percent-encoded ERR and tm.
  FetchWebText(FailureReportUrl(s_studio->BaseUrl(), "demo", *effects.failureReportText, 77),
               ignored, 1024, [] {});
  EXPECT_EQ(ReadWholeFile(s_studio->Dir() / "ErrorLog.log"),
            "GET /player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=demo&ERR=%EC%A0%84%EC%86%A1%EC"
            "%9D%B4%20%EC%8B%A4%ED%8C%A8%EB%90%98%EC%97%88%EC%8A%B5%EB%8B%88%EB%8B%A4.&tm=77\n");
  // The story is still there for the next focus.
  EXPECT_EQ(box.OnFocusGained(kFailureText), "failing story");

  WebRequestBrowser pane([] {});
  // The reply names the programme as P&1 again, so the & survived MemoBoardUrl's encoding and the
  // studio's decoding.
  ASSERT_TRUE(pane.Request(MemoBoardUrl(s_studio->BaseUrl(), "P&1", 5), {}, false, nullptr, "", "",
                           WebRequestBrowser::kControlId));
  EXPECT_EQ(pane.ReadReplyText(300), "Memo board of programme P&1");
}

}  // namespace
}  // namespace story
