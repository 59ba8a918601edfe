/*
 * Checks how WebRequestBrowser sends requests and reads replies, using the studio server. Each
 * test makes a browser whose MessagePump counts its runs in m_pumps, sends a GET or POST through
 * Request, and reads with ReadReplyText(ticks). The pump count shows how many rounds a wait took,
 * at two pumps per round. SetUp clears the remembered last POST body, which all browsers share, so
 * the duplicate-POST rule starts fresh in each test.
 */
#include "WebRequestBrowser.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <filesystem>

#include "StudioSuite.h"

namespace {

class WebRequestBrowserTest : public StudioSuite<> {
 protected:
  void SetUp() override {
    StudioSuite::SetUp();
    WebRequestBrowser::ForgetLastPostBody();
  }

  // An empty body makes the request a GET, as the echo reply's METHOD line shows. A non-empty body
  // in Post makes it a POST, and the agent may be empty.
  static bool Get(WebRequestBrowser& browser, const std::string& path) {
    return browser.Request(s_studio->BaseUrl() + path, {}, false, nullptr, "", "KIVO_ORVO",
                           WebRequestBrowser::kControlId);
  }
  static bool Post(WebRequestBrowser& browser, const std::string& path, const std::string& body,
                   const std::string& agent = "KIVO_ORVO") {
    return browser.Request(s_studio->BaseUrl() + path, {}, false, nullptr, body, agent,
                           WebRequestBrowser::kControlId);
  }

