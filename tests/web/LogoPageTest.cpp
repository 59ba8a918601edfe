/*
 * Loads Logo/Logo.html from the program folder into a WebPageWindow in the real web engine. Each
 * test then reads what was rendered through kReadShown and compares it with the channel,
 * programme, skin and play state the page was given. Open builds the address with LogoPageAddress
 * and waits for DocumentComplete. CallPageFunction then drives fChangeChannel and PlayStatus
 * inside that same page. kHostileTexts pass markup, script and unusual characters through both the
 * address and the calls. The checks require them to come out as plain text: the element count
 * stays the same and window.injected is never set.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PageTestApp.h"
#include "ProgrammePanes.h"
#include "WebPageWindow.h"

// The logo page shipped in the program folder, in the real web engine: what it shows of its
// address and of the player's calls, and that whatever text it is given stays text.
namespace {

using namespace std::chrono_literals;

// What the page shows, read from the rendered document.
struct Shown {
  // Taken from textContent of the elements with ids initial, name, programme and state, so markup
  // in them would show up as missing text, not as tags.
  std::string initial, name, programme, state;
  // True only when no element from the target up to the root has display none or visibility
  // hidden.
  bool programmeShown = false, visibleRadioShown = false, stateShown = false;
  bool dark = false;      // the page's surroundings are dark (a dark skin's look)
  bool animated = false;  // the on-air mark moves
  std::string discLook;   // the disc's painted background
  int elements = 0;       // element count of the document
  bool injected = false;  // a script of an argument ran
};

// Runs inside the page and returns one JSON string. dark means the root background's RGB average
// is below 128; for example rgb(20, 20, 40) averages 26.7, which is dark. animated needs both the
// state's ::before and the disc's ::after to run an animation. elements counts every tag in the
// document.
constexpr char kReadShown[] = R"JS((function () {
  var root = document.documentElement;
  function byId(id) { return document.getElementById(id); }
  function shown(id) {
    var e = byId(id);
    for (; e && e.nodeType === 1; e = e.parentNode) {
      var style = getComputedStyle(e);
      if (style.display === "none" || style.visibility === "hidden") return false;
    }
    return true;
  }
  var rgb = getComputedStyle(root).backgroundColor.match(/\d+/g).map(Number);
  var disc = document.querySelector(".disc");
  var mark = getComputedStyle(byId("state"), "::before").animationName;
  var ring = getComputedStyle(disc, "::after").animationName;
  return JSON.stringify({
    initial: byId("initial").textContent, name: byId("name").textContent,
    programme: byId("programme").textContent, state: byId("state").textContent,
    programmeShown: shown("programme"), visibleRadioShown: shown("visible"),
    stateShown: shown("state"), dark: (rgb[0] + rgb[1] + rgb[2]) / 3 < 128,
    animated: mark !== "none" && ring !== "none",
    discLook: getComputedStyle(disc).backgroundImage,
    elements: document.getElementsByTagName("*").length,
    injected: window.injected === true
  });
})())JS";

// Counts DocumentComplete signals so a test can wait for a load and later prove that calls caused
// no reload.
class Window : public web::WebPageWindow {
 public:
  // The lambda is connected with this as context, so it is dropped when the window is destroyed.
  explicit Window(QWidget* parent) : web::WebPageWindow(parent) {
    connect(this, &WebPageWindow::DocumentComplete, this, [this] { ++documents; });
  }
  int documents = 0;
};

class LogoPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PageTestApp::Make("logo_page_test");
    // The program folder must come from TIVEL_PROGRAM_DIR, which has to hold the copied
    // Logo/Logo.html.
    const char* folder = std::getenv("TIVEL_PROGRAM_DIR");
    ASSERT_NE(folder, nullptr);
    m_programFolder = folder;
    ASSERT_TRUE(std::filesystem::is_regular_file(m_programFolder / "Logo/Logo.html"))
        << "the build copies the page into the program folder";
    // The parent owns the window through Qt's parent-child deletion, so m_window is a plain
    // pointer and is freed with m_parent.
    m_parent = std::make_unique<QWidget>();
    m_parent->resize(240, 340);
    m_window = new Window(m_parent.get());
    // The built-in skin's logo pane (`imgWEB`, 164,40 - 237,147).
    m_window->setGeometry(164, 40, 73, 107);
    m_parent->show();
  }

  // Opens the page at the address the player builds and waits until it has loaded.
  void Open(ChannelIndex channel, const std::string& programId, int visibleRadio,
            const std::string& skinName) {
    m_window->SetPageUrl(LogoPageAddress(m_programFolder.string(), channel, programId, visibleRadio,
                                         skinName, 1234));
    m_window->Open();
    // Waits until at least one load has finished. Callers reset documents to 0 beforehand so an
    // earlier load cannot satisfy the wait.
    ASSERT_TRUE(WaitFor([this] { return m_window->documents > 0; }));
  }

  std::string Evaluate(const QString& script) {
    // Runs the script in the page and returns its result as a string, which Read parses as JSON.
    return RunInPage(*m_window->PagePaneView()->page(), script);
  }

  Shown Read() {
    // A key that is missing or of the wrong type reads as empty, false or 0, so a broken script
    // fails the comparisons rather than crashing the test.
    const QJsonObject o =
        QJsonDocument::fromJson(QByteArray::fromStdString(Evaluate(kReadShown))).object();
    Shown shown;
    shown.initial = o["initial"].toString().toStdString();
    shown.name = o["name"].toString().toStdString();
    shown.programme = o["programme"].toString().toStdString();
    shown.state = o["state"].toString().toStdString();
    shown.programmeShown = o["programmeShown"].toBool();
    shown.visibleRadioShown = o["visibleRadioShown"].toBool();
    shown.stateShown = o["stateShown"].toBool();
    shown.dark = o["dark"].toBool();
    shown.animated = o["animated"].toBool();
    shown.discLook = o["discLook"].toString().toStdString();
    shown.elements = o["elements"].toInt();
    shown.injected = o["injected"].toBool();
    return shown;
  }

  std::filesystem::path m_programFolder;
  std::unique_ptr<QWidget> m_parent;
  Window* m_window = nullptr;
};

// Texts that must arrive and be shown exactly as given, never read as markup or script.
const std::vector<std::string> kHostileTexts = {
    "it's \"quoted\" & <b>bold</b>",
    "</script><script>window.injected = true</script>",
    "<img src=x onerror=\"window.injected = true\">",
    "😀 𝄞 비BMP 밖의 글자",
    "back\\slash ${x} `tpl` %41%",
    "아침의 창 (재방송)",
};

// Channels 0, 1 and 2 give V/VEXA, T/TOLO and D/DUNA. "Midnight" and "midnight" are both dark,
// while a hostile skin name falls back to the light look. Hostile programme ids must show verbatim
// after passing through the address.
TEST_F(LogoPageTest, ShowsTheChannelAndProgrammeOfItsAddress) {
  struct Case {
    ChannelIndex channel;
    std::string programId;
    int visibleRadio;
    std::string skin;
    const char* initial;
    const char* name;
    bool dark;
  } const cases[] = {
      {0, "VXM02", 1, "White", "V", "VEXA", false},
      {1, "TLS04", 0, "White", "T", "TOLO", false},
      {2, "DNA02", 1, "Midnight", "D", "DUNA", true},
      {2, kHostileTexts[0], 0, "midnight", "D", "DUNA", true},
      {1, kHostileTexts[1], 0, kHostileTexts[1], "T", "TOLO", false},
      {0, kHostileTexts[3], 0, "White", "V", "VEXA", false},
      {0, kHostileTexts[4], 0, "White", "V", "VEXA", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.programId);
    // Reset so that Open waits for this case's own load, not the previous one.
    m_window->documents = 0;
    Open(c.channel, c.programId, c.visibleRadio, c.skin);
    const Shown shown = Read();
    EXPECT_EQ(shown.initial, c.initial);
    EXPECT_EQ(shown.name, c.name);
    EXPECT_EQ(shown.programme, c.programId);
    EXPECT_TRUE(shown.programmeShown);
    EXPECT_EQ(shown.visibleRadioShown, c.visibleRadio != 0);
    EXPECT_EQ(shown.dark, c.dark);
    EXPECT_FALSE(shown.stateShown) << "the play state is unknown until the player tells it";
    EXPECT_FALSE(shown.injected);
  }
}

TEST_F(LogoPageTest, ChangeChannelShowsItsArgumentsAsTextWithoutReloading) {
  Open(0, "VXM02", 1, "White");
  const Shown before = Read();
  // The marker survives only if the page is never reloaded. It is checked after all the calls,
  // together with a document count of one.
  Evaluate("window.marker = 'still here'; ''");
  using Strings = std::vector<std::string>;
  struct Case {
    Strings arguments;
    const char* initial;
    const char* name;
    std::string programme;
    bool programmeShown;
    bool visibleRadio;
    bool dark;
  };
  // Arguments are trimmed, so " MIDNIGHT " is dark. The visible-radio flag is shown for "1" and
  // "-1" but not for "0" or "yes". An empty programme hides the programme. Channels outside 0 to
  // 2, including a hostile string, fall back to "♪" and "RADIO".
  std::vector<Case> cases = {
      // As the player calls it: the fifth place unused.
      {{"1", "TLS04", "1", "White", "$empty$"}, "T", "TOLO", "TLS04", true, true, false},
      {{"2", "DNA05", "0", "Midnight", "anything"}, "D", "DUNA", "DNA05", true, false, true},
      {{"0", "", "0", "White"}, "V", "VEXA", "", false, false, false},
      {{" 1 ", "TLS01", " 1 ", " MIDNIGHT "}, "T", "TOLO", "TLS01", true, true, true},
      {{"0", "VXM01", "-1", "White"}, "V", "VEXA", "VXM01", true, true, false},
      {{"0", "VXM01", "yes", "White"}, "V", "VEXA", "VXM01", true, false, false},
      // No such channel: no channel's look, the rest still shown.
      {{"3", "X", "0", "White"}, "♪", "RADIO", "X", true, false, false},
      {{"-1", "X", "0", "White"}, "♪", "RADIO", "X", true, false, false},
      {{kHostileTexts[2], kHostileTexts[1], kHostileTexts[0], kHostileTexts[2]},
       "♪",
       "RADIO",
       kHostileTexts[1],
       true,
       false,
       false},
      // Fewer arguments than places (the player drops "$empty$" ones).
      {{"2"}, "D", "DUNA", "", false, false, false},
  };
  // Each hostile text is also sent as channel 1's programme and must come back unchanged.
  for (const std::string& text : kHostileTexts)
    cases.push_back({{"1", text, "1", "White"}, "T", "TOLO", text, true, true, false});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.arguments));
    ASSERT_TRUE(m_window->CallPageFunction("fChangeChannel", c.arguments));
    const Shown shown = Read();
    EXPECT_EQ(shown.initial, c.initial);
    EXPECT_EQ(shown.name, c.name);
    EXPECT_EQ(shown.programme, c.programme);
    EXPECT_EQ(shown.programmeShown, c.programmeShown);
    EXPECT_EQ(shown.visibleRadioShown, c.visibleRadio);
    EXPECT_EQ(shown.dark, c.dark);
    // Any argument parsed as markup would add elements, so the count must equal that of the first
    // load.
    EXPECT_EQ(shown.elements, before.elements) << "no argument became markup";
    EXPECT_FALSE(shown.injected);
  }
  EXPECT_EQ(Evaluate("window.marker"), "still here");
  EXPECT_EQ(m_window->documents, 1);
}

// Each channel's disc background must differ from the other two, compared pair by pair.
TEST_F(LogoPageTest, EachChannelHasItsOwnLook) {
  Open(0, "", 0, "White");
  std::vector<std::string> looks;
  for (const char* channel : {"0", "1", "2"}) {
    ASSERT_TRUE(m_window->CallPageFunction("fChangeChannel", {channel, "", "0", "White"}));
    looks.push_back(Read().discLook);
  }
  EXPECT_NE(looks[0], looks[1]);
  EXPECT_NE(looks[1], looks[2]);
  EXPECT_NE(looks[0], looks[2]);
}

TEST_F(LogoPageTest, PlayStatusShowsWhetherTheChannelIsOnAir) {
  Open(1, "TLS04", 0, "White");
  struct Case {
    const char* status;
    const char* state;
    bool animated;
  } const cases[] = {
      {"play", "ON AIR", true},  {"stop", "STOP", false},  {"PLAY", "ON AIR", true},
      {"paused", "STOP", false}, {"play", "ON AIR", true}, {"", "STOP", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    ASSERT_TRUE(m_window->CallPageFunction("PlayStatus", {c.status}));
    const Shown shown = Read();
    EXPECT_TRUE(shown.stateShown);
    EXPECT_EQ(shown.state, c.state);
    EXPECT_EQ(shown.animated, c.animated);
  }
  // A channel change keeps the play state.
  ASSERT_TRUE(m_window->CallPageFunction("PlayStatus", {"play"}));
  ASSERT_TRUE(m_window->CallPageFunction("fChangeChannel", {"2", "DNA01", "0", "White"}));
  EXPECT_EQ(Read().state, "ON AIR");
}

}  // namespace
