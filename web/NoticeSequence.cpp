/*
 * Computes the notice window's behaviour as data. Each public call updates the position, opacity
 * and timer state held here and returns an Effects record for the window to carry out. Show resets
 * the notice to the bottom and arms its timers. OnTimer takes one slide or fade step per tick and
 * chains the next timer when a step reaches its target. m_armed mirrors the window's timers, so
 * kills are reported only for armed timers and ticks of unarmed ones are ignored.
 */
#include "NoticeSequence.h"

#include <algorithm>
#include <utility>

namespace web {

std::string FillNoticeTemplate(const std::string& htmlTemplate, const std::string& text) {
  std::string html = htmlTemplate;
  if (const size_t at = html.find('$'); at != std::string::npos)
    html.replace(at, 1, text);
  else
    html += text;
  return html;
}

namespace {

// One step of a slide or fade: `value` moves `step` towards `target` without passing it and is
// reported in `changed`; true once the target is reached.
bool StepTowards(int& value, int target, int step, std::optional<int>& changed) {
  // Example: value 250, target 255 and step 5 give 255 and true. A fade from 200 to 255 takes
  // eleven ticks.
  value = value < target ? std::min(value + step, target) : std::max(value - step, target);
  changed = value;
  return value == target;
}

}  // namespace

NoticeSequence::NoticeSequence(std::string htmlTemplate) : m_template(std::move(htmlTemplate)) {}

// The timer is always reported, so arming an armed timer restarts it with the new period. The id
// is recorded only once.
void NoticeSequence::Arm(Effects& effects, uint32_t id, int periodMs) {
  effects.timers.push_back({id, periodMs});
  if (std::find(m_armed.begin(), m_armed.end(), id) == m_armed.end()) m_armed.push_back(id);
}

void NoticeSequence::Kill(Effects& effects, uint32_t id) {
  const auto it = std::find(m_armed.begin(), m_armed.end(), id);
  if (it == m_armed.end()) return;
  m_armed.erase(it);
  effects.timers.push_back({id, 0});
}

NoticeSequence::Effects NoticeSequence::Show(int kind, const std::string& text, Settings settings,
                                             int workBottom, int height) {
  Effects effects;
  // A display time of zero or less returns before any state changes, so the last kind and content
  // stay as they were.
  if (settings.displaySeconds <= 0) return effects;
  Content content;
  const bool again = kind == kKindLast;
  if (again) {
    kind = m_lastKind;
    content = m_lastContent;
  } else if (kind == kKindPage) {
    content = {true, text};
  } else if (kind == kKindPersonal || kind == kKindProgramme) {
    content = {false, FillNoticeTemplate(m_template, text)};
  }
  // This runs after kind -1 is resolved. A repeat before any notice (last kind 0) and unknown
  // kinds both return empty Effects.
  if (kind < kKindPersonal || kind > kKindPage) return effects;

  m_settings = settings;
  m_lastKind = kind;
  m_lastContent = content;
  // A shown notice is replaced at once: the new one starts again from the bottom.
  for (uint32_t id : {kTimerStart, kTimerSlideUp, kTimerFadeIn, kTimerSlideDown, kTimerFadeOut})
    Kill(effects, id);
  effects.content = std::move(content);
  m_workBottom = workBottom;
  // Example: a work area ending at 1040 and a window 150 high give a final top of 890, thirty
  // 5-pixel steps above the start.
  m_finalTop = workBottom - height;
  m_top = workBottom;
  m_alpha = 0;
  m_shown = true;
  effects.show = true;
  effects.top = m_top;
  effects.alpha = m_alpha;
  effects.playSound = !again && settings.sound == 1;
  Arm(effects, kTimerStart, kStartDelayMs);
  // The last notice shown again, or one without text, stays until it is clicked.
  if (again || text.empty()) {
    // Only the close timer is killed here; a blink or alert end still armed from an earlier notice
    // keeps running.
    Kill(effects, kTimerClose);
    return effects;
  }
  Arm(effects, kTimerBlink, kBlinkMs);
  Arm(effects, kTimerClose, kCloseAfterMs);
  Arm(effects, kTimerAlertEnd, settings.displaySeconds * 1000);
  m_alertRunning = true;
  return effects;
}

NoticeSequence::Effects NoticeSequence::OnTimer(uint32_t timerId) {
  Effects effects;
  // A tick from a timer already killed here, but still queued by the window, ends here without
  // effect.
  if (std::find(m_armed.begin(), m_armed.end(), timerId) == m_armed.end()) return effects;
  switch (timerId) {
    case kTimerStart:
      Kill(effects, kTimerStart);
      // Seen from here on, at the fade's starting opacity.
      m_alpha = kFadeLowAlpha;
      effects.alpha = m_alpha;
      Arm(effects, kTimerSlideUp, kSlideUpMs);
      break;
    case kTimerSlideUp:
      if (StepTowards(m_top, m_finalTop, kStepPixels, effects.top)) {
        Kill(effects, kTimerSlideUp);
        effects.stackBelowPlayer = true;
        Arm(effects, kTimerFadeIn, kFadeInMs);
      }
      break;
    case kTimerFadeIn:
      m_alpha = std::max(m_alpha, kFadeLowAlpha);
      if (StepTowards(m_alpha, kOpaque, kStepAlpha, effects.alpha)) Kill(effects, kTimerFadeIn);
      break;
    case kTimerClose:
      // The close timer repeats, so it is killed before closing; otherwise it would start the
      // slide down again every 5 s.
      Kill(effects, kTimerClose);
      StartClosing(effects);
      break;
    case kTimerSlideDown:
      if (StepTowards(m_top, m_workBottom, kStepPixels, effects.top)) {
        Kill(effects, kTimerSlideDown);
        Arm(effects, kTimerFadeOut, kFadeOutMs);
      }
      break;
    case kTimerFadeOut:
      if (StepTowards(m_alpha, kFadeLowAlpha, kStepAlpha, effects.alpha)) {
        Kill(effects, kTimerFadeOut);
        // Parked below the work area; hidden, as nothing here covers that strip of the screen.
        m_shown = false;
        effects.hide = true;
      }
      break;
    case kTimerBlink:
      effects.alert = true;
      break;
    case kTimerAlertEnd:
      EndAlert(effects);
      break;
    default:
      break;
  }
  return effects;
}

void NoticeSequence::StartClosing(Effects& effects) {
  if (!m_shown) return;
  for (uint32_t id : {kTimerStart, kTimerSlideUp, kTimerFadeIn, kTimerFadeOut}) Kill(effects, id);
  // A close before the start tick leaves the opacity at 0. Setting 200 lets the fade-out end on
  // its first tick instead of stepping up from 0.
  if (m_alpha == 0) m_alpha = kFadeLowAlpha;
  Arm(effects, kTimerSlideDown, kSlideDownMs);
}

void NoticeSequence::EndAlert(Effects& effects) {
  for (uint32_t id : {kTimerClose, kTimerBlink, kTimerAlertEnd}) Kill(effects, id);
  if (!m_alertRunning) return;
  m_alertRunning = false;
  effects.alert = false;
}

NoticeSequence::Effects NoticeSequence::Close() {
  Effects effects;
  // Killed first so the automatic close cannot later restart the slide down.
  Kill(effects, kTimerClose);
  StartClosing(effects);
  return effects;
}

NoticeSequence::Effects NoticeSequence::SwitchOff() {
  Effects effects;
  // Only DisplaySeconds() reads this; Show uses the settings passed to it.
  m_settings.displaySeconds = 0;
  EndAlert(effects);
  StartClosing(effects);
  return effects;
}

}  // namespace web
