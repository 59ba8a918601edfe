#include "QuentaLivePlayer.h"

#include "AutoUpdate.h"
#include "PlayerDialog.h"

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const auto& argument : arguments) {
    if (!line.empty()) line += ' ';
    line += argument;
  }
  return line;
}

bool HasStartFlag(const std::string& commandLine) {
  return commandLine.ends_with("/start");
}

CQuentaLivePlayer::CQuentaLivePlayer() = default;

CQuentaLivePlayer::~CQuentaLivePlayer() = default;

bool CQuentaLivePlayer::InitInstance(const std::vector<std::string>& arguments) {
  // This object already holds the lock: start-up ran before.
  if (m_lock && m_lock->Held()) return false;

  m_lock = std::make_unique<platform::InstanceLock>(kInstanceLockName);
  if (!m_lock->TryAcquire()) return false;  // another instance runs: end silently

  m_bStartFlag = HasStartFlag(JoinCommandLine(arguments));

  // The companion launcher must be present and current; a fresh one takes over from here.
  if (CheckCompanion(m_bStartFlag)) return false;

  m_pMainWnd = std::make_unique<CHideMainFrame>();
  // Start-up may wait in the log-on dialog; what must reach the frame by then is wired now.
  if (onMainWindowBuilt) onMainWindowBuilt(m_pMainWnd.get());
  m_pMainWnd->Create();

  PlayerDialog* player = m_pMainWnd->Player();
  if (!player) return false;  // no player window: the program ends
  if (m_pMainWnd->m_Cfg.ShowType == -1) {
    player->hide();  // only the tray icon remains
  } else {
    player->show();
  }
  return true;
}
