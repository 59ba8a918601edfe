#include "TrayMenu.h"

#include <gtest/gtest.h>

#include <set>

#include "AtomicFile.h"
#include "EndingPopupLauncher.h"
#include "TestFolder.h"

namespace {

struct EnableCase {
  const char* name;
  TrayMenuState state;
  std::set<uint32_t> disabled;
};

TEST(TrayMenu, EnableRules) {
  const EnableCase cases[] = {
      {"logged off",
       {false, false, 0, 1},
       {kCmdTrayOpen, kCmdTrayPlay, kCmdTrayStop, kCmdTrayNormalMode, kCmdTrayCompactMode,
        kCmdTrayLogOff}},
      {"shown, stopped, normal",
       {true, false, 1, 1},
       {kCmdTrayOpen, kCmdTrayStop, kCmdTrayNormalMode, kCmdTrayLogOn}},
      {"hidden, playing, full",
       {true, true, 3, 2},
       {kCmdTrayPlay, kCmdTrayNormalMode, kCmdTrayLogOn}},
      {"iconic, playing, compact",
       {true, true, 3, 0},
       {kCmdTrayPlay, kCmdTrayCompactMode, kCmdTrayLogOn}},
      {"hidden layout",
       {true, true, 0, -1},
       {kCmdTrayStop, kCmdTrayNormalMode, kCmdTrayCompactMode, kCmdTrayLogOn}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& item : kTrayMenu) {
      if (item.command == 0) continue;
      SCOPED_TRACE(item.text);
      EXPECT_EQ(TrayMenuItemEnabled(item.command, c.state), c.disabled.count(item.command) == 0);
    }
  }
}

TEST(TrayMenu, EveryImageBelongsToAMenuItemOnce) {
  std::set<uint32_t> seen;
  for (uint32_t command : kTrayMenuImageOrder) {
    EXPECT_TRUE(seen.insert(command).second);
    EXPECT_TRUE(std::any_of(kTrayMenu.begin(), kTrayMenu.end(),
                            [&](const TrayMenuItem& item) { return item.command == command; }));
  }
  EXPECT_EQ(TrayMenuImageIndex(kCmdTrayExit), 0);
  EXPECT_EQ(TrayMenuImageIndex(kCmdTrayNoteBox), 9);
  EXPECT_EQ(TrayMenuImageIndex(kCmdTrayHide), -1);
}

TEST(EndingPopup, UnforcedStartsAtMostOnceAnHourForcedAlways) {
  TestFolder dir;
  const auto popup = dir / "velumo";
  ASSERT_TRUE(platform::WriteFileAtomically(popup, "#!/bin/sh\n", 0755));
  int64_t now = 0;
  std::vector<std::filesystem::path> started;
  EndingPopupLauncher launcher(
      [&](const std::filesystem::path& p) {
        started.push_back(p);
        return true;
      },
      [&] { return now; }, popup);

  now = 3'599'999;
  EXPECT_FALSE(launcher.Launch(false)) << "not within the system's first hour";
  now = 3'600'000;
  EXPECT_TRUE(launcher.Launch(false));
  now = 3'600'000 + 1'000;
  EXPECT_FALSE(launcher.Launch(false));
  EXPECT_TRUE(launcher.Launch(true));
  EXPECT_TRUE(launcher.Launch(true));
  now = 7'200'000;
  EXPECT_TRUE(launcher.Launch(false));
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started.front(), popup);
}

TEST(EndingPopup, MissingPopupIsNotStarted) {
  TestFolder dir;
  int starts = 0;
  EndingPopupLauncher launcher([&](const std::filesystem::path&) { return ++starts > 0; },
                               [] { return 0; }, dir / "velumo");
  EXPECT_FALSE(launcher.Launch(true));
  EXPECT_EQ(starts, 0);
}

}  // namespace
