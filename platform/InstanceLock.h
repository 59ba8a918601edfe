#pragma once

#include <filesystem>
#include <string>

namespace platform {

// A named, process-wide lock that only one process can hold at a time: an advisory lock
// (flock) on a file of that name. The kernel drops it when the holder ends in any way,
// also by kill -9, so a crashed instance never blocks the next start.
class InstanceLock {
 public:
  enum class Result {
    Acquired,  // this object holds the lock
    Busy,      // another process holds it
    Unusable,  // the lock file cannot be made or opened (see Error())
  };

  // Locks "<folder>/<name>". An empty folder means the user's runtime folder; without one
  // the lock lies in the temp folder, which all users share, so the user id is added to the
  // name there ("<name>-<uid>"): each user has an instance of their own and none can block
  // another's.
  explicit InstanceLock(std::string name, std::filesystem::path folder = {});
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Result Acquire();
  // True when this object now holds the lock; false when another process holds it or the
  // lock file cannot be made.
  bool TryAcquire() { return Acquire() == Result::Acquired; }
  bool Held() const { return m_fd >= 0; }
  void Release();

  const std::filesystem::path& Path() const { return m_path; }
  // Why the last Acquire found the lock unusable (the path and the system's reason).
  const std::string& Error() const { return m_error; }

 private:
  std::filesystem::path m_path;
  std::string m_error;
  int m_fd = -1;
};

// Where the lock of `name` lies when no folder is given (see InstanceLock).
std::filesystem::path DefaultInstanceLockPath(const std::string& name);

}  // namespace platform
