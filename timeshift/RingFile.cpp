#include "RingFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>

namespace {

// Names of the ring files open in this process, so that a normal exit deletes those whose
// plug-in was never freed. Process-wide because exit is: every instance's file is deleted
// by the one exit handler. Never destroyed, so no instance can outlive it during exit.
struct OpenRingFiles {
  std::mutex mutex;  // instances open and close files on any thread
  std::set<std::string> names;
};

void RemoveOpenRingFilesAtExit();

OpenRingFiles& TheOpenRingFiles() {
  static OpenRingFiles* const files = [] {
    auto* created = new OpenRingFiles;
    std::atexit(RemoveOpenRingFilesAtExit);
    return created;
  }();
  return *files;
}

void RemoveOpenRingFilesAtExit() {
  auto& files = TheOpenRingFiles();
  std::lock_guard lock(files.mutex);
  for (const auto& name : files.names) ::unlink(name.c_str());
  files.names.clear();
}

}  // namespace

bool RingFile::Create(const std::filesystem::path& folder) {
  Close();
  std::string name = (folder / (std::string(kRingFilePrefix) + "XXXXXX")).string();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) return false;
  // Not shared: the lock tells RemoveStaleRingFiles of other processes to keep off.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ::unlink(name.c_str());
    return false;
  }
  m_fd = fd;
  m_name = std::move(name);
  auto& files = TheOpenRingFiles();
  std::lock_guard lock(files.mutex);
  files.names.insert(m_name);
  return true;
}

bool RingFile::Resize(uint64_t length) {
  if (m_fd < 0) return false;
  int result;
  do {
    result = ::ftruncate(m_fd, static_cast<off_t>(length));
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

uint32_t RingFile::WriteAt(const uint8_t* data, uint32_t length, uint64_t offset) {
  if (m_fd < 0 || length == 0) return 0;
  // A short write is retried for the rest; only an error (a full disk) ends it early.
  uint32_t written = 0;
  while (written < length) {
    const ssize_t done =
        ::pwrite(m_fd, data + written, length - written, static_cast<off_t>(offset + written));
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) break;
    written += static_cast<uint32_t>(done);
  }
  return written;
}

uint32_t RingFile::ReadAt(uint8_t* data, uint32_t length, uint64_t offset) {
  if (m_fd < 0 || length == 0) return 0;
  ssize_t done = ::pread(m_fd, data, length, static_cast<off_t>(offset));
  return done > 0 ? static_cast<uint32_t>(done) : 0;
}

void RingFile::Close() {
  if (m_fd < 0) return;
  ::close(m_fd);
  ::unlink(m_name.c_str());
  {
    auto& files = TheOpenRingFiles();
    std::lock_guard lock(files.mutex);
    files.names.erase(m_name);
  }
  m_fd = -1;
  m_name.clear();
}

int RemoveStaleRingFiles(const std::filesystem::path& folder, std::chrono::seconds maxAge) {
  std::error_code error;
  std::filesystem::directory_iterator it(folder, error);
  if (error) return 0;
  const auto now = std::filesystem::file_time_type::clock::now();
  int removed = 0;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kRingFilePrefix, 0) != 0 || !entry.is_regular_file(error)) continue;
    auto written = entry.last_write_time(error);
    if (error || now - written < maxAge) continue;
    int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    // A file some process still holds is in use, however old its last write.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(entry.path().c_str()) == 0) ++removed;
    ::close(fd);
  }
  return removed;
}
