#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

// The hidden temporary file that holds the time-shift ring: ".Kivo……" in the temporary
// folder, read and written at positions (never through a shared file offset), exclusively
// locked while open so that no other process takes it for stale.
//
// A ring file is deleted when it is closed, when the process exits normally while it is
// still open, and otherwise (after a crash) by RemoveStaleRingFiles at a later start.
class RingFile {
 public:
  RingFile() = default;
  RingFile(const RingFile&) = delete;
  RingFile& operator=(const RingFile&) = delete;
  ~RingFile() { Close(); }

  // Creates a new, empty ring file in `folder`; false (leaving nothing behind) on failure.
  bool Create(const std::filesystem::path& folder);
  // Sets the file's length; false when the file system refuses.
  bool Resize(uint64_t length);
  // Positioned transfers; they return the bytes moved (0 on failure) and never retry.
  uint32_t WriteAt(const uint8_t* data, uint32_t length, uint64_t offset);
  uint32_t ReadAt(uint8_t* data, uint32_t length, uint64_t offset);
  // Closes and deletes the file.
  void Close();

  bool IsOpen() const { return m_fd >= 0; }
  const std::string& Name() const { return m_name; }

 private:
  int m_fd = -1;
  std::string m_name;
};

constexpr std::string_view kRingFilePrefix = ".Kivo";

// Deletes ring files in `folder` older than `maxAge` that no live process holds locked.
// Returns how many were deleted.
int RemoveStaleRingFiles(const std::filesystem::path& folder,
                         std::chrono::seconds maxAge = std::chrono::hours(24));
