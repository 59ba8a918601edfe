#pragma once

#include <cstdint>

class CPlayerConfig;

// The general page of the settings dialog as values: its checks, the rules that tie some of
// them together, and how they come from and go back to the settings. No window needed.
struct GeneralSettings {
  bool autoRun = false;    // run at log-on; acts at once, never written on OK
  bool onTop = false;      // "OnTop"
  bool autoLogin = false;  // "SAVE"
  bool moveFree = false;   // "MOVEFREE"
  bool hide = true;        // "OnCloseType" 0; the exit check is its other half
  bool exit = false;
  bool rewind = false;  // "OnUseRec"
  bool memo = false;    // "KivoMsg": 40 seconds when set, 0 when not
  bool sound = false;   // "KivoMsg2"
  // The sound check only counts with memo alerts on.
  bool soundEnabled = false;

  // The page as it opens: the memo check off clears and disables the sound check.
  static GeneralSettings FromConfig(const CPlayerConfig& config, bool autoRun);
  // Copies the checks back ("OnUseRec" included, as the listener's own choice).
  void CopyTo(CPlayerConfig& config) const;

  // The hide/exit pair behaves like two radio buttons.
  void ClickHide();
  void ClickExit();
  // Setting or clearing the memo check clears the sound check, which is usable exactly
  // while the memo check is set.
  void ClickMemo(bool checked);
};

// How long a memo alert stays, in seconds, when memo alerts are on.
inline constexpr int16_t kMemoAlertSeconds = 40;
