#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CScheduleStore;

// Reserved programmes: marks (`m_bReserved`) on the entries of the three full schedule lists,
// kept in the settings file as one section per channel ("RESV_0" Vexa, "RESV_1" Tolo,
// "RESV_2" Duna) with one key per programme key, "1" reserved and "0" not. A missing key, or
// any other value, is not reserved.

// "RESV_%d".
std::string ReservationSection(int channel);

// Marks every full-list entry whose key reads exactly "1" in its channel's section of the
// settings text `settings`; other entries keep what they have. Nothing happens while the
// store's header is empty (no schedule arrived). Returns whether the marks were applied.
bool ApplyReservationMarks(CScheduleStore& store, std::string_view settings);

// The keys and values to write for `channel`, in list order ("%d" of each entry's mark). An
// entry that shares its key with a later one is written too; the later one decides.
std::vector<std::pair<std::string, std::string>> ReservationMarkEntries(const CScheduleStore& store,
                                                                        int channel);

// The timers a reservation is armed on: the hidden main window's window timers.
class ReservationTimers {
 public:
  virtual ~ReservationTimers() = default;
  // A repeating timer, first due after `periodMs` and then every `periodMs`; arming an id
  // again replaces its timer.
  virtual void SetTimer(uint32_t id, int periodMs) = 0;
  virtual void KillTimer(uint32_t id) = 0;
};

// The channel a reservation timer switches to: 0 for ids 1025…1224, 1 for 1225…1424, 2 above;
// none for ids up to 1024, which are no reservations.
std::optional<int> ReservationChannel(uint32_t timerId);

// The log line of a reservation that fires: the player is switched, or, with nobody logged
// on, logged on first.
std::string ReservationSwitchLogLine(int channel, bool playerExists);

// One timer per reserved programme that starts within the next 24 hours of server time, due
// at its start (to the whole second) and then every 24 hours until the next pass re-arms
// them all. Runs on the window's thread.
class ReservationScheduler {
 public:
  static constexpr uint32_t kTimerBase = 1024;
  static constexpr uint32_t kTimersPerChannel = 200;
  static constexpr int kDayMs = 86'400'000;

  // Stops the timers of the previous pass, then arms one for each reserved full-list entry
  // whose start, once moved a day on when it already passed, lies less than 24 hours ahead
  // of the store's server time. The moved starts are stored back. A channel that has
  // reached its range's 200 timers arms no more in this pass, so an id always names its
  // channel.
  void ScheduleReservations(CScheduleStore& store, ReservationTimers& timers);

  // A timer fired: it is armed again for 24 hours. Returns the channel to switch to, or none
  // when the id is no reservation's.
  std::optional<int> OnReservationTimer(uint32_t timerId, ReservationTimers& timers);

  // Stops every timer armed by the last pass.
  void StopAll(ReservationTimers& timers);

  // The ids armed by the last pass; only these are stopped by the next one.
  const std::vector<uint32_t>& ArmedTimers() const { return m_armed; }

 private:
  std::vector<uint32_t> m_armed;
};
