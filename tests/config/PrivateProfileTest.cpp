/*
 * Exercises the INI-style profile code. ProfileValue and ProfileInt parse text in memory, while
 * the Read and Write functions act on a file on disk. The reading cases pin down case-insensitive
 * section and key lookup, trimming, first-match rules and a 1023-byte cap that never splits a
 * UTF-8 character. The writing tests check that a write creates missing folders and sections,
 * rewrites only the touched line, ends written lines with CRLF and keeps other lines as they were.
 * They also check that values are cut at a line break and that nothing changes when the file or
 * folder cannot be used.
 */
#include "PrivateProfile.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AtomicFile.h"
#include "TestFolder.h"
#include "UnreadableFiles.h"

namespace {

using config::ProfileInt;
using config::ProfileValue;

// name labels the case in the trace. A missing key or section yields the default "def", so that
// value marks "not found".
struct ReadCase {
  const char* name;
  const char* text;
  const char* section;
  const char* key;
  const char* expected;
};

TEST(PrivateProfile, ReadingStrings) {
  // A key before any section header is ignored and the first of duplicate keys wins. Only the
  // first of duplicate sections is searched, so j in the second [A] is not found. Quotes and later
  // "=" signs stay in the value.
  const ReadCase cases[] = {
      {"plain", "[SETTING]\r\nShowType=2\r\n", "SETTING", "ShowType", "2"},
      {"section case", "[setting]\nShowType=2\n", "SETTING", "ShowType", "2"},
      {"key case", "[SETTING]\nshowtype=2\n", "Setting", "SHOWTYPE", "2"},
      {"trimmed", "[ SETTING ]\n  ShowType \t=  a b  \t\r\n", "SETTING", "ShowType", "a b"},
      {"missing key", "[SETTING]\nOther=1\n", "SETTING", "ShowType", "def"},
      {"missing section", "[LOGIN]\nShowType=1\n", "SETTING", "ShowType", "def"},
      {"empty file", "", "SETTING", "ShowType", "def"},
      {"key outside any section", "ShowType=9\n[SETTING]\n", "SETTING", "ShowType", "def"},
      {"key in a later section", "[A]\nk=1\n[B]\nk=2\n", "B", "k", "2"},
      {"first duplicate key", "[A]\nk=1\nk=2\n", "A", "k", "1"},
      {"first duplicate section", "[A]\nk=1\n[A]\nk=2\nj=3\n", "A", "j", "def"},
      {"empty value", "[A]\nk=\n", "A", "k", ""},
      {"nothing quoted", "[A]\nk=\"x\"\n", "A", "k", "\"x\""},
      {"equals in value", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"garbage lines", "[A]\n\x01\x02garbage\n;comment\nk=v\n", "A", "k", "v"},
      {"no final line end", "[A]\nk=v", "A", "k", "v"},
      {"korean", "[A]\nk=되감기\n", "A", "k", "되감기"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProfileValue(c.text, c.section, c.key, "def"), c.expected);
  }
}

TEST(PrivateProfile, StringsComeBackWithAtMost1023BytesOfWholeCharacters) {
  // 5000 ASCII bytes come back as exactly the first 1023.
  std::string ascii = "[A]\nk=" + std::string(5000, 'x') + "\n";
  EXPECT_EQ(ProfileValue(ascii, "A", "k", ""), std::string(1023, 'x'));
  // 341 three-byte characters are 1023 bytes; one more would split at byte 1023.
  std::string korean;
  for (int i = 0; i < 400; ++i) korean += "가";
  std::string value = ProfileValue("[A]\nk=" + korean + "\n", "A", "k", "");
  EXPECT_EQ(value.size(), 1023u);
  EXPECT_EQ(value.substr(0, 3), "가");
  // With a leading x, one byte plus 340 characters makes 1021 bytes. A 341st character would reach
  // 1024, so it is dropped whole.
  std::string shifted = ProfileValue("[A]\nk=x" + korean + "\n", "A", "k", "");
  EXPECT_EQ(shifted.size(), 1021u);
}

struct IntCase {
  const char* value;
  int expected;
};

TEST(PrivateProfile, ReadingIntegers) {
  // After trimming, an optional sign and leading digits are read and parsing stops at the first
  // other character. So "12ab" is 12, while "ab", "-" and "0x10" give 0. Only an empty value falls
  // back to the default 77, and "4294967295" comes back as -1.
  const IntCase cases[] = {
      {"0", 0},           {"42", 42},  {"-1", -1}, {" -17 ", -17}, {"+5", 5},
      {"12ab", 12},       {"ab", 0},   {"-", 0},   {"", 77},       {"2147483647", 2147483647},
      {"4294967295", -1}, {"0x10", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(ProfileInt(std::string("[A]\nk=") + c.value + "\n", "A", "k", 77), c.expected);
  }
  // A key that is absent, rather than empty, also returns the default.
  EXPECT_EQ(ProfileInt("[A]\n", "A", "k", -5), -5);
}

// Returns the file's bytes as they are, ignoring whether the read succeeded, so tests compare
// exact content.
std::string FileText(const std::filesystem::path& path) {
  std::string text;
  platform::ReadWholeFile(path, text);
  return text;
}

TEST(PrivateProfile, FirstWriteCreatesFileAndSection) {
  TestFolder dir;
  auto ini = dir / "sub" / "Tivel.INI";
  // Before the file exists, both read forms return the default.
  EXPECT_EQ(config::ReadProfileString(ini, "SETTING", "ShowType", "1"), "1");
  EXPECT_EQ(config::ReadProfileInt(ini, "SETTING", "ShowType", 1), 1);
  ASSERT_TRUE(config::WriteProfileString(ini, "SETTING", "ShowType", "-1"));
  EXPECT_EQ(FileText(ini), "[SETTING]\r\nShowType=-1\r\n");
  ASSERT_TRUE(config::WriteProfileString(ini, "LOGIN", "ID", "demo"));
  ASSERT_TRUE(config::WriteProfileString(ini, "setting", "volume", "50"));
  ASSERT_TRUE(config::WriteProfileString(ini, "SETTING", "SHOWTYPE", "2"));
  // Sections and keys match regardless of case. So "setting"/"volume" joins the existing section,
  // and "SHOWTYPE" replaces the value while the key keeps its first spelling. The new section goes
  // at the end.
  EXPECT_EQ(FileText(ini), "[SETTING]\r\nShowType=2\r\nvolume=50\r\n[LOGIN]\r\nID=demo\r\n");
  EXPECT_EQ(config::ReadProfileInt(ini, "SETTING", "ShowType", 1), 2);
}

TEST(PrivateProfile, WritingKeepsEverythingElseByteForByte) {
  TestFolder dir;
  auto ini = dir / "Tivel.INI";
  const std::string original = "; hand-written\n[A]\nx = 1\n\n[B]\nkeep=\x01\xff\n\n\n[C]\nlast=1";
  ASSERT_TRUE(platform::WriteFileAtomically(ini, original));
  ASSERT_TRUE(config::WriteProfileString(ini, "A", "y", "2"));
  ASSERT_TRUE(config::WriteProfileString(ini, "C", "z", "3"));
  // The matched line keeps its key text up to "=" (here "x ") and gets the new value and a CRLF. A
  // new key goes after the section's last key line, before blank lines. The unterminated last line
  // gains a CRLF before z is added.
  ASSERT_TRUE(config::WriteProfileString(ini, "a", "X", "10"));
  EXPECT_EQ(FileText(ini),
            "; hand-written\n[A]\nx =10\r\ny=2\r\n\n[B]\nkeep=\x01\xff\n\n\n[C]\nlast=1\r\n"
            "z=3\r\n");
}

TEST(PrivateProfile, LineBreaksCannotSmuggleKeysIntoTheFile) {
  TestFolder dir;
  auto ini = dir / "Tivel.INI";
  // The value is cut at its first line break, so only "me" is stored and no ADMIN key appears.
  ASSERT_TRUE(config::WriteProfileString(ini, "LOGIN", "ID", "me\r\nADMIN=1"));
  EXPECT_EQ(config::ReadProfileString(ini, "LOGIN", "ID", ""), "me");
  EXPECT_EQ(config::ReadProfileInt(ini, "LOGIN", "ADMIN", 0), 0);
}

TEST(PrivateProfile, ManyKeysOfOneSectionGoInOneWriteAsSingleWritesWouldLeaveThem) {
  TestFolder dir;
  const std::string original = "[RESV_0]\nold=1\n[OTHER]\nk=v";
  const std::vector<std::pair<std::string, std::string>> entries{
      {"OLD", "0"},   {"new", "1"},   {"", "skipped"},
      {"twice", "1"}, {"twice", "0"}, {"cut", "a\nb=1"}};
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "one.ini", original));
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "many.ini", original));
  ASSERT_TRUE(config::WriteProfileStrings(dir / "many.ini", "RESV_0", entries));
  for (const auto& [key, value] : entries)
    config::WriteProfileString(dir / "one.ini", "RESV_0", key, value);
  EXPECT_EQ(FileText(dir / "many.ini"), FileText(dir / "one.ini"));
  EXPECT_EQ(config::ReadProfileString(dir / "many.ini", "RESV_0", "twice", ""), "0");
  EXPECT_EQ(config::ReadProfileString(dir / "many.ini", "RESV_0", "b", "none"), "none");
  // An empty list and a blank section name are both refused.
  EXPECT_FALSE(config::WriteProfileStrings(dir / "many.ini", "RESV_0", {}));
  EXPECT_FALSE(config::WriteProfileStrings(dir / "many.ini", " ", {{"k", "v"}}));
}

