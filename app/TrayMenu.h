#pragma once

#include <array>
#include <cstdint>

// The tray icon's menu: its items in order, their item images and when each is enabled.
// The window that shows it draws from these tables; the rules need no window.

struct TrayMenuItem {
  uint32_t command;  // 0 is a separator
  const char* text;
};

// Command ids of the tray menu.
inline constexpr uint32_t kCmdTrayExit = 32771;
inline constexpr uint32_t kCmdTrayOpen = 32772;
inline constexpr uint32_t kCmdTrayPlay = 32773;
inline constexpr uint32_t kCmdTrayStop = 32776;
inline constexpr uint32_t kCmdTrayLogOff = 32779;
inline constexpr uint32_t kCmdTrayLogOn = 32780;
inline constexpr uint32_t kCmdTraySettings = 32782;
inline constexpr uint32_t kCmdTraySkin = 32783;
inline constexpr uint32_t kCmdTrayReservations = 32784;
inline constexpr uint32_t kCmdTrayNormalMode = 32785;
inline constexpr uint32_t kCmdTrayCompactMode = 32786;
inline constexpr uint32_t kCmdTrayHome = 32787;
inline constexpr uint32_t kCmdTrayGuide = 32788;
inline constexpr uint32_t kCmdTrayHide = 32789;
inline constexpr uint32_t kCmdTrayNoteBox = 32790;

inline constexpr std::array<TrayMenuItem, 19> kTrayMenu = {{
    {kCmdTrayOpen, "열기"},
    {kCmdTrayPlay, "재생"},
    {kCmdTrayStop, "정지"},
    {0, nullptr},
    {kCmdTraySkin, "스킨변경"},
    {kCmdTrayReservations, "예약변경"},
    {kCmdTraySettings, "환경설정"},
    {0, nullptr},
    {kCmdTrayNormalMode, "기본형 모드"},
    {kCmdTrayCompactMode, "키보별 모드"},
    {0, nullptr},
    {kCmdTrayHome, "kivo 홈페이지"},
    {kCmdTrayGuide, "kivo 이용안내"},
    {0, nullptr},
    {kCmdTrayNoteBox, "쪽지함"},
    {kCmdTrayLogOn, "로그온"},
    {kCmdTrayLogOff, "로그오프"},
    {kCmdTrayHide, "숨기기"},
    {kCmdTrayExit, "프로그램 종료"},
}};

// The menu's item images come as one strip of 16 x 15 pictures in this command order.
inline constexpr std::array<uint32_t, 10> kTrayMenuImageOrder = {
    kCmdTrayExit,     kCmdTrayPlay, kCmdTrayStop, kCmdTrayLogOn,       kCmdTrayLogOff,
    kCmdTraySettings, kCmdTrayOpen, kCmdTrayHome, kCmdTrayCompactMode, kCmdTrayNoteBox};
inline constexpr int kTrayMenuImageWidth = 16;
inline constexpr int kTrayMenuImageHeight = 15;

// The channel popup's commands, passed on to the player window unchanged.
inline constexpr uint32_t kCmdChannelTolo = 1003;
inline constexpr uint32_t kCmdChannelVexa = 1004;
inline constexpr uint32_t kCmdChannelDuna = 1005;

// What the enable rules look at, taken each time the menu opens.
struct TrayMenuState {
  bool playerExists = false;
  bool playerHiddenOrIconic = false;
  int lastPlayState = 0;  // the media player's last stopped (1) or playing (3) state
  int showType = 1;
};

// Whether the item of `command` is enabled; items without a rule always are.
bool TrayMenuItemEnabled(uint32_t command, const TrayMenuState& state);

// Where in the image strip the picture of `command` sits, or -1 when it has none.
int TrayMenuImageIndex(uint32_t command);
