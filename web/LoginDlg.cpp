/*
 * Runs the skinned log-on window as a modal session with its own event loop. DoModal resets the
 * run's state and fills the fields from the scrambled settings when they unscramble with this
 * computer's key. It then either shows the window and waits, or arms a one-shot timer whose OnOK
 * logs on or sends the log-off notice unseen. Requests go through FetchWebText, whose pump
 * delivers other events, so each step after one checks through a QPointer that the dialog still
 * exists. EndDialog stores the result and quits the loop, and DoModal then clears the fields and
 * returns.
 */
#include "LoginDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <array>

#include "ClearSiteCache.h"
#include "ComputerKey.h"
#include "FetchWebText.h"
#include "LoginProtocol.h"
#include "LoginScramble.h"
#include "MessageBox.h"
#include "ShellOpen.h"
#include "SkinButton.h"
#include "Uptime.h"
#include "WindowDrag.h"
#include "WindowShape.h"

namespace {

using skin::SkinElementId;

// Where the fields sit on the "Login" background.
constexpr QRect kIdEditRect{117, 64, 70, 16};
constexpr QRect kPasswordEditRect{117, 93, 70, 16};
constexpr QRect kSaveBoxRect{49, 127, 13, 13};
// The window's size when the skin has no "Login" picture.
constexpr QSize kPlainSize{280, 190};
constexpr skin::SkinColor kShapeTolerance = skin::Rgb(10, 10, 10);

// One row per skin button; the order of kButtons is also the index into m_buttons, which
// BuildControls and ApplySkin both walk.
struct ButtonRow {
  uint32_t id;
  SkinElementId element;
  skin::SkinButton::Kind kind;
};
constexpr std::array kButtons{
    ButtonRow{CLoginDlg::kIdOk, SkinElementId::Login_OK, skin::SkinButton::Kind::DefaultPush},
    ButtonRow{CLoginDlg::kIdCancel, SkinElementId::Login_CL, skin::SkinButton::Kind::Push},
    ButtonRow{CLoginDlg::kIdMemberPage1, SkinElementId::Login_BT1, skin::SkinButton::Kind::Push},
    ButtonRow{CLoginDlg::kIdMemberPage2, SkinElementId::Login_BT2, skin::SkinButton::Kind::Push},
    ButtonRow{CLoginDlg::kIdMemberPage3, SkinElementId::Login_BT3, skin::SkinButton::Kind::Push},
};

constexpr int kFieldId = 1;
constexpr int kFieldPassword = 2;

// Uses the picture already loaded for the element, else loads one from a copy, so the skin
// description passed in stays as it is.
skin::PictureHandle PictureOf(const skin::SkinImage& image) {
  if (image.handle) return image.handle;
  skin::SkinImage copy = image;
  return skin::LoadSkinImage(copy);
}

QRect ToQRect(const skin::SkinRect& rect) {
  return {rect.left, rect.top, rect.Width(), rect.Height()};
}

}  // namespace

CLoginDlg::CLoginDlg(CPlayerConfig& cfg, const skin::SkinDescription& skin,
                     const BroadcasterHosts& hosts)
    : skin::SkinnedWindow(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint),
      m_Cfg(cfg),
      m_skin(skin),
      m_hosts(hosts) {
  setWindowTitle(QStringLiteral("Kivo Login"));
  setObjectName(QStringLiteral("CLoginDlg"));
  // Not application-modal: the tray icon keeps its menu while the dialog waits, as the hidden
  // main window's tray did beside its modal dialog, so a listener can exit during a log-on
  // that hangs. DoModal's own loop makes the run modal for its caller.
  onUrl = [this](const std::string& address) {
    // Until the player window replaces it, a URL item opens in the default browser, with the
    // opener's lines going to the admin log.
    platform::OpenAddress(address, [this](const std::string& line) { Log(line); });
  };
  BuildControls();
}

CLoginDlg::~CLoginDlg() {
  // A run still waiting in its loop ends with the dialog.
  if (m_loop) m_loop->quit();
}

