/*
 * Covers the general settings page and what pressing OK does. GeneralSettings::FromConfig builds
 * the page's check states from a CPlayerConfig, the Click methods apply the page's rules, and
 * CopyTo writes the states back. ApplySettingsOnOk then saves to Tivel.INI in the folder named by
 * TIVEL_CONFIG_DIR and drives a SettingsTarget. Here that target is RunningProgram, which records
 * each call in order so the tests can compare whole sequences.
 */
#include "SettingsOutcome.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AtomicFile.h"
#include "GeneralSettings.h"
#include "PlayerConfig.h"
#include "PrivateProfile.h"
#include "TestFolder.h"

namespace {

// What the running program went through when the dialog ended with OK.
struct RunningProgram : SettingsTarget {
  // player is returned by HasPlayer. done holds one label per call, in call order.
  bool player = true;
  std::vector<std::string> done;

  bool HasPlayer() const override { return player; }
  void ResetRewindButton() override { done.push_back("rewind button"); }
  void ReplayCurrentChannel() override { done.push_back("replay"); }
  void SetDspEnabled(bool enable) override { done.push_back(enable ? "dsp on" : "dsp off"); }
  void WriteReservationMarks() override { done.push_back("marks"); }
  void SetPlayerOpacity(int alpha) override { done.push_back("opacity " + std::to_string(alpha)); }
  void ReloadPlayerSkin() override { done.push_back("skin"); }
  void ScheduleReservations() override { done.push_back("timers"); }
};

class SettingsOutcomeTest : public ::testing::Test {
 protected:
  // Points the config folder at this test's own folder before each test, so Tivel.INI is read and
  // written there.
  void SetUp() override { setenv("TIVEL_CONFIG_DIR", m_dir.Path().c_str(), 1); }
  // Reads a saved value, giving "(none)" when the key is absent.
  std::string Stored(const char* section, const char* key) const {
    return config::ReadProfileString(m_dir / "Tivel.INI", section, key, "(none)");
  }
  TestFolder m_dir;
};

TEST(GeneralSettings, TheChecksFollowTheirRulesAndGoBackAsTheSettingsHoldThem) {
  // Each case sets three stored fields and applies its clicks. It then checks the five page states
  // and what CopyTo stores back.
  const struct Case {
    const char* what;
    int16_t kivoMsg, kivoMsg2, onCloseType;
    std::vector<std::string> clicks;
    bool memo, sound, soundEnabled, hide, exit;
    int16_t storedKivoMsg, storedKivoMsg2, storedOnCloseType;
  } cases[] = {
      {"as it opens", 15, 1, 0, {}, true, true, true, true, false, 40, 1, 0},
      {"memo off at the start clears and disables sound",
       0,
       1,
       0,
       {},
       false,
       false,
       false,
       true,
       false,
       0,
       0,
       0},
      {"clearing memo clears sound",
       40,
       1,
       0,
       {"memo off"},
       false,
       false,
       false,
       true,
       false,
       0,
       0,
       0},
      {"setting memo again leaves sound cleared but usable",
       40,
       1,
       0,
       {"memo off", "memo on"},
       true,
       false,
       true,
       true,
       false,
       40,
       0,
       0},
      {"sound set again by the listener",
       0,
       0,
       0,
       {"memo on", "sound on"},
       true,
       true,
       true,
       true,
       false,
       40,
       1,
       0},
      {"exit takes the place of hide", 40, 1, 0, {"exit"}, true, true, true, false, true, 40, 1, 1},
      {"and hide back", 40, 1, 1, {"hide"}, true, true, true, true, false, 40, 1, 0},
  };
  // Traced: in "as it opens", KivoMsg 15 with KivoMsg2 1 opens with memo and sound set, and
  // KivoMsg goes back as 40. KivoMsg 0 opens with memo clear and sound cleared and disabled, and
  // stores 0 in all three fields.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CPlayerConfig config;
    config.KivoMsg = c.kivoMsg;
    config.KivoMsg2 = c.kivoMsg2;
    config.OnCloseType = c.onCloseType;
    GeneralSettings page = GeneralSettings::FromConfig(config, false);
    for (const std::string& click : c.clicks) {
      if (click == "memo on") page.ClickMemo(true);
      if (click == "memo off") page.ClickMemo(false);
      // Sound is set on the field directly rather than through a click method.
      if (click == "sound on") page.sound = true;
      // Hide and exit exclude each other: exit clears hide and stores OnCloseType 1, and hide
      // brings it back to 0.
      if (click == "hide") page.ClickHide();
      if (click == "exit") page.ClickExit();
    }
    EXPECT_EQ(page.memo, c.memo);
    EXPECT_EQ(page.sound, c.sound);
    EXPECT_EQ(page.soundEnabled, c.soundEnabled);
    EXPECT_EQ(page.hide, c.hide);
    EXPECT_EQ(page.exit, c.exit);
    page.CopyTo(config);
    EXPECT_EQ(config.KivoMsg, c.storedKivoMsg);
    EXPECT_EQ(config.KivoMsg2, c.storedKivoMsg2);
    EXPECT_EQ(config.OnCloseType, c.storedOnCloseType);
  }
}

