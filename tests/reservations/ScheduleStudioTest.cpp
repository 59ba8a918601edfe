/*
 * Runs CScheduleStore against a live studio server provided by StudioSuite. The store fetches
 * through FetchFromWebServer, using the web server named in the studio's broadcaster ini. A
 * control URL can set the studio's clock ahead of the machine's, and TearDown sets it back to 0 so
 * later tests see no lead. The first test checks the lead, the header, the six lists and the exact
 * queries the studio logged. The second switches the schedule page into malformed modes and
 * compares list sizes against a normal load.
 */
#include <gtest/gtest.h>

#include <QString>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "BroadcasterHosts.h"
#include "FetchWebText.h"
#include "ScheduleParser.h"
#include "ScheduleStore.h"
#include "ScheduleTestSupport.h"
#include "StudioSuite.h"

namespace {

using namespace std::chrono_literals;

// The studio's clock runs this far ahead of the machine's.
constexpr std::chrono::seconds kStudioLead = 27h + 17s;
// Between the studio writing its clock and the store reading ours, on a loaded machine.
constexpr std::chrono::seconds kClockSlack = 60s;

class ScheduleStudioTest : public StudioSuite<> {
 protected:
  void TearDown() override {
    SetStudioLead(0s);
    StudioSuite<>::TearDown();
  }

  // Returns whatever text FetchWebText appended; its result is not checked, so callers judge the
  // fetch by the text.
  static std::string Get(const std::string& url) {
    std::string text;
    FetchWebText(url, text, 1024, [] {});
    return text;
  }

  // Asserts that the studio's reply echoes "ahead <seconds>"; a fatal assertion inside a helper
  // only leaves this function, which is why it returns void.
  static void SetStudioLead(std::chrono::seconds lead) {
    ASSERT_NE(Get(s_studio->BaseUrl() + "/_studio/clock?ahead=" + std::to_string(lead.count()))
                  .find("ahead " + std::to_string(lead.count())),
              std::string::npos);
  }

  static CScheduleStore StudioStore() {
    return CScheduleStore(CScheduleStore::FetchFromWebServer(
        BroadcasterHosts(s_studio->BroadcasterIni()).WebServer()));
  }

