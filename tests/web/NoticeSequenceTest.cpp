/*
 * Tests the notice sequence's timing logic without a window. The Clock helper passes each Show,
 * Close or SwitchOff result through Apply, which arms or cancels periodic timers on a millisecond
 * clock of its own and records content, tops, opacity, show and hide times, sounds and alert
 * switches. RunUntil fires the due timers in time order and feeds each OnTimer result back through
 * Apply. The tests compare these traces with the expected slide and fade timings, with the rules
 * on which kinds, texts and display times show, alert or close, and with how a last-notice
 * request, a click, a new notice or switching off breaks into a running sequence.
 */
#include "NoticeSequence.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using web::NoticeSequence;

constexpr int kWorkBottom = 1000;
constexpr int kHeight = 150;
// Where the raised window rests, with its bottom on the work area's bottom: 1000 - 150 = 850.
constexpr int kFinalTop = kWorkBottom - kHeight;

// Runs the sequence's timers on a simulated clock, as the window's timers would fire, and
// records what the window would do.
class Clock {
 public:
  // Each Clock owns its own sequence; a "$" in the template marks where the notice text goes.
  explicit Clock(std::string htmlTemplate = "<p>$</p>") : sequence(std::move(htmlTemplate)) {}

  // The work-area bottom and height are always the constants above, so every recorded top can be
  // compared with them.
  void Show(int kind, const std::string& text, int displaySeconds, int sound = 1) {
    Apply(sequence.Show(kind, text, {displaySeconds, sound}, kWorkBottom, kHeight));
  }
  void Apply(const NoticeSequence::Effects& effects) {
    // A positive period arms the id, or re-arms it, to fire first one period from now; zero or
    // less cancels it. Re-arming replaces the earlier due time.
    for (const auto& change : effects.timers) {
      if (change.periodMs > 0)
        armed[change.id] = {change.periodMs, now + change.periodMs};
      else
        armed.erase(change.id);
    }
    // Each effect is recorded only when present, stamped with the current clock time.
    if (effects.content) contents.push_back(*effects.content);
    if (effects.top) tops.push_back({now, *effects.top});
    if (effects.alpha) alphas.push_back({now, *effects.alpha});
    if (effects.show) shownAt.push_back(now);
    if (effects.hide) hiddenAt.push_back(now);
    if (effects.playSound) ++sounds;
    if (effects.alert) alerts.push_back({now, *effects.alert});
  }
  // Fires every timer due up to `end`, earliest first (ties in the order of their ids).
  void RunUntil(int64_t end) {
    // Every pass rescans all timers, because OnTimer may arm, re-arm or cancel any of them,
    // including the one that just fired.
    for (;;) {
      auto next = armed.end();
      for (auto it = armed.begin(); it != armed.end(); ++it)
        if (it->second.due <= end && (next == armed.end() || it->second.due < next->second.due))
          next = it;
      if (next == armed.end()) break;
      now = next->second.due;
      // Advanced before Apply, so a cancel or re-arm that OnTimer returns for this id overrides
      // it, and `next` is never touched after Apply may erase it.
      next->second.due += next->second.periodMs;
      Apply(sequence.OnTimer(next->first));
    }
    // The clock lands on `end` even when nothing fired, so a later Show is stamped at that time.
    now = end;
  }
  // -1 means no top was ever set, which no real position here can be.
  int TopAt() const { return tops.empty() ? -1 : tops.back().second; }
  // Keeps the values stamped within [from, to], both ends included, in recording order.
  std::vector<int> Values(const std::vector<std::pair<int64_t, int>>& steps, int64_t from,
                          int64_t to) const {
    std::vector<int> values;
    for (const auto& [at, value] : steps)
      if (at >= from && at <= to) values.push_back(value);
    return values;
  }
  // Counts only the switch-on entries. The tests expect exactly one switch-off after all of them.
  int AlertsOn() const {
    int count = 0;
    for (const auto& alert : alerts) count += alert.second ? 1 : 0;
    return count;
  }

