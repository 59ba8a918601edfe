/*
 * Tests how reserved programmes in the loaded schedule become window timers. Broadcaster fills a
 * CScheduleStore from canned full lists, each headed by a server clock line, together with a
 * chosen local clock. ApplyReservationMarks then sets the reserved flags from settings text, which
 * has one RESV section per channel. ScheduleReservations arms timers on a TimerTable that records
 * every SetTimer and KillTimer. Ids are handed out in list order: 1025..1224 for the first
 * channel, 1225..1424 for the second, and from 1425 for the third.
 */
#include "ReservationScheduler.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ScheduleStore.h"
#include "ScheduleTestSupport.h"

namespace {

using namespace std::chrono_literals;

// These are the full-list requests in channel order. The fake server strips anything from "&tm="
// on before it matches a request against them.
const char* const kFullRequests[] = {
    "/player/schedule.asp?type=Vexa&ALL=ON",
    "/player/schedule.asp?type=Tolo&ALL=ON",
    "/player/schedule.asp?type=Duna&ALL=ON",
};

// A programme line of the schedule answer: start date and time, name and key.
std::string Line(const std::string& date, const std::string& time, const std::string& name,
                 const std::string& key) {
  // Every field other than date, time, name and key is fixed, so lines differ only in those four.
  return "1\t" + date + "\t" + time + "\t" + name + "\tS\tH\tON\t" + key + "\r\n";
}

// The broadcaster's full lists per channel, with a server clock line, and a local clock the
// test sets: the store's server time is the local clock plus the lead the header tells.
struct Broadcaster {
  // This equals the default localNow, so by default the server and local clocks agree.
  std::string serverClock = "2006-07-28 08:00:00";
  std::array<std::string, 3> fullLists;
  LocalTime localNow = At(2006, 7, 28, 8);

