/*
 * Chooses the tray image for each tick of message 1125. KindOf turns the message into a kind, and
 * Tick keeps the alert mode and a single alternation flag across calls.
 */
#include "TrayIconTicker.h"

int TrayIconTicker::KindOf(unsigned long wParam, long lParam) {
  // Any nonzero lParam switches the alert on, not only 1.
  if (wParam == 1) return lParam ? kAlertOn : kAlertOff;
  return static_cast<int>(lParam);
}

std::optional<TrayIconTicker::Image> TrayIconTicker::Tick(int kind, int lastPlayState) {
  if (kind == kAlertOn) m_messageOn = true;
  if (kind == kAlertOff) m_messageOn = false;
  if (m_messageOn) {
    // While the alert is on, play-state ticks change nothing, and each switch tick flips the flag
    // that the playing images also use.
    if (kind != kAlertOn && kind != kAlertOff) return std::nullopt;
    m_alternate = !m_alternate;
    return Image{kAlertElement, m_alternate ? 0 : 1};
  }
  if (kind < 0 || kind > 9) return std::nullopt;
  // Only play state 3 alternates, each tick flipping between images 0 and 1; any other state shows
  // the stopped image.
  if (lastPlayState == 3) {
    m_alternate = !m_alternate;
    return Image{kPlayingElement, m_alternate ? 0 : 1};
  }
  return Image{kStoppedElement, 0};
}
