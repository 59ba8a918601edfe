/*
 * Drives a WebPageWindow against the shared studio server and checks what its page commands,
 * navigations and script calls do. Each test builds an Owner window as the parent and a Window
 * child inside it. Window records its log lines, drag requests and the DocumentComplete and
 * PageCommandHandled signals; Owner records commands, lower-pane modes and other messages. A test
 * makes something happen, waits with WaitFor until a recorded counter moves, then compares the
 * recorded effects with the studio's PageCalls.log, read by Calls and cut by NewCalls to the
 * entries after m_callsBefore.
 */
#include "WebPageWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>

#include "OpenedAddresses.h"
#include "PageTestApp.h"
#include "StudioSuite.h"

namespace {

using namespace std::chrono_literals;

// The owner a page's commands speak to: records what reaches it.
class Owner : public platform::WindowBase, public web::WebPageOwner {
 public:
  // Returns itself, so anything the page sends to its owner window lands in this object's own
  // OnCommand and OnMessage.
  platform::WindowBase& OwnerWindow() override { return *this; }
  void SetLowerPaneMode(int mode) override { modes.push_back(mode); }
  // The returned programme supplies the arguments checked in the HOME, HOMEPAGE and PRGID rows of
  // the table test.
  Programme CurrentProgramme() const override { return programme; }

  // Command ids, in the order OnCommand received them.
  std::vector<uint32_t> commands;
  // Every message except command and timer messages, with its wParam; the ViewRadio mode and
  // pending-call checks read this.
  std::vector<std::pair<uint32_t, platform::WParam>> messages;
  std::vector<int> modes;
  // The id, the title and homeUrl; homeUrl is the expected argument for HOME calls, and all three
  // plus "0" are the expected PRGID arguments.
  Programme programme{"P0421", "아침의 창", "http://127.0.0.1/radio/morning"};

 protected:
  // Leaves out command messages, which OnCommand records, and timer messages, so the exact-size
  // checks on messages see only what the page caused. Every message is still passed on to
  // WindowBase::OnMessage.
  platform::LResult OnMessage(uint32_t message, platform::WParam wParam,
                              platform::LParam lParam) override {
    if (message != platform::kWmCommand && message != platform::kWmTimer)
      messages.emplace_back(message, wParam);
    return platform::WindowBase::OnMessage(message, wParam, lParam);
  }
  // Returns true, marking each recorded command as handled.
  bool OnCommand(uint32_t commandId) override {
    commands.push_back(commandId);
    return true;
  }
};

// A test window that keeps the log callback's lines, counts DocumentComplete and
// PageCommandHandled signals, and replaces StartDrag so that no real drag begins.
class Window : public web::WebPageWindow {
 public:
  explicit Window(QWidget* parent)
      : web::WebPageWindow(parent, [this](const std::string& line) { log.push_back(line); }) {
    // documents counts completions and lastDocument keeps the latest address. Together they let a
    // wait tell a new completion of a given address apart from an older one.
    connect(this, &WebPageWindow::DocumentComplete, this, [this](const QString& url) {
      ++documents;
      lastDocument = url.toStdString();
    });
    connect(this, &WebPageWindow::PageCommandHandled, this, [this] { ++commandsHandled; });
  }
  std::vector<std::string> log;
  std::vector<QWidget*> drags;
  int documents = 0;
  int commandsHandled = 0;
  std::string lastDocument;

 protected:
  // Records the widget the drag would start from; the tests expect it to be the owner.
  void StartDrag(QWidget* window) override { drags.push_back(window); }
};

class WebPageWindowTest : public StudioSuite<> {
 protected:
  void SetUp() override {
    StudioSuite::SetUp();
    PageTestApp::Make("web_pages_test");
    m_owner = std::make_unique<Owner>();
    m_owner->resize(300, 200);
    // The Window is a child of the owner. Resetting m_owner in TearDown deletes it with its
    // parent, so m_window is never deleted on its own.
    m_window = new Window(m_owner.get());
    m_window->resize(300, 200);
    m_owner->show();
    // The log file may already hold entries from earlier tests that share the studio, so only the
    // lines after this count belong to this test.
    m_callsBefore = Calls().size();
  }
  void TearDown() override {
    // The windows go before the studio's switches are reset, so no page of theirs is still loading
    // under the restored switches.
    m_owner.reset();
    StudioSuite::TearDown();
  }

