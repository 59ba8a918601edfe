/*
 * Tests CScheduleStore, which downloads six schedule requests through an injected fetch function
 * and parses each answer into one of six lists: a Today list and a Full list for each of three
 * channels. A fake Broadcaster supplies the fetch callback and the clock callback. The fetch
 * callback records each request, runs an optional hook and answers from a map keyed by the request
 * without its "&tm=" suffix. The clock callback returns a time that the test moves by hand. The
 * tests call LoadSchedules, then read List, Header, the server clock lead, ServerNow and
 * CurrentProgramme, or use Replace, to check reload timing, how answers fill lists, and re-entry
 * during a download.
 */
#include "ScheduleStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ScheduleTestSupport.h"

namespace {

using namespace std::chrono_literals;

// The six request paths in the order the store sends them; the first three fill the Today lists of
// channels 0 to 2, and the three with ALL=ON fill the Full lists.
const char* const kRequests[] = {
    "/player/schedule.asp?type=Vexa",        "/player/schedule.asp?type=Tolo",
    "/player/schedule.asp?type=Duna",        "/player/schedule.asp?type=Vexa&ALL=ON",
    "/player/schedule.asp?type=Tolo&ALL=ON", "/player/schedule.asp?type=Duna&ALL=ON",
};

// The broadcaster's schedule service as literal answers per request (without "tm"), and a
// local clock that the test moves. A request without an answer reads 0 bytes.
struct Broadcaster {
  // Keyed by the request path without its tick suffix, so a lookup matches whatever tick the store
  // appends.
  std::map<std::string, std::string> answers;
  // Every request exactly as sent, tick included, in arrival order, so tests can count and check
  // downloads.
  std::vector<std::string> requests;
  // The local time the store reads; tests move it forward to cross the five-hour mark.
  LocalTime now = At(2006, 7, 28, 12);
  // Runs inside each download, as the window's events do.
  std::function<void()> duringDownload;

  // The fetch lambda appends the matching answer to text and returns its length, or returns 0 and
  // leaves text untouched. The hook runs before the lookup, so it sees the store mid-download.
  // Both lambdas capture this, so the Broadcaster must outlive every store it makes.
  CScheduleStore Store() {
    return CScheduleStore(
        [this](const std::string& request, std::string& text) -> long {
          requests.push_back(request);
          if (duringDownload) duringDownload();
          const auto answer = answers.find(request.substr(0, request.find("&tm=")));
          if (answer == answers.end()) return 0;
          text += answer->second;
          return static_cast<long>(answer->second.size());
        },
        [this] { return now; });
  }

  // Every request answered with `clock` as first line and one programme named after it.
  void AnswerAll(const std::string& clock) {
    // Each answer names its single programme after its own request path, so a list's contents show
    // which request filled it.
    for (const char* request : kRequests)
      answers[request] =
          clock + "\r\n1\t20060728\t070000\t" + std::string(request) + "\tS\tH\tON\tP";
  }
};

std::vector<std::string> Names(const std::vector<ScheduleEntry>& list) {
  std::vector<std::string> names;
  for (const auto& entry : list) names.push_back(entry.m_strName);
  return names;
}

// Each request must begin with its path followed by "&tm=" and digits. Request i must land in the
// Today list when i < 3 and in the Full list otherwise, on channel i % 3. Channels 3 and -1 give
// an empty list rather than an error.
TEST(ScheduleStore, DownloadsTheSixRequestsInOrderEachIntoItsList) {
  Broadcaster broadcaster;
  broadcaster.AnswerAll("2006-07-28 12:00:00");
  CScheduleStore store = broadcaster.Store();

  EXPECT_TRUE(store.LoadSchedules());

  ASSERT_EQ(broadcaster.requests.size(), 6u);
  const std::regex withTick(R"(.*&tm=\d+)");
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(broadcaster.requests[i]);
    EXPECT_EQ(broadcaster.requests[i].rfind(std::string(kRequests[i]) + "&tm=", 0), 0u);
    EXPECT_TRUE(std::regex_match(broadcaster.requests[i], withTick));
    const ScheduleList kind = i < 3 ? ScheduleList::Today : ScheduleList::Full;
    EXPECT_EQ(Names(store.List(kind, static_cast<int>(i % 3))),
              std::vector<std::string>{kRequests[i]});
  }
  EXPECT_TRUE(store.List(ScheduleList::Today, 3).empty());
  EXPECT_TRUE(store.List(ScheduleList::Full, -1).empty());
}

// One LoadSchedules call: its time after the first call, whether that call's answers carry a clock
// line that parses, and whether it must reload.
struct Call {
  std::chrono::minutes afterFirstCall;
  bool clockLineParses;  // the answers' first lines at this call
  bool reloads;
};

