#include "FetchWebText.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryFile>
#include <QTimer>

#include "StudioSuite.h"

namespace {

class FetchWebTextTest : public StudioSuite<> {
 protected:
  struct Result {
    long bytes = 0;
    std::string text;
    int pumps = 0;
  };

  // Uses 1024-byte blocks and counts the pump calls, so each case can compare pumps with the
  // number of blocks.
  static Result Fetch(const std::string& url, const web::WebTimeouts& timeouts = {}) {
    Result result;
    result.bytes = FetchWebText(
        url, result.text, 1024, [&] { ++result.pumps; }, timeouts);
    return result;
  }
};

struct SizeCase {
  size_t bytes;
  int blocks;
};

TEST_F(FetchWebTextTest, ReadsTheWholeAnswerBlockByBlockWithAPumpAfterEveryBlock) {
  // Blocks are bytes divided by 1024, rounded up: 2500 gives 3, 1025 gives 2, 0 gives 0. These are
  // lower bounds only.
  const SizeCase cases[] = {{2500, 3}, {1024, 1}, {1025, 2}, {10, 1}, {0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    const auto result = Fetch(s_studio->BaseUrl() + "/test/text?bytes=" + std::to_string(c.bytes));
    EXPECT_EQ(result.bytes, static_cast<long>(c.bytes));
    EXPECT_EQ(result.text, StudioSampleText(c.bytes));
    // The waits for the network pump as well.
    EXPECT_GE(result.pumps, c.blocks);
  }
}

TEST_F(FetchWebTextTest, AppendsToTheCallersText) {
  std::string text = "before|";
  FetchWebText(s_studio->BaseUrl() + "/test/text?bytes=5", text, 1024, [] {});
  EXPECT_EQ(text, "before|" + StudioSampleText(5));
}

TEST_F(FetchWebTextTest, AZeroByteEndsOnlyItsOwnBlocksText) {
  // The byte count covers all 2500 bytes. A zero byte at offset 10 cuts the first block's text
  // there. The second block starts cleanly at offset 1024, so the text is sample[0,10) followed by
  // sample[1024,2500).
  const auto result = Fetch(s_studio->BaseUrl() + "/test/text?bytes=2500&nul=10");
  const std::string sample = StudioSampleText(2500);
  EXPECT_EQ(result.bytes, 2500);
  EXPECT_EQ(result.text, sample.substr(0, 10) + sample.substr(1024));
}

struct CharsetCase {
  const char* charset;
  std::string expected;
};

TEST_F(FetchWebTextTest, ConvertsKoreanAnswersToUtf8AndPassesOthers) {
  const std::string korean = "안녕하세요, 티벨 라디오입니다.\n오늘의 노래: 봄날\n";
  // EUC-KR and CP949 answers come out as UTF-8. UTF-8 answers and answers with no charset pass
  // through unchanged. The CP949 answer carries one more line than the others.
  const CharsetCase cases[] = {
      {"euc-kr", korean},
      {"cp949", korean + "똠방각하\n"},
      {"utf-8", korean},
      {"none", korean},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const auto result = Fetch(s_studio->BaseUrl() + "/test/korean?charset=" + c.charset);
    EXPECT_EQ(result.text, c.expected);
    EXPECT_GT(result.bytes, 0);
  }
}

TEST_F(FetchWebTextTest, ATruncatedAnswerGivesWhatArrived) {
  s_studio->Switch("/test/text", "truncated");
  const auto result = Fetch(s_studio->BaseUrl() + "/test/text?bytes=3000");
  // The cut-off answer gives half of what was asked: 3000 requested, 1500 received and returned as
  // text.
  EXPECT_EQ(result.bytes, 1500);
  EXPECT_EQ(result.text, StudioSampleText(1500));
}

TEST_F(FetchWebTextTest, AStalledAnswerEndsAtTheTimeOutWithWhatArrived) {
  s_studio->Switch("/test/text", "slow");
  const auto result =
      Fetch(s_studio->BaseUrl() + "/test/text?bytes=3000", {.connectMs = 10'000, .totalMs = 1200});
  EXPECT_GT(result.bytes, 0);
  EXPECT_LT(result.bytes, 3000);
  // Whatever arrived before the timeout must be an exact prefix of the sample text.
  EXPECT_EQ(result.text, StudioSampleText(static_cast<size_t>(result.bytes)));
}

TEST_F(FetchWebTextTest, ASilentServerGivesNothingAtTheTimeOutAndPumpsWhileItWaits) {
  s_studio->Switch("/test/text", "silent");
  const auto result =
      Fetch(s_studio->BaseUrl() + "/test/text?bytes=100", {.connectMs = 10'000, .totalMs = 800});
  // The silent server sends nothing, so the call returns 0 once the 800 ms total runs out.
  EXPECT_EQ(result.bytes, 0);
  EXPECT_EQ(result.text, "");
  // No block ever arrives, yet the wait rounds keep the windows served.
  EXPECT_GE(result.pumps, 2);
}

// The windows' events (here a timer) are served while the server holds the answer back,
// not only once a block has arrived.
TEST_F(FetchWebTextTest, EventsRunWhileTheServerIsSilentOrSlow) {
  int argc = 0;
  // The application is needed for the QTimer to fire, and DispatchPendingMessage, used as the
  // pump, serves its events.
  QCoreApplication app(argc, nullptr);
  for (const char* mode : {"silent", "slow"}) {
    SCOPED_TRACE(mode);
    s_studio->Switch("/test/text", mode);
    bool fetching = false;
    int ticksDuringFetch = 0;
    QTimer ticker;
    // Ticks count only while fetching is true, so events before and after the call do not help the
    // check pass.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksDuringFetch += fetching; });
    ticker.start(20);
    std::string text;
    fetching = true;
    // Slow: 64 bytes every 0.5 s, so not even the first 1024-byte block is whole in time.
    const long bytes = FetchWebText(s_studio->BaseUrl() + "/test/text?bytes=3000", text, 1024,
                                    DispatchPendingMessage, {.connectMs = 10'000, .totalMs = 1500});
    fetching = false;
    // No 1024-byte block completes, so the ticks can only have been served by the waits, not by
    // the after-block pump.
    EXPECT_LT(bytes, 1024);
    EXPECT_GE(ticksDuringFetch, 2);
  }
}

TEST_F(FetchWebTextTest, RefusedOrFailedRequestsGiveNothing) {
  // A refused port, a 500 status and an unknown path.
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/test/text",
      s_studio->BaseUrl() + "/test/status?code=500",
      s_studio->BaseUrl() + "/no/such/page",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    const auto result = Fetch(url);
    EXPECT_EQ(result.bytes, 0);
    EXPECT_EQ(result.text, "");
  }
}

// Addresses come from the broadcaster's answers: a local file must never be read as one.
TEST_F(FetchWebTextTest, OnlyTheWebAnswers) {
  QTemporaryFile local;
  ASSERT_TRUE(local.open());
  local.write("a local file");
  local.flush();
  const auto result = Fetch("file://" + local.fileName().toStdString());
  EXPECT_EQ(result.bytes, 0);
  EXPECT_EQ(result.text, "");
}

TEST_F(FetchWebTextTest, SendsTheAgent) {
  Fetch(s_studio->BaseUrl() + "/test/echo");
  const auto requests = s_studio->RequestsFor("/test/echo");
  ASSERT_FALSE(requests.empty());
  // The echo path's record names user_agent, so the agent string is searched for in the last
  // request's text.
  EXPECT_NE(requests.back().find("\"user_agent\": \"KIVO_ORVO\""), std::string::npos);
}

}  // namespace
