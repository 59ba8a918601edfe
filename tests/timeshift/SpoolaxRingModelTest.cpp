// The ring against a small reference model: long random runs of chunks, seeks, mode
// switches, Init, new lengths and allocations, at many formats. After every step the ring's
// positions, its report, its output and its file must be what the model says.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <optional>
#include <random>
#include <vector>

#include "HResult.h"
#include "SpoolaxRing.h"

namespace {

struct Format {
  uint16_t channels;
  uint32_t rate;
  uint16_t bits;
  uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bits / 8); }
};

// The reference: the same rules, written byte by byte over an in-memory ring.
class RingModel {
 public:
  uint32_t delay = 300;
  int32_t mode = 0;
  bool useRec = false;
  bool open = false;
  uint32_t bytesPerMs = 0;
  uint32_t size = 0;
  uint32_t write = 0, newest = 0, oldest = 0, play = 0;
  bool full = false;
  std::vector<uint8_t> ring;
  int32_t lastRecordTotal = 0, lastPlayPosition = 0, lastPlayTotal = 0;
  // What a run went through, so a run that never wraps or plays does not pass unnoticed.
  int wraps = 0, playedChunks = 0, reports = 0;

  int32_t Allocate(const std::optional<Format>& format) {
    if (!useRec) return component::S_OK;
    if (!format) return component::E_FAIL;
    const uint32_t perSecond = format->BlockAlign() * format->rate;
    bytesPerMs = perSecond / 1000;
    size = delay * perSecond;
    if (!open) ring.clear();
    open = true;
    ring.resize(size);  // as the file: a longer file reads zeros after the old bytes
    Empty();
    return component::S_OK;
  }
  void Free() {
    open = false;
    size = 0;
    ring.clear();
    Empty();
  }
  void Empty() {
    write = newest = oldest = play = 0;
    full = false;
  }
  void PutDelay(uint32_t seconds, const std::optional<Format>& format) {
    if (seconds == delay) return;
    delay = seconds;
    Allocate(format);
  }
  void PutMode(int32_t newMode, const std::optional<Format>& format) {
    if (((newMode == 0 && mode != 0) || !useRec) && format) Empty();
    mode = newMode;
  }
  void Init(bool on, const std::optional<Format>& format) {
    useRec = on;
    if (on && !open) Allocate(format);
    if (!on && open) Free();
  }
  uint32_t Seconds(uint32_t bytes) const { return bytesPerMs ? bytes / bytesPerMs / 1000 : 0; }
  void Seek(int32_t s) {
    if (!useRec) return;
    if (full && static_cast<uint32_t>(s) < delay) {
      play = (oldest + static_cast<uint32_t>(s) * bytesPerMs * 1000) % size;
      return;
    }
    const uint32_t span = Seconds(newest - oldest);
    if (s > 0 && static_cast<uint32_t>(s) < span) play = oldest + s * bytesPerMs * 1000;
  }

  std::optional<RingReport> Transform(const std::vector<uint8_t>& in, std::vector<uint8_t>& out,
                                      uint16_t bits) {
    const auto n = static_cast<uint32_t>(in.size());
    const uint32_t recorded = full ? size : newest;
    const bool active = useRec && open && bits == 16 && size > 0;
    if (active && mode == 0) {
      out = in;
      for (uint8_t byte : in) {
        ring[write++] = byte;
        if (write == size) {
          write = 0;
          full = true;
          ++wraps;
        }
      }
      newest = write;
      if (full) oldest = write;
      play = oldest;
      const auto total = static_cast<int32_t>(full ? delay : Seconds(write - oldest));
      if (total == lastRecordTotal) return std::nullopt;
      lastRecordTotal = total;
      ++reports;
      return RingReport{0, 0, total};
    }
    if (active && n <= recorded && (full || play <= newest)) {
      const uint32_t limit = full ? size : newest;
      ++playedChunks;
      for (uint32_t i = 0; i < n; ++i) {
        if (play == limit) play = 0;
        out[i] = ring[play++];
      }
      if (play == limit) play = 0;
      const auto total = static_cast<int32_t>(full ? delay : Seconds(newest - oldest));
      const auto position = static_cast<int32_t>(play > oldest ? Seconds(play - oldest)
                                                               : Seconds(size - (oldest - play)));
      if (position == lastPlayPosition && total == lastPlayTotal) return std::nullopt;
      lastPlayPosition = position;
      lastPlayTotal = total;
      ++reports;
      return RingReport{0, position, total};
    }
    out = in;
    return std::nullopt;
  }
};

std::optional<uint64_t> FileSize(const std::string& name) {
  struct stat info {};
  if (name.empty() || ::stat(name.c_str(), &info) != 0) return std::nullopt;
  return static_cast<uint64_t>(info.st_size);
}

