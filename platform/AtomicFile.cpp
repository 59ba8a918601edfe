/*
 * Writes whole files through a temporary file beside the target that is renamed over it, and reads
 * whole files with an optional size cap. WriteAll loops over partial writes, so
 * WriteFileAtomically can treat a single false as failure of the whole write. ReadWholeFile is
 * ReadFileForUpdate with a missing file counted as a failure.
 */
#include "AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // write may take fewer bytes than asked. The loop drops what was written and sends the rest,
    // and EINTR retries the same write.
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view contents,
                         unsigned mode) {
  // mkstemp replaces the six X characters in place, so temp must be a writable buffer. For
  // example, "cfg.ini" becomes "cfg.ini." plus six unique characters, in the same folder as the
  // target.
  std::string temp = path.string() + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok =
      ::fchmod(fd, static_cast<mode_t>(mode)) == 0 && WriteAll(fd, contents) && ::fsync(fd) == 0;
  // close is evaluated before ok, so the descriptor is closed even when an earlier step failed,
  // and a failed close also fails the write.
  ok = (::close(fd) == 0) && ok;
  // The target changes only through this rename. On any failure the temporary file is unlinked and
  // the target stays as it was.
  if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
  ::unlink(temp.c_str());
  return false;
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& contents) {
  // A missing file counts as unreadable here, unlike in ReadFileForUpdate.
  return ReadFileForUpdate(path, contents) == FileRead::kRead;
}

FileRead ReadFileForUpdate(const std::filesystem::path& path, std::string& contents,
                           uint64_t maxBytes) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  struct stat info {};
  // The size is checked before any byte is read, so an oversized file is refused without being
  // loaded.
  if (::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    errno = EFBIG;
    return FileRead::kFailed;
  }
  std::string data;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      return FileRead::kFailed;
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  // contents is assigned only after the whole file was read, so a failed read leaves the caller's
  // string as it was.
  contents = std::move(data);
  return FileRead::kRead;
}

}  // namespace platform