void CLoginDlg::BuildControls() {
  m_idEdit = new QLineEdit(this);
  m_idEdit->setObjectName(QStringLiteral("1013"));
  m_idEdit->setGeometry(kIdEditRect);
  m_passwordEdit = new QLineEdit(this);
  m_passwordEdit->setObjectName(QStringLiteral("1014"));
  m_passwordEdit->setGeometry(kPasswordEditRect);
  m_passwordEdit->setEchoMode(QLineEdit::Password);
  for (QLineEdit* edit : {m_idEdit, m_passwordEdit}) {
    edit->setFrame(false);
    edit->setTextMargins(1, 0, 1, 0);
    QFont font = edit->font();
    font.setPixelSize(12);
    edit->setFont(font);
    connect(edit, &QLineEdit::returnPressed, this, [this] { PostCommand(kIdOk); });
  }
  m_saveBox = new QCheckBox(this);
  m_saveBox->setObjectName(QStringLiteral("1015"));
  m_saveBox->setGeometry(kSaveBoxRect);

  for (size_t i = 0; i < kButtons.size(); ++i) {
    const ButtonRow& row = kButtons[i];
    m_buttons[i] = new skin::SkinButton(this, row.id, row.kind);
    m_buttons[i]->setObjectName(QString::number(row.id));
  }
  setTabOrder(m_idEdit, m_passwordEdit);
  setTabOrder(m_passwordEdit, m_saveBox);
  ApplySkin();
}

void CLoginDlg::ApplySkin() {
  const skin::SkinElement& background = m_skin.Element(SkinElementId::Login);
  skin::PictureHandle picture = PictureOf(background.hover);
  QSize size = kPlainSize;
  if (picture && !picture->Empty()) size = QSize(picture->width, picture->height);
  const QRegion shape =
      skin::BitmapToRegion(picture.get(), background.hover.color, kShapeTolerance);
  SetBackgroundPicture(std::move(picture));
  setFixedSize(size);
  if (shape.isEmpty())
    clearMask();
  else
    setMask(shape);

  for (size_t i = 0; i < kButtons.size(); ++i) {
    const skin::SkinElement& element = m_skin.Element(kButtons[i].element);
    skin::ApplySkinElementToButton(*m_buttons[i], element);
    m_buttons[i]->setGeometry(ToQRect(element.hover.rect));
  }
}

int CLoginDlg::DoModal(int type, QWidget* owner, int saveFlag, int admin) {
  // A run already under way is refused with 0, and its state is left untouched.
  if (m_running) return 0;
  m_running = true;
  m_type = type;
  m_owner = owner;
  m_saveFlag = saveFlag;
  m_admin = admin;
  m_result = 0;
  m_success = false;
  m_showFlag = false;
  m_cancelPending = false;
  // The skin may have changed since the last run.
  ApplySkin();
  m_saveBox->setChecked(saveFlag != 0);

  // Saved values count only when they were made with this computer's key.
  m_key = ComputerKey(m_Cfg.PortableId);
  // DoLogin scrambles the check text into Sn together with ID and password, so it unscrambles only
  // with the key they were made with; otherwise the saved values are ignored and the window must
  // show.
  if (UnscrambleText(m_Cfg.Sn, m_key) == kScrambleCheckText) {
    m_idEdit->setText(QString::fromStdString(UnscrambleText(m_Cfg.Id, m_key)));
    m_passwordEdit->setText(QString::fromStdString(UnscrambleText(m_Cfg.Pw, m_key)));
  } else {
    m_idEdit->clear();
    m_passwordEdit->clear();
    m_showFlag = true;
  }
  (m_idEdit->text().isEmpty() ? m_idEdit : m_passwordEdit)->setFocus();

  bool waitForListener = false;
  // A log-on without saving always waits for the listener's OK. A log-off never shows. A saved
  // log-on shows only when the saved values were unusable, and then the timer's OnTimer does
  // nothing.
  if (type == login::kTypeLogOn && saveFlag == 0) {
    m_showFlag = true;
    ShowDialog();
    waitForListener = true;
  } else if (type == login::kTypeLogOff) {
    m_showFlag = false;
  } else if (m_showFlag) {
    ShowDialog();
  }
  if (!waitForListener) SetTimer(kTimerAutomatic, 1);

  // The destructor quits this loop; if it ran, the dialog is gone and no member may be touched
  // after exec returns.
  const QPointer<CLoginDlg> self(this);
  QEventLoop loop;
  m_loop = &loop;
  loop.exec();
  if (!self) return 0;
  m_loop = nullptr;

  KillTimer(kTimerAutomatic);
  hide();
  // The typed values do not outlive the run.
  m_idEdit->clear();
  m_passwordEdit->clear();
  m_running = false;
  return m_result;
}

