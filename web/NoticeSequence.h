#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace web {

// The notice window's decisions, without a window: which notice shows, where the window
// stands and how opaque it is on each timer tick, when the tray icon blinks and when the
// notice goes away. The window (NoticeWnd) turns every call's Effects into timers, moves,
// opacity, sound and messages, and arms the timers exactly as Effects asks; every timer is a
// repeating one, so a one-shot timer is killed by the tick that handles it.
//
// Life of a notice with text:
//   Show: at the work area's bottom, transparent; 1524 after 10 ms starts the slide up.
//   1525 every 5 ms: 5 pixels up until the final top, then 1526 every 5 ms: opacity from
//   200 up to 255 in steps of 5, and the window goes just below the player.
//   1724 every 500 ms: the tray alert blinks; 1624 after 5 s starts closing; 1824 after the
//   display time ends the alert (and stops 1624: a display time below 5 s leaves the notice
//   up until it is clicked or the next one comes).
//   Close: 1625 every 10 ms: 5 pixels down until the work area's bottom, then 1626 every
//   10 ms: opacity down to 200 in steps of 5; then the window is parked (hidden).
// A notice without text (kind -1, the last notice again) neither blinks nor closes by itself.
class NoticeSequence {
 public:
  static constexpr uint32_t kTimerStart = 1524;
  static constexpr uint32_t kTimerSlideUp = 1525;
  static constexpr uint32_t kTimerFadeIn = 1526;
  static constexpr uint32_t kTimerClose = 1624;
  static constexpr uint32_t kTimerSlideDown = 1625;
  static constexpr uint32_t kTimerFadeOut = 1626;
  static constexpr uint32_t kTimerBlink = 1724;
  static constexpr uint32_t kTimerAlertEnd = 1824;

  static constexpr int kStartDelayMs = 10;
  static constexpr int kSlideUpMs = 5;
  static constexpr int kFadeInMs = 5;
  static constexpr int kSlideDownMs = 10;
  static constexpr int kFadeOutMs = 10;
  static constexpr int kBlinkMs = 500;
  static constexpr int kCloseAfterMs = 5000;
  static constexpr int kStepPixels = 5;
  static constexpr int kStepAlpha = 5;
  static constexpr int kFadeLowAlpha = 200;
  static constexpr int kOpaque = 255;

  // The notice kinds; -1 asks for the last notice again.
  static constexpr int kKindLast = -1;
  static constexpr int kKindPersonal = 2;
  static constexpr int kKindProgramme = 3;
  static constexpr int kKindPage = 4;

  struct Settings {
    int displaySeconds = 0;  // "KivoMsg": 0 or less shows nothing
    int sound = 0;           // "KivoMsg2": 1 plays the notice sound
  };

  // What a notice shows in its pane: a page address (kind 4) or a document (kinds 2, 3).
  struct Content {
    bool isAddress = false;
    std::string value;
    bool operator==(const Content&) const = default;
  };

  struct TimerChange {
    uint32_t id = 0;
    int periodMs = 0;  // 0 kills the timer
    bool operator==(const TimerChange&) const = default;
  };

  // Applied in this order: timers, content, opacity, top, show, stacking, hide, sound, alert.
  struct Effects {
    std::vector<TimerChange> timers;
    std::optional<Content> content;
    bool show = false;  // place at `top` and show
    std::optional<int> top;
    std::optional<int> alpha;  // 0 transparent .. 255 opaque
    bool stackBelowPlayer = false;
    bool hide = false;
    bool playSound = false;
    std::optional<bool> alert;  // message 1125 (1, on)
    bool Empty() const {
      return timers.empty() && !content && !show && !top && !alpha && !stackBelowPlayer && !hide &&
             !playSound && !alert;
    }
  };

  // `htmlTemplate` is the document of kinds 2 and 3; its first "$" becomes the text.
  explicit NoticeSequence(std::string htmlTemplate);

  // A notice of `kind` with `text` in a window `height` pixels high whose work area ends at
  // `workBottom` (exclusive, in screen pixels).
  Effects Show(int kind, const std::string& text, Settings settings, int workBottom, int height);
  Effects OnTimer(uint32_t timerId);
  // A click in the window or on its close button.
  Effects Close();
  // Message 1068: notices are switched off. A running alert ends and a shown notice closes;
  // later notices show nothing.
  Effects SwitchOff();

  bool Shown() const { return m_shown; }
  int Top() const { return m_top; }
  int Alpha() const { return m_alpha; }
  int DisplaySeconds() const { return m_settings.displaySeconds; }
  bool AlertRunning() const { return m_alertRunning; }
  // The kind of the last notice shown, 0 before the first.
  int LastKind() const { return m_lastKind; }

 private:
  void StartClosing(Effects& effects);
  void Arm(Effects& effects, uint32_t id, int periodMs);
  void Kill(Effects& effects, uint32_t id);
  void EndAlert(Effects& effects);

  std::string m_template;
  Settings m_settings;
  int m_lastKind = 0;
  Content m_lastContent;
  int m_workBottom = 0;
  int m_finalTop = 0;
  int m_top = 0;
  int m_alpha = 0;
  bool m_shown = false;
  bool m_alertRunning = false;
  std::vector<uint32_t> m_armed;
};

// `htmlTemplate` with its first "$" replaced by `text` (the text is the broadcaster's HTML and
// goes in as it is); without a "$" the text follows the template.
std::string FillNoticeTemplate(const std::string& htmlTemplate, const std::string& text);

}  // namespace web
