#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>

#include "GeneralPage.h"
#include "GeneralSettings.h"
#include "ReservationPage.h"
#include "SkinnedWindow.h"

class CPlayerConfig;
class QEventLoop;
namespace skin {
class SkinButton;
class SkinPage;
}  // namespace skin

// What the settings dialog is handed before it runs.
struct SettingsDialogInputs {
  int startPage = 0;  // 0 general, 1 reservations, 2 skin
  GeneralSettings general;
  std::string version;  // for "kivo Version %s"
  ReservationPage::Lists reservations;
  GeneralPage::AutoRun autoRun;
  GeneralPage::OwnerTopmost ownerTopmost;
  std::function<void()> openHelp;
};

// The settings dialog (dialog 100): a skinned, topmost, frameless window of 348 x 418 at
// (500, 500), or as near as the screen allows, with three pages behind picture tabs, OK, Cancel,
// help and close. It runs modally; a press anywhere on it drags it. The skin page's preview window
// shows through a rounded hole in the dialog while that page is up.
class CSettingsDlg : public skin::SkinnedWindow {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdOk = 1;
  static constexpr uint32_t kIdCancel = 2;
  static constexpr uint32_t kIdHelp = 3;
  static constexpr uint32_t kIdClose = 1027;
  static constexpr uint32_t kIdTabGeneral = 1059;
  static constexpr uint32_t kIdTabReservations = 1062;
  static constexpr uint32_t kIdTabSkin = 1063;
  static constexpr uint32_t kTimerStartPage = 1024;
  static constexpr int kStartPageDelayMs = 100;
  static constexpr uint16_t kBackgroundPicture = 146;

  // `skinConfig` is the temporary settings the skin page works on.
  CSettingsDlg(SettingsDialogInputs inputs, CPlayerConfig& skinConfig);
  ~CSettingsDlg() override;

  // Shows the dialog and returns when it ends: kIdOk or kIdCancel. The pages have closed by
  // then (the skin choice committed, the reservation checks taken).
  int DoModal();
  // Ends a running DoModal with `result`.
  void End(int result);

  void ShowPage(int page);
  int ShownPage() const { return m_shownPage; }

  GeneralPage& General() const { return *m_general; }
  ReservationPage& Reservations() const { return *m_reservations; }
  skin::SkinPage& Skins() const { return *m_skin; }
  // The reservation lists with the checks the page had when it closed.
  const ReservationPage::Lists& CheckedReservations() const { return m_checkedReservations; }
  QWidget* Control(uint32_t id) const;

 protected:
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  skin::SkinButton* AddButton(uint32_t id, uint16_t normal, uint16_t pressed, QRect rect);
  void ClosePages();
  void KeepOnScreen();

  SettingsDialogInputs m_inputs;
  GeneralPage* m_general = nullptr;
  ReservationPage* m_reservations = nullptr;
  skin::SkinPage* m_skin = nullptr;
  std::array<skin::SkinButton*, 3> m_tabs{};
  std::map<uint32_t, skin::SkinButton*> m_buttons;
  ReservationPage::Lists m_checkedReservations;
  int m_shownPage = -1;
  int m_result = 0;
  bool m_running = false;
  bool m_pagesClosed = false;
  QEventLoop* m_loop = nullptr;
};
