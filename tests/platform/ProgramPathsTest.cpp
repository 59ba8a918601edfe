/*
 * Tests where the program's folders come from. Config comes from TIVEL_CONFIG_DIR, then an
 * absolute XDG_CONFIG_HOME, then HOME/.config. State, cache and data follow the same XDG-then-HOME
 * pattern, RuntimeFolder falls back to /tmp, and ProgramFolder uses the executable's own folder
 * unless TIVEL_PROGRAM_DIR is set. EnvGuard sets each variable, with null meaning unset, and
 * restores it afterwards.
 */
#include "ProgramPaths.h"

#include <gtest/gtest.h>

#include "EnvGuard.h"

namespace {

// One row of the precedence table; a null field leaves that variable unset for the row.
struct FolderCase {
  const char* tivelConfig;
  const char* xdgConfig;
  const char* home;
  const char* expected;
};

TEST(ProgramPaths, ConfigFolderPrecedence) {
  const FolderCase cases[] = {
      {"/a/cfg", "/x", "/h", "/a/cfg"},
      {nullptr, "/x", "/h", "/x/tivel"},
      {nullptr, nullptr, "/h", "/h/.config/tivel"},
      // XDG ignores relative values.
      {nullptr, "relative", "/h", "/h/.config/tivel"},
      {"relative", nullptr, "/h", "/h/.config/tivel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // A fresh guard for each row restores the environment before the next row, so rows cannot leak
    // into each other.
    EnvGuard env;
    env.Set("TIVEL_CONFIG_DIR", c.tivelConfig);
    env.Set("XDG_CONFIG_HOME", c.xdgConfig);
    env.Set("HOME", c.home);
    EXPECT_EQ(platform::ConfigFolder(), c.expected);
  }
}

TEST(ProgramPaths, StateCacheDataRuntimeAndTempFolders) {
  EnvGuard env;
  env.Set("HOME", "/h");
  env.Set("XDG_STATE_HOME", nullptr);
  // A relative cache value is ignored just as if it were unset, so CacheFolder falls back under
  // HOME.
  env.Set("XDG_CACHE_HOME", "relative/cache");
  env.Set("XDG_DATA_HOME", nullptr);
  env.Set("XDG_RUNTIME_DIR", nullptr);
  env.Set("TMPDIR", nullptr);
  EXPECT_EQ(platform::StateFolder(), "/h/.local/state/tivel");
  EXPECT_EQ(platform::CacheFolder(), "/h/.cache/tivel");
  EXPECT_EQ(platform::DataFolder(), "/h/.local/share/tivel");
  // With XDG_RUNTIME_DIR and TMPDIR both unset, RuntimeFolder gives /tmp.
  EXPECT_EQ(platform::RuntimeFolder(), "/tmp");
  env.Set("XDG_STATE_HOME", "/s");
  env.Set("XDG_CACHE_HOME", "/c");
  env.Set("XDG_DATA_HOME", "/d");
  env.Set("XDG_RUNTIME_DIR", "/run/user/7");
  env.Set("TMPDIR", "/t");
  EXPECT_EQ(platform::StateFolder(), "/s/tivel");
  EXPECT_EQ(platform::CacheFolder(), "/c/tivel");
  EXPECT_EQ(platform::DataFolder(), "/d/tivel");
  EXPECT_EQ(platform::RuntimeFolder(), "/run/user/7");
  EXPECT_EQ(platform::TempFolder(), "/t");
}

TEST(ProgramPaths, ProgramIsTheRunningExecutable) {
  // The test binary is named platform_tests, so this checks ProgramPath resolves to the running
  // executable.
  EXPECT_EQ(platform::ProgramPath().filename(), "platform_tests");
  EnvGuard env;
  env.Set("TIVEL_PROGRAM_DIR", nullptr);
  EXPECT_EQ(platform::ProgramFolder(), platform::ProgramPath().parent_path());
  env.Set("TIVEL_PROGRAM_DIR", "/opt/tivel");
  // When TIVEL_PROGRAM_DIR is set, it replaces the executable's folder as given.
  EXPECT_EQ(platform::ProgramFolder(), "/opt/tivel");
}

}  // namespace