TEST(PrivateProfile, UnwritableFolderChangesNothing) {
  TestFolder dir;
  // A file standing where the folder should be: no write can succeed, not even as root.
  ASSERT_TRUE(platform::WriteFileAtomically(dir / "blocker", "x"));
  // The folder cannot be made over a regular file, so the write fails. The blocker keeps its byte,
  // and the folder still holds just that one entry, so no temporary file is left.
  EXPECT_FALSE(config::WriteProfileString(dir / "blocker" / "Tivel.INI", "A", "k", "v"));
  EXPECT_EQ(FileText(dir / "blocker"), "x");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace

namespace {

TEST(PrivateProfile, AFileThatCannotBeReadIsNotReplaced) {
  TestFolder dir;
  const std::string settings = "[LOGIN]\r\nID=demo\r\n[SETTING]\r\nVolume=70\r\n";
  // For each file from MakeUnreadableFiles, the write must fail and Fingerprint must give the same
  // result before and after.
  const auto files = MakeUnreadableFiles(dir.Path(), settings);
  ASSERT_FALSE(files.empty());
  for (const UnreadableFile& file : files) {
    SCOPED_TRACE(file.name);
    const std::string before = Fingerprint(file.path);
    EXPECT_FALSE(config::WriteProfileString(file.path, "SETTING", "Volume", "90"));
    EXPECT_EQ(Fingerprint(file.path), before);
  }
}

}  // namespace
