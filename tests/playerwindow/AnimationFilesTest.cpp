/*
 * Checks the helpers that decide where a downloaded animation is stored. MovieFileName turns a
 * file name or an address into a name inside the movie folder. SwfItemArguments splits an item's
 * payload into either a name to look up or an address to download. MovieFolder picks that folder
 * and creates it. The table tests run each case under SCOPED_TRACE, so a failure names its case.
 * The folder test works inside a temporary root that is unique to the process and the test, and
 * TearDown removes it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "AnimationFiles.h"

namespace fs = std::filesystem;

namespace {

// One row of the name table: `what` labels the trace, `file` and `url` are the inputs, and an
// empty `name` means the helper refused to give one.
struct NameCase {
  const char* what;
  const char* file;
  const char* url;
  const char* name;
};

TEST(MovieFileName, FollowsTheFileThenTheAddressThenTheDefault) {
  const NameCase cases[] = {
      {"the file name wins", "a.gif", "http://x/swf/b.gif", "a.gif"},
      {"else the address's last segment", "", "http://x/swf/star.gif", "star.gif"},
      {"an address without a slash", "", "star.gif", "kivo.swf"},
      {"nothing at all", "", "", "kivo.swf"},
      {"blanks around the file name", "  a.gif \t", "", "a.gif"},
      {"blanks around the last segment", "", "http://x/swf/ b.gif ", "b.gif"},
      {"the query stays part of the name", "", "http://x/a.gif?v=2", "a.gif?v=2"},
      {"a Flash name is kept", "", "http://x/intro.swf", "intro.swf"},
      {"an address ending in a slash names no file", "", "http://x/swf/", ""},
      {"a parent part would leave the folder", "../x.gif", "", ""},
      {"an address ending in a parent part", "", "http://x/a/..", ""},
      {"the folder itself", ".", "", ""},
      {"an absolute name", "/etc/passwd", "", ""},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(player::MovieFileName(c.file, c.url), c.name);
  }
}

TEST(SwfItemArguments, AnAddressIsDownloadedAndANameIsLookedUp) {
  struct Case {
    const char* payload;
    const char* file;
    const char* url;
  } const cases[] = {
      {"http://127.0.0.1:8000/player/swf/star.gif", "",
       "http://127.0.0.1:8000/player/swf/star.gif"},
      {" https://h/x.webp ", "", "https://h/x.webp"},
      {"welcome.swf", "welcome.swf", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    const player::FlashArguments arguments = player::SwfItemArguments(c.payload);
    EXPECT_EQ(arguments.file, c.file);
    EXPECT_EQ(arguments.url, c.url);
  }
}

class MovieFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests from sharing or deleting
    // each other's folders.
    m_root = fs::temp_directory_path() /
             ("movie-folder-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(m_root / "program");
    fs::create_directories(m_root / "cache");
    // A plain file where a folder would have to be: nothing can be made under it, whoever
    // runs the test (permission bits do not stop root).
    std::ofstream(m_root / "blocked") << "file";
  }
  void TearDown() override { fs::remove_all(m_root); }
  fs::path m_root;
};

TEST_F(MovieFolderTest, BesideTheProgramWhenWritableElseInTheCache) {
  EXPECT_EQ(player::MovieFolder(m_root / "program", m_root / "cache"), m_root / "program" / "SWF");
  EXPECT_TRUE(fs::is_directory(m_root / "program" / "SWF"));
  // "blocked" is a plain file, so no SWF folder can be made under it and the choice falls back to
  // the cache.
  EXPECT_EQ(player::MovieFolder(m_root / "blocked", m_root / "cache"), m_root / "cache" / "SWF");
  EXPECT_TRUE(fs::is_directory(m_root / "cache" / "SWF"));
  // When neither place can hold the folder, the result is an empty path rather than an error.
  EXPECT_EQ(player::MovieFolder(m_root / "blocked", m_root / "blocked"), fs::path());
}

}  // namespace
