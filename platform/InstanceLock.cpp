#include "InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "ProgramPaths.h"

namespace platform {

InstanceLock::InstanceLock(std::string name, std::filesystem::path folder)
    : m_path((folder.empty() ? RuntimeFolder() : folder) / name) {}

InstanceLock::~InstanceLock() {
  Release();
}

bool InstanceLock::TryAcquire() {
  if (m_fd >= 0) return true;
  int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void InstanceLock::Release() {
  if (m_fd < 0) return;
  // Closing drops the lock; the file stays so that its name is stable for everyone.
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace platform
