#pragma once

#include <QPointer>
#include <QRect>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "WindowBase.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The error window (dialog 151): a small window beside the player with the message of a media
// error or the broadcaster's answer to its report, a button to the broadcaster's help site and,
// when the answer names one, a button to the help page of this error. It hides itself 20 s
// after a message unless the listener clicked into it or into the message.
//
// Made once by the player window (its owner) and reused; each Show replaces the message and
// restarts the 20 s. Pages open through `openUrl` (the player's OpenUrl) when given, else on
// the desktop. UI thread only.
class CErrorDlg : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 151;
  static constexpr uint32_t kIdClose = 1;
  static constexpr uint32_t kIdMessage = 1037;
  static constexpr uint32_t kIdNote = 1038;
  static constexpr uint32_t kIdHelpSite = 1040;
  static constexpr uint32_t kIdHelpPage = 1041;
  static constexpr uint32_t kTimerAutoHide = 1524;
  static constexpr int kAutoHideMs = 20 * 1000;
  static constexpr int kOpacity = 230;  // of 255
  static constexpr uint16_t kIcon = 147;
  // From the player's bottom-right corner to the window's.
  static constexpr int kCornerInset = 10;

  CErrorDlg(QWidget* owner, std::string helpSite,
            std::function<void(const std::string&)> openUrl = {});
  ~CErrorDlg() override;

  // Shows `text` ("message" or "message|help address"); an empty text hides a window still
  // waiting to hide itself.
  void Show(const std::string& text);

  // Moves the window, keeping its size, so that its bottom-right corner lies kCornerInset
  // pixels left of and above the bottom-right corner of `player` (screen coordinates); never
  // past the top or left edge of the player's screen.
  void PlaceInside(const QRect& player);

  // Set from a message shown until the listener clicks into the window or the message; shared
  // by the process as the one error window is.
  static bool Shown() { return s_shown; }
  const std::string& Message() const { return m_message; }
  const std::string& HelpAddress() const { return m_helpAddress; }
  QWidget* Control(uint32_t id) const;

 protected:
  bool OnCommand(uint32_t commandId) override;
  void OnTimer(uint32_t timerId) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void KeepOpen();
  void Open(const std::string& address);

  static bool s_shown;

  std::string m_helpSite;
  std::function<void(const std::string&)> m_openUrl;
  std::string m_message;
  std::string m_helpAddress;
  std::optional<QRect> m_player;  // the player's frame the window was last placed inside
  QLabel* m_icon = nullptr;
  QPlainTextEdit* m_text = nullptr;
  QLineEdit* m_note = nullptr;
  QPushButton* m_close = nullptr;
  QPushButton* m_helpSiteButton = nullptr;
  QPushButton* m_helpPageButton = nullptr;
};