  std::string Url(const std::string& path) const { return s_studio->BaseUrl() + path; }

  // Opens the window on `path` and waits until the page has completed.
  void OpenOn(const std::string& path) {
    m_window->SetPageUrl(Url(path));
    m_window->Open();
    // documents starts at 0 here, so the first completion of any address ends the wait.
    ASSERT_TRUE(WaitFor([this] { return m_window->documents > 0; })) << path;
  }
  // Waits for a completion that is both newer and of the requested address. For example, with
  // before = 3 the wait needs documents >= 4 and lastDocument == Url(path), so a late completion
  // of the previous page does not count.
  void Navigate(const std::string& path, bool force = false) {
    const int before = m_window->documents;
    m_window->NavigateTo(Url(path), force);
    ASSERT_TRUE(WaitFor([&] {
      return m_window->documents > before && m_window->lastDocument == Url(path);
    })) << path;
  }

  // Makes the page's own script navigate to `address` and waits for the command check.
  void PageNavigatesTo(const std::string& address) {
    const int before = m_window->commandsHandled;
    // The address is encoded as a one-element JSON array and read back with [0], so quotes,
    // backslashes and very long addresses still form a valid script literal. For example,
    // EVENT:DRAG becomes ["EVENT:DRAG"][0].
    const QByteArray json =
        QJsonDocument(QJsonArray{QString::fromStdString(address)}).toJson(QJsonDocument::Compact);
    m_window->PagePaneView()->page()->runJavaScript("location.href = " + QString::fromUtf8(json) +
                                                    "[0];");
    // Waits on commandsHandled rather than documents, because a command address leaves the page
    // where it is and completes no new document.
    ASSERT_TRUE(WaitFor([&] { return m_window->commandsHandled > before; })) << address;
  }

  // Runs a script in the page and returns its result as text.
  std::string Evaluate(const QString& script) {
    return RunInPage(*m_window->PagePaneView()->page(), script);
  }

  // Every call the studio's pages recorded: (function, arguments).
  std::vector<std::pair<std::string, std::vector<std::string>>> Calls() const {
    // Each log line is a JSON object with "function" and "args". A missing file gives an empty
    // list, and a line that does not parse gives an entry with an empty name and no arguments.
    std::vector<std::pair<std::string, std::vector<std::string>>> calls;
    std::ifstream in(s_studio->Dir() / "PageCalls.log");
    for (std::string line; std::getline(in, line);) {
      const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      std::vector<std::string> args;
      for (const auto& arg : entry["args"].toArray()) args.push_back(arg.toString().toStdString());
      calls.emplace_back(entry["function"].toString().toStdString(), args);
    }
    return calls;
  }
  std::vector<std::pair<std::string, std::vector<std::string>>> NewCalls() const {
    auto calls = Calls();
    // Drops the first m_callsBefore entries; SetUp sets that count, and the table test resets it
    // for each row.
    calls.erase(calls.begin(), calls.begin() + static_cast<long>(m_callsBefore));
    return calls;
  }

