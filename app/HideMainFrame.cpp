#include "HideMainFrame.h"

#include <cstdio>
#include <cstdlib>

#include "DiagnosticLog.h"
#include "RegistryStore.h"

CHideMainFrame::CHideMainFrame(EndProcess endProcess, EndingPopupLauncher endingPopup)
    : m_endProcess(std::move(endProcess)), m_endingPopup(std::move(endingPopup)) {
  if (!m_endProcess) {
    m_endProcess = [](int exitCode) {
      // The process ends here without unwinding the windows, as the original did: the
      // frame's destruction (which would switch the plug-in off) never runs on this path.
      std::fflush(nullptr);
      std::exit(exitCode);
    };
  }
  SetDspEnabled(true);
}

CHideMainFrame::~CHideMainFrame() {
  SetDspEnabled(false);
}

void CHideMainFrame::SetDspEnabled(bool enable) {
  auto& registry = platform::RegistryStore::CurrentUser();
  if (!registry.KeyExists(kSpoolaxDspConfigKey)) return;
  registry.WriteString(kSpoolaxDspConfigKey, "Enabled", enable ? "true" : "false");
}

bool CHideMainFrame::Create() {
  setWindowTitle(QStringLiteral("QuentaPlayer"));
  // Never shown; the tray icon and the player window are the visible parts.
  setAttribute(Qt::WA_DontShowOnScreen, true);
  OnCreate();
  return true;
}

void CHideMainFrame::OnCreate() {
  // Reservations, the player window, the opacity and the reservation timers join here in
  // this order as they are built.
  PostMessage(platform::kWmActivateApp, 1, 0);
}

bool CHideMainFrame::OnCommand(uint32_t commandId) {
  switch (commandId) {
    case kCmdExit:
      OnExitCommand();
      return true;
    default:
      return false;
  }
}

void CHideMainFrame::OnExitCommand() {
  try {
    // Until the player window exists there is no player position to save; the settings
    // are saved all the same so that a run always leaves its settings file.
    m_Cfg.SaveSettings();
  } catch (...) {
    // Errors on the way out must not stop the close message below.
  }
  PostMessage(platform::kWmClose);
}

void CHideMainFrame::OnClose() {
  // The tray icon, the tray menu, the player window, the schedule lists and the hub
  // connection are taken down here, in this order, as they are built.
  LaunchEndingPopup(true);
  m_endProcess(1);
}
