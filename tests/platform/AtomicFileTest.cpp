/*
 * Tests atomic whole-file writes: a shorter second write fully replaces a longer first one, leaves
 * exactly one entry in the folder and gives the file owner-only permissions. Writes into a missing
 * folder, or under a path that is a regular file, fail without creating anything or changing the
 * existing file.
 */
#include "AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TestFolder.h"

namespace {

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNoTemporary) {
  TestFolder dir;
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "f", "old contents, longer"));
  // The new text is shorter than the old, so reading back exactly "new" shows no old bytes remain
  // past its end.
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "f", "new"));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(dir / "f", text));
  EXPECT_EQ(text, "new");
  // Exactly one directory entry means no temporary file from either write is left beside the
  // target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  struct stat st {};
  ASSERT_EQ(stat((dir / "f").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(AtomicFile, FolderThatCannotHoldFilesFailsCleanly) {
  TestFolder dir;
  EXPECT_FALSE(platform::WriteFileAtomically(dir / "missing" / "f", "x"));
  // A failed write must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  // A file where the folder should be cannot be written into, not even by root.
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "blocker", "x"));
  EXPECT_FALSE(platform::WriteFileAtomically(dir / "blocker" / "f", "y"));
  std::string text;
  ASSERT_TRUE(platform::ReadWholeFile(dir / "blocker", text));
  EXPECT_EQ(text, "x");
}

}  // namespace