  // Decodes the bytes as UTF-8 and looks for a code unit in the Hangul syllable block U+AC00 to
  // U+D7A3.
  static bool HasHangul(const std::string& utf8) {
    for (QChar c : QString::fromUtf8(utf8))
      if (c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3) return true;
    return false;
  }
};

// The lead must come within kClockSlack of 27h + 17s. The header's first 10 and last 8 characters
// are parsed the way ParseScheduleResponse reads a clock, and that time must sit near ServerNow.
// For each channel, the Today list must have at least 2 entries and equal the Full list. It must
// have one news home page and one entry on a later day than its first, and a current programme
// whose home page text contains its name.
TEST_F(ScheduleStudioTest, LoadsTheStudiosSchedulesAndItsClockLeadThroughTheWebServer) {
  SetStudioLead(kStudioLead);
  CScheduleStore store = StudioStore();

  ASSERT_TRUE(store.LoadSchedules());

  ASSERT_TRUE(store.ServerClockOffset());
  EXPECT_LE(std::chrono::abs(*store.ServerClockOffset() - kStudioLead), kClockSlack);
  // 27 hours is 1.125 days; the extra 17 s and any delay stay inside the 60 / 86400 day tolerance.
  EXPECT_NEAR(*store.ServerClockOffsetDays(), 27.0 / 24.0, 60.0 / 86400.0);
  // The header is the studio's clock line of the last answer.
  const auto headerTime = ParseScheduleDateTime(store.Header().substr(0, 10),
                                                store.Header().substr(store.Header().size() - 8));
  ASSERT_TRUE(headerTime) << store.Header();
  EXPECT_LE(std::chrono::abs(*headerTime - store.ServerNow()), kClockSlack);

  for (int channel = 0; channel < kScheduleChannels; ++channel) {
    SCOPED_TRACE(channel);
    const auto& today = store.List(ScheduleList::Today, channel);
    ASSERT_GE(today.size(), 2u);
    EXPECT_EQ(store.List(ScheduleList::Full, channel), today);
    int news = 0;
    int afterMidnight = 0;
    const auto firstDay = std::chrono::floor<std::chrono::days>(*today.front().m_dtStart);
    for (const auto& entry : today) {
      SCOPED_TRACE(entry.m_strPrgID);
      EXPECT_FALSE(entry.m_strPrgID.empty());
      // Sent in EUC-KR, arrived as UTF-8.
      EXPECT_TRUE(HasHangul(entry.m_strName)) << entry.m_strName;
      EXPECT_EQ(entry.HomeUrl().rfind(s_studio->BaseUrl() + "/", 0), 0u) << entry.HomeUrl();
      if (QString::fromStdString(entry.HomeUrl()).contains("/radio_news/", Qt::CaseInsensitive))
        ++news;
      if (std::chrono::floor<std::chrono::days>(*entry.m_dtStart) > firstDay) ++afterMidnight;
    }
    EXPECT_EQ(news, 1);
    EXPECT_EQ(afterMidnight, 1);

    // The studio's broadcast day covers every hour, so something is always on air.
    const auto current = store.CurrentProgramme(channel, store.ServerNow());
    ASSERT_TRUE(current);
    EXPECT_NE(Get(current->HomeUrl()).find(current->m_strName), std::string::npos);
  }

  // The studio must log exactly six schedule requests, in the store's order, each with its query
  // and a tick.
  const auto requests = s_studio->RequestsFor("/player/schedule.asp");
  ASSERT_EQ(requests.size(), 6u);
  const char* const queries[] = {
      "type=Vexa&tm=",        "type=Tolo&tm=",        "type=Duna&tm=",
      "type=Vexa&ALL=ON&tm=", "type=Tolo&ALL=ON&tm=", "type=Duna&ALL=ON&tm="};
  for (size_t i = 0; i < 6; ++i)
    EXPECT_NE(requests[i].find(std::string("\"query\": \"") + queries[i]), std::string::npos)
        << requests[i];
}

// One studio mode for the schedule page, with whether a lead, a header and how many programmes per
// list must result.
struct SwitchCase {
  const char* mode;
  bool clockLead;
  bool header;
  std::optional<size_t> programmesPerList;  // none: the whole grid
};

std::vector<size_t> ListSizes(const CScheduleStore& store) {
  std::vector<size_t> sizes;
  for (const ScheduleList kind : {ScheduleList::Today, ScheduleList::Full})
    for (int channel = 0; channel < kScheduleChannels; ++channel)
      sizes.push_back(store.List(kind, channel).size());
  return sizes;
}

// In "bad-line" mode the clock lines parse but every list ends after 3 programmes and the header
// is emptied. In "bad-header" mode no clock line parses, so no lead is taken, yet the header is
// kept and every list matches the normal load. A second load reloads exactly when no lead was
// taken.
TEST_F(ScheduleStudioTest, MalformedAnswersEndTheScheduleOrLeaveTheClockLeadUntaken) {
  CScheduleStore whole = StudioStore();
  whole.LoadSchedules();
  const std::vector<size_t> wholeGrid = ListSizes(whole);

  const SwitchCase cases[] = {
      {"bad-line", true, false, 3},
      {"bad-header", false, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    s_studio->Switch("/player/schedule.asp", c.mode);
    CScheduleStore store = StudioStore();
    store.LoadSchedules();
    EXPECT_EQ(store.ServerClockOffset().has_value(), c.clockLead);
    EXPECT_EQ(!store.Header().empty(), c.header);
    EXPECT_EQ(ListSizes(store), c.programmesPerList
                                    ? std::vector<size_t>(wholeGrid.size(), *c.programmesPerList)
                                    : wholeGrid);
    // Without a clock lead every call reloads.
    EXPECT_EQ(store.LoadSchedules(), !c.clockLead);
  }
}

}  // namespace
