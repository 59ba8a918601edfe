/*
 * Carries an OK of the settings dialog into the configuration and the main window in a fixed
 * order, writing each changed value to the INI file at once and saving all settings last.
 */
#include "SettingsOutcome.h"

#include "PlayerConfig.h"

void ApplySettingsOnOk(CPlayerConfig& config, const GeneralSettings& general,
                       const SkinChoice& skin, SettingsTarget& target) {
  // Kept from before the copy, since CopyTo overwrites it and only a change triggers the
  // time-shift steps.
  const int16_t oldOnUseRec = config.OnUseRec;
  general.CopyTo(config);

  if (config.OnUseRec != oldOnUseRec) {
    config.WriteIniInt("SETTING", "OnUseRec", config.OnUseRec);
    if (target.HasPlayer()) {
      target.ResetRewindButton();
      // The media player picks up the plug-in's new state only with a new stream.
      target.ReplayCurrentChannel();
    }
    target.SetDspEnabled(config.OnUseRec != 0);
  }

  target.WriteReservationMarks();

  if (target.HasPlayer()) {
    bool skinChanged = false;
    // Only a changed skin is written and reloaded; an unchanged one skips the reload.
    if (skin.selectSkinSet != config.SelectSkinSet) {
      config.SelectSkinSet = skin.selectSkinSet;
      config.WriteIniString("DYNAMIC_IMAGE", "SelectSkinSet", config.SelectSkinSet);
      skinChanged = true;
    }
    if (skin.nTrans != config.nTrans) {
      config.nTrans = skin.nTrans;
      target.SetPlayerOpacity(config.nTrans);
      config.WriteIniInt("DYNAMIC_IMAGE", "nTrans", config.nTrans);
    }
    if (skinChanged) target.ReloadPlayerSkin();
    // Set even when unchanged and after any reload, so the player ends at config.nTrans.
    target.SetPlayerOpacity(config.nTrans);
  }

  target.ScheduleReservations();
  config.SaveSettings();
}
