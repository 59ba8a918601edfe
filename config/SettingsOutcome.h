#pragma once

#include <string>

#include "GeneralSettings.h"

class CPlayerConfig;

// What closing the settings dialog with OK changes beyond the settings themselves: the
// player window, the time-shift switch, the reservations. The main window implements it.
class SettingsTarget {
 public:
  virtual ~SettingsTarget() = default;
  virtual bool HasPlayer() const = 0;
  // The rewind button shows the skin's "Rec" element again.
  virtual void ResetRewindButton() = 0;
  virtual void ReplayCurrentChannel() = 0;
  virtual void SetDspEnabled(bool enable) = 0;
  // Writes every reservation mark ("RESV_%d") of the three lists.
  virtual void WriteReservationMarks() = 0;
  virtual void SetPlayerOpacity(int alpha) = 0;
  // Releases the player's skin pictures and shapes, loads the configured skin, lays the
  // player out again with every picture and repaints it whole.
  virtual void ReloadPlayerSkin() = 0;
  virtual void ScheduleReservations() = 0;
};

// The skin page's result: the temporary settings' two values.
struct SkinChoice {
  std::string selectSkinSet;
  int nTrans = 235;
};

// Applies an OK of the settings dialog, in this order: the general page into `config`; a
// changed "OnUseRec" written at once, with the rewind button reset, the channel replayed and
// the plug-in switched; the reservation marks; with a player window, a changed skin and
// opacity written at once and applied; the reservation timers; all settings saved.
void ApplySettingsOnOk(CPlayerConfig& config, const GeneralSettings& general,
                       const SkinChoice& skin, SettingsTarget& target);