  std::unique_ptr<Owner> m_owner;
  Window* m_window = nullptr;
  size_t m_callsBefore = 0;
};

// Each row gives an address and what it must produce: drag requests, owner commands, lower-pane
// modes, ViewRadio mode wParams, and at most one page function call with its arguments. Case
// matters differently between rows: "event:drag" still drags, while "EVENT:home:x" calls nothing.
TEST_F(WebPageWindowTest, PageCommandsReachTheOwnerAsTheTableSays) {
  m_window->SetOwner(m_owner.get());
  OpenOn("/test/pages/commands.html");
  const std::string home = m_owner->programme.homeUrl;
  using Strings = std::vector<std::string>;
  struct Case {
    const char* address;
    size_t drags;
    std::vector<uint32_t> commands;
    std::vector<int> modes;
    std::vector<platform::WParam> viewRadio;
    const char* function;
    Strings arguments;
  } const cases[] = {
      {"EVENT:DRAG", 1, {}, {}, {}, nullptr, {}},
      {"event:drag", 1, {}, {}, {}, nullptr, {}},
      {"EVENT:HOME:goHome", 0, {}, {}, {}, "goHome", {home}},
      {"EVENT:HOMEPAGE:x", 0, {}, {}, {}, "x", {home}},
      {"EVENT:home:x", 0, {}, {}, {}, nullptr, {}},
      // "EVENT" alone is a relative address to a page; the command table test covers it.
      {"EVENT:", 0, {}, {}, {}, nullptr, {}},
      {"EVENT:EXIT", 0, {}, {}, {}, nullptr, {}},
      {"EVENT:VIEWRADIO", 0, {1017}, {}, {}, nullptr, {}},
      {"EVENT:VIEWRADIO_ON", 0, {}, {}, {1}, nullptr, {}},
      {"EVENT:VIEWRADIO_OFF", 0, {}, {}, {0}, nullptr, {}},
      {"EVENT:VIEWRADIO_BBSON", 0, {}, {}, {2}, nullptr, {}},
      {"EVENT:MUSICTAB", 0, {1019}, {1}, {}, nullptr, {}},
      {"EVENT:EDITTAB", 0, {1019}, {0}, {}, nullptr, {}},
      {"EVENT:PRGID:showProgram", 0, {}, {}, {}, "showProgram", {"P0421", "아침의 창", home, "0"}},
  };
  // Every recorder and the call count are reset per row, so each row is checked on its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    m_window->drags.clear();
    m_owner->commands.clear();
    m_owner->modes.clear();
    m_owner->messages.clear();
    m_callsBefore = Calls().size();
    const size_t logBefore = m_window->log.size();
    PageNavigatesTo(c.address);
    // Posted commands arrive with the next events; a late one would still be counted here.
    WaitFor([&] { return m_owner->commands.size() >= c.commands.size(); }, 10s);
    EXPECT_EQ(m_window->drags.size(), c.drags);
    // Each drag must start from the owner window, not from the page window itself.
    for (QWidget* dragged : m_window->drags) EXPECT_EQ(dragged, m_owner.get());
    EXPECT_EQ(m_owner->commands, c.commands);
    EXPECT_EQ(m_owner->modes, c.modes);
    std::vector<platform::WParam> viewRadio;
    // Only kMsgViewRadioMode messages are collected, so other messages reaching the owner do not
    // affect this row.
    for (const auto& [message, wParam] : m_owner->messages)
      if (message == web::WebPageWindow::kMsgViewRadioMode) viewRadio.push_back(wParam);
    EXPECT_EQ(viewRadio, c.viewRadio);
    const auto calls = NewCalls();
    if (c.function) {
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].first, c.function);
      EXPECT_EQ(calls[0].second, c.arguments);
    } else {
      EXPECT_TRUE(calls.empty());
    }
    // The address is logged, and the page stays where it was.
    ASSERT_GT(m_window->log.size(), logBefore);
    // The first line logged after the navigation is compared in upper case, so only its letters,
    // not their case, must match the address.
    EXPECT_EQ(QString::fromStdString(m_window->log[logBefore]).toUpper().toStdString(),
              QString(c.address).toUpper().toStdString());
    // The title is still "commands", which shows the command address did not replace the page.
    EXPECT_EQ(Evaluate("document.title"), "commands");
  }
}