void ExpectSame(const SpoolaxRing& ring, const RingModel& model) {
  EXPECT_EQ(ring.FileOpen(), model.open);
  EXPECT_EQ(ring.RingSize(), model.size);
  EXPECT_EQ(ring.WritePos(), model.write);
  EXPECT_EQ(ring.Newest(), model.newest);
  EXPECT_EQ(ring.Oldest(), model.oldest);
  EXPECT_EQ(ring.PlayPos(), model.play);
  EXPECT_EQ(ring.Full(), model.full);
  EXPECT_EQ(ring.DelayTime(), model.delay);
  EXPECT_EQ(ring.Mode(), model.mode);
  if (model.open) {
    EXPECT_EQ(FileSize(ring.FileName()), uint64_t{model.size});
  }
}

class RingModelRun : public ::testing::TestWithParam<Format> {};

TEST_P(RingModelRun, RingAgreesWithTheModelAfterEveryStep) {
  const Format format = GetParam();
  const std::optional<Format> known = format;
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  RingModel model;
  std::mt19937 random(format.rate * 31 + format.bits * 7 + format.channels);
  auto pick = [&](uint32_t low, uint32_t high) {
    return std::uniform_int_distribution<uint32_t>(low, high)(random);
  };
  auto ringFormat = [&](const std::optional<Format>& f) -> std::optional<RingFormat> {
    if (!f) return std::nullopt;
    return RingFormat{f->BlockAlign(), f->rate};
  };

  // Short rings, so a run wraps many times.
  ring.PutDelay(2, ringFormat(known));
  model.PutDelay(2, known);
  ring.Init(true, ringFormat(known));
  model.Init(true, known);
  std::string lastFile;

  // Formats that only pass through need fewer steps to show it.
  const int steps = format.bits == 16 ? 3000 : 800;
  for (int step = 0; step < steps; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const uint32_t op = pick(0, 99);
    if (op < 70) {
      // A chunk: tiny, usual, exactly up to the ring's end, or longer than the ring.
      const uint32_t ringLeft =
          model.size ? model.size - (model.mode ? model.play : model.write) : 0;
      uint32_t length;
      switch (pick(0, 9)) {
        case 0:
          length = pick(0, 3);
          break;
        case 1:
          length = ringLeft;
          break;
        case 2:
          length = model.size + pick(0, 5000);
          break;
        case 3:
        case 4:
        case 5:
          length = pick(1, 2048);
          break;
        default:
          length = pick(1, 8 * 4608);
          break;
      }
      std::vector<uint8_t> in(length);
      for (auto& byte : in) byte = static_cast<uint8_t>(random());
      std::vector<uint8_t> out(length, 0xEE), expected(length, 0xEE);
      const auto report = ring.Transform(in.data(), out.data(), length, format.bits, true);
      const auto expectedReport = model.Transform(in, expected, format.bits);
      ASSERT_EQ(report, expectedReport);
      ASSERT_EQ(out, expected);
    } else if (op < 78) {
      const auto seconds = static_cast<int32_t>(pick(0, model.delay + 3)) - 1;
      ring.Seek(seconds);
      model.Seek(seconds);
    } else if (op < 88) {
      const int32_t mode = pick(0, 9) == 0 ? 2 : static_cast<int32_t>(pick(0, 1));
      ring.PutMode(mode, ringFormat(known));
      model.PutMode(mode, known);
    } else if (op < 93) {
      const bool on = pick(0, 3) != 0;
      ring.Init(on, ringFormat(known));
      model.Init(on, known);
    } else if (op < 96) {
      const uint32_t seconds = pick(0, 5);
      ring.PutDelay(seconds, ringFormat(known));
      model.PutDelay(seconds, known);
    } else if (op < 99) {
      // The media player's allocation, now and then before the type is known.
      const auto format2 = pick(0, 5) == 0 ? std::nullopt : known;
      ASSERT_EQ(ring.Allocate(ringFormat(format2)), model.Allocate(format2));
    } else {
      ring.Free();
      model.Free();
    }
    ExpectSame(ring, model);
    if (!lastFile.empty() && lastFile != ring.FileName()) {
      EXPECT_FALSE(FileSize(lastFile).has_value()) << "a closed ring file stays behind";
    }
    lastFile = ring.FileName();
    if (HasFailure()) return;
  }
  if (format.bits == 16) {
    EXPECT_GT(model.wraps, 10);
    EXPECT_GT(model.playedChunks, 100);
    EXPECT_GT(model.reports, 100);
  }
}

