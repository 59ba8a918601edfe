#pragma once

#include <functional>
#include <map>
#include <string>

#include "GeneralSettings.h"
#include "SettingsPage.h"

class QCheckBox;
class QLabel;

// The general page of the settings dialog (page 153): one check per setting, two of which act
// at once (run at log-on, always on top); the rules between the checks are GeneralSettings'.
class GeneralPage : public skin::SettingsPage {
  Q_OBJECT

 public:
  static constexpr uint32_t kIdAutoRun = 1033;
  static constexpr uint32_t kIdOnTop = 1034;
  static constexpr uint32_t kIdHide = 1035;
  static constexpr uint32_t kIdExit = 1036;
  static constexpr uint32_t kIdRewind = 1057;
  static constexpr uint32_t kIdAutoLogin = 1058;
  static constexpr uint32_t kIdMemo = 1059;
  static constexpr uint32_t kIdMoveFree = 1060;
  static constexpr uint32_t kIdSound = 1061;
  static constexpr uint32_t kIdNotice = 1032;
  static constexpr uint32_t kIdVersion = 1078;

  // Writes (query false) or reads (query true) the run-at-log-on entry; 1 on success, and
  // `state` 0 on failure.
  using AutoRun = std::function<int(int& state, bool query)>;
  // Makes the dialog's owner window topmost or not.
  using OwnerTopmost = std::function<void(bool topmost)>;

  GeneralPage(QWidget* parent, GeneralSettings settings, const std::string& version,
              AutoRun autoRun, OwnerTopmost ownerTopmost);

  const GeneralSettings& Settings() const { return m_settings; }
  QCheckBox* Check(uint32_t id) const;

 private:
  // A check was clicked (its box has toggled already).
  void OnClicked(uint32_t id);
  void Show();

  GeneralSettings m_settings;
  AutoRun m_autoRun;
  OwnerTopmost m_ownerTopmost;
  std::map<uint32_t, QCheckBox*> m_checks;
  QLabel* m_version = nullptr;
};
