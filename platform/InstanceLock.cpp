#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "ProgramPaths.h"

namespace platform {

std::filesystem::path DefaultInstanceLockPath(const std::string& name) {
  if (auto runtime = UserRuntimeFolder(); !runtime.empty()) return runtime / name;
  return TempFolder() / (name + "-" + std::to_string(::getuid()));
}

InstanceLock::InstanceLock(std::string name, std::filesystem::path folder)
    : m_path(folder.empty() ? DefaultInstanceLockPath(name) : folder / name) {}

InstanceLock::~InstanceLock() {
  Release();
}

InstanceLock::Result InstanceLock::Acquire() {
  if (m_fd >= 0) return Result::Acquired;
  m_error.clear();
  // O_NOFOLLOW: in a shared folder a planted link must not make us create or lock its target.
  int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_error = m_path.string() + ": " + std::strerror(errno);
    return Result::Unusable;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return Result::Busy;
    m_error = m_path.string() + ": " + std::strerror(error);
    return Result::Unusable;
  }
  m_fd = fd;
  return Result::Acquired;
}

void InstanceLock::Release() {
  if (m_fd < 0) return;
  // Closing drops the lock; the file stays so that its name is stable for everyone.
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace platform