void CLoginDlg::ShowDialog() {
  if (!isVisible()) {
    // A window that newly appears starts with empty fields, so values DoModal filled in from the
    // settings are not shown when the listener must type.
    m_idEdit->clear();
    m_passwordEdit->clear();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(), size());
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
    show();
    // Only a window that newly appears picks its field; one already up keeps the field
    // (and selection) a failed log-on chose.
    (m_idEdit->text().isEmpty() ? m_idEdit : m_passwordEdit)->setFocus();
  }
  raise();
  activateWindow();
}

bool CLoginDlg::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kIdOk:
      OnOK();
      return true;
    case kIdCancel:
      OnCancel();
      return true;
    case kIdMemberPage1:
    case kIdMemberPage2:
    case kIdMemberPage3:
      // Maps the three member-page buttons to pages 1 to 3; for example, 1022 gives 1022 - 1021 +
      // 1 = 2.
      OpenMemberPage(int(commandId - kIdMemberPage1) + 1);
      return true;
    default:
      return skin::SkinnedWindow::OnCommand(commandId);
  }
}

void CLoginDlg::OnTimer(uint32_t timerId) {
  if (timerId != kTimerAutomatic) return skin::SkinnedWindow::OnTimer(timerId);
  KillTimer(kTimerAutomatic);
  // A run that has ended, or one where the listener must type, ignores the timer.
  if (!m_running || m_showFlag) return;
  hide();
  OnOK();
}

void CLoginDlg::OnOK() {
  // FetchWebText's pump can deliver a second OK (Enter, button, timer) while a request waits, and
  // m_busy turns it away.
  if (!m_running || m_busy) return;
  m_busy = true;
  const QPointer<CLoginDlg> self(this);
  const int success = DoLogin();
  if (!self) return;
  m_busy = false;

  if (m_type == login::kTypeLogOff) {
    // After the notice the listener is logged off, whatever the service said.
    m_success = false;
    EndDialog(1);
    return;
  }
  // A failed log-on, automatic or typed, unchecks saving and leaves the window up for another try;
  // a Cancel that arrived during the request is honoured now.
  if (!success) {
    m_saveBox->setChecked(false);
    ShowDialog();
    m_showFlag = true;
    if (m_cancelPending) EndDialog(0);
    return;
  }
  // Only a listener who saw the window and asked to save gets the public-computer warning.
  if (isVisible() && m_saveBox->isChecked()) {
    Message(login::kMessagePublicComputer);
    if (!self) return;
  }
  m_Cfg.UserId = login::Trimmed(m_idEdit->text().toStdString());
  EndDialog(1);
}

void CLoginDlg::OnCancel() {
  if (!m_running) return;
  // A Cancel during a request cannot end the run under it; OnOK ends the run with 0 if the log-on
  // failed, and otherwise the request's outcome decides.
  if (m_busy) {
    m_cancelPending = true;
    return;
  }
  EndDialog(0);
}

void CLoginDlg::EndDialog(int result) {
  m_result = result;
  m_saveFlag = m_saveBox->isChecked() ? 1 : 0;
  m_cancelPending = false;
  if (m_loop) m_loop->quit();
}