  CScheduleStore Loaded() {
    CScheduleStore store(
        [this](const std::string& request, std::string& text) -> long {
          // An unknown request returns 0 and leaves text untouched. A known one gets the clock
          // line followed by that channel's list, and its length is returned.
          const std::string path = request.substr(0, request.find("&tm="));
          for (size_t i = 0; i < 3; ++i) {
            if (path != kFullRequests[i]) continue;
            text = serverClock + "\r\n" + fullLists[i];
            return static_cast<long>(text.size());
          }
          return 0;
        },
        [this] { return localNow; });
    store.LoadSchedules();
    return store;
  }
};

// The window's timer table as the scheduler leaves it: id -> period.
struct TimerTable : ReservationTimers {
  // Arming an id that is already armed overwrites its period. killed records every KillTimer call
  // in order, including calls for ids that were never armed.
  std::map<uint32_t, int> armed;
  std::vector<uint32_t> killed;
  void SetTimer(uint32_t id, int periodMs) override { armed[id] = periodMs; }
  void KillTimer(uint32_t id) override {
    armed.erase(id);
    killed.push_back(id);
  }
};

std::string Settings(const std::string& resv0, const std::string& resv1 = "",
                     const std::string& resv2 = "") {
  // Each RESV text must end in \r\n itself. An empty one still writes its header, so every channel
  // has a section.
  return "[SETTING]\r\nOnTop=1\r\n[RESV_0]\r\n" + resv0 + "[RESV_1]\r\n" + resv1 + "[RESV_2]\r\n" +
         resv2;
}

constexpr int kHourMs = 3'600'000;

TEST(Reservations, ArmingTakesTheServerTimeAndArmsOnlyWithinTheNextDay) {
  const struct Case {
    const char* what;
    std::string vexa, tolo, duna;  // full lists
    std::string settings;
    std::map<uint32_t, int> armed;
  } cases[] = {
      {"reserved for 07:00 at 08:00: tomorrow's 07:00, 23 hours ahead",
       Line("20060728", "070000", "Morning", "M7"),
       "",
       "",
       Settings("M7=1\r\n"),
       {{1025, 23 * kHourMs}}},
      {"starting in exactly 24 hours: not yet",
       Line("20060729", "080000", "Tomorrow", "T8"),
       "",
       "",
       Settings("T8=1\r\n"),
       {}},
      {"a second less than 24 hours: armed",
       Line("20060729", "075959", "Tomorrow", "T8"),
       "",
       "",
       Settings("T8=1\r\n"),
       {{1025, 24 * kHourMs - 1000}}},
      {"two days ago stays in the past after a day's move",
       Line("20060726", "090000", "Old", "O"),
       "",
       "",
       Settings("O=1\r\n"),
       {}},
      {"starting now: due at once",
       Line("20060728", "080000", "Now", "N"),
       "",
       "",
       Settings("N=1\r\n"),
       {{1025, 0}}},
      {"the same start on two channels: one timer each",
       Line("20060728", "090000", "Vexa nine", "V9"),
       Line("20060728", "090000", "Tolo nine", "T9"),
       "",
       Settings("V9=1\r\n", "T9=1\r\n"),
       {{1025, kHourMs}, {1225, kHourMs}}},
      {"Duna's range",
       "",
       "",
       Line("20060728", "100000", "Duna ten", "D10"),
       Settings("", "", "D10=1\r\n"),
       {{1425, 2 * kHourMs}}},
      {"a key listed twice is marked in both entries",
       Line("20060728", "090000", "First", "K") + Line("20060728", "100000", "Second", "K"),
       "",
       "",
       Settings("K=1\r\n"),
       {{1025, kHourMs}, {1026, 2 * kHourMs}}},
      {"only \"1\" reserves",
       Line("20060728", "090000", "A", "A") + Line("20060728", "091000", "B", "B") +
           Line("20060728", "092000", "C", "C") + Line("20060728", "093000", "D", "D"),
       "",
       "",
       Settings("A=01\r\nB=true\r\nC= 1 \r\nD=2\r\n"),
       {{1025, kHourMs + 20 * 60'000}}},
      {"a mark in another channel's section does not count",
       Line("20060728", "090000", "Vexa", "X"),
       "",
       "",
       Settings("", "X=1\r\n"),
       {}},
  };
  // At 08:00 a 07:00 start has passed, so it moves a day on and is 23 h ahead. A start exactly 24
  // h ahead is not armed, while one a second earlier is armed at 86'400'000 - 1000 ms. In the
  // "only 1" case C's " 1 " counts, so C at 09:20 gets 1025 at 80 minutes, while 01, true and 2 do
  // not.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Broadcaster broadcaster;
    broadcaster.fullLists = {c.vexa, c.tolo, c.duna};
    CScheduleStore store = broadcaster.Loaded();
    // Marks are read only from each channel's own RESV section, so an X=1 under RESV_1 leaves
    // Vexa's X unmarked.
    ASSERT_TRUE(ApplyReservationMarks(store, c.settings));
    TimerTable timers;
    ReservationScheduler scheduler;
    scheduler.ScheduleReservations(store, timers);
    EXPECT_EQ(timers.armed, c.armed);
  }
}

TEST(Reservations, TheServerClockLeadCountsAndAPassedStartIsStoredADayOn) {
  Broadcaster broadcaster;
  broadcaster.serverClock = "2006-07-28 08:00:00";
  // Server time is local 07:30 plus the 30-minute lead, which is 08:00. The 07:00 start is
  // therefore past and stored a day on, 23 h ahead, while 08:30 is 30 minutes ahead.
  broadcaster.localNow = At(2006, 7, 28, 7, 30);  // the server runs half an hour ahead
  broadcaster.fullLists[1] =
      Line("20060728", "070000", "Passed", "P") + Line("20060728", "083000", "Soon", "S");
  CScheduleStore store = broadcaster.Loaded();
  ASSERT_TRUE(ApplyReservationMarks(store, Settings("", "P=1\r\nS=1\r\n")));

  TimerTable timers;
  ReservationScheduler scheduler;
  scheduler.ScheduleReservations(store, timers);

  const std::map<uint32_t, int> expected{{1225, 23 * kHourMs}, {1226, 30 * 60'000}};
  EXPECT_EQ(timers.armed, expected);
  EXPECT_EQ(Text(store.List(ScheduleList::Full, 1)[0].m_dtStart), "2006-07-29 07:00:00.000");
  EXPECT_EQ(Text(store.List(ScheduleList::Full, 1)[1].m_dtStart), "2006-07-28 08:30:00.000");
}

TEST(Reservations, EveryPassStopsTheLastPassTimersAndKeepsOnlyItsOwnIds) {
  Broadcaster broadcaster;
  broadcaster.fullLists[0] =
      Line("20060728", "090000", "Nine", "N") + Line("20060728", "100000", "Ten", "T");
  CScheduleStore store = broadcaster.Loaded();
  ASSERT_TRUE(ApplyReservationMarks(store, Settings("N=1\r\nT=1\r\n")));

  TimerTable timers;
  ReservationScheduler scheduler;
  // Five passes over the same store leave the same two ids, so a pass replaces the ids of the
  // previous one rather than adding to them.
  for (int pass = 0; pass < 5; ++pass) scheduler.ScheduleReservations(store, timers);
  EXPECT_EQ(scheduler.ArmedTimers(), (std::vector<uint32_t>{1025, 1026}))
      << "the list of armed ids must not grow with every pass";
  EXPECT_EQ(timers.armed.size(), 2u);

  // The listener drops one reservation: its timer goes with the next pass.
  ScheduleEntry nine = store.List(ScheduleList::Full, 0)[0];
  nine.m_bReserved = 0;
  ASSERT_TRUE(store.Replace(ScheduleList::Full, 0, 0, nine));
  // Ids are handed out again in list order, so Ten now takes 1025 and 1026 is no longer armed.
  scheduler.ScheduleReservations(store, timers);
  EXPECT_EQ(timers.armed, (std::map<uint32_t, int>{{1025, 2 * kHourMs}}));
  EXPECT_EQ(scheduler.ArmedTimers(), std::vector<uint32_t>{1025});

  scheduler.StopAll(timers);
  EXPECT_TRUE(timers.armed.empty());
}

TEST(Reservations, AChannelRangeHoldsAtMostTwoHundredTimers) {
  Broadcaster broadcaster;
  std::string settings;
  for (int i = 0; i < 210; ++i) {
    char time[8];
    // Times run from 09:00, one minute apart; for example, i = 75 gives "101500".
    std::snprintf(time, sizeof time, "%02d%02d00", 9 + i / 60, i % 60);
    broadcaster.fullLists[0] += Line("20060728", time, "P", "K" + std::to_string(i));
    settings += "K" + std::to_string(i) + "=1\r\n";
  }
  broadcaster.fullLists[1] = Line("20060728", "090000", "Tolo", "T");
  CScheduleStore store = broadcaster.Loaded();
  ASSERT_TRUE(ApplyReservationMarks(store, Settings(settings, "T=1\r\n")));
  TimerTable timers;
  ReservationScheduler scheduler;
  scheduler.ScheduleReservations(store, timers);
  // Only 200 of the 210 Vexa reservations fit into ids 1025..1224. The 201st timer is Tolo's 1225
  // at 09:00, one hour ahead.
  EXPECT_EQ(timers.armed.size(), 201u);
  EXPECT_TRUE(timers.armed.count(1224));
  EXPECT_EQ(timers.armed.at(1225), kHourMs) << "Tolo's first id still names Tolo";
}

TEST(Reservations, AFiredTimerIsArmedAgainForADayAndNamesItsChannel) {
  const struct {
    uint32_t id;
    std::optional<int> channel;
  } cases[] = {
      {1024, std::nullopt}, {1025, 0}, {1224, 0}, {1225, 1}, {1424, 1}, {1425, 2}, {1800, 2},
      {7, std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TimerTable timers;
    timers.armed[c.id] = 5000;
    ReservationScheduler scheduler;
    EXPECT_EQ(scheduler.OnReservationTimer(c.id, timers), c.channel);
    EXPECT_EQ(timers.armed, (std::map<uint32_t, int>{{c.id, 86'400'000}}));
  }
}

TEST(Reservations, SwitchLogLinesSayWhetherTheListenerWasLoggedOn) {
  // The logged-on flag chooses between the two line forms; the channel number is written as given.
  EXPECT_EQ(ReservationSwitchLogLine(2, true), "재생, 채널 : 2");
  EXPECT_EQ(ReservationSwitchLogLine(0, false), "로그온 후 재생, 채널 : 0");
}

TEST(Reservations, NoScheduleNoMarksAndTheWrittenMarksFollowListOrder) {
  Broadcaster broadcaster;
  // A clock line and lists that do not parse leave the store without a schedule.
  broadcaster.serverClock = "not a clock";
  broadcaster.fullLists = {"garbage\r\n", "garbage\r\n", "garbage\r\n"};
  CScheduleStore empty = broadcaster.Loaded();
  EXPECT_FALSE(ApplyReservationMarks(empty, Settings("X=1\r\n")))
      << "a schedule that did not parse leaves the marks alone";

  Broadcaster good;
  good.fullLists[2] = Line("20060728", "090000", "A", "K") + Line("20060728", "100000", "B", "L") +
                      Line("20060728", "110000", "C", "K");
  CScheduleStore store = good.Loaded();
  ScheduleEntry first = store.List(ScheduleList::Full, 2)[0];
  first.m_bReserved = 1;
  ASSERT_TRUE(store.Replace(ScheduleList::Full, 2, 0, first));
  // There is one pair per entry in list order, with duplicates kept: K appears for both its first
  // and third entries, each with its own flag.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"K", "1"}, {"L", "0"}, {"K", "0"}};
  EXPECT_EQ(ReservationMarkEntries(store, 2), expected) << "the last entry of a key decides";
  EXPECT_EQ(ReservationSection(2), "RESV_2");
}

TEST(Reservations, OddSettingsFilesAreReadWithoutHarm) {
  Broadcaster broadcaster;
  broadcaster.fullLists[0] = Line("20060728", "090000", "Nine", "N");
  // The first section's odd name does not match RESV_0, so its N=1 is ignored. Ten thousand
  // unknown keys come before the N=1 that counts.
  std::string huge = "[RESV_\xff\x01\xfe]\r\nN=1\r\n[RESV_0]\r\n";
  for (int i = 0; i < 10'000; ++i) huge += "Unknown" + std::to_string(i) + "=1\r\n";
  huge += "N=1\r\n";
  CScheduleStore store = broadcaster.Loaded();
  ASSERT_TRUE(ApplyReservationMarks(store, huge));
  EXPECT_EQ(store.List(ScheduleList::Full, 0)[0].m_bReserved, 1);
}

}  // namespace