  struct Armed {
    int periodMs = 0;
    int64_t due = 0;
  };
  NoticeSequence sequence;
  // Keyed by timer id; the map's order gives RunUntil its rule for ties.
  std::map<uint32_t, Armed> armed;
  int64_t now = 0;
  std::vector<NoticeSequence::Content> contents;
  std::vector<std::pair<int64_t, int>> tops, alphas;
  std::vector<int64_t> shownAt, hiddenAt;
  std::vector<std::pair<int64_t, bool>> alerts;
  int sounds = 0;
};

// An inclusive run in either direction: Range(995, 850, -5) gives 995, 990, ..., 850, which is 30
// values.
std::vector<int> Range(int from, int to, int step) {
  std::vector<int> values;
  for (int v = from; step > 0 ? v <= to : v >= to; v += step) values.push_back(v);
  return values;
}

TEST(NoticeSequenceTest, SlidesUpFadesInThenSlidesDownAndFadesOutInFiveStepSteps) {
  Clock clock;
  clock.Show(3, "hello", 10);
  // At the bottom of the work area, transparent, until 1524 (10 ms) starts the slide.
  EXPECT_EQ(clock.Values(clock.tops, 0, 0), std::vector<int>{kWorkBottom});
  EXPECT_EQ(clock.Values(clock.alphas, 0, 0), std::vector<int>{0});
  clock.RunUntil(4999);
  // 1525 every 5 ms from 15 ms: 30 steps up to the final top, reached at 160 ms.
  EXPECT_EQ(clock.Values(clock.tops, 1, 4999), Range(kWorkBottom - 5, kFinalTop, -5));
  // The last upward step comes 30 steps of 5 ms after the first one at 15 ms: 15 + 29 * 5 = 160.
  EXPECT_EQ(clock.tops.back().first, 160);
  // Seen at 200 from the start of the slide; then 1526 every 5 ms up to 255, at 215 ms.
  std::vector<int> fadeIn{200};
  for (int v : Range(205, 255, 5)) fadeIn.push_back(v);
  EXPECT_EQ(clock.Values(clock.alphas, 1, 4999), fadeIn);
  EXPECT_EQ(clock.alphas.back().first, 215);
  // Once the window is fully opaque, the fade-in timer must be gone, or it would keep firing.
  EXPECT_EQ(clock.armed.count(NoticeSequence::kTimerFadeIn), 0u);

  // 1624 at 5 s: 1625 every 10 ms, 30 steps down to the work area's bottom (5300 ms), then
  // 1626 every 10 ms down to 200 (5410 ms), where the window is parked.
  clock.RunUntil(6000);
  // From 855 back to 1000 in 5-pixel steps, mirroring the slide up.
  EXPECT_EQ(clock.Values(clock.tops, 5000, 6000), Range(kFinalTop + 5, kWorkBottom, 5));
  EXPECT_EQ(clock.tops.back().first, 5300);
  EXPECT_EQ(clock.Values(clock.alphas, 5000, 6000), Range(250, 200, -5));
  EXPECT_EQ(clock.alphas.back().first, 5410);
  // Hidden exactly once, when the fade-out reaches its floor.
  EXPECT_EQ(clock.hiddenAt, std::vector<int64_t>{5410});
  EXPECT_FALSE(clock.sequence.Shown());
}

