/*
 * Tests the on-disk ring that holds time-shifted audio: RingFile creates a hidden ".Kivo"-prefixed
 * file in a given folder, sizes it, reads and writes at offsets and deletes it on Close.
 * RemoveStaleRingFiles sweeps a folder and removes only ring files that are old and not locked by
 * another holder. A forked child checks that a SpoolaxRing still open when its process exits
 * normally loses its file. Each test works in its own temp subfolder that the fixture empties
 * before and after.
 */
#include "RingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ProgramPaths.h"
#include "SpoolaxRing.h"

namespace fs = std::filesystem;

namespace {

class RingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    m_folder = platform::TempFolder() / "ring-files";
    // Removed first so leftovers from an aborted run cannot change the sweep's counts.
    fs::remove_all(m_folder);
    fs::create_directories(m_folder);
  }
  void TearDown() override { fs::remove_all(m_folder); }

  fs::path MakeFile(const std::string& name, std::chrono::hours age) {
    const fs::path path = m_folder / name;
    std::ofstream(path) << "audio";
    // Back-dating the modification time lets the staleness test have day-old files without
    // waiting.
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
    return path;
  }

  fs::path m_folder;
};

TEST_F(RingFiles, ARingFileIsHiddenSizedAndGoneWhenClosed) {
  RingFile file;
  ASSERT_TRUE(file.Create(m_folder));
  const fs::path path = file.Name();
  EXPECT_EQ(path.parent_path(), m_folder);
  // rfind with position 0 matches only at the start, so this checks that the name begins with
  // ".Kivo" (a dot file, hidden on POSIX).
  EXPECT_EQ(path.filename().string().rfind(".Kivo", 0), 0u);
  ASSERT_TRUE(file.Resize(1000));
  EXPECT_EQ(fs::file_size(path), 1000u);
  const uint8_t data[3] = {1, 2, 3};
  // Writes the last three bytes: 997 + 3 = 1000, the file's size.
  EXPECT_EQ(file.WriteAt(data, 3, 997), 3u);
  uint8_t back[4] = {};
  // Four bytes asked at 997 give only 3; the size check after it shows the read neither wraps nor
  // grows the file.
  EXPECT_EQ(file.ReadAt(back, 4, 997), 3u);  // the ring's end
  EXPECT_EQ(back[2], 3);
  EXPECT_EQ(fs::file_size(path), 1000u);
  file.Close();
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(RingFiles, OnlyOldUnusedRingFilesAreStale) {
  const fs::path stale = MakeFile(".KivoAAAAAA", std::chrono::hours(25));
  const fs::path fresh = MakeFile(".KivoBBBBBB", std::chrono::hours(1));
  const fs::path otherFile = MakeFile("notes.txt", std::chrono::hours(48));
  const fs::path inUse = MakeFile(".KivoCCCCCC", std::chrono::hours(48));
  // Another holder of the file, as a running player's plug-in holds its ring.
  const int holder = ::open(inUse.c_str(), O_RDONLY | O_CLOEXEC);
  // The exclusive flock on a second descriptor marks the 48-hour-old ring file as in use, so the
  // sweep must skip it despite its age.
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);

  // Only the 25-hour ring file goes: the 1-hour one is fresh, notes.txt lacks the prefix and the
  // locked one is held; the age limit thus lies between 1 and 25 hours.
  EXPECT_EQ(RemoveStaleRingFiles(m_folder), 1);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh));
  EXPECT_TRUE(fs::exists(otherFile));
  EXPECT_TRUE(fs::exists(inUse));
  ::close(holder);
  // With the lock released by the close, the next sweep removes the held file, again counting 1.
  EXPECT_EQ(RemoveStaleRingFiles(m_folder), 1);
  EXPECT_FALSE(fs::exists(inUse));
}

TEST_F(RingFiles, ARingStillOpenAtANormalExitIsDeleted) {
  int names[2];
  // The pipe carries the ring's file name from the child to the parent, which has no other way to
  // learn it.
  ASSERT_EQ(::pipe(names), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A plug-in that is never freed, in a process that simply ends.
    auto* ring = new SpoolaxRing;
    // The ring is never deleted, so only handlers run at a normal exit can remove its file.
    ring->SetFolder(m_folder);
    ring->Init(true, RingFormat{4, 44100});
    const std::string name = ring->FileName();
    // _Exit skips exit handlers and status 2 marks a failed write apart from a closed ring.
    if (::write(names[1], name.data(), name.size()) < 0) std::_Exit(2);
    // std::exit runs the normal exit handlers; status 0 only when the ring's file was open,
    // proving a file existed before the exit.
    std::exit(ring->FileOpen() ? 0 : 1);
  }
  ::close(names[1]);
  char buffer[512] = {};
  // At most 511 bytes are read; the name is built from the length, not from a terminator.
  const ssize_t length = ::read(names[0], buffer, sizeof buffer - 1);
  ::close(names[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_GT(length, 0);
  const fs::path name(std::string(buffer, static_cast<size_t>(length)));
  EXPECT_EQ(name.parent_path(), m_folder);
  EXPECT_FALSE(fs::exists(name));
}

}  // namespace