int CLoginDlg::DoLogin() {
  m_success = false;
  ClearSiteCache();

  const std::string id = m_idEdit->text().toStdString();
  const std::string pw = m_passwordEdit->text().toStdString();
  if (id.empty()) {
    Message(login::kMessageEnterId);
    return 0;
  }
  if (pw.empty()) {
    Message(login::kMessageEnterPassword);
    return 0;
  }
  // The scrambled values are stored before the request, whatever its outcome, and Sn records which
  // key made them.
  m_Cfg.Pw = ScrambleText(pw, m_key);
  m_Cfg.Id = ScrambleText(id, m_key);
  m_Cfg.Sn = ScrambleText(kScrambleCheckText, m_key);

  const std::string server = m_hosts.LoginServer();
  const QPointer<CLoginDlg> self(this);
  std::string answer;
  const long bytes = FetchWebText(
      login::CheckRequestUrl(server, m_key, m_Cfg.Id, m_Cfg.Pw, m_Cfg.Id2, m_Cfg.Pw2, m_type),
      answer, 1024, pump, timeouts);
  if (!self) return 0;
  switch (login::ClassifyCheckAnswer(answer)) {
    case login::CheckResult::Success:
      m_success = true;
      m_Cfg.Id2 = m_Cfg.Id;
      m_Cfg.Pw2 = m_Cfg.Pw;
      break;
    case login::CheckResult::SuccessKeepPrevious:
      m_success = true;
      break;
    case login::CheckResult::Failure:
      break;
  }
  // Bytes arrived but no text came of them, for example when the first block starts with a zero
  // byte. This is a silent failure, with no message and no log.
  if (bytes > 0 && answer.empty()) return 0;

  if (m_type == login::kTypeLogOff || m_success) {
    // NoSavedLogin shifts the log type by 2: a log-on (1) is logged as 3, and a log-off notice (0)
    // as 2.
    const int logType = m_type + (m_Cfg.NoSavedLogin ? 2 : 0);
    const std::string url = login::LogRequestUrl(server, m_key, m_Cfg.Id, m_Cfg.Pw, logType);
    std::string logAnswer;
    FetchWebText(url, logAnswer, 1024, pump, timeouts);
    if (!self) return 0;
    Log(url + login::kLogAnswerPrefix + logAnswer);
    const login::LogAnswer parsed = login::ParseLogAnswer(logAnswer);
    m_Cfg.MemberText1 = parsed.memberText1;
    m_Cfg.MemberText2 = parsed.memberText2;
    // Movie and address items are acted on only after an accepted log-on, never after a log-off
    // notice.
    if (m_type == login::kTypeLogOn && m_success) HandleItems(parsed.items);
    return m_success ? 1 : 0;
  }

  Log("LOGIN:" + answer);
  const login::FailureReaction reaction = login::ReactionToFailedCheck(answer);
  // No answer at all (unreachable server, HTTP error status) gives no message, and the log-on just
  // fails.
  if (!reaction.message) {
    ClearSiteCache();
    return 0;
  }
  Message(reaction.message);
  if (!self) return 0;
  SelectField(reaction.select == login::LoginField::Password ? kFieldPassword : kFieldId,
              reaction.focus);
  if (reaction.sendErrorReport) SendErrorReport(answer);
  ClearSiteCache();
  return 0;
}

void CLoginDlg::HandleItems(const std::vector<std::string>& items) {
  std::string payload;
  for (const std::string& item : items) {
    // Each item is tried against the prefixes in turn. An item matching neither is dropped, and so
    // is a movie item when onSwf is unset.
    if (login::ItemPayload(item, "SWF:", payload)) {
      if (onSwf) onSwf(payload);
    } else if (login::ItemPayload(item, "URL:", payload)) {
      if (onUrl) onUrl(payload);
    }
  }
}

void CLoginDlg::SendErrorReport(const std::string& answer) {
  const std::string url = login::ErrorReportUrl(
      m_hosts.PlayerWebServer(), m_idEdit->text().toStdString(), answer, platform::UptimeMs());
  Log(url);
  std::string ignored;
  FetchWebText(url, ignored, 1024, pump, timeouts);
}

void CLoginDlg::SelectField(int field, bool focus) {
  QLineEdit* edit = field == kFieldPassword ? m_passwordEdit : m_idEdit;
  edit->selectAll();
  if (focus) edit->setFocus();
}

void CLoginDlg::OpenMemberPage(int number) {
  platform::OpenAddress(m_hosts.WebServer() + login::kMemberPagePath +
                        "?type=" + std::to_string(number));
}

void CLoginDlg::Log(const std::string& text) const {
  if (m_admin && log) log(text);
}

void CLoginDlg::Message(const std::string& text) {
  platform::ShowMessageBox(isVisible() ? this : m_owner, text);
}

void CLoginDlg::closeEvent(QCloseEvent* event) {
  // Closing never just hides the window; it counts as Cancel, so the run's loop ends, or the close
  // waits for a running request.
  event->ignore();
  OnCancel();
}

void CLoginDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    OnCancel();
    return;
  }
  skin::SkinnedWindow::keyPressEvent(event);
}

void CLoginDlg::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return skin::SkinnedWindow::mousePressEvent(event);
  // The frameless window has no title bar, so a left press anywhere a control does not take starts
  // a drag.
  platform::StartWindowDrag(this, *event);
}