TEST(NoticeSequenceTest, DisplayTimeKindsAndTextDecideAlertClosingAndSound) {
  struct Case {
    const char* name;
    int kind;
    std::string text;
    int displaySeconds;
    int sound;
    bool shows;
    int64_t alertEndsMs;  // -1: no alert at all
    bool closesItself;
  } cases[] = {
      {"personal note, 10 s", 2, "note", 10, 1, true, 10000, true},
      {"programme note, 5 s", 3, "note", 5, 0, true, 5000, true},
      // The alert ends first and takes the closing with it: the notice stays until clicked.
      {"display time below 5 s", 3, "note", 3, 1, true, 3000, false},
      {"notice page", 4, "http://127.0.0.1/notice", 20, 1, true, 20000, true},
      {"no text: no alert, stays", 2, "", 10, 1, true, -1, false},
      {"notices off", 2, "note", 0, 1, false, -1, false},
      {"negative display time", 2, "note", -1, 1, false, -1, false},
      {"kind 1", 1, "note", 10, 1, false, -1, false},
      {"kind 5", 5, "note", 10, 1, false, -1, false},
      {"kind 0", 0, "note", 10, 1, false, -1, false},
      {"last notice before any", -1, "", 10, 1, false, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Clock clock;
    clock.Show(c.kind, c.text, c.displaySeconds, c.sound);
    // A minute covers every display time in the table, so each case runs to its end.
    clock.RunUntil(60'000);
    EXPECT_EQ(!clock.shownAt.empty(), c.shows);
    // A sound plays only for a notice that shows with sound 1.
    EXPECT_EQ(clock.sounds, c.shows && c.sound == 1 ? 1 : 0);
    if (c.alertEndsMs < 0) {
      EXPECT_TRUE(clock.alerts.empty());
    } else {
      // Blinks every 500 ms until the end, which switches the alert off once.
      EXPECT_GE(clock.AlertsOn(), static_cast<int>(c.alertEndsMs / 500) - 1);
      ASSERT_FALSE(clock.alerts.empty());
      EXPECT_EQ(clock.alerts.back(), (std::pair<int64_t, bool>{c.alertEndsMs, false}));
      // Every entry but the last is a switch-on, so no stray switch-off comes before the end.
      EXPECT_EQ(clock.alerts.size(), static_cast<size_t>(clock.AlertsOn() + 1));
    }
    if (!c.shows) {
      // A notice that does not show must leave no trace and no running timer.
      EXPECT_TRUE(clock.tops.empty() && clock.alphas.empty() && clock.contents.empty());
      EXPECT_TRUE(clock.armed.empty());
      continue;
    }
    EXPECT_EQ(!clock.hiddenAt.empty(), c.closesItself);
    // A notice that closes itself ends parked at the work-area bottom; one that stays rests at the
    // final top.
    EXPECT_EQ(clock.TopAt(), c.closesItself ? kWorkBottom : kFinalTop);
    EXPECT_TRUE(clock.armed.empty()) << "a timer still runs after everything ended";
  }
}

TEST(NoticeSequenceTest, ContentIsTheFilledDocumentOrThePageAddress) {
  Clock clock("<body>$</body>");
  clock.Show(2, "<script>go()</script>a $1 & b", 10);
  clock.Show(3, "", 10);
  clock.Show(4, "http://127.0.0.1/n?x=$", 10);
  ASSERT_EQ(clock.contents.size(), 3u);
  // The broadcaster's HTML goes in as sent; a "$" in it is not a placeholder.
  EXPECT_EQ(clock.contents[0],
            (NoticeSequence::Content{false, "<body><script>go()</script>a $1 & b</body>"}));
  EXPECT_EQ(clock.contents[1], (NoticeSequence::Content{false, "<body></body>"}));
  // Kind 4 yields the text itself as an address, flagged true, with no template applied and its
  // "$" untouched.
  EXPECT_EQ(clock.contents[2], (NoticeSequence::Content{true, "http://127.0.0.1/n?x=$"}));
  // Without a "$" in the template, the text is appended at its end.
  EXPECT_EQ(web::FillNoticeTemplate("no marker", "text"), "no markertext");
}

TEST(NoticeSequenceTest, LastNoticeAgainShowsTheSameContentWithoutSoundBlinkOrClosing) {
  Clock clock;
  // A 3-second display makes the alert end first, so nothing closes the notice by itself.
  clock.Show(4, "http://127.0.0.1/page", 3, 1);
  clock.RunUntil(4000);
  ASSERT_EQ(clock.sounds, 1);
  // Applied by hand, as a click on the window would.
  clock.Apply(clock.sequence.Close());
  clock.RunUntil(10'000);
  ASSERT_FALSE(clock.sequence.Shown());
  const size_t alertsBefore = clock.alerts.size();

  // Kind -1 asks for the last notice again; its text is not used.
  clock.Show(-1, "", 3, 1);
  clock.RunUntil(60'000);
  ASSERT_EQ(clock.contents.size(), 2u);
  EXPECT_EQ(clock.contents[1], clock.contents[0]);
  EXPECT_EQ(clock.sounds, 1);
  // The repeat adds no alert entries.
  EXPECT_EQ(clock.alerts.size(), alertsBefore);
  EXPECT_TRUE(clock.sequence.Shown());
  EXPECT_EQ(clock.TopAt(), kFinalTop);
  EXPECT_EQ(clock.alphas.back().second, 255);
}

TEST(NoticeSequenceTest, LastNoticeAgainDoesNotCloseWhenTheEarlierOneWasAboutTo) {
  Clock clock;
  clock.Show(2, "note", 10);
  // At 1000 ms the first notice is fully up, and its closing is still pending.
  clock.RunUntil(1000);
  clock.Show(-1, "", 10);
  clock.RunUntil(60'000);
  EXPECT_TRUE(clock.sequence.Shown());
  EXPECT_EQ(clock.TopAt(), kFinalTop);
  // The first notice's alert still ends at its own time.
  EXPECT_EQ(clock.alerts.back(), (std::pair<int64_t, bool>{10'000, false}));
}

TEST(NoticeSequenceTest, ClickOrNewNoticeWhileSlidingUp) {
  {
    SCOPED_TRACE("a click halfway up slides it back down from there");
    Clock clock;
    clock.Show(3, "note", 10);
    // The steps come at 15, 20, ..., 60 ms: ten steps of 5 give 1000 - 50 = 950.
    clock.RunUntil(60);  // 10 steps up
    ASSERT_EQ(clock.TopAt(), kWorkBottom - 50);
    clock.Apply(clock.sequence.Close());
    clock.RunUntil(1000);
    // The slide down starts from where the click caught it: 955, 960, ..., 1000.
    EXPECT_EQ(clock.Values(clock.tops, 61, 1000), Range(kWorkBottom - 45, kWorkBottom, 5));
    EXPECT_EQ(clock.hiddenAt.size(), 1u);
    // The alert runs on to its own end.
    clock.RunUntil(60'000);
    EXPECT_EQ(clock.alerts.back(), (std::pair<int64_t, bool>{10'000, false}));
  }
  {
    SCOPED_TRACE("a new notice starts again from the bottom with its own times");
    Clock clock;
    clock.Show(3, "first", 10);
    clock.RunUntil(4000);
    // Shown at 4000 ms: the first notice's close at 5000 must not apply, and the second's alert
    // ends at 4000 + 10000 = 14000.
    clock.Show(2, "second", 10);
    EXPECT_EQ(clock.TopAt(), kWorkBottom);
    clock.RunUntil(8999);
    EXPECT_TRUE(clock.hiddenAt.empty()) << "the first notice's closing time counted";
    EXPECT_EQ(clock.TopAt(), kFinalTop);
    clock.RunUntil(60'000);
    EXPECT_EQ(clock.alerts.back(), (std::pair<int64_t, bool>{14'000, false}));
    // One sound for each notice.
    EXPECT_EQ(clock.sounds, 2);
  }
}

TEST(NoticeSequenceTest, SwitchedOffEndsTheAlertAndClosesTheNotice) {
  Clock clock;
  clock.Show(2, "note", 10);
  clock.RunUntil(2000);
  // Switching off mid-alert ends the alert at once, stamped 2000.
  clock.Apply(clock.sequence.SwitchOff());
  EXPECT_EQ(clock.alerts.back(), (std::pair<int64_t, bool>{2000, false}));
  EXPECT_EQ(clock.sequence.DisplaySeconds(), 0);
  clock.RunUntil(60'000);
  EXPECT_FALSE(clock.sequence.Shown());
  EXPECT_EQ(clock.alerts.back().first, 2000);
  EXPECT_TRUE(clock.armed.empty());
  // What the window then passes on: "KivoMsg" is 0, so nothing shows.
  clock.Show(2, "again", clock.sequence.DisplaySeconds());
  // Still only the first notice's single show.
  EXPECT_EQ(clock.shownAt.size(), 1u);
}

}  // namespace