// No SetOwner here. Of the five addresses, only DRAG reaches the parent, as one drag request, and
// VIEWRADIO_BBSON reaches it as one ViewRadio mode message with wParam 2. MUSICTAB, VIEWRADIO and
// HOME:goHome produce no command, mode or page call.
TEST_F(WebPageWindowTest, WithoutAnOwnerOnlyDragAndViewRadioModeReachTheParent) {
  OpenOn("/test/pages/commands.html");
  for (const char* address : {"EVENT:MUSICTAB", "EVENT:VIEWRADIO", "EVENT:HOME:goHome",
                              "EVENT:DRAG", "EVENT:VIEWRADIO_BBSON"})
    PageNavigatesTo(address);
  // A predicate that is always false makes WaitFor a plain 300 ms wait while events run.
  WaitFor([] { return false; }, 300ms);  // let any wrongly posted command arrive
  EXPECT_TRUE(m_owner->commands.empty());
  EXPECT_TRUE(m_owner->modes.empty());
  EXPECT_TRUE(NewCalls().empty());
  ASSERT_EQ(m_window->drags.size(), 1u);
  EXPECT_EQ(m_window->drags[0], m_owner.get());
  ASSERT_EQ(m_owner->messages.size(), 1u);
  EXPECT_EQ(m_owner->messages[0],
            std::make_pair(web::WebPageWindow::kMsgViewRadioMode, platform::WParam{2}));
}

TEST_F(WebPageWindowTest, LinksClickedInThePageAreCheckedLikeScriptNavigations) {
  m_window->SetOwner(m_owner.get());
  OpenOn("/test/pages/commands.html");
  const int before = m_window->commandsHandled;
  // A real click on the link to EVENT:VIEWRADIO (the eighth link).
  Evaluate("document.querySelector(\"a[href='EVENT:VIEWRADIO']\").click(); 'clicked'");
  // The wait is on the owner's commands because a click goes through the engine's own navigation
  // path, not runJavaScript.
  ASSERT_TRUE(WaitFor([&] { return !m_owner->commands.empty(); }));
  EXPECT_EQ(m_owner->commands, std::vector<uint32_t>{1017});
  EXPECT_GT(m_window->commandsHandled, before);
}

TEST_F(WebPageWindowTest, ACommandLongerThan64KiBIsIgnored) {
  m_window->SetOwner(m_owner.get());
  OpenOn("/test/pages/commands.html");
  // 70 * 1024 = 71,680 'g' characters plus the 11-character prefix make 71,691 characters, which
  // is more than 65,536.
  PageNavigatesTo("EVENT:HOME:" + std::string(70 * 1024, 'g'));
  EXPECT_TRUE(NewCalls().empty());
  ASSERT_FALSE(m_window->log.empty());
  // The last log line is under 200 characters, so an address this long is not logged in full.
  EXPECT_LT(m_window->log.back().size(), 200u);
  EXPECT_EQ(Evaluate("document.title"), "commands");
}

TEST_F(WebPageWindowTest, PageFunctionsGetTheirArgumentsByteExact) {
  OpenOn("/test/pages/commands.html");
  // The strings cover quotes, backslashes, a closing script tag, surrogate pairs, CR/LF and tab,
  // U+2028 and U+2029, and template-literal syntax; each must reach the page function unchanged.
  const std::vector<std::string> hostile = {
      "it's \"quoted\"", "back\\slash\\",    "</script><script>alert(1)</script>",
      "😀 𝄞 non-BMP",     "줄\n바꿈\r\n\t탭", "\u2028\u2029 ${x} `tpl`"};
  ASSERT_TRUE(m_window->CallPageFunction("echo", hostile));
  const auto calls = NewCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "echo");
  EXPECT_EQ(calls[0].second, hostile);
}

TEST_F(WebPageWindowTest, CallsDropEmptyPlaceholdersAndFailWithoutAFunction) {
  // No page yet: nothing to call.
  EXPECT_FALSE(m_window->CallPageFunction("f", {"a"}));
  OpenOn("/test/pages/commands.html");
  // "$empty$" is dropped from the arguments, so f receives "a" and "c" only.
  EXPECT_TRUE(m_window->CallPageFunction("f", {"a", "$empty$", "c"}));
  EXPECT_FALSE(m_window->CallPageFunction("noSuchFunction", {"a"}));
  EXPECT_FALSE(m_window->CallPageFunction("notAFunction"));
  EXPECT_FALSE(m_window->CallPageFunction("fails"));
  EXPECT_FALSE(m_window->LoginOpen("http://127.0.0.1/x", false));  // not the opener page
  // Only the call to f is recorded; the failing calls and the refused LoginOpen add no entries.
  const auto calls = NewCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].second, (std::vector<std::string>{"a", "c"}));
}

