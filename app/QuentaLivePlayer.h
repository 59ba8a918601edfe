#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HideMainFrame.h"
#include "InstanceChannel.h"
#include "InstanceLock.h"

// The application object: the single-instance lock, the start flag and the creation of the
// hidden main window. It lives for the whole process.
class CQuentaLivePlayer {
 public:
  static constexpr char kInstanceLockName[] = "TIVEL_ONCE_MUTEX";
  // How long a second start waits for the running instance to take its request.
  static constexpr int kShowRequestLimitMs = 3000;

  CQuentaLivePlayer();
  ~CQuentaLivePlayer();

  // The start-up routine. False means "no main window": the process ends at once with
  // status 0 (a second instance, which first asks the running one to show its player, or a
  // start that handed over or failed).
  bool InitInstance(const std::vector<std::string>& arguments);

  CHideMainFrame* MainWindow() const { return m_pMainWnd.get(); }

  // Called with the hidden main window after it is built and before its creation handler
  // runs (which may wait for the log-on).
  std::function<void(CHideMainFrame*)> onMainWindowBuilt;
  bool StartFlag() const { return m_bStartFlag; }

 private:
  std::unique_ptr<platform::InstanceLock> m_lock;
  std::unique_ptr<platform::InstanceChannel> m_channel;
  std::unique_ptr<CHideMainFrame> m_pMainWnd;
  bool m_bStartFlag = false;
};

// The arguments joined by single blanks, as one command line.
std::string JoinCommandLine(const std::vector<std::string>& arguments);
// True when the command line's last six characters are exactly "/start".
bool HasStartFlag(const std::string& commandLine);
// Writes a problem met at start-up to the log and to standard error.
void ReportStartUpProblem(const std::string& line);
// Writes why the instance lock cannot be used to the log and to standard error.
void ReportUnusableLock(const std::string& error);
