#include "QuentaLivePlayer.h"

#include "AutoUpdate.h"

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
  m_pMainWnd->Create();

  // The player window joins here; until it exists the hidden window keeps the program
  // running so that the lock, the signals and the exit path work.
  return true;
}