  int m_pumps = 0;
  // Counts every pump run; tests set m_pumps to 0 right before the read they measure.
  MessagePump m_pump = [this] { ++m_pumps; };
};

TEST_F(WebRequestBrowserTest, GetReadsThePlainTextReply) {
  WebRequestBrowser browser(m_pump);
  ASSERT_TRUE(Get(browser, "/test/echo"));
  const std::string reply = browser.ReadReplyText(60);
  // rfind(..., 0) == 0 is a starts-with check. The content type is empty for a GET.
  EXPECT_EQ(reply.rfind("METHOD GET\nCONTENT-TYPE \n", 0), 0u) << reply;
  EXPECT_EQ(browser.LastUrl(), s_studio->BaseUrl() + "/test/echo");
}

struct PostCase {
  const char* agent;
  std::string body;
};

TEST_F(WebRequestBrowserTest, PostSendsTheFormWithItsHeadersAndTheWholeBody) {
  const PostCase cases[] = {
      {"KIVO_ORVO", "ID=tester&MSG=%ED%95%9C+story"},
      {"", "ID=tester&MSG=no+agent"},
      {"KIVO_ORVO", "MSG=" + std::string(5000, 'x')},  // above the original 1023 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 40));
    WebRequestBrowser browser(m_pump);
    ASSERT_TRUE(Post(browser, "/test/echo", c.body, c.agent));
    const std::string reply = browser.ReadReplyText(60);
    EXPECT_NE(reply.find("METHOD POST\nCONTENT-TYPE application/x-www-form-urlencoded\n"),
              std::string::npos)
        << reply;
    const bool agentSent = reply.find("\nUSER-AGENT KIVO_ORVO\n") != std::string::npos;
    // The User-Agent line appears only when the agent is non-empty.
    EXPECT_EQ(agentSent, *c.agent != '\0');
    EXPECT_NE(reply.find("\nBODY " + c.body), std::string::npos);
    // Nothing may follow the body. For the third case, "MSG=" plus 5000 'x' is 5004 characters, so
    // the reply ends exactly at position of "\nBODY " + 6 + 5004.
    EXPECT_EQ(reply.size(), reply.find("\nBODY ") + 6 + c.body.size());
  }
}

TEST_F(WebRequestBrowserTest, AnIdenticalPostIsNeverSentTwiceInARowByAnyBrowser) {
  const std::string body = "ID=tester&MSG=twice";
  WebRequestBrowser first(m_pump);
  WebRequestBrowser second(m_pump);
  ASSERT_TRUE(Post(first, "/test/echo?n=1", body));
  EXPECT_NE(first.ReadReplyText(60), "");
  // The same body is refused by another browser too, since the remembered body is shared.
  EXPECT_FALSE(Post(second, "/test/echo?n=2", body));
  EXPECT_FALSE(Post(first, "/test/echo?n=3", body));
  // A GET in between is always sent, and the same form may follow it again.
  EXPECT_TRUE(Get(second, "/test/echo?n=4"));
  EXPECT_NE(second.ReadReplyText(60), "");
  ASSERT_TRUE(Post(second, "/test/echo?n=5", body));
  EXPECT_NE(second.ReadReplyText(60), "");

  std::vector<std::string> queries;
  for (const auto& line : s_studio->RequestsFor("/test/echo")) {
    const auto at = line.find("\"query\": \"n=");
    // 12 skips the text "query": "n= and one character is taken, the digit of n.
    if (at != std::string::npos) queries.push_back(line.substr(at + 12, 1));
  }
  // The studio saw only requests 1, 4 and 5; the refused POSTs were never sent.
  EXPECT_EQ(queries, (std::vector<std::string>{"1", "4", "5"}));
}

TEST_F(WebRequestBrowserTest, ACompletePageIsReturnedAfterOneRound) {
  WebRequestBrowser browser(m_pump);
  ASSERT_TRUE(Get(browser, "/test/text?bytes=20"));
  ASSERT_EQ(browser.ReadReplyText(60), StudioSampleText(20));
  // Reset so that only the second read's pumps are counted.
  m_pumps = 0;
  EXPECT_EQ(browser.ReadReplyText(60), StudioSampleText(20));
  // One round of 100 ms, pumped every 50 ms.
  EXPECT_EQ(m_pumps, 2);
}

// Tick counts of 1, 0 and -5 return nothing without pumping even once.
TEST_F(WebRequestBrowserTest, OneTickOrLessReadsNothing) {
  WebRequestBrowser browser(m_pump);
  ASSERT_TRUE(Get(browser, "/test/text?bytes=20"));
  ASSERT_NE(browser.ReadReplyText(60), "");
  m_pumps = 0;
  for (int ticks : {1, 0, -5}) {
    SCOPED_TRACE(ticks);
    EXPECT_EQ(browser.ReadReplyText(ticks), "");
  }
  EXPECT_EQ(m_pumps, 0);
}

TEST_F(WebRequestBrowserTest, NoCompletePageInTimeReadsNothingAfterEveryRound) {
  struct Case {
    const char* what;
    std::function<bool(WebRequestBrowser&)> request;
  };
  s_studio->Switch("/test/text", "silent");
  const Case cases[] = {
      {"blank page",
       [](WebRequestBrowser& b) {
         return b.Request("about:blank", {0, 0, 50, 50}, true, nullptr, "", "", 0xE900);
       }},
      {"silent server", [](WebRequestBrowser& b) { return Get(b, "/test/text?bytes=20"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WebRequestBrowser browser(m_pump);
    ASSERT_TRUE(c.request(browser));
    m_pumps = 0;
    // Three ticks give three rounds; since no complete page ever arrives, every round is spent.
    EXPECT_EQ(browser.ReadReplyText(3), "");
    EXPECT_EQ(m_pumps, 6) << "two pumps in each of the three rounds";
  }
}

// What the pump runs may close the window that owns the browser: the wait ends there.
TEST_F(WebRequestBrowserTest, ABrowserDestroyedByItsPumpEndsTheWait) {
  s_studio->Switch("/test/text", "silent");
  WebRequestBrowser* browser = nullptr;
  int pumps = 0;
  // The pump deletes the browser on its third run and clears the pointer; the read must stop
  // there, return nothing and pump no more.
  browser = new WebRequestBrowser([&] {
    if (++pumps == 3) {
      delete browser;
      browser = nullptr;
    }
  });
  ASSERT_TRUE(Get(*browser, "/test/text?bytes=20"));
  EXPECT_EQ(browser->ReadReplyText(60), "");
  EXPECT_EQ(browser, nullptr);
  EXPECT_EQ(pumps, 3);
}

// A request that failed can bring no page: the wait ends with the round that saw it fail
// instead of sitting out every round.
TEST_F(WebRequestBrowserTest, FailedRequestsReadNothingAndEndTheWait) {
  // A port nothing listens on, then 404 and 500 replies from the studio.
  const std::string urls[] = {
      "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/x",
      s_studio->BaseUrl() + "/test/status?code=404",
      s_studio->BaseUrl() + "/test/status?code=500",
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    WebRequestBrowser browser(m_pump);
    ASSERT_TRUE(browser.Request(url, {}, false, nullptr, "", "", 0xE900));
    m_pumps = 0;
    EXPECT_EQ(browser.ReadReplyText(600), "");
    // Under 1200 pumps means fewer than 600 rounds at two pumps each.
    EXPECT_LT(m_pumps, 1200) << "the wait sat out all 600 rounds";
  }
}

TEST_F(WebRequestBrowserTest, AnHtmlReplyReadsAsItsRenderedBodyText) {
  const std::string expected =
      "OK saved & sent\nTom <3 \"Jerry\" \xED\x8B\xB0\xED\x8B\xB0\n첫째\n둘째\na\tb";
  // The same rendered text is expected for both charsets, so the euc-kr reply comes out as UTF-8.
  // Entities are decoded and block elements become line breaks.
  for (const char* charset : {"utf-8", "euc-kr"}) {
    SCOPED_TRACE(charset);
    WebRequestBrowser browser(m_pump);
    ASSERT_TRUE(Get(browser, std::string("/test/html?charset=") + charset));
    EXPECT_EQ(browser.ReadReplyText(60), expected);
  }
}

TEST_F(WebRequestBrowserTest, ARequestNobodyReadsIsSentWhileTheEventLoopRuns) {
  int argc = 0;
  // A local QCoreApplication gives processEvents an event loop to run.
  QCoreApplication app(argc, nullptr);
  WebRequestBrowser browser(m_pump);
  // The request is never read here; the test checks only that it reaches the studio.
  ASSERT_TRUE(Get(browser, "/player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=tester"));

  const auto log = s_studio->Dir() / "ErrorLog.log";
  QElapsedTimer waited;
  waited.start();
  // The studio creates the file before it writes the line.
  while (!ReadWholeFile(log).ends_with('\n') && waited.elapsed() < 10'000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  // The loop above polls in 50 ms steps for up to 10,000 ms, until the log's line is complete.
  EXPECT_EQ(ReadWholeFile(log), "GET /player/ErrorLog/ErrorLog.asp?ERRNO=FFFF0010&UID=tester\n");
}

}  // namespace
