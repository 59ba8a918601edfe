#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A named, process-wide lock that only one process can hold at a time: an advisory lock
// (flock) on a file of that name. The kernel drops it when the holder ends in any way,
// also by kill -9, so a crashed instance never blocks the next start.
class InstanceLock {
 public:
  // Locks "<folder>/<name>"; an empty folder means RuntimeFolder().
  explicit InstanceLock(std::string name, std::filesystem::path folder = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // True when this object now holds the lock; false when another process holds it or the
  // lock file cannot be made.
  bool TryAcquire();
  bool Held() const { return m_fd >= 0; }
  void Release();

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  int m_fd = -1;
};

}  // namespace platform
