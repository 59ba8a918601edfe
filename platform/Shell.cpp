/*
 * Starts other programs without a shell: StartProgram hands the launch to Qt and forgets it, while
 * ChildProgram spawns a child with posix_spawn and keeps its pid so EndedWell can poll its exit
 * status.
 */
#include "Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <thread>

extern char** environ;

namespace platform {

bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
  QStringList list;
  for (const auto& arg : args) list << QString::fromStdString(arg);
  return QProcess::startDetached(QString::fromStdString(program.string()), list);
}

ChildProgram ChildProgram::Start(const std::filesystem::path& program,
                                 std::vector<std::string> args) {
  std::string name = program.string();
  // argv points into `name` and the by-value `args`, both alive until posix_spawn returns; the
  // path doubles as argv[0].
  std::vector<char*> argv{name.data()};
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  ChildProgram child;
  pid_t pid = -1;
  // posix_spawn does not search PATH; on failure m_pid stays -1 and Started() is false.
  if (::posix_spawn(&pid, name.c_str(), nullptr, nullptr, argv.data(), environ) == 0) {
    child.m_pid = pid;
  }
  return child;
}

// The children waited for run for a few milliseconds, so a short poll costs nothing and
// needs no signal handling.
bool ChildProgram::EndedWell(std::chrono::steady_clock::time_point deadline) const {
  if (m_pid < 0) return false;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    // waitpid reaps the child here, so a later call finds no child and returns false.
    if (done == m_pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace platform
