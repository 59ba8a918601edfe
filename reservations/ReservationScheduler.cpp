/*
 * Keeps reservation marks in per-channel settings sections, maps timer ids back to channels, and
 * arms one repeating window timer per reserved programme due within a day. Each channel owns a
 * block of 200 ids above 1024, handed out upward from just past its base, so ReservationChannel
 * recovers the channel from the id alone. ScheduleReservations reads the marks that
 * ApplyReservationMarks set. It stops its previous pass's timers before arming new ones, and
 * OnReservationTimer re-arms each fired timer for a day.
 */
#include "ReservationScheduler.h"

#include <array>
#include <chrono>
#include <cmath>

#include "PrivateProfile.h"
#include "ScheduleStore.h"

namespace {

// The rounding allowance the arming adds before taking whole hours and whole seconds, so a
// start exactly on the hour is not read as a hair earlier.
constexpr double kRoundingAllowance = 0.0000058;

// The base each channel counts up from: 1024, 1224 and 1424; the base itself is never handed out.
uint32_t FirstTimerOf(int channel) {
  return ReservationScheduler::kTimerBase +
         static_cast<uint32_t>(channel) * ReservationScheduler::kTimersPerChannel;
}

}  // namespace

std::string ReservationSection(int channel) {
  return "RESV_" + std::to_string(channel);
}

bool ApplyReservationMarks(CScheduleStore& store, std::string_view settings) {
  if (store.Header().empty()) return false;
  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    const std::string section = ReservationSection(channel);
    const std::vector<ScheduleEntry> list = store.List(ScheduleList::Full, channel);
    for (size_t j = 0; j < list.size(); ++j) {
      if (config::ProfileValue(settings, section, list[j].m_strPrgID, "0") != "1") continue;
      ScheduleEntry entry = list[j];
      entry.m_bReserved = 1;
      // List hands out copies, so the mark only reaches the store by replacing entry j.
      store.Replace(ScheduleList::Full, channel, j, entry);
    }
  }
  return true;
}

std::vector<std::pair<std::string, std::string>> ReservationMarkEntries(const CScheduleStore& store,
                                                                        int channel) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const ScheduleEntry& entry : store.List(ScheduleList::Full, channel))
    entries.emplace_back(entry.m_strPrgID, std::to_string(entry.m_bReserved));
  return entries;
}

std::optional<int> ReservationChannel(uint32_t timerId) {
  // Each channel's ids run from one past its base up to the next base: 1025…1224 is channel 0,
  // 1225…1424 channel 1.
  if (timerId <= ReservationScheduler::kTimerBase) return std::nullopt;
  if (timerId <= FirstTimerOf(1)) return 0;
  if (timerId <= FirstTimerOf(2)) return 1;
  return 2;
}

std::string ReservationSwitchLogLine(int channel, bool playerExists) {
  return (playerExists ? "재생, 채널 : " : "로그온 후 재생, 채널 : ") + std::to_string(channel);
}

void ReservationScheduler::StopAll(ReservationTimers& timers) {
  for (uint32_t id : m_armed) timers.KillTimer(id);
  m_armed.clear();
}

void ReservationScheduler::ScheduleReservations(CScheduleStore& store, ReservationTimers& timers) {
  StopAll(timers);
  const LocalTime now = store.ServerNow();
  // The last id given in each channel's range.
  std::array<uint32_t, kScheduleChannels> last{FirstTimerOf(0), FirstTimerOf(1), FirstTimerOf(2)};

  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    const std::vector<ScheduleEntry> list = store.List(ScheduleList::Full, channel);
    for (size_t j = 0; j < list.size(); ++j) {
      if (!list[j].m_bReserved || !list[j].m_dtStart) continue;
      ScheduleEntry entry = list[j];
      // A start that has already passed moves one day on and is stored back. A start still behind
      // now after that one move is skipped below.
      if (now > *entry.m_dtStart) {
        *entry.m_dtStart += std::chrono::days{1};
        store.Replace(ScheduleList::Full, channel, j, entry);
      }
      const LocalTime start = *entry.m_dtStart;
      const double days =
          std::chrono::duration<double, std::chrono::days::period>(start - now).count();
      // A start 3 h 59 min ahead gives 3.98 hours, which truncates to 3 and is armed; one exactly
      // 24 h ahead gives 24 and is skipped.
      const double hours = std::trunc(days * 24 + kRoundingAllowance);
      if (hours >= 24 || start < now) continue;
      // Channel 0 gives ids up to 1224 at most; the 201st reservation of a channel is left
      // unarmed.
      if (last[static_cast<size_t>(channel)] - FirstTimerOf(channel) >= kTimersPerChannel) continue;
      const uint32_t id = ++last[static_cast<size_t>(channel)];
      m_armed.push_back(id);
      // The delay is truncated to whole seconds, so a start 90.7 s away fires after 90 s.
      const double seconds = std::trunc(days * 86'400 + kRoundingAllowance);
      timers.SetTimer(id, static_cast<int>(seconds) * 1000);
    }
  }
}

std::optional<int> ReservationScheduler::OnReservationTimer(uint32_t timerId,
                                                            ReservationTimers& timers) {
  // The timer is replaced so that its period becomes a full day instead of the first delay.
  timers.KillTimer(timerId);
  timers.SetTimer(timerId, kDayMs);
  return ReservationChannel(timerId);
}
