#pragma once

#include <optional>

// What the tray icon shows on each tick of message 1125. Kinds 0..9 are the ticks of the
// play state: while playing the two playing images alternate, else the stopped image stays.
// Kind 11 switches the memo-alert mode on and kind 10 off; while it is on only those two
// kinds act, each showing the next of the two alert images.
class TrayIconTicker {
 public:
  // Tray elements and images as the main window draws them.
  static constexpr int kPlayingElement = 0;
  static constexpr int kStoppedElement = 1;
  static constexpr int kAlertElement = 2;

  struct Image {
    int element;
    int image;
    bool operator==(const Image&) const = default;
  };

  static constexpr int kAlertOff = 10;
  static constexpr int kAlertOn = 11;

  // The kind carried by message 1125: wParam 0 gives the kind in lParam; wParam 1 switches
  // the memo alert on (lParam 1) or off (lParam 0).
  static int KindOf(unsigned long wParam, long lParam);

  // The image to draw for a tick of `kind`, or none when the tick changes nothing.
  std::optional<Image> Tick(int kind, int lastPlayState);

  bool MessageAlertOn() const { return m_messageOn; }

 private:
  bool m_messageOn = false;
  bool m_alternate = false;
};
