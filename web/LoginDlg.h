#pragma once

#include <functional>
#include <string>
#include <vector>

#include "BroadcasterHosts.h"
#include "CurlHandle.h"
#include "MessagePump.h"
#include "PlayerConfig.h"
#include "SkinDescription.h"
#include "SkinnedWindow.h"

class QCheckBox;
class QEventLoop;
class QLineEdit;

namespace skin {
class SkinButton;
}

// The log-on dialog (dialog 141). It asks for the broadcaster's member ID and password, or,
// when they are saved and the listener chose to be logged on automatically, logs on without
// ever showing itself; with type 0 it silently tells the login service that the listener
// logged off. ID and password rest in the settings only in scrambled form.
//
// The hidden main window owns one dialog for the life of the process and runs it with
// DoModal; it is not re-entrant (the caller's busy flag keeps a second run out). Every
// message box goes through platform::ShowMessageBox. The skin is read again at every run, so
// the dialog follows a skin change.
class CLoginDlg : public skin::SkinnedWindow {
 public:
  static constexpr int kDialogId = 141;
  static constexpr uint32_t kIdOk = 1;
  static constexpr uint32_t kIdCancel = 2;
  static constexpr uint32_t kIdIdEdit = 1013;
  static constexpr uint32_t kIdPasswordEdit = 1014;
  static constexpr uint32_t kIdSaveBox = 1015;
  static constexpr uint32_t kIdMemberPage1 = 1021;
  static constexpr uint32_t kIdMemberPage2 = 1022;
  static constexpr uint32_t kIdMemberPage3 = 1023;
  // Fires once, 1 ms after opening: the automatic log-on or the log-off notice.
  static constexpr uint32_t kTimerAutomatic = 1;

  CLoginDlg(CPlayerConfig& cfg, const skin::SkinDescription& skin, const BroadcasterHosts& hosts);
  ~CLoginDlg() override;

  // Runs the dialog until it ends: `type` 1 logs on, 0 sends the log-off notice. `saveFlag`
  // is the caller's working copy of "SAVE" (read back with SaveFlag()), `admin` the "ADMIN"
  // setting that switches the log lines on. Returns 1 when the dialog ended with OK, else 0.
  int DoModal(int type, QWidget* owner, int saveFlag, int admin);

  int SaveFlag() const { return m_saveFlag; }
  // The success flag of the last run: a log-on that the service accepted. A log-off notice
  // leaves it cleared, whatever the service answered.
  bool LoggedIn() const { return m_success; }
  // Whether the dialog's window is visible.
  bool IsShown() const { return isVisible(); }
  // A log-on request is under way (its wait delivers other events; OK waits for it).
  bool Busy() const { return m_busy; }
  // The computer key of this process (after the first DoModal).
  const std::string& Key() const { return m_key; }

  // "SWF:" and "URL:" items of a successful log-on's answer. The player window sets them
  // while it exists; `onUrl` opens the address in the default browser until then, and with
  // no `onSwf` the movie item is dropped.
  std::function<void(const std::string&)> onSwf;
  std::function<void(const std::string&)> onUrl;
  // A log line; called only while "ADMIN" is set.
  std::function<void(const std::string&)> log;
  // What blocking requests run while they wait (tests may count the rounds). Events run
  // inside a request, so the dialog may be gone when one returns: it checks before it goes on.
  MessagePump pump = DispatchPendingMessage;
  // The requests' connect and total time-outs (tests shorten them).
  web::WebTimeouts timeouts;

  // The controls, for the caller's tests and the showcase.
  QLineEdit* IdEdit() const { return m_idEdit; }
  QLineEdit* PasswordEdit() const { return m_passwordEdit; }
  QCheckBox* SaveBox() const { return m_saveBox; }

  // Runs the log-on requests with the current field texts; the success flag.
  int DoLogin();

 protected:
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BuildControls();
  void ApplySkin();
  void ShowDialog();
  void OnOK();
  void OnCancel();
  void EndDialog(int result);
  void Log(const std::string& text) const;
  void Message(const std::string& text);
  void SelectField(int field, bool focus);
  void SendErrorReport(const std::string& answer);
  void HandleItems(const std::vector<std::string>& items);
  void OpenMemberPage(int number);

  CPlayerConfig& m_Cfg;
  const skin::SkinDescription& m_skin;
  BroadcasterHosts m_hosts;

  QLineEdit* m_idEdit = nullptr;
  QLineEdit* m_passwordEdit = nullptr;
  QCheckBox* m_saveBox = nullptr;
  skin::SkinButton* m_buttons[5] = {};

  std::string m_key;
  int m_type = 1;
  int m_saveFlag = 0;
  int m_admin = 0;
  bool m_showFlag = false;
  bool m_success = false;
  bool m_running = false;
  // A request is under way: its pump delivers our own commands, which wait for it.
  bool m_busy = false;
  bool m_cancelPending = false;
  int m_result = 0;
  QWidget* m_owner = nullptr;
  QEventLoop* m_loop = nullptr;
};
