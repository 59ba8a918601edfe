#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "ScheduleTime.h"

// One programme of a channel's schedule, as a schedule line describes it. Copies are handed
// out; the store takes changed entries back by replacement.
struct ScheduleEntry {
  std::optional<LocalTime> m_dtStart;
  std::string m_strName;
  // The two texts of the programme display: the second name, and the programme's home
  // address (a "/radio_news/" inside it marks a news programme).
  std::string m_strDetail1;
  std::string m_strDetail2;
  // 1 while the programme is also offered as visible radio.
  int32_t m_bOn = 1;
  // The programme's key: the reservation key and the programme page parameter.
  std::string m_strPrgID;
  // The remaining fields of the broadcaster's record; parsing always leaves them so.
  int16_t m_nFlag = 1;
  int16_t m_nIndex = -1;
  std::array<std::string, 3> m_strTexts1;
  std::array<std::string, 3> m_strTexts2;
  // 1 while the listener has reserved the programme (set by the reservations, never parsed).
  int16_t m_bReserved = 0;
  int32_t m_nExtra = 0;

  // The three values of the current programme record that the line leaves to its reader.
  const std::string& SecondName() const { return m_strDetail1; }
  const std::string& HomeUrl() const { return m_strDetail2; }
  int16_t VisibleRadio() const { return m_bOn != 0 ? 1 : 0; }

  bool operator==(const ScheduleEntry&) const = default;
};
