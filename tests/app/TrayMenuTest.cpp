/*
 * Tests the tray menu. TrayMenuItemEnabled is checked against the kTrayMenu table for a few
 * states, and the image order table against the menu. EndingPopupLauncher is driven by an injected
 * clock and start function to check its hourly limit. TrayIcon builds a QMenu from the table and
 * an image strip, applies the enable rules and posts chosen items to its owner window.
 */
#include "TrayMenu.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <set>

#include "AtomicFile.h"
#include "EndingPopupLauncher.h"
#include "TestApp.h"
#include "TestFolder.h"
#include "TrayIcon.h"
#include "WindowBase.h"

namespace {

struct EnableCase {
  const char* name;
  TrayMenuState state;
  std::set<uint32_t> disabled;
};

// Each case names the commands that must be disabled; every other item must be enabled, and rows
// with command 0 are separators and are skipped.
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
  // Every command in the image order must appear once and must name a real menu item. Its position
  // in that order is its image index: exit 0, note box 9, and hide, which is not listed, gets -1.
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

  // The clock counts milliseconds: 3'599'999 is just under the first hour, so an unforced launch
  // is refused, and at 3'600'000 it starts.
  now = 3'599'999;
  EXPECT_FALSE(launcher.Launch(false)) << "not within the system's first hour";
  now = 3'600'000;
  EXPECT_TRUE(launcher.Launch(false));
  // One second later an unforced launch is refused, while forced launches always start. At
  // 7'200'000 the unforced launch starts although only 3'599'000 ms passed since the forced ones
  // at 3'601'000, so forced starts do not reset the hour.
  now = 3'600'000 + 1'000;
  EXPECT_FALSE(launcher.Launch(false));
  EXPECT_TRUE(launcher.Launch(true));
  EXPECT_TRUE(launcher.Launch(true));
  now = 7'200'000;
  EXPECT_TRUE(launcher.Launch(false));
  // Four starts in all: the unforced ones at 3'600'000 and 7'200'000 and the two forced ones, each
  // given the popup path.
  ASSERT_EQ(started.size(), 4u);
  EXPECT_EQ(started.front(), popup);
}

TEST(EndingPopup, MissingPopupIsNotStarted) {
  TestFolder dir;
  int starts = 0;
  // The popup file was never written, so even a forced launch returns false without calling the
  // start function.
  EndingPopupLauncher launcher([&](const std::filesystem::path&) { return ++starts > 0; },
                               [] { return 0; }, dir / "velumo");
  EXPECT_FALSE(launcher.Launch(true));
  EXPECT_EQ(starts, 0);
}

}  // namespace

namespace {

TEST(TrayIconMenu, BuiltFromTheTableWithImagesAndTheEnableRules) {
  TestApp();
  platform::WindowBase owner;
  TrayIcon tray(owner);
  // A strip 100 pixels wide is refused and one 160 wide is accepted; a refused strip leaves no
  // menu.
  EXPECT_FALSE(tray.CreateMenu(QImage(100, 15, QImage::Format_ARGB32)))
      << "a strip without all ten pictures makes no menu";
  EXPECT_FALSE(tray.HasMenu());

  QImage strip(160, 15, QImage::Format_ARGB32);
  strip.fill(Qt::red);
  ASSERT_TRUE(tray.CreateMenu(strip));
  const QList<QAction*> actions = tray.Menu()->actions();
  // The menu follows kTrayMenu row for row: separators where the command is 0, texts from the
  // table, and an icon only for commands with an image index.
  ASSERT_EQ(static_cast<size_t>(actions.size()), kTrayMenu.size());
  for (size_t i = 0; i < kTrayMenu.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(actions[i]->isSeparator(), kTrayMenu[i].command == 0);
    if (kTrayMenu[i].command == 0) continue;
    EXPECT_EQ(actions[i]->text().toStdString(), kTrayMenu[i].text);
    EXPECT_EQ(actions[i]->icon().isNull(), TrayMenuImageIndex(kTrayMenu[i].command) < 0);
  }

  // ApplyEnableRules sets each action's enabled state from TrayMenuItemEnabled for the given
  // state.
  tray.ApplyEnableRules({true, false, 3, 1});
  EXPECT_FALSE(tray.MenuAction(kCmdTrayOpen)->isEnabled());
  EXPECT_FALSE(tray.MenuAction(kCmdTrayPlay)->isEnabled());
  EXPECT_TRUE(tray.MenuAction(kCmdTrayStop)->isEnabled());
  EXPECT_FALSE(tray.MenuAction(kCmdTrayLogOn)->isEnabled());
  EXPECT_TRUE(tray.MenuAction(kCmdTrayCompactMode)->isEnabled());
}

TEST(TrayIconMenu, ChosenItemsReachTheOwnerAsPostedCommands) {
  TestApp();
  struct Owner : platform::WindowBase {
    std::vector<uint32_t> commands;
    bool OnCommand(uint32_t id) override {
      commands.push_back(id);
      return true;
    }
  } owner;
  TrayIcon tray(owner);
  QImage strip(160, 15, QImage::Format_ARGB32);
  ASSERT_TRUE(tray.CreateMenu(strip));
  // trigger() runs at once, yet the owner sees nothing until events are processed, because the
  // tray posts the command instead of calling OnCommand directly.
  tray.MenuAction(kCmdTrayExit)->trigger();
  EXPECT_TRUE(owner.commands.empty()) << "posted, not sent";
  QCoreApplication::processEvents();
  EXPECT_EQ(owner.commands, std::vector<uint32_t>{kCmdTrayExit});
}

}  // namespace
