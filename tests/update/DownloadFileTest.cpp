/*
 * Tests DownloadFile against the studio server. Each test gets a folder named after itself,
 * holding target.bin with "old target", then checks whether the download replaced it and what was
 * left in target.bin.New beside it. The studio's Switch sets how a path answers (normal, empty,
 * truncated), so cut-off, failed and refused transfers can be set beside complete ones. The
 * results seen are -1 for an empty name, -2 for an empty address and 0 in every other case shown,
 * even when the target stays untouched.
 */
#include "DownloadFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "AutoUpdate.h"
#include "StudioSuite.h"
#include "VersionInfo.h"

namespace fs = std::filesystem;

namespace {

class DownloadFileTest : public StudioSuite<> {
 protected:
  // The test's own name keeps each test's files apart while all tests share one studio.
  void SetUp() override {
    StudioSuite::SetUp();
    m_folder =
        s_studio->NewTempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::ofstream(m_folder / "target.bin") << "old target";
  }

  // The folder ends in "/", the form in which the tests hand DownloadFile its folder argument.
  std::string Folder() const { return m_folder.string() + "/"; }
  std::string Target() const { return ReadWholeFile(m_folder / "target.bin"); }
  bool TemporaryExists() const { return fs::exists(m_folder / "target.bin.New"); }

  fs::path m_folder;
};

TEST_F(DownloadFileTest, ACompleteDownloadReplacesTheTarget) {
  EXPECT_EQ(DownloadFile(s_studio->BaseUrl() + "/test/text?bytes=20000", "target.bin", Folder()),
            0);
  EXPECT_EQ(Target(), StudioSampleText(20000));
  EXPECT_FALSE(TemporaryExists());
}

// With an empty folder, a full path in the name argument still reaches the right file.
TEST_F(DownloadFileTest, TheNameAloneMayHoldTheWholePath) {
  const std::string target = (m_folder / "target.bin").string();
  EXPECT_EQ(DownloadFile(s_studio->BaseUrl() + "/test/text?bytes=10", target, ""), 0);
  EXPECT_EQ(Target(), StudioSampleText(10));
}

// An empty answer still returns 0 and leaves the target as it was, but the zero-byte temporary
// stays behind.
TEST_F(DownloadFileTest, AnEmptyAnswerKeepsTheTargetAndLeavesAnEmptyTemporary) {
  s_studio->Switch("/test/text", "empty");
  EXPECT_EQ(DownloadFile(s_studio->BaseUrl() + "/test/text?bytes=100", "target.bin", Folder()), 0);
  EXPECT_EQ(Target(), "old target");
  ASSERT_TRUE(TemporaryExists());
  EXPECT_EQ(fs::file_size(m_folder / "target.bin.New"), 0u);
}

TEST_F(DownloadFileTest, AnUnfinishedTransferNeverReplacesTheTarget) {
  struct Case {
    const char* mode;
    std::string url;
  };
  // Cases: a cut-off answer, a 404, a 500 and a refused port. Each returns 0 and none of them
  // touches the target.
  const Case cases[] = {
      {"truncated", s_studio->BaseUrl() + "/test/text?bytes=9000"},
      {"normal", s_studio->BaseUrl() + "/test/status?code=404"},
      {"normal", s_studio->BaseUrl() + "/test/status?code=500"},
      {"normal", "http://127.0.0.1:" + std::to_string(UnusedPort()) + "/refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url + " " + c.mode);
    s_studio->Switch("/test/text", c.mode);
    EXPECT_EQ(DownloadFile(c.url, "target.bin", Folder()), 0);
    EXPECT_EQ(Target(), "old target");
  }
  // What did arrive of the cut-off answer is kept beside the target.
  s_studio->Switch("/test/text", "truncated");
  DownloadFile(s_studio->BaseUrl() + "/test/text?bytes=9000", "target.bin", Folder());
  // In "truncated" mode the studio sends half of what was asked, so 9000 bytes requested leave
  // 4500 in the temporary.
  EXPECT_EQ(ReadWholeFile(m_folder / "target.bin.New"), StudioSampleText(4500));
}

TEST_F(DownloadFileTest, ResultsForEmptyNamesAddressesAndUnwritableFolders) {
  // An empty name is rejected with -1 before any temporary is made.
  EXPECT_EQ(DownloadFile(s_studio->BaseUrl() + "/test/text", "", ""), -1);
  // The temporary is created before the address is looked at.
  EXPECT_EQ(DownloadFile("", "target.bin", Folder()), -2);
  EXPECT_TRUE(TemporaryExists());
  EXPECT_EQ(Target(), "old target");
  // Even a folder that does not exist gives 0.
  EXPECT_EQ(
      DownloadFile(s_studio->BaseUrl() + "/test/text", "target.bin", Folder() + "no/such/folder/"),
      0);
}

TEST_F(DownloadFileTest, TheUpdateServerHandsOutTheBuiltCompanion) {
  EXPECT_EQ(DownloadFile(s_studio->BaseUrl() + kCompanionUpdatePath, "target.bin", Folder()), 0);
  EXPECT_EQ(Target(), ReadWholeFile(BuildProgramDir() / "tivelplayer2"));
  std::string version;
  // The downloaded companion must carry a readable version record no lower than
  // kLowestCompanionVersion.
  EXPECT_EQ(GetFileVersionString(m_folder / "target.bin", version), 1);
  EXPECT_GE(CompareVersions(version, kLowestCompanionVersion), 0);
}

}  // namespace
