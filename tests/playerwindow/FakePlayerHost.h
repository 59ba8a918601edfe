/*
 * Implements PlayerHost for player window tests. The built-in skin is loaded in the constructor,
 * and the settings and broadcaster hosts are plain members. Every action the window asks for
 * (login, tray menu, tray icons, ending popup, exit, update check, log line) is appended to or
 * counted in a public field that the test reads afterwards. Tests set loginResult, trayAvailable,
 * clockOffsetDays and schedule beforehand to steer the answers the window gets. IsReady always
 * reports true and Gateway always returns null.
 */
#pragma once

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "BroadcasterHosts.h"
#include "PlayerConfig.h"
#include "PlayerHost.h"
#include "SkinDescription.h"

// A main window stand-in for the player window: the built-in skin, the settings of the
// private config folder, the given broadcaster file, and a record of what the window asked.
class FakePlayerHost : public PlayerHost {
 public:
  explicit FakePlayerHost(const BroadcasterHosts& broadcaster) : hosts(broadcaster) {
    skin.LoadSkin("");
  }

  CPlayerConfig& Config() override { return config; }
  const skin::SkinDescription& Skin() const override { return skin; }
  const BroadcasterHosts& Hosts() const override { return hosts; }
  bool IsReady() const override { return true; }
  int RunLogin(int mode) override {
    logins.push_back(mode);
    // Every call returns the same loginResult, whatever mode is passed.
    return loginResult;
  }
  void ShowTrayMenu() override { ++trayMenus; }
  bool TrayAvailable() const override { return trayAvailable; }
  void DrawTrayIcon(int element, int image) override { trayIcons.push_back({element, image}); }
  bool LaunchEndingPopup(bool forced) override {
    endingPopups.push_back(forced);
    return true;
  }
  void PostExitCommand() override { ++exitCommands; }
  gateway::IGateway* Gateway() override { return nullptr; }
  std::optional<double> ServerClockOffsetDays() const override { return clockOffsetDays; }
  void Log(const std::string& text) override { log.push_back(text); }
  void RunUpdateCheck() override { ++updateChecks; }
  // The channel is ignored, so every channel sees the whole list.
  std::vector<ProgrammeEntry> TodaySchedule(int /*channel*/) const override { return schedule; }

  int Logged(const std::string& line) const {
    // Counts exact matches only; a line that merely contains `line` does not count.
    return int(std::count(log.begin(), log.end(), line));
  }

  CPlayerConfig config;
  skin::SkinDescription skin;
  BroadcasterHosts hosts;
  std::optional<double> clockOffsetDays;
  std::vector<ProgrammeEntry> schedule;  // every channel's
  int loginResult = 1;
  std::vector<int> logins;
  int trayMenus = 0;
  bool trayAvailable = true;
  std::vector<std::pair<int, int>> trayIcons;
  std::vector<bool> endingPopups;
  int exitCommands = 0;
  int updateChecks = 0;
  std::vector<std::string> log;
};
