#pragma once

#include <QImage>
#include <QPointer>
#include <cstdint>
#include <functional>
#include <string>

#include "NoticeSequence.h"
#include "WindowBase.h"

class CPlayerConfig;
class QPushButton;

namespace web {

class WebPageWindow;

// The notice window (dialog 207): a note or notice sent by the studio slides up at the bottom
// right of the work area, with its sound and the tray icon's alert, and slides away again
// (NoticeSequence decides when and how far). Kinds 2 and 3 show the text in the notice
// document; kind 4 shows the page at the text's address.
//
// A frameless tool window of its own, made once by the player and reused; the player owns it
// (it has no parent, so the desktop does not keep it above the player). The settings object,
// the player and the alert target must outlive it. UI thread only.
class NoticeWnd : public platform::WindowBase {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 207;
  static constexpr uint32_t kCloseButtonId = 1;
  // Posted to the alert target (the player): wParam 1, lParam 1 alert on, 0 off.
  static constexpr uint32_t kMsgTrayIconState = platform::kWmUser + 101;  // 1125
  static constexpr platform::WParam kTrayMemoAlert = 1;
  // The backgrounds: personal notes, and programme notes and notice pages.
  static constexpr uint16_t kPersonalBitmap = 259;
  static constexpr uint16_t kNoticeBitmap = 258;
  static constexpr int kCornerDiameter = 11;
  static constexpr int kPaneCornerDiameter = 7;
  // From the right edge of the work area to the window's right edge.
  static constexpr int kRightMargin = 5;

  // `config` gives "KivoMsg" and "KivoMsg2" at every notice; `player` is the window the notice
  // stands below (and whose screen it uses); `alertTarget` receives message 1125.
  // `playSound` plays the notice sound.
  NoticeWnd(CPlayerConfig& config, QWidget* player, platform::WindowBase* alertTarget,
            std::function<void()> playSound, std::function<void(const std::string&)> log = {});
  ~NoticeWnd() override;

  // A notice of `kind` (2 personal note, 3 programme note, 4 notice page; -1 the last notice
  // again) with `text`. Nothing shows while "KivoMsg" is 0 or less, or for other kinds.
  void ShowNotice(int kind, const std::string& text);
  // Message 1068: notices are switched off for this run ("KivoMsg" becomes 0 in memory).
  void SwitchOff();

  const NoticeSequence& Sequence() const { return m_sequence; }
  WebPageWindow* Pane() const { return m_pane; }
  QPushButton* CloseButton() const { return m_closeButton; }

  // The notice document, ":/builtin/html/210.html"; "$" alone when it is missing.
  static std::string NoticeTemplate();

 protected:
  void OnTimer(uint32_t timerId) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void Apply(const NoticeSequence::Effects& effects);
  void Prepare(int kind);
  QRect WorkArea() const;

  CPlayerConfig& m_config;
  QPointer<QWidget> m_player;
  QPointer<platform::WindowBase> m_alertTarget;
  std::function<void()> m_playSound;
  NoticeSequence m_sequence;
  WebPageWindow* m_pane = nullptr;
  QPushButton* m_closeButton = nullptr;
  QImage m_background;
};

}  // namespace web