TEST_F(WebPageWindowTest, NavigateToTheCurrentAddressNeedsForceAndLoadHtmlAlwaysReloads) {
  OpenOn("/test/pages/commands.html");
  // Counts the studio's requests for the page, so each check shows whether a navigation really
  // reached the server.
  const auto requests = [] { return s_studio->RequestsFor("/test/pages/commands.html").size(); };
  const size_t loaded = requests();
  // Without force, the current address is not loaded again; the 500 ms wait gives a wrong load
  // time to show up.
  m_window->NavigateTo(Url("/test/pages/commands.html"), false);
  WaitFor([] { return false; }, 500ms);
  EXPECT_EQ(requests(), loaded);
  Navigate("/test/pages/commands.html", true);
  EXPECT_EQ(requests(), loaded + 1);
  // With force reload switched on, even a non-forced navigation to the same address loads it
  // again.
  m_window->SetForceReload(true);
  Navigate("/test/pages/commands.html");
  EXPECT_EQ(requests(), loaded + 2);

  // Each round loads new HTML. The first wait sees a new completion; the second checks the text
  // itself for up to 20 s, since the completion alone does not prove the new content is what the
  // script reads.
  for (int round = 0; round < 2; ++round) {
    const int before = m_window->documents;
    m_window->LoadHtml("<p id='w'>써넣은 글 " + std::to_string(round) + "</p>");
    ASSERT_TRUE(WaitFor([&] { return m_window->documents > before; }));
    ASSERT_TRUE(WaitFor(
        [&] {
          return Evaluate("(document.getElementById('w') || {}).textContent || ''") ==
                 "써넣은 글 " + std::to_string(round);
        },
        20s));
  }
  // After LoadHtml the window reports about:blank as its address.
  EXPECT_EQ(m_window->CurrentUrl(), "about:blank");
}

TEST_F(WebPageWindowTest, PendingCallRunsAfterEveryDocumentAndTellsTheNotifyWindow) {
  Owner notify;
  m_window->SetNotifyWindow(&notify);
  // "$empty$" is dropped, so each run calls mark("on load").
  m_window->SetPendingCall(web::PageCall("mark", {"$empty$", "on load"}));
  OpenOn("/test/pages/commands.html");
  Navigate("/test/pages/commands.html?n=2");
  // One notice per completed document: the first open and the ?n=2 navigation.
  ASSERT_TRUE(WaitFor([&] { return notify.messages.size() >= 2; }));
  for (const auto& message : notify.messages)
    EXPECT_EQ(message, std::make_pair(web::WebPageWindow::kMsgPendingCallRan, platform::WParam{1}));
  auto calls = NewCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], (std::pair<std::string, std::vector<std::string>>{"mark", {"on load"}}));

  // A call the page cannot answer is reported as failed, and still repeated.
  notify.messages.clear();
  m_window->SetPendingCall(web::PageCall("noSuchFunction", {}));
  Navigate("/test/pages/commands.html?n=3");
  ASSERT_TRUE(WaitFor([&] { return !notify.messages.empty(); }));
  // A call the page cannot answer is reported with wParam 0.
  EXPECT_EQ(notify.messages[0].second, 0u);
  // Cleared: nothing more.
  m_window->SetPendingCall({});
  notify.messages.clear();
  Navigate("/test/pages/commands.html?n=4");
  WaitFor([] { return false; }, 300ms);
  EXPECT_TRUE(notify.messages.empty());
}

TEST_F(WebPageWindowTest, PlainWebNavigationsAreLoggedPerFrame) {
  OpenOn("/test/pages/commands.html");
  const std::string url = Url("/test/pages/commands.html?n=7");
  Navigate("/test/pages/commands.html?n=7");
  // FrameLog is keyed by frame name; the main frame's key is the empty string, and it holds the
  // latest address.
  ASSERT_EQ(m_window->FrameLog().count(""), 1u);
  EXPECT_EQ(m_window->FrameLog().at("").address, url);
  // The navigation log line has the form "OnBeforeNavigate2Webpage : <address> 0" followed by
  // three spaces.
  EXPECT_NE(std::find(m_window->log.begin(), m_window->log.end(),
                      "OnBeforeNavigate2Webpage : " + url + " 0   "),
            m_window->log.end());
}

