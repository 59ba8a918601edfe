/*
 * Keeps six programme lists, today's and the full list for each of the three channels, filled by
 * downloading each entry of kScheduleRequests through the injected Fetch and parsing it with
 * ParseScheduleResponse. LoadSchedules builds a fresh set of lists and a header in locals and
 * moves them into the members only after the last request, and learns the server clock offset
 * once, from the first parsed answer that carries a server time. List, Replace, AnyTodayListEmpty
 * and CurrentProgramme all read or edit m_lists through Slot, and ServerNow adds the stored offset
 * to the injected Clock.
 */
#include "ScheduleStore.h"

#include <utility>

#include "BroadcasterHosts.h"
#include "FetchWebText.h"
#include "ScheduleParser.h"
#include "TimeParameter.h"

namespace {

// One download: the path and query appended to the web server's base, the list its answer fills,
// and the channel index that picks the slot.
struct ScheduleRequest {
  const char* path;
  ScheduleList kind;
  int channel;
};

// In download order.
constexpr ScheduleRequest kScheduleRequests[] = {
    {"/player/schedule.asp?type=Vexa", ScheduleList::Today, 0},
    {"/player/schedule.asp?type=Tolo", ScheduleList::Today, 1},
    {"/player/schedule.asp?type=Duna", ScheduleList::Today, 2},
    {"/player/schedule.asp?type=Vexa&ALL=ON", ScheduleList::Full, 0},
    {"/player/schedule.asp?type=Tolo&ALL=ON", ScheduleList::Full, 1},
    {"/player/schedule.asp?type=Duna&ALL=ON", ScheduleList::Full, 2},
};
// Each channel has one Today and one Full request, so together with Slot the six requests fill
// every array position exactly once.
static_assert(std::size(kScheduleRequests) == 2 * kScheduleChannels);

// Guards List and Replace, because Slot itself does no range check.
bool IsChannel(int channel) {
  return channel >= 0 && channel < kScheduleChannels;
}

}  // namespace

CScheduleStore::CScheduleStore()
    : CScheduleStore(FetchFromWebServer(BroadcasterHosts().WebServer())) {}

CScheduleStore::CScheduleStore(Fetch fetch, Clock clock)
    : m_fetch(std::move(fetch)), m_clock(std::move(clock)) {}

CScheduleStore::Fetch CScheduleStore::FetchFromWebServer(std::string webServer) {
  // Joins the captured base and the request by plain concatenation, so the request must begin with
  // its own slash; 1024 is passed straight to FetchWebText.
  return [webServer = std::move(webServer)](const std::string& request, std::string& text) {
    return FetchWebText(webServer + request, text, 1024);
  };
}

bool CScheduleStore::LoadSchedules() {
  // A download serves the window's events, and one of them may ask for a reload again.
  if (m_loading) return false;
  // Read once and used both for the first-call stamp and for the due check.
  const LocalTime now = m_clock();
  if (!m_dtLastLoad) m_dtLastLoad = now;
  if (m_spanServerOffset && *m_dtLastLoad + kReloadAfter > now) return false;

  // Sets m_loading for this scope and clears it in its destructor, so every return path, and an
  // exception leaving the loop, ends the reload.
  struct Running {
    bool& flag;
    explicit Running(bool& f) : flag(f) { flag = true; }
    ~Running() { flag = false; }
  } running(m_loading);

  Lists lists;
  // Starts from the current header, so if no answer arrives the old header is kept.
  std::string header = m_strHeader;
  for (const auto& request : kScheduleRequests) {
    std::string text;
    // A download that yields zero or fewer bytes leaves its slot empty in `lists` and the header
    // untouched.
    if (m_fetch(AddTimeParameter(request.path), text) <= 0) continue;
    ScheduleResponse response = ParseScheduleResponse(text);
    // Each answer that arrives overwrites the header, so the last one to arrive wins.
    header = std::move(response.header);
    if (!m_spanServerOffset && response.serverTime)
      m_spanServerOffset = *response.serverTime - m_clock();
    lists[Slot(request.kind, request.channel)] = std::move(response.entries);
  }
  // Edits made by Replace while the downloads ran are lost here together with the old lists.
  m_lists = std::move(lists);
  m_strHeader = std::move(header);
  return true;
}

size_t CScheduleStore::Slot(ScheduleList kind, int channel) {
  // Today's lists take slots 0 to 2 and the full lists 3 to 5: Full with channel 2 gives 2 + 3 =
  // 5.
  return static_cast<size_t>(channel) + (kind == ScheduleList::Full ? kScheduleChannels : 0);
}

const std::vector<ScheduleEntry>& CScheduleStore::List(ScheduleList kind, int channel) const {
  // Static so that the returned reference outlives the call for an out-of-range channel.
  static const std::vector<ScheduleEntry> kNone;
  return IsChannel(channel) ? m_lists[Slot(kind, channel)] : kNone;
}

bool CScheduleStore::Replace(ScheduleList kind, int channel, size_t index,
                             const ScheduleEntry& entry) {
  if (!IsChannel(channel)) return false;
  auto& list = m_lists[Slot(kind, channel)];
  if (index >= list.size()) return false;
  list[index] = entry;
  return true;
}

bool CScheduleStore::AnyTodayListEmpty() const {
  for (int channel = 0; channel < kScheduleChannels; ++channel)
    if (List(ScheduleList::Today, channel).empty()) return true;
  return false;
}

std::optional<double> CScheduleStore::ServerClockOffsetDays() const {
  if (!m_spanServerOffset) return std::nullopt;
  // Expressed as a fraction of a day: a lead of 90 minutes gives 0.0625.
  return std::chrono::duration<double, std::chrono::days::period>(*m_spanServerOffset).count();
}

LocalTime CScheduleStore::ServerNow() const {
  return m_clock() + m_spanServerOffset.value_or(std::chrono::milliseconds{0});
}

std::optional<ScheduleEntry> CScheduleStore::CurrentProgramme(int channel,
                                                              LocalTime serverNow) const {
  std::optional<ScheduleEntry> current;
  for (const auto& entry : List(ScheduleList::Today, channel)) {
    // Relies on the list being in start order; an entry without a start never ends the loop. With
    // starts at 10:00, 11:00 and 12:00 and serverNow at 11:30 it returns the 11:00 entry, and at
    // exactly 11:00 the 10:00 entry.
    if (entry.m_dtStart && *entry.m_dtStart >= serverNow) break;
    current = entry;
  }
  return current;
}
