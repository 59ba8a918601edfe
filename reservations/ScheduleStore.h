#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScheduleEntry.h"
#include "ScheduleTime.h"

// Channel index of the schedules and reservations: 0 Vexa, 1 Tolo, 2 Duna.
inline constexpr int kScheduleChannels = 3;

// Today's programmes feed the programme display; the full lists feed the reservations.
enum class ScheduleList { Today, Full };

// The broadcaster's programme schedules of the three channels, downloaded as text from its
// web server, and the server clock's lead over ours, taken from the first answer whose first
// line tells it. Lives as long as the hidden main window; runs on the user-interface thread.
//
// A reload is built aside and swapped in when all six answers are in, so readers never see
// half a reload, even from handlers that run while a download waits; a reload asked for while
// one runs does nothing.
class CScheduleStore {
 public:
  // Downloads a request (path and query, "tm" already added) into `text`; returns the number
  // of bytes read, 0 when nothing could be read.
  using Fetch = std::function<long(const std::string& request, std::string& text)>;
  // The local date and time now.
  using Clock = std::function<LocalTime()>;

  // Downloads from the web server of broadcaster.ini with the local clock.
  CScheduleStore();
  explicit CScheduleStore(Fetch fetch, Clock clock = LocalNow);

  // `FetchWebText` on `webServer` (a base address without a trailing slash), in 1024-byte
  // pieces, serving the window's events while it waits.
  static Fetch FetchFromWebServer(std::string webServer);

  // Reloads all six lists when due: always while the clock lead is unknown, otherwise only
  // once five hours have passed since the first call (which alone sets `m_dtLastLoad`, so from
  // then on every call reloads). A list whose answer did not arrive stays empty; the other
  // requests are still made. Returns whether it reloaded.
  bool LoadSchedules();

  // A list by channel index (empty for any other index). The reference stays valid, but its
  // entries change at the next reload: keep copies across anything that may reload.
  const std::vector<ScheduleEntry>& List(ScheduleList kind, int channel) const;
  // Puts `entry` in place of entry `index`; false when there is no such entry.
  bool Replace(ScheduleList kind, int channel, size_t index, const ScheduleEntry& entry);
  bool AnyTodayListEmpty() const;
  // Empties all six lists (the window closing); the clock lead stays known.
  void ClearLists() { m_lists = {}; }

  // The first line of the last answer that arrived, trimmed; empty when a programme line of
  // it failed to parse. The reservations apply their marks only when it is not empty.
  const std::string& Header() const { return m_strHeader; }

  // The server clock's lead over the local clock (server time − local time), once known.
  std::optional<std::chrono::milliseconds> ServerClockOffset() const { return m_spanServerOffset; }
  std::optional<double> ServerClockOffsetDays() const;
  // The server's time now: the local time plus the lead (plus nothing while it is unknown).
  LocalTime ServerNow() const;

  // Today's programme of `channel` at `serverNow`: the entry before the first one that does
  // not start earlier than `serverNow`. None when the list is empty or starts later.
  std::optional<ScheduleEntry> CurrentProgramme(int channel, LocalTime serverNow) const;

  static constexpr std::chrono::hours kReloadAfter{5};

 private:
  using Lists = std::array<std::vector<ScheduleEntry>, 2 * kScheduleChannels>;
  static size_t Slot(ScheduleList kind, int channel);

  Fetch m_fetch;
  Clock m_clock;
  // Today's lists by channel index, then the full lists.
  Lists m_lists;
  std::string m_strHeader;
  std::optional<std::chrono::milliseconds> m_spanServerOffset;
  std::optional<LocalTime> m_dtLastLoad;
  bool m_loading = false;
};
