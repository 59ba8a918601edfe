/*
 * Tests DiagnosticLog with injected clock and uptime functions. A log built with only a folder
 * writes nothing, and lines go to one file named after the day of the first write. Text is
 * appended unchanged, with CRLF endings, after any existing content. A folder that cannot hold
 * files loses lines without error.
 */
#include "DiagnosticLog.h"

#include <gtest/gtest.h>

#include <regex>

#include "AtomicFile.h"
#include "TestFolder.h"

namespace {

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // tm_isdst -1 lets mktime decide daylight saving, so the printed local time equals the given
  // fields.
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

std::string Text(const std::filesystem::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

TEST(DiagnosticLog, DisabledWritesAndCreatesNothing) {
  TestFolder dir;
  DiagnosticLog log(dir / "state");
  log.Write("CreateDlg", 0);
  EXPECT_FALSE(log.Path().has_value());
  EXPECT_FALSE(std::filesystem::exists(dir / "state"));
}

TEST(DiagnosticLog, LinesAcrossMidnightStayInTheFirstDaysFile) {
  TestFolder dir;
  std::time_t now = LocalTime(2026, 12, 31, 23, 59, 58);
  // The uptime is printed as a signed 32-bit value: 4294967295 + 1000 = 4294968295 wraps to 999,
  // and 2147483648 prints as -2147483648.
  int64_t uptime = 4294967295LL + 1000;  // the 32-bit counter prints signed and wraps
  DiagnosticLog log(
      dir.Path(), [&] { return now; }, [&] { return uptime; });
  log.Write("before midnight", 1);
  now = LocalTime(2027, 1, 1, 0, 0, 3);
  uptime = 2147483648LL;
  log.Write("after midnight", 5);
  ASSERT_TRUE(log.Path());
  // The file is named after the first write's day; the line written after midnight is appended to
  // that same file, so the folder holds one file.
  EXPECT_EQ(*log.Path(), dir / "Tivel_2026.12.31.Log");
  EXPECT_EQ(Text(*log.Path()),
            "2026.12.31 23:59:58 999 before midnight\r\n"
            "2027.01.01 00:00:03 -2147483648 after midnight\r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(DiagnosticLog, TextIsWrittenUnchangedAndAppended) {
  TestFolder dir;
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "Tivel_2026.01.02.Log", "older\r\n"));
  DiagnosticLog log(
      dir.Path(), [] { return LocalTime(2026, 1, 2, 3, 4, 5); }, [] { return 77; });
  // The CRLF, tab and non-ASCII text inside the message pass through unescaped; only the timestamp
  // and uptime prefix and a closing CRLF are added.
  log.Write("OnScriptCommand!! 0001 a\r\nsecond\t되감기", 1);
  EXPECT_EQ(Text(dir / "Tivel_2026.01.02.Log"),
            "older\r\n2026.01.02 03:04:05 77 OnScriptCommand!! 0001 a\r\nsecond\t되감기\r\n");
}

TEST(DiagnosticLog, DefaultFolderIsTheStateFolder) {
  TestFolder dir;
  // With no arguments the log is enabled and writes into a tivel folder under XDG_STATE_HOME; the
  // regex accepts any time and a possibly negative uptime.
  setenv("XDG_STATE_HOME", dir.Path().c_str(), 1);
  DiagnosticLog log;
  log.Write("x", 1);
  ASSERT_TRUE(log.Path());
  EXPECT_EQ(log.Path()->parent_path(), dir / "tivel");
  EXPECT_TRUE(std::regex_match(Text(*log.Path()),
                               std::regex(R"(\d{4}\.\d\d\.\d\d \d\d:\d\d:\d\d -?\d+ x\r\n)")));
}

TEST(DiagnosticLog, UnwritableFolderDropsLinesSilently) {
  TestFolder dir;
  // A plain file given as the log folder cannot hold log files, and Write must leave its content
  // unchanged.
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "blocker", "x"));
  DiagnosticLog log(dir / "blocker");
  log.Write("lost", 1);
  EXPECT_EQ(Text(dir / "blocker"), "x");
}

}  // namespace