struct FiveHourCase {
  const char* name;
  std::vector<Call> calls;
};

// A reload returns true and sends all six requests; otherwise the call returns false and sends
// none. While no clock lead is known, every call reloads. Once a lead is known, a call reloads
// only when 300 minutes or more have passed since the very first call, even if the lead arrived
// later (third case). The reload at 300 minutes does not restart that count, so calls at 301 and
// 420 minutes reload too.
TEST(ScheduleStore, ReloadsWhileTheClockLeadIsUnknownAndFiveHoursAfterTheFirstCall) {
  const FiveHourCase cases[] = {
      {"a good first load, then calls within and after five hours",
       {{0min, true, true},
        {1min, true, false},
        {299min, true, false},
        {300min, true, true},
        {301min, true, true},
        {420min, true, true}}},
      {"no clock yet: every call reloads",
       {{0min, false, true}, {1min, false, true}, {2min, false, true}}},
      {"the clock arrives at the second call; five hours still count from the first",
       {{0min, false, true},
        {60min, true, true},
        {120min, true, false},
        {299min, true, false},
        {300min, true, true}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Broadcaster broadcaster;
    CScheduleStore store = broadcaster.Store();
    const LocalTime first = broadcaster.now;
    for (const auto& call : c.calls) {
      SCOPED_TRACE(call.afterFirstCall.count());
      broadcaster.now = first + call.afterFirstCall;
      broadcaster.AnswerAll(call.clockLineParses ? "2006-07-28 12:00:00" : "점검 중");
      broadcaster.requests.clear();
      // A fresh store per case, because a lead once taken is kept for the life of the store.
      EXPECT_EQ(store.LoadSchedules(), call.reloads);
      EXPECT_EQ(broadcaster.requests.size(), call.reloads ? 6u : 0u);
    }
  }
}

// Answer 0's first line is no clock and answer 1 is missing, so answer 2 is the first whose first
// line parses. Its 14:00:00 sets the lead, although answers 3 to 5 say 15:00:00. Both lead
// accessors are empty before any load. The days form is the same lead in seconds divided by 86400,
// here 7197 / 86400.
TEST(ScheduleStore, TakesTheClockLeadOnceFromTheFirstAnswerWhoseFirstLineParses) {
  Broadcaster broadcaster;
  broadcaster.AnswerAll("2006-07-28 15:00:00");
  broadcaster.answers[kRequests[0]] = "Microsoft VBScript runtime error\r\n";
  broadcaster.answers.erase(kRequests[1]);
  broadcaster.answers[kRequests[2]] = "2006-07-28 14:00:00\r\n";
  // The clock moves on while the answers arrive: the lead is measured when its answer is in.
  broadcaster.duringDownload = [&] { broadcaster.now += 1s; };
  CScheduleStore store = broadcaster.Store();
  EXPECT_FALSE(store.ServerClockOffset());
  EXPECT_FALSE(store.ServerClockOffsetDays());

  store.LoadSchedules();
  // Third download: local 12:00:03, server 14:00:00.
  ASSERT_TRUE(store.ServerClockOffset());
  EXPECT_EQ(*store.ServerClockOffset(), 2h - 3s);
  EXPECT_DOUBLE_EQ(*store.ServerClockOffsetDays(), (7200.0 - 3.0) / 86400.0);
  // ServerNow is the current local time plus the lead.
  EXPECT_EQ(Text(store.ServerNow()), Text(broadcaster.now + 2h - 3s));

  // Kept for the life of the store, through every later reload.
  broadcaster.duringDownload = nullptr;
  // A different clock a day later and a due reload must leave the lead as first measured.
  broadcaster.AnswerAll("2006-07-29 09:00:00");
  broadcaster.now += 6h;
  EXPECT_TRUE(store.LoadSchedules());
  EXPECT_EQ(*store.ServerClockOffset(), 2h - 3s);
}

// With no answers, no clock line parses, so no lead exists and ServerNow returns the local time
// unchanged.
TEST(ScheduleStore, ServerNowIsTheLocalClockWhileTheLeadIsUnknown) {
  Broadcaster broadcaster;
  CScheduleStore store = broadcaster.Store();
  store.LoadSchedules();
  EXPECT_EQ(Text(store.ServerNow()), Text(broadcaster.now));
}

// One loading scenario and the header and list sizes it must leave.
struct HeaderCase {
  const char* name;
  // Answers by request index that differ from the two-programme answer the others get;
  // none: nothing arrives.
  std::map<size_t, std::optional<std::string>> answers;
  std::string header;
  std::vector<size_t> programmes;  // per list: today 0..2, full 0..2
};

// The header becomes the trimmed first line of the last request that returned any bytes, so an
// empty answer for request 5 leaves request 4's line. An answer with a failing programme line
// empties the header, but a later whole answer sets it again. An answer of line ends only also
// leaves it empty. A failing line keeps the entries before it, so brokenAfterOne fills its list
// with 1 entry.
TEST(ScheduleStore, TheHeaderIsTheLastArrivedFirstLineUnlessAProgrammeLineOfItFailed) {
  const std::string clock = "2006-07-28 12:00:00";
  const std::string two = clock + "\r\n1\t20060728\t070000\tA\r\n2\t20060728\t090000\tB";
  const std::string brokenAfterOne = clock + "\r\n1\t20060728\t070000\tA\r\n2\t06-07-28\t090000\tB";
  const HeaderCase cases[] = {
      {"every answer whole",
       {{5, "  2006-07-28 12:00:05 \r\n"}},
       "2006-07-28 12:00:05",
       {2, 2, 2, 2, 2, 0}},
      {"the last answer has a failing line", {{5, brokenAfterOne}}, "", {2, 2, 2, 2, 2, 1}},
      {"an earlier answer has a failing line", {{0, brokenAfterOne}}, clock, {1, 2, 2, 2, 2, 2}},
      {"nothing arrives for the last request: the header before it stays",
       {{4, "2006-07-28 12:00:04\r\n1\t20060728\t070000\tA"}, {5, std::nullopt}},
       "2006-07-28 12:00:04",
       {2, 2, 2, 2, 1, 0}},
      {"nothing arrives at all",
       {{0, std::nullopt},
        {1, std::nullopt},
        {2, std::nullopt},
        {3, std::nullopt},
        {4, std::nullopt},
        {5, std::nullopt}},
       "",
       {0, 0, 0, 0, 0, 0}},
      {"an answer of line ends only has no first line", {{5, "\r\n\r\n"}}, "", {2, 2, 2, 2, 2, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Broadcaster broadcaster;
    for (size_t i = 0; i < std::size(kRequests); ++i) {
      const auto changed = c.answers.find(i);
      // Every request gets `two` unless the row overrides it; a nullopt override leaves the
      // request without an answer, so it reads 0 bytes.
      const std::optional<std::string> answer = changed == c.answers.end() ? two : changed->second;
      if (answer) broadcaster.answers[kRequests[i]] = *answer;
    }
    CScheduleStore store = broadcaster.Store();
    store.LoadSchedules();
    EXPECT_EQ(broadcaster.requests.size(), 6u);
    EXPECT_EQ(store.Header(), c.header);
    std::vector<size_t> counts;
    for (ScheduleList kind : {ScheduleList::Today, ScheduleList::Full})
      for (int channel = 0; channel < kScheduleChannels; ++channel)
        counts.push_back(store.List(kind, channel).size());
    EXPECT_EQ(counts, c.programmes);
  }
}

// After a due reload, each list holds only what its new answer gave: request 0's list shows only
// "Evening", and the missing answer for request 2 leaves Today 2 empty, which AnyTodayListEmpty
// reports. An entry changed through Replace is replaced by a freshly parsed one, so its
// m_bReserved mark is gone.
TEST(ScheduleStore, AReloadReplacesEveryListAndAnAnswerThatFailsLeavesItsListEmpty) {
  Broadcaster broadcaster;
  broadcaster.AnswerAll("2006-07-28 12:00:00");
  CScheduleStore store = broadcaster.Store();
  store.LoadSchedules();
  EXPECT_FALSE(store.AnyTodayListEmpty());
  ScheduleEntry reserved = store.List(ScheduleList::Full, 1)[0];
  reserved.m_bReserved = 1;
  ASSERT_TRUE(store.Replace(ScheduleList::Full, 1, 0, reserved));

  broadcaster.now += 5h;
  broadcaster.answers[kRequests[0]] = "2006-07-28 17:00:00\r\n1\t20060728\t180000\tEvening";
  broadcaster.answers.erase(kRequests[2]);
  ASSERT_TRUE(store.LoadSchedules());

  EXPECT_EQ(Names(store.List(ScheduleList::Today, 0)), std::vector<std::string>{"Evening"});
  EXPECT_TRUE(store.List(ScheduleList::Today, 2).empty());
  EXPECT_TRUE(store.AnyTodayListEmpty());
  // The reservation marks are the reservations' to apply again.
  EXPECT_EQ(store.List(ScheduleList::Full, 1)[0].m_bReserved, 0);
}

// The first load finds no clock, so the second call is due. The hook runs at each of its six
// downloads and always sees the first load's Today 0 list, so lists change only after all six
// downloads. The hook's nested LoadSchedules returns false without fetching, because the total is
// 12 requests: six per outer load.
TEST(ScheduleStore, HandlersRunDuringADownloadSeeTheOldListsAndCannotStartAnotherReload) {
  Broadcaster broadcaster;
  broadcaster.AnswerAll("점검 중");
  CScheduleStore store = broadcaster.Store();
  store.LoadSchedules();

  broadcaster.answers[kRequests[0]] = "2006-07-28 12:00:00\r\n1\t20060728\t180000\tNew";
  std::vector<std::vector<std::string>> seen;
  int nested = 0;
  broadcaster.duringDownload = [&] {
    seen.push_back(Names(store.List(ScheduleList::Today, 0)));
    if (store.LoadSchedules()) ++nested;
  };
  store.LoadSchedules();

  EXPECT_EQ(nested, 0);
  EXPECT_EQ(broadcaster.requests.size(), 12u);
  for (const auto& names : seen) EXPECT_EQ(names, std::vector<std::string>{kRequests[0]});
  EXPECT_EQ(Names(store.List(ScheduleList::Today, 0)), std::vector<std::string>{"New"});
  // The guard ends with the reload: a later call that is due reloads.
  broadcaster.duringDownload = nullptr;
  broadcaster.now += 5h;
  EXPECT_TRUE(store.LoadSchedules());
}

struct CurrentCase {
  LocalTime serverNow;
  const char* expected;  // programme name, or "" for none
};

// The lookup uses channel 1's Today list, the only list filled here, and returns the entry before
// the first one whose start is not earlier than the given time. At exactly 05:00 Dawn has not
// begun, so nothing is on; at 05:00:01 Dawn is on. Late starts at hour 25, 01:00 the next day, and
// stays current with no end. Channel 0 has an empty list, and channel 3 is out of range, so both
// give nothing.
TEST(ScheduleStore, TheCurrentProgrammeIsTheOneBeforeTheFirstNotStartingEarlier) {
  Broadcaster broadcaster;
  broadcaster.answers[kRequests[1]] =
      "2006-07-28 12:00:00\r\n"
      "1\t20060728\t050000\tDawn\r\n"
      "2\t20060728\t070000\tMorning\r\n"
      "3\t20060728\t250000\tLate";
  CScheduleStore store = broadcaster.Store();
  store.LoadSchedules();

  const CurrentCase cases[] = {
      {At(2006, 7, 28, 4, 59), ""},       {At(2006, 7, 28, 5, 0), ""},
      {At(2006, 7, 28, 5, 0, 1), "Dawn"}, {At(2006, 7, 28, 7, 0), "Dawn"},
      {At(2006, 7, 28, 8, 0), "Morning"}, {At(2006, 7, 29, 0, 59), "Morning"},
      {At(2006, 7, 29, 1, 0, 1), "Late"}, {At(2006, 7, 30, 12, 0), "Late"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Text(c.serverNow));
    const auto current = store.CurrentProgramme(1, c.serverNow);
    EXPECT_EQ(current ? current->m_strName : "", c.expected);
  }
  EXPECT_FALSE(store.CurrentProgramme(0, At(2006, 7, 28, 12)));
  EXPECT_FALSE(store.CurrentProgramme(3, At(2006, 7, 28, 12)));
}

// Replace succeeds only for a valid channel and an existing index, and it copies the entry whole,
// start time included, into that one slot. The Today list and the other channels' Full lists keep
// their entries.
TEST(ScheduleStore, ReplaceChangesOnlyAnEntryThatExists) {
  Broadcaster broadcaster;
  broadcaster.AnswerAll("2006-07-28 12:00:00");
  CScheduleStore store = broadcaster.Store();
  store.LoadSchedules();
  ScheduleEntry entry = store.List(ScheduleList::Full, 2)[0];
  entry.m_bReserved = 1;
  entry.m_dtStart = *entry.m_dtStart + std::chrono::days{1};

  EXPECT_FALSE(store.Replace(ScheduleList::Full, 2, 1, entry));
  EXPECT_FALSE(store.Replace(ScheduleList::Full, 3, 0, entry));
  EXPECT_FALSE(store.Replace(ScheduleList::Full, -1, 0, entry));
  EXPECT_TRUE(store.Replace(ScheduleList::Full, 2, 0, entry));

  EXPECT_EQ(store.List(ScheduleList::Full, 2)[0], entry);
  EXPECT_EQ(store.List(ScheduleList::Today, 2)[0].m_bReserved, 0);
  for (int channel = 0; channel < 2; ++channel)
    EXPECT_EQ(store.List(ScheduleList::Full, channel)[0].m_bReserved, 0);
}

}  // namespace
