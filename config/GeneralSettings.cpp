#include "GeneralSettings.h"

#include "PlayerConfig.h"

GeneralSettings GeneralSettings::FromConfig(const CPlayerConfig& config, bool autoRun) {
  GeneralSettings page;
  page.autoRun = autoRun;
  page.onTop = config.OnTop != 0;
  page.autoLogin = config.Save != 0;
  page.moveFree = config.MoveFree != 0;
  page.hide = config.OnCloseType == 0;
  page.exit = !page.hide;
  page.rewind = config.OnUseRec != 0;
  page.memo = config.KivoMsg != 0;
  page.sound = page.memo && config.KivoMsg2 != 0;
  page.soundEnabled = page.memo;
  return page;
}

void GeneralSettings::CopyTo(CPlayerConfig& config) const {
  config.MoveFree = moveFree ? 1 : 0;
  config.OnTop = onTop ? 1 : 0;
  config.OnCloseType = hide ? 0 : 1;
  config.KivoMsg = memo ? kMemoAlertSeconds : 0;
  config.KivoMsg2 = sound ? 1 : 0;
  const int16_t onUseRec = rewind ? 1 : 0;
  // Unchanged, a time-shift that is off for this run only stays so; a change is the
  // listener's own choice, which the file then keeps.
  if (onUseRec != config.OnUseRec) config.ChooseOnUseRec(onUseRec);
  config.Save = autoLogin ? 1 : 0;
}

void GeneralSettings::ClickHide() {
  hide = true;
  exit = false;
}

void GeneralSettings::ClickExit() {
  hide = false;
  exit = true;
}

void GeneralSettings::ClickMemo(bool checked) {
  memo = checked;
  sound = false;
  soundEnabled = checked;
}