TEST_F(SettingsOutcomeTest, OkAppliesWhatChangedToTheRunningPlayerInItsOrder) {
  // Traced from the cases: marks come first and timers last in every case. A changed rewind switch
  // adds the button reset and replay only with a player, but "dsp on" either way. A skin reload
  // comes before the opacity. Opacity is sent once as is, twice when nTrans differs from 235, and
  // never without a player.
  const struct Case {
    const char* what;
    bool player;
    bool rewind;
    std::string skin;
    int nTrans;
    std::vector<std::string> done;
  } cases[] = {
      {"nothing changed: no replay, the marks and timers still",
       true,
       false,
       "",
       235,
       {"marks", "opacity 235", "timers"}},
      {"only the rewind switch: the channel restarts with the plug-in's new state",
       true,
       true,
       "",
       235,
       {"rewind button", "replay", "dsp on", "marks", "opacity 235", "timers"}},
      {"another skin: reloaded, then the opacity again",
       true,
       false,
       "ImageConfigFilename00",
       235,
       {"marks", "skin", "opacity 235", "timers"}},
      {"another opacity", true, false, "", 150, {"marks", "opacity 150", "opacity 150", "timers"}},
      {"no player: skin and opacity dropped",
       false,
       false,
       "ImageConfigFilename00",
       150,
       {"marks", "timers"}},
      {"no player: the rewind switch still reaches the plug-in",
       false,
       true,
       "",
       235,
       {"dsp on", "marks", "timers"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with no file, so stored values come only from this OK.
    std::filesystem::remove(m_dir / "Tivel.INI");
    CPlayerConfig config;
    GeneralSettings page = GeneralSettings::FromConfig(config, false);
    page.rewind = c.rewind;
    RunningProgram program;
    program.player = c.player;
    ApplySettingsOnOk(config, page, {c.skin, c.nTrans}, program);
    EXPECT_EQ(program.done, c.done);
    EXPECT_EQ(Stored("SETTING", "OnUseRec"), c.rewind ? "1" : "0");
    EXPECT_EQ(Stored("SETTING", "KivoMsg"), "40") << "every key is saved on OK";
    // Without a player the skin is stored empty and nTrans stays 235, whatever the case chose.
    EXPECT_EQ(Stored("DYNAMIC_IMAGE", "SelectSkinSet"), c.player ? c.skin : "");
    EXPECT_EQ(Stored("DYNAMIC_IMAGE", "nTrans"), std::to_string(c.player ? c.nTrans : 235));
  }
}

TEST_F(SettingsOutcomeTest, RewindOffForThisRunOnlyStaysSoWhenTheListenerLeavesIt) {
  ASSERT_TRUE(
      platform::WriteFileAtomically(m_dir / "Tivel.INI", "[SETTING]\r\nOnUseRec=1\r\n", 0600));
  CPlayerConfig config;
  // The file says OnUseRec=1, but TurnOffRecForRun turns rewind off for this run, so the page
  // opens with it off.
  config.TurnOffRecForRun();  // the time-shift hub could not be made
  GeneralSettings page = GeneralSettings::FromConfig(config, false);
  EXPECT_FALSE(page.rewind);
  RunningProgram program;
  // The listener left the switch as it opened. So OK runs none of the rewind steps and does not
  // write 0 over the file's 1.
  ApplySettingsOnOk(config, page, {"", 235}, program);
  EXPECT_EQ(program.done, (std::vector<std::string>{"marks", "opacity 235", "timers"}));
  EXPECT_EQ(Stored("SETTING", "OnUseRec"), "1") << "the listener's choice stays in the file";
}

}  // namespace