// 16-bit formats are recorded; the others must pass through untouched.
INSTANTIATE_TEST_SUITE_P(Formats, RingModelRun,
                         ::testing::Values(Format{1, 8000, 16}, Format{2, 8000, 16},
                                           Format{2, 11025, 16}, Format{1, 22050, 16},
                                           Format{2, 44100, 16}, Format{2, 48000, 16},
                                           Format{2, 22050, 8}, Format{1, 44100, 24},
                                           Format{2, 48000, 32}),
                         [](const auto& param) {
                           return std::to_string(param.param.channels) + "ch" +
                                  std::to_string(param.param.rate) + "Hz" +
                                  std::to_string(param.param.bits) + "bit";
                         });

TEST(SpoolaxRing, WithoutAHubNothingCountsAsReported) {
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  const RingFormat format{4, 44100};
  ring.Init(true, format);
  std::vector<uint8_t> chunk(176000), out(176000);
  EXPECT_FALSE(ring.Transform(chunk.data(), out.data(), 176000, 16, false).has_value());
  EXPECT_EQ(reports.recordTotal, 0);
  // With a hub, the second is reported now, as it was never sent.
  EXPECT_EQ(ring.Transform(chunk.data(), out.data(), 0, 16, true), (RingReport{0, 0, 1}));
}

// Limits the size of files this process writes while it lives, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of killing us
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  bool Set() const { return m_set; }

 private:
  rlimit m_saved{};
  void (*m_oldHandler)(int) = nullptr;
  bool m_set = false;
};

TEST(SpoolaxRing, AFailingWriteEndsTimeShiftForTheStreamAndTheLiveAudioPlaysOn) {
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  const RingFormat format{4, 44100};
  ring.Init(true, format);
  ASSERT_TRUE(ring.FileOpen());
  const std::string name = ring.FileName();
  std::vector<uint8_t> second(176400, 3), out(176400);
  EXPECT_EQ(ring.Transform(second.data(), out.data(), 176400, 16, true), (RingReport{0, 0, 1}));

  std::vector<uint8_t> live(176400, 9);
  {
    // The disk fills 1000 bytes into the next second.
    FileSizeLimit full(176400 + 1000);
    ASSERT_TRUE(full.Set());
    EXPECT_EQ(ring.Transform(live.data(), out.data(), 176400, 16, true), (RingReport{0, 0, 0}));
  }
  EXPECT_EQ(out, live);
  EXPECT_FALSE(ring.FileOpen());
  EXPECT_FALSE(FileSize(name).has_value());
  EXPECT_EQ(ring.RecTimeMs(), 0u);

  // Asking to play the past now plays the live input.
  ring.PutMode(1, format);
  std::fill(live.begin(), live.end(), 5);
  EXPECT_FALSE(ring.Transform(live.data(), out.data(), 176400, 16, true).has_value());
  EXPECT_EQ(out, live);

  // The next stream's allocation tries again.
  ring.PutMode(0, format);
  EXPECT_EQ(ring.Allocate(format), component::S_OK);
  EXPECT_TRUE(ring.FileOpen());
}

TEST(SpoolaxRing, AnAllocationTooLargeToAddressLeavesNoRing) {
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  const RingFormat format{8, 48000};
  ring.Init(true, format);
  ASSERT_TRUE(ring.FileOpen());
  const std::string name = ring.FileName();
  // 20 000 s of 384 000 bytes each does not fit 32-bit offsets.
  EXPECT_EQ(ring.PutDelay(20000, format), component::S_OK);
  EXPECT_FALSE(ring.FileOpen());
  EXPECT_FALSE(FileSize(name).has_value());
  std::vector<uint8_t> in(4096, 7), out(4096);
  ring.Transform(in.data(), out.data(), 4096, 16, true);
  EXPECT_EQ(out, in);
}

}  // namespace

namespace {

TEST(SpoolaxRing, SeekInAFullRingCountsFromTheOldestPointAndWrapsAtTheEnd) {
  // 8 kHz mono 16-bit: 16 000 bytes a second, a 3-second ring of 48 000 bytes, filled and
  // then one second more, so the oldest point is at 16 000.
  RingReportMemory reports;
  SpoolaxRing ring(reports);
  const RingFormat format{2, 8000};
  ring.PutDelay(3, format);
  ring.Init(true, format);
  std::vector<uint8_t> in(64000), out(64000);
  ring.Transform(in.data(), out.data(), 64000, 16, true);
  ASSERT_TRUE(ring.Full());
  ASSERT_EQ(ring.Oldest(), 16000u);

  struct Case {
    int32_t seconds;
    uint32_t playPos;
  };
  const Case cases[] = {
      {0, 16000},     // the oldest point
      {1, 32000},     //
      {2, 0},         // exactly the ring's end wraps to its start
      {3, 0},         // at or beyond the ring's length: no move
      {-1, 0},        // negative: no move
      {1, 32000},     //
      {1000, 32000},  //
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    ring.Seek(c.seconds);
    EXPECT_EQ(ring.PlayPos(), c.playPos);
  }
}

}  // namespace
