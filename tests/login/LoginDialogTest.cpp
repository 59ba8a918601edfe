/*
 * Tests the log-on dialog CLoginDlg against the studio test server. The studio's answers are
 * switched per path, and it logs every request to requests.log. Each test builds a dialog over a
 * config keyed with kKey and runs it modally through Run. Run plays a list of Steps from a 5 ms
 * timer, one at a time, whenever the dialog is idle and the next step's condition holds.
 * Afterwards the test checks the captured message boxes, log lines, opened addresses, animations
 * and the requests the studio saw. Later tests close the window or the dialog during a stalled
 * request, use unreachable hosts, and check that a log-on leaves the web engine off.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BroadcasterHosts.h"
#include "FakePlayerHost.h"
#include "LoginDlg.h"
#include "LoginProtocol.h"
#include "LoginScramble.h"
#include "MessageBox.h"
#include "OpenedAddresses.h"
#include "PlayerConfig.h"
#include "PlayerDialog.h"
#include "SkinDescription.h"
#include "StudioSuite.h"
#include "WebEngineStart.h"

namespace {

// The computer key the saved values are scrambled with; values scrambled with any other key must
// be ignored.
constexpr char kKey[] = "USB_LOGINTEST";
// Request paths as they appear in the studio's log; Requests matches them as "path" entries.
constexpr char kCheck[] = "/player/CheckID.asp";
constexpr char kLog[] = "/player/CheckID_Log.asp";
constexpr char kErrorLog[] = "/player/ErrorLog/ErrorLog.asp";

// One step of a listener's work on the dialog: done once `ready` holds and no request runs.
struct Step {
  std::function<bool()> ready;
  std::function<void()> act;
};

// Counts lines that contain part, not occurrences; a line holding it twice counts once.
size_t Count(const std::vector<std::string>& lines, const std::string& part) {
  size_t n = 0;
  for (const auto& line : lines) n += line.find(part) != std::string::npos;
  return n;
}

class LoginDialogTest : public StudioSuite<> {
 public:
  // Public so that CloseWhileWaiting, which is not part of the fixture, can poll the studio's log.
  std::vector<std::string> RequestsFor(const std::string& path) const { return Requests(path); }

 protected:
  void SetUp() override {
    StudioSuite::SetUp();
    m_skin.LoadSkin("");
    m_cfg = std::make_unique<CPlayerConfig>();
    m_cfg->PortableId = kKey;
    // The log spans the whole suite, so its length now marks where this test's requests begin.
    m_requestsBefore = RequestLines().size();
    // Every message box is recorded and answered Ok at once, so no box blocks the modal run.
    platform::SetMessageBoxHandler([this](const std::string& text, platform::MessageBoxButtons) {
      m_messages.push_back(text);
      return platform::MessageBoxResult::Ok;
    });
  }
  void TearDown() override {
    platform::SetMessageBoxHandler({});
    StudioSuite::TearDown();
  }

  static std::vector<std::string> RequestLines() {
    std::vector<std::string> lines;
    std::istringstream log(ReadWholeFile(s_studio->Dir() / "requests.log"));
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }
  // The requests for `path` that this test made (the studio's log spans the suite).
  std::vector<std::string> Requests(const std::string& path) const {
    const std::vector<std::string> lines = RequestLines();
    std::vector<std::string> found;
    const std::string key = "\"path\": \"" + path + "\"";
    for (size_t i = m_requestsBefore; i < lines.size(); ++i)
      if (lines[i].find(key) != std::string::npos) found.push_back(lines[i]);
    return found;
  }

  // The dialog's log, URL and animation callbacks feed the fixture's vectors, which the tests read
  // afterwards.
  std::unique_ptr<CLoginDlg> MakeDialog(const BroadcasterHosts& hosts) {
    auto dlg = std::make_unique<CLoginDlg>(*m_cfg, m_skin, hosts);
    dlg->log = [this](const std::string& line) { m_log.push_back(line); };
    dlg->onUrl = [this](const std::string& url) { m_urls.push_back(url); };
    dlg->onSwf = [this](const std::string& movie) { m_movies.push_back(movie); };
    return dlg;
  }
  std::unique_ptr<CLoginDlg> MakeDialog() {
    return MakeDialog(BroadcasterHosts(s_studio->BroadcasterIni()));
  }

  // The check text Sn is scrambled with the same key. With a different key the saved values are
  // unusable (see UnusableSavedValuesShowEmptyFields). NoSavedLogin is cleared so the values count
  // as saved.
  void SaveCredentials(const std::string& id, const std::string& pw,
                       const std::string& key = kKey) {
    m_cfg->Id = ScrambleText(id, key);
    m_cfg->Pw = ScrambleText(pw, key);
    m_cfg->Sn = ScrambleText(kScrambleCheckText, key);
    m_cfg->NoSavedLogin = 0;
  }

  // Runs the dialog, playing `steps` in order; a run that does not end within 30 s is
  // cancelled and fails the test.
  int Run(CLoginDlg& dlg, int type, int save, std::vector<Step> steps = {}) {
    // A step runs only while the dialog is not Busy, so a step never acts in the middle of a
    // request, and each tick runs at most one step.
    size_t next = 0;
    bool timedOut = false;
    QTimer player;
    QObject::connect(&player, &QTimer::timeout, [&] {
      if (dlg.Busy() || next >= steps.size() || !steps[next].ready()) return;
      steps[next++].act();
    });
    player.start(5);
    // The player timer is the single shot's context, so the cancel is dropped once Run returns and
    // player is destroyed.
    QTimer::singleShot(30000, &player, [&] {
      timedOut = true;
      dlg.PostCommand(CLoginDlg::kIdCancel);
    });
    // Counting Show events lets tests tell whether the window ever appeared, for example during an
    // automatic log-on.
    dlg.installEventFilter(&m_showCounter);
    const int result = dlg.DoModal(type, nullptr, save, 1);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(next, steps.size()) << "steps left undone";
    return result;
  }

  // The lambda keeps the dialog by reference and the texts as pointers, so the dialog and both
  // strings must outlive the step. The default "demo"/"demo" is the account the studio accepts.
  static Step TypeAndConfirm(CLoginDlg& dlg, std::function<bool()> ready, const char* id = "demo",
                             const char* pw = "demo", bool tickSave = false) {
    return {std::move(ready), [&dlg, id, pw, tickSave] {
              dlg.IdEdit()->setText(QString::fromUtf8(id));
              dlg.PasswordEdit()->setText(QString::fromUtf8(pw));
              if (tickSave) dlg.SaveBox()->setChecked(true);
              dlg.PostCommand(CLoginDlg::kIdOk);
            }};
  }
  Step CancelWhen(CLoginDlg& dlg, std::function<bool()> ready) {
    return {std::move(ready), [&dlg] { dlg.PostCommand(CLoginDlg::kIdCancel); }};
  }
  // True once a failed check was logged ("LOGIN:" lines), i.e. its handling ran.
  std::function<bool()> FailuresLogged(size_t n) {
    // The count covers the whole run, so n = 2 waits for the second failure.
    return [this, n] { return Count(m_log, "LOGIN:") >= n; };
  }

  struct ShowCounter : QObject {
    int shows = 0;
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Show) ++shows;
      // Returning false lets the Show event reach the dialog as usual.
      return false;
    }
  };

  skin::SkinDescription m_skin;
  std::unique_ptr<CPlayerConfig> m_cfg;
  std::vector<std::string> m_messages;
  std::vector<std::string> m_log;
  std::vector<std::string> m_urls;
  std::vector<std::string> m_movies;
  ShowCounter m_showCounter;
  size_t m_requestsBefore = 0;
};

// Each answer of the check, switched in the studio: what the listener is told, which field
// is selected for retyping, whether the broadcaster gets an error report, and that the dialog
// still logs on afterwards.
struct AnswerCase {
  const char* mode;
  int result;
  const char* message;  // nullptr: none
  char selected;        // 'I' ID, 'P' password, 0 none
  bool focused;
  bool report;
};

class LoginAnswerTest : public LoginDialogTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(LoginAnswerTest, AnswerIsHandledByItsFirstLetter) {
  const AnswerCase& c = GetParam();
  s_studio->Switch(kCheck, c.mode);
  auto dlg = MakeDialog();
  QWidget* focused = nullptr;
  bool idSelected = false;
  bool pwSelected = false;
  // The first step types demo/demo once the window is shown.
  std::vector<Step> steps{TypeAndConfirm(*dlg, [&] { return dlg->IsShown(); })};
  if (c.result == 0) {
    // After the failure: note the selection, then the same dialog logs on normally.
    steps.push_back({FailuresLogged(1), [&] {
                       focused = dlg->focusWidget();
                       // A selection length of 4 means all of the typed "demo" is selected, so the
                       // listener can retype it.
                       idSelected = dlg->IdEdit()->selectionLength() == 4;
                       pwSelected = dlg->PasswordEdit()->selectionLength() == 4;
                       s_studio->ResetSwitches();
                     }});
    steps.push_back(TypeAndConfirm(*dlg, [] { return true; }));
  }
  EXPECT_EQ(Run(*dlg, 1, 0, steps), 1);
  EXPECT_TRUE(dlg->LoggedIn());
  EXPECT_EQ(m_cfg->UserId, "demo");

  std::vector<std::string> expected;
  if (c.message) expected.push_back(c.message);
  EXPECT_EQ(m_messages, expected);
  if (c.result == 0) {
    EXPECT_EQ(idSelected, c.selected == 'I');
    EXPECT_EQ(pwSelected, c.selected == 'P');
    if (c.focused) {
      EXPECT_EQ(focused, c.selected == 'P' ? dlg->PasswordEdit() : dlg->IdEdit());
    }
    // The failed attempt must not produce a log request, so only the retry's remains.
    EXPECT_EQ(Requests(kLog).size(), 1u) << "only the good log-on is recorded";
  }
  EXPECT_EQ(Requests(kErrorLog).size(), c.report ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Studio, LoginAnswerTest,
    ::testing::Values(AnswerCase{"S", 1, nullptr, 0, false, false},
                      AnswerCase{"$", 1, nullptr, 0, false, false},
                      AnswerCase{"C", 0, login::kMessageCheckId, 'I', true, false},
                      AnswerCase{"N", 0, login::kMessageCheckId, 'I', true, false},
                      AnswerCase{"W", 0, login::kMessageCheckId, 'I', true, false},
                      AnswerCase{"D", 0, login::kMessageCannotLogOn, 'I', true, false},
                      AnswerCase{"P", 0, login::kMessageCheckPassword, 'P', true, false},
                      AnswerCase{"text", 0, login::kMessageTryLater, 'I', false, true},
                      AnswerCase{"big", 0, login::kMessageTryLater, 'I', false, true},
                      AnswerCase{"empty", 0, nullptr, 0, false, false},
                      AnswerCase{"truncated", 0, nullptr, 0, false, false}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) {
      // gtest parameter names may contain only letters, digits and underscores, so "$" is given a
      // name.
      const std::string mode = param.param.mode;
      return mode == "$" ? std::string("Dollar") : mode;
    });

// Only demo/demo passes in the studio. A wrong password gives the password message, an unknown ID
// the ID message, and the cancel after the second failure makes Run return 0.
TEST_F(LoginDialogTest, StudioChecksTheDemoAccount) {
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(
                     *dlg, [&] { return dlg->IsShown(); }, "demo", "wrong"),
                 TypeAndConfirm(*dlg, FailuresLogged(1), "nobody", "demo"),
                 CancelWhen(*dlg, FailuresLogged(2))}),
            0);
  EXPECT_EQ(m_messages,
            (std::vector<std::string>{login::kMessageCheckPassword, login::kMessageCheckId}));
  EXPECT_FALSE(dlg->LoggedIn());
}

// With usable saved values and save 1, the log-on runs without ever showing the window. A good
// check copies Id and Pw into Id2 and Pw2, unlike the "$" answer below.
TEST_F(LoginDialogTest, SavedCredentialsLogOnWithoutAWindow) {
  SaveCredentials("demo", "demo");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 1), 1);
  EXPECT_EQ(m_showCounter.shows, 0);
  EXPECT_TRUE(dlg->LoggedIn());
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(dlg->SaveFlag(), 1);
  EXPECT_EQ(m_cfg->UserId, "demo");
  EXPECT_EQ(m_cfg->Id2, m_cfg->Id);
  EXPECT_EQ(m_cfg->Pw2, m_cfg->Pw);
  EXPECT_EQ(m_cfg->MemberText1, "demo-member");
  EXPECT_EQ(m_cfg->MemberText2, "standard");
  ASSERT_EQ(Count(m_log, "리턴값 : demo-member"), 1u);
  // The studio unscrambled what it was sent, so the escaping survived the trip.
  std::string logins = ReadWholeFile(s_studio->Dir() / "Login.log");
  // Login.log holds one object per log-on; the last '{' starts this test's, and its id shows the
  // studio unscrambled "demo".
  logins = logins.substr(logins.rfind('{'));
  EXPECT_NE(logins.find("\"id\": \"demo\""), std::string::npos) << logins;
  EXPECT_NE(logins.find("\"Type\": \"1\""), std::string::npos) << logins;
}

// Saved values that must not be used: "SAVE" off, or made with another computer's key. The
// dialog appears with empty fields and nothing is sent until the listener confirms.
TEST_F(LoginDialogTest, UnusableSavedValuesShowEmptyFields) {
  struct Case {
    const char* name;
    const char* savedWithKey;
    int save;
  };
  const Case cases[] = {{"save off", kKey, 0}, {"another computer", "00-11-22-33-44-55", 1}};
  // Each case gets a fresh dialog that is cancelled as soon as it is shown. The fields are checked
  // on that same tick.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveCredentials("demo", "demo", c.savedWithKey);
    auto dlg = MakeDialog();
    bool empty = false;
    EXPECT_EQ(Run(*dlg, 1, c.save,
                  {CancelWhen(*dlg,
                              [&] {
                                empty = dlg->IdEdit()->text().isEmpty() &&
                                        dlg->PasswordEdit()->text().isEmpty();
                                return dlg->IsShown();
                              })}),
              0);
    EXPECT_TRUE(empty);
    EXPECT_FALSE(dlg->LoggedIn());
  }
  EXPECT_TRUE(m_messages.empty());
  EXPECT_TRUE(Requests(kCheck).empty());
}

// The "$" answer logs on but leaves Id2 and Pw2 as they were, where a normal success overwrites
// them with Id and Pw.
TEST_F(LoginDialogTest, DollarKeepsTheLastGoodCredentials) {
  SaveCredentials("demo", "demo");
  m_cfg->Id2 = "previous-id";
  m_cfg->Pw2 = "previous-pw";
  s_studio->Switch(kCheck, "$");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 1), 1);
  EXPECT_TRUE(dlg->LoggedIn());
  EXPECT_EQ(m_cfg->Id2, "previous-id");
  EXPECT_EQ(m_cfg->Pw2, "previous-pw");
}

// Type 0 sends a log-off notice. The "C" answer fails the check, yet the log request is still sent
// once, the window never shows, no message appears and Run returns 1.
TEST_F(LoginDialogTest, LogOffNoticeIsSentEvenWhenTheCheckFails) {
  SaveCredentials("demo", "demo");
  m_cfg->NoSavedLogin = 1;
  s_studio->Switch(kCheck, "C");
  s_studio->Switch(kLog, "items");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 0, 0), 1);
  EXPECT_EQ(m_showCounter.shows, 0);
  EXPECT_FALSE(dlg->LoggedIn());
  EXPECT_TRUE(m_messages.empty());
  const auto logs = Requests(kLog);
  ASSERT_EQ(logs.size(), 1u);
  // Type 0 plus 2: the settings had no saved ID at start-up.
  EXPECT_NE(logs[0].find("Type=2"), std::string::npos) << logs[0];
  // Items are for a log-on only.
  EXPECT_TRUE(m_movies.empty());
  EXPECT_TRUE(m_urls.empty());
}

// The "items" log answer carries an animation and a page address, which reach onSwf and onUrl
// respectively.
TEST_F(LoginDialogTest, LogOnItemsGoToTheAnimationAndTheBrowser) {
  SaveCredentials("demo", "demo");
  s_studio->Switch(kLog, "items");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 1), 1);
  EXPECT_EQ(m_movies, std::vector<std::string>{"welcome.swf"});
  EXPECT_EQ(m_urls, std::vector<std::string>{"http://127.0.0.1/player/welcome.html"});
  EXPECT_EQ(m_cfg->MemberText1, "demo-member");
}

// "URL:" items come from the server: the dialog's own opener opens web addresses only and
// logs the rest.
TEST_F(LoginDialogTest, LogOnUrlItemsOpenOnlyWebAddresses) {
  SaveCredentials("demo", "demo");
  s_studio->Switch(kLog, "unsafe-items");
  // Built without MakeDialog so that no onUrl is set and the dialog's own opener handles "URL:"
  // items. opener is where the test reads what was opened.
  CLoginDlg dlg(*m_cfg, m_skin, BroadcasterHosts(s_studio->BroadcasterIni()));
  dlg.log = [this](const std::string& line) { m_log.push_back(line); };
  OpenedAddresses opener;
  EXPECT_EQ(Run(dlg, 1, 1), 1);
  EXPECT_EQ(opener.urls, std::vector<std::string>{"https://127.0.0.1/player/welcome.html"});
  for (const char* refused :
       {"file:///etc/passwd", "javascript:alert(document.cookie)", "tivel://exit"}) {
    SCOPED_TRACE(refused);
    // Each refused address must be logged exactly once.
    EXPECT_EQ(Count(m_log, std::string("refused (not an http or https address): ") + refused), 1u);
  }
}

// A log answer without separators goes whole into MemberText1 and yields no items.
TEST_F(LoginDialogTest, LogAnswerWithoutSeparatorsIsAllMemberText1) {
  SaveCredentials("demo", "demo");
  s_studio->Switch(kLog, "plain");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 1), 1);
  EXPECT_EQ(m_cfg->MemberText1, "welcome back, listener");
  EXPECT_EQ(m_cfg->MemberText2, "");
  EXPECT_TRUE(m_movies.empty() && m_urls.empty());
}

TEST_F(LoginDialogTest, GarbageAnswerFailsAndTheDialogStaysUsable) {
  s_studio->Switch(kCheck, "garbage");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(*dlg, [&] { return dlg->IsShown(); }),
                 // Random bytes may begin with a failure letter or a zero byte; whatever
                 // they say, the log-on failed and the dialog still works.
                 {[&] { return !Requests(kCheck).empty() && dlg->IsShown(); },
                  [&] { s_studio->ResetSwitches(); }},
                 TypeAndConfirm(*dlg, [] { return true; })}),
            1);
  // At most one message, because garbage may or may not begin with a failure letter.
  EXPECT_LE(m_messages.size(), 1u);
}

TEST_F(LoginDialogTest, HugeAnswerIsReportedCut) {
  s_studio->Switch(kCheck, "big");
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(
                     *dlg, [&] { return dlg->IsShown(); }, "demo id", "demo"),
                 CancelWhen(*dlg, FailuresLogged(1))}),
            0);
  const auto reports = Requests(kErrorLog);
  ASSERT_EQ(reports.size(), 1u);
  // The reported ERR part is exactly 2000 'x' characters followed by "&tm=", so the answer is
  // reported cut to 2000. The ID "demo id" is sent percent-encoded as demo%20id.
  EXPECT_NE(reports[0].find("ERRNO=FFFF0001&UID=demo%20id&ERR=" + std::string(2000, 'x') + "&tm="),
            std::string::npos);
}

// An empty ID gives the ID message and an empty password gives the password message, both without
// a check request. Each later step waits for the previous message.
TEST_F(LoginDialogTest, EmptyFieldsAreAskedForWithoutARequest) {
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(
                     *dlg, [&] { return dlg->IsShown(); }, "", "demo"),
                 TypeAndConfirm(
                     *dlg, [&] { return m_messages.size() == 1; }, "demo", ""),
                 CancelWhen(*dlg, [&] { return m_messages.size() == 2; })}),
            0);
  EXPECT_EQ(m_messages,
            (std::vector<std::string>{login::kMessageEnterId, login::kMessageEnterPassword}));
  EXPECT_TRUE(Requests(kCheck).empty());
}

// Ticking save on a shown dialog gives the public-computer warning, and SaveFlag becomes 1. The ID
// "  demo " is trimmed to "demo" for UserId.
TEST_F(LoginDialogTest, ShownLogOnWithSaveTickedWarnsAboutPublicComputers) {
  auto dlg = MakeDialog();
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(
                    *dlg, [&] { return dlg->IsShown(); }, "  demo ", "demo", true)}),
            1);
  EXPECT_EQ(m_messages, std::vector<std::string>{login::kMessagePublicComputer});
  EXPECT_EQ(dlg->SaveFlag(), 1);
  EXPECT_EQ(m_cfg->UserId, "demo");
  // What is saved is scrambled with this computer's key.
  EXPECT_EQ(UnscrambleText(m_cfg->Pw, kKey), "demo");
  EXPECT_EQ(UnscrambleText(m_cfg->Sn, kKey), kScrambleCheckText);
}

// All checks run inside the cancel step's condition, once the window is shown; checked proves that
// happened.
TEST_F(LoginDialogTest, WindowTakesTheLoginElementsAndShape) {
  auto dlg = MakeDialog();
  bool checked = false;
  EXPECT_EQ(Run(*dlg, 1, 0,
                {CancelWhen(*dlg,
                            [&] {
                              if (!dlg->IsShown()) return false;
                              checked = true;
                              EXPECT_EQ(dlg->windowTitle(), "Kivo Login");
                              EXPECT_TRUE(dlg->windowFlags() & Qt::WindowStaysOnTopHint);
                              EXPECT_EQ(dlg->size(), QSize(280, 190));
                              // The built-in picture's rounded corners are of the key colour.
                              EXPECT_FALSE(dlg->mask().contains(QPoint(0, 0)));
                              EXPECT_TRUE(dlg->mask().contains(QPoint(140, 95)));
                              EXPECT_EQ(dlg->IdEdit()->geometry(), QRect(117, 64, 70, 16));
                              EXPECT_EQ(dlg->PasswordEdit()->geometry(), QRect(117, 93, 70, 16));
                              EXPECT_EQ(dlg->PasswordEdit()->echoMode(), QLineEdit::Password);
                              EXPECT_EQ(dlg->SaveBox()->geometry(), QRect(49, 127, 13, 13));
                              struct Button {
                                const char* id;
                                QRect rect;
                              };
                              const Button buttons[] = {{"1", {205, 48, 65, 52}},
                                                        {"2", {205, 100, 58, 39}},
                                                        {"1021", {44, 155, 39, 23}},
                                                        {"1022", {83, 155, 90, 23}},
                                                        {"1023", {173, 155, 90, 23}}};
                              for (const Button& b : buttons) {
                                SCOPED_TRACE(b.id);
                                // Buttons are looked up by their object names, the ids listed
                                // above. A missing one compares as an empty QRect and fails.
                                auto* button = dlg->findChild<QWidget*>(b.id);
                                EXPECT_EQ(button ? button->geometry() : QRect(), b.rect);
                              }
                              return true;
                            })}),
            0);
  EXPECT_TRUE(checked);
}

// Press at (30, 120), move by (40, 25), release; the window must move by exactly that offset.
// sendEvent delivers at once, so pos() can be read straight after.
TEST_F(LoginDialogTest, BackgroundDragMovesTheWindow) {
  auto dlg = MakeDialog();
  QPoint moved;
  QPoint start;
  EXPECT_EQ(Run(*dlg, 1, 0,
                {CancelWhen(*dlg,
                            [&] {
                              if (!dlg->IsShown()) return false;
                              start = dlg->pos();
                              const QPointF local(30, 120);
                              const QPointF global = dlg->mapToGlobal(local);
                              QMouseEvent press(QEvent::MouseButtonPress, local, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                              QApplication::sendEvent(dlg.get(), &press);
                              QMouseEvent move(QEvent::MouseMove, local + QPointF(40, 25),
                                               global + QPointF(40, 25), Qt::NoButton,
                                               Qt::LeftButton, Qt::NoModifier);
                              QApplication::sendEvent(dlg.get(), &move);
                              QMouseEvent release(QEvent::MouseButtonRelease,
                                                  local + QPointF(40, 25), global + QPointF(40, 25),
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
                              QApplication::sendEvent(dlg.get(), &release);
                              moved = dlg->pos();
                              return true;
                            })}),
            0);
  EXPECT_EQ(moved - start, QPoint(40, 25));
}

// The helper processes of Qt WebEngine that this process started.
int WebEngineHelpers() {
  int found = 0;
  const std::string parent = std::to_string(::getpid());
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string stat = ReadWholeFile(entry.path() / "stat");
    // "pid (comm) state ppid ...": the name may hold blanks, so read from its closing bracket.
    const size_t close = stat.rfind(')');
    // Entries whose stat text has no ')' are skipped; these include the entries that are not
    // processes.
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == parent && stat.find("(QtWebEngineProc") != std::string::npos) ++found;
  }
  return found;
}

// Nothing of a log-on shows a page, so the web engine and its helper processes stay off until
// a page is needed.
TEST_F(LoginDialogTest, LogOnLeavesTheWebEngineOffUntilAPageIsNeeded) {
  // The engine must be off before the log-on and stay off after it, with no helper processes.
  ASSERT_FALSE(web::WebEngineStarted());
  SaveCredentials("demo", "demo");
  auto dlg = MakeDialog();
  ASSERT_EQ(Run(*dlg, 1, 1), 1);
  EXPECT_FALSE(web::WebEngineStarted());
  EXPECT_EQ(WebEngineHelpers(), 0);

  // The first need starts it (and shows that the helpers are seen when they run).
  ASSERT_NE(web::SharedWebProfile(), nullptr);
  EXPECT_TRUE(web::WebEngineStarted());
  // Helpers start on their own time, so events are processed for up to 30 s, in 50 ms waits, until
  // one appears.
  QDeadlineTimer limit(30'000);
  while (WebEngineHelpers() == 0 && !limit.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
  EXPECT_GT(WebEngineHelpers(), 0);
}

// Runs `close` once a request to `path` waits on the silent studio while `dlg` is busy with
// it, and tells whether that happened. Should the wait serve no events, `close` runs 30 s
// later from the dialog's loop instead, so that the test ends.
class CloseWhileWaiting {
 public:
  CloseWhileWaiting(LoginDialogTest& test, CLoginDlg& dlg, std::string path,
                    std::function<void()> close)
      : m_close(std::move(close)) {
    // Closes only while the dialog is busy and a request to path has reached the studio, so the
    // request is known to be waiting on it.
    QObject::connect(&m_watch, &QTimer::timeout, [this, &test, &dlg, path] {
      if (m_done || !dlg.Busy() || test.RequestsFor(path).empty()) return;
      m_closedWhileWaiting = true;
      Close();
    });
    m_watch.start(5);
    m_fallback.setSingleShot(true);
    QObject::connect(&m_fallback, &QTimer::timeout, [this] { Close(); });
    m_fallback.start(30'000);
  }
  bool ClosedWhileWaiting() const { return m_closedWhileWaiting; }

 private:
  // m_done makes Close run once. Both timers stop before m_close, which may destroy the dialog the
  // watch lambda refers to.
  void Close() {
    if (m_done) return;
    m_done = true;
    m_watch.stop();
    m_fallback.stop();
    m_close();
  }

  std::function<void()> m_close;
  QTimer m_watch;
  QTimer m_fallback;
  bool m_done = false;
  bool m_closedWhileWaiting = false;
};

// A main window whose log-on is the real dialog against the studio.
class LogOnHost : public FakePlayerHost {
 public:
  // RunLogin runs the shared dialog with save set to 1 and reports 1 only when it logged on.
  LogOnHost(const BroadcasterHosts& broadcaster, CLoginDlg& dlg)
      : FakePlayerHost(broadcaster), m_dlg(dlg) {}
  int RunLogin(int mode) override {
    m_dlg.DoModal(mode, nullptr, 1, 1);
    return m_dlg.LoggedIn() ? 1 : 0;
  }

 private:
  CLoginDlg& m_dlg;
};

// The exit may come while the start-up log-on waits on a silent server; it destroys the player
// window under its own StartPlayer, which must notice instead of going on.
TEST_F(LoginDialogTest, PlayerWindowClosedDuringAStalledStartUpLogOnIsLeftAlone) {
  // The "silent" log answer stalls after the check succeeded. The 8000 ms total bounds the wait,
  // and the closer destroys the player window during it.
  SaveCredentials("demo", "demo");
  s_studio->Switch(kLog, "silent");
  auto dlg = MakeDialog();
  dlg->timeouts.totalMs = 8000;
  LogOnHost host(BroadcasterHosts(s_studio->BroadcasterIni()), *dlg);
  auto player = std::make_unique<PlayerDialog>(host);
  // The raw pointer is kept so StartPlayer can be called on the window that player.reset()
  // destroys during the call.
  PlayerDialog* window = player.get();
  CloseWhileWaiting closer(*this, *dlg, kLog, [&] { player.reset(); });
  EXPECT_EQ(window->StartPlayer(), 0);
  EXPECT_TRUE(closer.ClosedWhileWaiting())
      << "the window could not be closed while the log-on waited";
  EXPECT_TRUE(dlg->LoggedIn()) << "the check itself succeeded";
}

// Likewise the log-on dialog itself, when its owner goes away during a stalled check.
TEST_F(LoginDialogTest, DialogDestroyedDuringAStalledCheckEndsItsRun) {
  // The check stalls and the closer destroys the dialog from inside its own DoModal. running keeps
  // the pointer for that call, which must return 0. No log request may follow.
  SaveCredentials("demo", "demo");
  s_studio->Switch(kCheck, "silent");
  auto dlg = MakeDialog();
  dlg->timeouts.totalMs = 8000;
  CLoginDlg* running = dlg.get();
  CloseWhileWaiting closer(*this, *dlg, kCheck, [&] { dlg.reset(); });
  EXPECT_EQ(running->DoModal(1, nullptr, 1, 1), 0);
  EXPECT_TRUE(closer.ClosedWhileWaiting())
      << "the dialog could not be closed while its check waited";
  EXPECT_TRUE(Requests(kLog).empty());
}

class UnreachableLoginTest : public LoginDialogTest {
 protected:
  // All three servers point at a port with no listener, so every request fails to connect. Lines
  // end in CRLF.
  BroadcasterHosts DeadHosts() {
    const auto file = s_studio->NewTempFolder("dead") / "broadcaster.ini";
    const std::string base = "http://127.0.0.1:" + std::to_string(UnusedPort());
    std::ofstream(file) << "[Broadcaster]\r\nLoginServer=" << base << "\r\nWebServer=" << base
                        << "\r\nPlayerWebServer=" << base << "\r\n";
    return BroadcasterHosts(file);
  }
};

// Saved values with save 1 fail to reach the server. The dialog then shows with save unticked and
// no message, and SaveFlag ends as 0.
TEST_F(UnreachableLoginTest, AutomaticLogOnShowsTheDialogWithSaveUnticked) {
  SaveCredentials("demo", "demo");
  auto dlg = MakeDialog(DeadHosts());
  bool saveTicked = true;
  EXPECT_EQ(Run(*dlg, 1, 1,
                {CancelWhen(*dlg,
                            [&] {
                              saveTicked = dlg->SaveBox()->isChecked();
                              return dlg->IsShown();
                            })}),
            0);
  EXPECT_FALSE(saveTicked);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_FALSE(dlg->LoggedIn());
  EXPECT_EQ(dlg->SaveFlag(), 0);
}

// Each typed attempt fails without a message box; the second confirm waits until the first failure
// has been logged.
TEST_F(UnreachableLoginTest, TypedLogOnFailsSilentlyAndCanBeRetried) {
  auto dlg = MakeDialog(DeadHosts());
  EXPECT_EQ(Run(*dlg, 1, 0,
                {TypeAndConfirm(*dlg, [&] { return dlg->IsShown(); }),
                 TypeAndConfirm(*dlg, FailuresLogged(1)), CancelWhen(*dlg, FailuresLogged(2))}),
            0);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_FALSE(dlg->LoggedIn());
}

// The log-off notice to an unreachable server still returns 1, without a window or a message.
TEST_F(UnreachableLoginTest, LogOffNoticeEndsQuietly) {
  SaveCredentials("demo", "demo");
  auto dlg = MakeDialog(DeadHosts());
  EXPECT_EQ(Run(*dlg, 0, 0), 1);
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(m_showCounter.shows, 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Called before the QApplication exists.
  web::PrepareWebEngine();
  // QApplication takes argc by reference and strips the arguments Qt recognises, so gtest parses
  // what remains.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
