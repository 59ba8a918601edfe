/*
 * Tests the autostart entry against a private XDG_CONFIG_HOME: where the desktop entry lives, how
 * SetAutoRun(state, query) reads and writes it, and how an unusable folder or entry becomes -1 or
 * -2 with state cleared to 0. A table test then checks RewriteProgramFileName on program paths.
 */
#include "AutoRun.h"

#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "PrivateProfile.h"
#include "ProgramFiles.h"
#include "TestFolder.h"

namespace {

class AutoRunTest : public ::testing::Test {
 protected:
  // Pointing XDG_CONFIG_HOME at the test folder keeps every entry these tests write out of the
  // real autostart folder; overwrite 1 replaces the previous test's value.
  void SetUp() override { setenv("XDG_CONFIG_HOME", m_dir.Path().c_str(), 1); }
  TestFolder m_dir;
};

TEST_F(AutoRunTest, EntryPathIsTheXdgAutostartEntry) {
  EXPECT_EQ(AutoRunEntryPath(), m_dir / "autostart" / "tivelplayer2.desktop");
}

TEST_F(AutoRunTest, QueryWriteDisableRoundTrip) {
  // A query (second argument true) reports the current setting through state; a write (false)
  // takes state as the wanted setting. Each successful call returns 1.
  int state = 1;
  EXPECT_EQ(SetAutoRun(state, true), 1);
  EXPECT_EQ(state, 0) << "no entry yet";

  state = 1;
  // Writing with state 1 creates the entry, with Exec holding the companion path in double quotes.
  EXPECT_EQ(SetAutoRun(state, false), 1);
  EXPECT_EQ(config::ReadProfileString(AutoRunEntryPath(), "Desktop Entry", "Exec", ""),
            "\"" + CompanionPath().string() + "\"");
  state = 0;
  EXPECT_EQ(SetAutoRun(state, true), 1);
  EXPECT_EQ(state, 1);

  state = 0;
  // Writing 0 keeps the file and marks it Hidden=true, which a later query reads back as state 0.
  EXPECT_EQ(SetAutoRun(state, false), 1);
  EXPECT_TRUE(std::filesystem::exists(AutoRunEntryPath())) << "the entry is never deleted";
  EXPECT_EQ(config::ReadProfileString(AutoRunEntryPath(), "Desktop Entry", "Hidden", ""), "true");
  state = 1;
  EXPECT_EQ(SetAutoRun(state, true), 1);
  EXPECT_EQ(state, 0);
}

TEST_F(AutoRunTest, UnusableFolderReportsMinusOneAndClearsState) {
  // A plain file where the autostart folder should be makes the folder unusable, so both a query
  // and a write return -1.
  ASSERT_TRUE(platform::WriteFileAtomically(m_dir / "autostart", "not a folder"));
  for (bool query : {true, false}) {
    int state = 1;
    EXPECT_EQ(SetAutoRun(state, query), -1);
    EXPECT_EQ(state, 0);
  }
}

TEST_F(AutoRunTest, UnwritableEntryReportsMinusTwoAndClearsState) {
  // A folder standing where the entry file should be cannot be replaced by a file.
  std::filesystem::create_directories(AutoRunEntryPath() / "inner");
  int state = 1;
  EXPECT_EQ(SetAutoRun(state, false), -2);
  EXPECT_EQ(state, 0);
}

struct RewriteCase {
  const char* program;
  const char* from;
  const char* to;
  const char* expected;
};

// Only the last path component is rewritten: every occurrence of `from` in it, case-sensitively,
// with surrounding quotes dropped (third case); parent folders such as tivel-radio stay as they
// are.
TEST(ProgramFiles, OnlyTheFileNameIsRewritten) {
  const RewriteCase cases[] = {
      {"/opt/tivel-radio/tivel", "tivel", "tivelplayer2", "/opt/tivel-radio/tivelplayer2"},
      {"/usr/lib/tivel/tivel", "tivel", "velumo", "/usr/lib/tivel/velumo"},
      {"/home/a b/\"tivel\"", "tivel", "tivelplayer2", "/home/a b/tivelplayer2"},
      {"/opt/Tivel/Tivel", "tivel", "velumo", "/opt/Tivel/Tivel"},  // case-sensitive
      {"/x/tivel-tivel", "tivel", "tivelplayer2", "/x/tivelplayer2-tivelplayer2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(RewriteProgramFileName(c.program, c.from, c.to), c.expected);
  }
}

}  // namespace
