/*
 * Tests CompareVersions on dotted and comma-separated strings, and GetFileVersionString on the
 * built programs, a stored Windows program, files without a record, and records placed across the
 * boundaries of the reader's pieces. WriteVersionedFile makes the synthetic files.
 * GetFileVersionString returns 1 and sets the output when it finds a record; otherwise it returns
 * 0 and leaves the output untouched.
 */
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Studio.h"
#include "VersionFixture.h"

namespace {

struct CompareCase {
  const char* a;
  const char* b;
  short expected;
};

TEST(CompareVersionsTest, ComparesFourPartsAsTheOriginalDid) {
  const CompareCase cases[] = {
      {"3.00.00.66", "3.0.0.3", 1},
      {"3.0.0.3", "3.00.00.66", -1},
      {"3,0,0,3", "3.0.0.3", 0},
      {"9, 0, 0, 3250", "9.0.0.3250", 0},
      {"", "1.0.0.0", 0},
      {"1.0.0.0", "", 0},
      {"3.0.0.2", "3.0.0.3", -1},
      {"3.00.00.3", "3.0.0.3", 0},
      {"10.0.0.0", "9.9.9.9", 1},
      {"3.1", "3.1.0.0", 1},  // the short one starts over: its third part reads 3
      {"3.1.0.0", "3.1", -1},
      {"3", "3.0.0.0", 1},
      {"x.y", "0.0.0.0", 0},  // non-digits read as 0
      {"3.0a.0.4", "3.0.0.3", 1},
      {"1.2.3.4", "1.2.3.4", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(CompareVersions(c.a, c.b), c.expected);
  }
}

std::string ExpectedFileVersion(const std::string& dotted) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  char text[64];
  std::snprintf(text, sizeof text, "%u.%02u.%02u.%u", a, b, c, d);
  return text;
}

struct FileCase {
  std::filesystem::path file;
  std::string expected;
};

TEST(VersionRecordTest, OurProgramsAndWindowsProgramsCarryReadableVersions) {
  const FileCase cases[] = {
      {BuildProgramDir() / "tivel", ExpectedFileVersion(TIVEL_PROJECT_VERSION)},
      {BuildProgramDir() / "tivelplayer2", "3.00.00.3"},
      {std::filesystem::path(UPDATE_TEST_DATA) / "windows-version.bin", "9.00.00.3250"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string version = "unset";
    EXPECT_EQ(GetFileVersionString(c.file, version), 1);
    EXPECT_EQ(version, c.expected);
  }
}

TEST(VersionRecordTest, FilesWithoutARecordLeaveTheOutputAlone) {
  Studio studio;  // only for its temporary folder
  const auto folder = studio.NewTempFolder("plain");
  std::ofstream(folder / "plain.txt") << "no version here \xBD\x04\xEF\xFE but no record";
  // A folder and a missing path also count as having no record.
  for (const auto& file : {folder / "plain.txt", folder / "missing", folder}) {
    SCOPED_TRACE(file);
    std::string version = "unset";
    EXPECT_EQ(GetFileVersionString(file, version), 0);
    EXPECT_EQ(version, "unset");
  }
}

TEST(VersionRecordTest, ARecordAcrossTheReadersPiecesIsFound) {
  Studio studio;
  const auto folder = studio.NewTempFolder("large");
  // The record starts 7 bytes before the 1 MiB mark, 3 bytes after it, and at 3 MiB, so the scan
  // must find it across piece ends and deep in a file.
  for (size_t offset : {size_t{(1 << 20) - 7}, size_t{(1 << 20) + 3}, size_t{3 << 20}}) {
    SCOPED_TRACE(offset);
    const auto file = folder / ("at" + std::to_string(offset));
    WriteVersionedFile(file, 4, 5, 6, 7, offset);
    std::string version;
    EXPECT_EQ(GetFileVersionString(file, version), 1);
    EXPECT_EQ(version, "4.05.06.7");
  }
}

TEST(VersionRecordTest, TheRunningProgramReadsItsOwnRecord) {
  EXPECT_EQ(GetOwnVersionString(), "7.8.9.10");
}

}  // namespace