TEST_F(WebPageWindowTest, CoverShowsUntilTheRealPageHasLoaded) {
  m_window->SetCoverUrl(Url("/player/PlayerLink.asp?type=cover"));
  OpenOn("/test/pages/commands.html");
  // The cover address is cleared once the real page has loaded. The page view is then the visible
  // pane and fills the window, and the cover was requested exactly once.
  ASSERT_TRUE(WaitFor([&] { return m_window->CoverUrl().empty(); }));
  EXPECT_EQ(m_window->VisiblePane(), m_window->PagePaneView());
  EXPECT_EQ(m_window->VisiblePane()->geometry(), m_window->rect());
  EXPECT_EQ(s_studio->RequestsFor("/player/PlayerLink.asp").size(), 1u);
}

TEST_F(WebPageWindowTest, PagesThatFailOrMisbehaveLeaveTheWindowUsable) {
  OpenOn("/test/pages/commands.html");
  // A server that is not there: the last content stays, no error page.
  m_window->NavigateTo("http://127.0.0.1:" + std::to_string(UnusedPort()) + "/gone.html", false);
  WaitFor([] { return false; }, 2s);
  EXPECT_EQ(Evaluate("document.title"), "commands");

  // Garbage, a server that never answers, a page that navigates forever: calls still come
  // back, and the window goes on to a good page afterwards.
  s_studio->Switch("/test/text", "garbage");
  m_window->NavigateTo(Url("/test/text?bytes=4000"), false);
  WaitFor([] { return false; }, 1s);
  s_studio->Switch("/player/PlayerLink.asp", "silent");
  m_window->NavigateTo(Url("/player/PlayerLink.asp?type=silent"), false);
  WaitFor([] { return false; }, 1s);
  EXPECT_FALSE(m_window->CallPageFunction("noSuchFunction"));
  m_window->NavigateTo(Url("/test/pages/loop.html"), false);
  // More than five requests show the page keeps navigating on its own while the call below is
  // made.
  ASSERT_TRUE(WaitFor([] { return s_studio->RequestsFor("/test/pages/loop.html").size() > 5; }));
  EXPECT_FALSE(m_window->CallPageFunction("noSuchFunction"));
  // The looping page's own next step, started in the same moment, may take the place of our
  // navigation in the engine; asked again, the window must reach the good page.
  const std::string after = Url("/test/pages/commands.html?n=after");
  bool arrived = false;
  // Up to three attempts, each given 20 s, to arrive at the good page.
  for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
    const int before = m_window->documents;
    m_window->NavigateTo(after, false);
    arrived = WaitFor(
        [&] { return m_window->documents > before && m_window->lastDocument == after; }, 20s);
  }
  ASSERT_TRUE(arrived) << "three navigations away from the looping page never arrived";
  EXPECT_EQ(Evaluate("document.title"), "commands");
}

TEST_F(WebPageWindowTest, NewWindowsGoToTheDesktopOnlyForWebAddresses) {
  // Collects the addresses handed to the desktop to open.
  OpenedAddresses opened;
  OpenOn("/player/winopener.html");
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "tivel://exit",
                              "http://127.0.0.1/player/star.html"})
    EXPECT_TRUE(m_window->LoginOpen(address, false)) << address;
  EXPECT_TRUE(m_window->LoginOpen("https://127.0.0.1/popup.html", true));
  ASSERT_TRUE(WaitFor([&] { return opened.urls.size() >= 2; }));
  // An extra 500 ms, so an address that should not open still has time to show up.
  WaitFor([] { return false; }, 500ms);
  EXPECT_EQ(opened.urls, (std::vector<std::string>{"http://127.0.0.1/player/star.html",
                                                   "https://127.0.0.1/popup.html"}));
  const auto calls = NewCalls();
  // Five page calls for the five LoginOpen calls; the last, opened as a popup, goes to
  // LoginOpenPopup.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4], (std::pair<std::string, std::vector<std::string>>{
                          "LoginOpenPopup", {"https://127.0.0.1/popup.html"}}));
}

}  // namespace
