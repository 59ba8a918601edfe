#include "QuentaLivePlayer.h"

#include <cstdio>

#include "AutoUpdate.h"
#include "DiagnosticLog.h"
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

void ReportStartUpProblem(const std::string& line) {
  // Nothing else would tell, so this line is written whatever the "ADMIN" setting (which may
  // not even be read yet).
  WriteLog(line, 1);
  std::fprintf(stderr, "tivel: %s\n", line.c_str());
}

void ReportUnusableLock(const std::string& error) {
  ReportStartUpProblem("TIVEL_ONCE_MUTEX FAIL " + error);
}

CQuentaLivePlayer::CQuentaLivePlayer() = default;

CQuentaLivePlayer::~CQuentaLivePlayer() = default;

bool CQuentaLivePlayer::InitInstance(const std::vector<std::string>& arguments) {
  // This object already holds the lock: start-up ran before.
  if (m_lock && m_lock->Held()) return false;

  m_lock = std::make_unique<platform::InstanceLock>(kInstanceLockName);
  const std::filesystem::path socket = platform::InstanceChannel::BesideLock(m_lock->Path());
  switch (m_lock->Acquire()) {
    case platform::InstanceLock::Result::Acquired:
      break;
    case platform::InstanceLock::Result::Busy:
      // Another instance runs: it shows its player (it may sit hidden in a tray this desktop
      // lacks), and this one ends.
      platform::InstanceChannel::AskToShow(socket, kShowRequestLimitMs);
      return false;
    case platform::InstanceLock::Result::Unusable:
      ReportUnusableLock(m_lock->Error());
      return false;
  }

  m_bStartFlag = HasStartFlag(JoinCommandLine(arguments));

  // The companion launcher must be present and current; a fresh one takes over from here.
  if (CheckCompanion(m_bStartFlag)) return false;

  m_pMainWnd = std::make_unique<CHideMainFrame>();
  if (const std::string& problem = m_pMainWnd->Config().LoadProblem(); !problem.empty())
    ReportStartUpProblem(problem);
  m_channel = std::make_unique<platform::InstanceChannel>(socket);
  m_channel->onShowRequest = [frame = m_pMainWnd.get()] { frame->OnShowRequest(); };
  if (!m_channel->Listen()) m_pMainWnd->Log("ShowRequest socket FAIL " + socket.string());
  // Start-up may wait in the log-on dialog; what must reach the frame by then is wired now.
  if (onMainWindowBuilt) onMainWindowBuilt(m_pMainWnd.get());
  m_pMainWnd->Create();

  PlayerDialog* player = m_pMainWnd->Player();
  if (!player) return false;  // no player window: the program ends
  m_pMainWnd->ShowPlayerAtStartUp();
  return true;
}
