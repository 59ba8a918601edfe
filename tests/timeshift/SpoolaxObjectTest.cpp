// The plug-in as the media player and the player meet it: created by class id after
// regsvr, driven through the media-object interface and through the hub.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>

#include "ClassRegistry.h"
#include "ComponentTestSupport.h"
#include "ConnectionPoint.h"
#include "IGateway.h"
#include "ISpoolax.h"
#include "MediaBuffer.h"
#include "MediaObject.h"
#include "PluginInterfaces.h"
#include "ProgramPaths.h"
#include "SpoolaxTestSupport.h"

using namespace component;
using namespace component_test;
using spoolax::ISpoolax;

namespace {

// 44.1 kHz 16-bit stereo: one reported second is 176 000 bytes.
const DmoMediaType kCd = MakeAudioType(2, 44100, 16);
// 8 kHz 16-bit mono: 16 000 bytes a second, handy for short rings.
const DmoMediaType kPhone = MakeAudioType(1, 8000, 16);
// One second of kPhone: 8000 samples × 2 bytes × 1 channel.
constexpr uint32_t kPhoneSecond = 16000;

// Ring files are found by their ".Kivo" prefix in the shared temp folder; TearDown expects none
// left and RingFileSize expects exactly one.
std::vector<std::filesystem::path> RingFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(platform::TempFolder())) {
    if (entry.path().filename().string().rfind(".Kivo", 0) == 0) files.push_back(entry.path());
  }
  return files;
}

std::vector<uint8_t> Filled(uint32_t length, uint8_t value) {
  return std::vector<uint8_t>(length, value);
}

// One OnReportTime call; the defaulted == lets whole report vectors be compared.
struct Report {
  int32_t state, position, total;
  friend bool operator==(const Report&, const Report&) = default;
};

class ReportSink final : public gateway::GatewayEventsSink {
 public:
  std::vector<Report> reports;
  std::function<void()> onReport;

 protected:
  // Reports are kept in arrival order, so tests can compare the exact sequence the hub sent.
  void OnReportTime(int32_t state, int32_t position, int32_t total) override {
    reports.push_back({state, position, total});
    if (onReport) onReport();
  }
};

class Spoolax : public ::testing::Test {
 protected:
  // Registrations are forgotten, then the hub and plug-in libraries are registered silently once
  // for the suite, so CreateInstance resolves both by class id as the media player would.
  static void SetUpTestSuite() {
    ForgetRegistrations();
    ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libgateway.so")}), 0);
    ASSERT_EQ(RunRegsvr({"/s", LibraryPath("libspoolax.so")}), 0);
  }

  // Every test gets a new hub with the report sink advised, then a new plug-in.
  void SetUp() override {
    ASSERT_EQ(CreateInstance(gateway::kClsidGateway, m_hub), S_OK);
    m_sink = MakeObject<ReportSink>();
    ASSERT_EQ(AdviseSink(m_hub.Get(), gateway::IGatewayEvents::kIid, m_sink.Get(), &m_cookie),
              S_OK);
    Create();
  }

  void TearDown() override {
    // The plug-in is released before the sink is unadvised, and the ring-file check after that
    // requires the release alone to have deleted its file.
    m_spoolax.Reset();
    m_dmo.Reset();
    UnadviseSink(m_hub.Get(), gateway::IGatewayEvents::kIid, m_cookie);
    EXPECT_TRUE(RingFiles().empty()) << "a released plug-in left its ring file";
  }

  // Both old references are released before the new instance is created, so at most one fixture
  // instance is alive; m_spoolax is the same object reached through ISpoolax.
  void Create() {
    m_spoolax.Reset();
    m_dmo.Reset();
    ASSERT_EQ(CreateInstance(spoolax::kClsidSpoolax, m_dmo), S_OK);
    ASSERT_EQ(m_dmo.As(m_spoolax), S_OK);
  }

  void SetTypes(const DmoMediaType& type) {
    // The same type on both sides, since the output type must match the input once it is set.
    ASSERT_EQ(m_dmo->SetInputType(0, &type, 0), S_OK);
    ASSERT_EQ(m_dmo->SetOutputType(0, &type, 0), S_OK);
  }

  // Types set and time-shift on, as when the player starts a stream.
  void Start(const DmoMediaType& type, uint32_t delaySeconds = 300) {
    // Order matters: types, then the delay, then the host's allocation, then the hub's Init(1)
    // turning time-shift on.
    SetTypes(type);
    ASSERT_EQ(m_spoolax->put_delay(delaySeconds), S_OK);
    ASSERT_EQ(m_dmo->AllocateStreamingResources(), S_OK);
    m_hub->Init(1);
    // A first empty chunk brings the process-wide report memory to this ring's state.
    Process({});
    // Cleared so each test sees only the reports its own processing causes.
    m_sink->reports.clear();
  }

  std::vector<uint8_t> Process(const std::vector<uint8_t>& in) {
    // Returns whatever the object emits for the input, letting tests compare played audio with
    // recorded bytes.
    return spoolax_test::ProcessThrough(*m_dmo, in);
  }

  uint64_t RingFileSize() {
    auto files = RingFiles();
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? 0 : std::filesystem::file_size(files[0]);
  }

  // Recorded span in milliseconds, or 0 with a failed expectation if the call fails.
  uint32_t RecTime() {
    uint32_t ms = 0;
    EXPECT_EQ(m_spoolax->get_rectime(&ms), S_OK);
    return ms;
  }

  ComPtr<gateway::IGateway> m_hub;
  ComPtr<ReportSink> m_sink;
  uint32_t m_cookie = 0;
  ComPtr<IMediaObject> m_dmo;
  ComPtr<ISpoolax> m_spoolax;
};

// The plug-in answers for the enable and property-page interfaces but not for the hub's; it starts
// enabled, SetEnable(false) takes effect, and it lists one property page.
TEST_F(Spoolax, OffersItsFourInterfaces) {
  ComPtr<IWMPPluginEnable> enable;
  ComPtr<ISpecifyPropertyPages> pages;
  EXPECT_EQ(m_dmo.As(enable), S_OK);
  EXPECT_EQ(m_dmo.As(pages), S_OK);
  ComPtr<gateway::IGateway> notOffered;
  EXPECT_EQ(m_dmo.As(notOffered), E_NOINTERFACE);

  bool enabled = false;
  EXPECT_EQ(enable->GetEnable(&enabled), S_OK);
  EXPECT_TRUE(enabled);
  EXPECT_EQ(enable->SetEnable(false), S_OK);
  EXPECT_EQ(enable->GetEnable(&enabled), S_OK);
  EXPECT_FALSE(enabled);

  std::vector<Guid> pageIds;
  EXPECT_EQ(pages->GetPages(&pageIds), S_OK);
  EXPECT_EQ(pageIds, std::vector<Guid>{spoolax::kClsidSpoolaxPropertyPage});
  EXPECT_EQ(m_spoolax->put_unused(42), S_OK);
}

// Every call runs before any type is set, each with its expected result; a, b and c are shared
// output slots.
TEST_F(Spoolax, ResultCodesOfTheMediaObject) {
  DmoMediaType type;
  uint32_t a = 0, b = 0, c = 0;
  ReferenceTime latency = 0;
  auto buffer = MediaBuffer::Create(16);
  DmoOutputDataBuffer outputs[2] = {{buffer.Get()}, {buffer.Get()}};
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT result;
  };
  const Case beforeTypes[] = {
      {"stream count", [&] { return m_dmo->GetStreamCount(&a, &b); }, S_OK},
      {"stream count without result", [&] { return m_dmo->GetStreamCount(nullptr, &b); },
       E_POINTER},
      {"input info, stream 1", [&] { return m_dmo->GetInputStreamInfo(1, &a); },
       DMO_E_INVALIDSTREAMINDEX},
      {"output info without result", [&] { return m_dmo->GetOutputStreamInfo(0, nullptr); },
       E_POINTER},
      {"input type, stream 1", [&] { return m_dmo->GetInputType(1, 0, &type); },
       DMO_E_INVALIDSTREAMINDEX},
      {"input type, index 1", [&] { return m_dmo->GetInputType(0, 1, &type); },
       DMO_E_NO_MORE_ITEMS},
      {"output type without result", [&] { return m_dmo->GetOutputType(0, 0, nullptr); },
       E_POINTER},
      {"current input type", [&] { return m_dmo->GetInputCurrentType(0, &type); },
       DMO_E_TYPE_NOT_SET},
      {"current output type, stream 1", [&] { return m_dmo->GetOutputCurrentType(1, &type); },
       DMO_E_INVALIDSTREAMINDEX},
      {"input size", [&] { return m_dmo->GetInputSizeInfo(0, &a, &b, &c); }, DMO_E_TYPE_NOT_SET},
      {"output size", [&] { return m_dmo->GetOutputSizeInfo(0, &a, &c); }, DMO_E_TYPE_NOT_SET},
      {"input size without result", [&] { return m_dmo->GetInputSizeInfo(0, &a, nullptr, &c); },
       E_POINTER},
      {"get latency", [&] { return m_dmo->GetInputMaxLatency(0, &latency); }, E_NOTIMPL},
      {"set latency", [&] { return m_dmo->SetInputMaxLatency(0, 5); }, E_NOTIMPL},
      {"process input", [&] { return m_dmo->ProcessInput(0, buffer.Get(), 0, 0, 0); },
       DMO_E_TYPE_NOT_SET},
      {"process input, stream 1", [&] { return m_dmo->ProcessInput(1, buffer.Get(), 0, 0, 0); },
       DMO_E_INVALIDSTREAMINDEX},
      {"process input without buffer", [&] { return m_dmo->ProcessInput(0, nullptr, 0, 0, 0); },
       E_POINTER},
      {"process output", [&] { return m_dmo->ProcessOutput(0, 1, outputs, &a); },
       DMO_E_TYPE_NOT_SET},
      {"process output without buffers", [&] { return m_dmo->ProcessOutput(0, 1, nullptr, &a); },
       E_POINTER},
      {"process output, two buffers", [&] { return m_dmo->ProcessOutput(0, 2, outputs, &a); },
       E_INVALIDARG},
      {"process output, no buffer", [&] { return m_dmo->ProcessOutput(0, 0, outputs, &a); },
       E_INVALIDARG},
      {"input status", [&] { return m_dmo->GetInputStatus(0, &a); }, S_OK},
      {"input status, stream 1", [&] { return m_dmo->GetInputStatus(1, &a); },
       DMO_E_INVALIDSTREAMINDEX},
      {"flush", [&] { return m_dmo->Flush(); }, S_OK},
      {"discontinuity", [&] { return m_dmo->Discontinuity(0); }, S_OK},
      {"lock", [&] { return m_dmo->Lock(1); }, S_OK},
      {"allocate while time-shift is off", [&] { return m_dmo->AllocateStreamingResources(); },
       S_OK},
      {"free", [&] { return m_dmo->FreeStreamingResources(); }, S_OK},
      {"get_delay without result", [&] { return m_spoolax->get_delay(nullptr); }, E_POINTER},
      {"get_rectime without result", [&] { return m_spoolax->get_rectime(nullptr); }, E_POINTER},
  };
  for (const auto& each : beforeTypes) {
    SCOPED_TRACE(each.name);
    EXPECT_EQ(each.call(), each.result);
  }
  // a still holds what GetInputStatus on stream 0 wrote: with nothing held, the object accepts
  // data.
  EXPECT_EQ(a, DMO_INPUT_STATUSF_ACCEPT_DATA);
  // None of these calls, the allocation with time-shift off included, created a ring file.
  EXPECT_TRUE(RingFiles().empty());

  // Time-shift on, but the input type still unknown: the allocation fails.
  m_hub->Init(1);
  // The ring's size depends on the input type, so with no type set the allocation fails and no
  // file appears.
  EXPECT_EQ(m_dmo->AllocateStreamingResources(), E_FAIL);
  EXPECT_TRUE(RingFiles().empty());
}

TEST_F(Spoolax, TypeFlagsTestClearAndStore) {
  const DmoMediaType rejected = MakeAudioType(2, 44100, 24);
  DmoMediaType current;
  EXPECT_EQ(m_dmo->SetInputType(0, &rejected, 0), DMO_E_TYPE_NOT_ACCEPTED);
  // With the test-only flag a rejected type gives S_FALSE instead of an error, and an accepted one
  // gives S_OK without being stored.
  EXPECT_EQ(m_dmo->SetInputType(0, &rejected, DMO_SET_TYPEF_TEST_ONLY), S_FALSE);
  EXPECT_EQ(m_dmo->SetInputType(0, &kCd, DMO_SET_TYPEF_TEST_ONLY), S_OK);
  EXPECT_EQ(m_dmo->GetInputCurrentType(0, &current), DMO_E_TYPE_NOT_SET);  // a test stores nothing
  EXPECT_EQ(m_dmo->SetInputType(0, nullptr, 0), E_POINTER);
  EXPECT_EQ(m_dmo->SetInputType(1, &kCd, 0), DMO_E_INVALIDSTREAMINDEX);

  ASSERT_EQ(m_dmo->SetInputType(0, &kCd, 0), S_OK);
  ASSERT_EQ(m_dmo->GetInputCurrentType(0, &current), S_OK);
  EXPECT_EQ(current, kCd);
  // The output side must now match the input.
  EXPECT_EQ(m_dmo->SetOutputType(0, &kPhone, 0), DMO_E_TYPE_NOT_ACCEPTED);
  EXPECT_EQ(m_dmo->SetOutputType(0, &kCd, 0), S_OK);

  // The clear flag takes a null type without E_POINTER and unsets the stored one.
  EXPECT_EQ(m_dmo->SetInputType(0, nullptr, DMO_SET_TYPEF_CLEAR), S_OK);
  EXPECT_EQ(m_dmo->GetInputCurrentType(0, &current), DMO_E_TYPE_NOT_SET);
}

TEST_F(Spoolax, PreferredTypesFollowTheOtherSide) {
  DmoMediaType preferred;
  // Before an input type is set, the preferred output is plain audio PCM with no format block.
  ASSERT_EQ(m_dmo->GetOutputType(0, 0, &preferred), S_OK);
  EXPECT_EQ(preferred.majortype, MEDIATYPE_Audio);
  EXPECT_EQ(preferred.subtype, MEDIASUBTYPE_PCM);
  EXPECT_TRUE(preferred.format.empty());

  ASSERT_EQ(m_dmo->SetInputType(0, &kCd, 0), S_OK);
  ASSERT_EQ(m_dmo->GetOutputType(0, 0, &preferred), S_OK);
  // Once the input is set, the preferred output is exactly that input type.
  EXPECT_EQ(preferred, kCd);
  ASSERT_EQ(m_dmo->SetOutputType(0, &kCd, 0), S_OK);

  // lookahead starts at 9 so the check shows the call writes 0.
  uint32_t size = 0, lookahead = 9, alignment = 0;
  ASSERT_EQ(m_dmo->GetInputSizeInfo(0, &size, &lookahead, &alignment), S_OK);
  // 4 bytes is one kCd frame: 2 channels × 2 bytes, which is also the alignment.
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(lookahead, 0u);
  EXPECT_EQ(alignment, 4u);
  ASSERT_EQ(m_dmo->GetOutputSizeInfo(0, &size, &alignment), S_OK);
  EXPECT_EQ(alignment, 4u);
}

TEST_F(Spoolax, OutputTakesInputInPiecesWithTimeStampsAndDurations) {
  SetTypes(kCd);
  // 4609 bytes, one more than the 4608-byte output buffer, so the input comes out in two pieces.
  auto input = MediaBuffer::Create(4608 + 1);
  for (uint32_t i = 0; i <= 4608; ++i) input->Data()[i] = static_cast<uint8_t>(i);
  input->SetLength(4608 + 1);
  ASSERT_EQ(m_dmo->ProcessInput(0, input.Get(), DMO_INPUT_DATA_BUFFERF_TIME, 1000, 0), S_OK);
  uint32_t status = 0;
  ASSERT_EQ(m_dmo->GetInputStatus(0, &status), S_OK);
  // Status 0: while input is held, no further input is accepted.
  EXPECT_EQ(status, 0u);

  auto output = MediaBuffer::Create(4608);
  DmoOutputDataBuffer buffer{output.Get()};
  ASSERT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_OK);
  EXPECT_EQ(output->Length(), 4608u);
  // INCOMPLETE because one byte of the input is still held.
  EXPECT_EQ(buffer.dwStatus, DMO_OUTPUT_DATA_BUFFERF_TIME | DMO_OUTPUT_DATA_BUFFERF_TIMELENGTH |
                                 DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE);
  EXPECT_EQ(buffer.rtTimestamp, 1000);
  // Reference times are in 100 ns units: 4608 / 176 400 s × 10⁷ = 261 224.5, kept as 261 224.
  EXPECT_EQ(buffer.rtTimelength, 261224);  // 4608 bytes at 176 400 bytes a second
  EXPECT_EQ(0, std::memcmp(output->Data(), input->Data(), 4608));

  ASSERT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_OK);
  EXPECT_EQ(output->Length(), 1u);
  EXPECT_EQ(output->Data()[0], input->Data()[4608]);
  EXPECT_EQ(buffer.dwStatus, DMO_OUTPUT_DATA_BUFFERF_TIME | DMO_OUTPUT_DATA_BUFFERF_TIMELENGTH);
  // The second piece's time stamp continues where the first piece's duration ended.
  EXPECT_EQ(buffer.rtTimestamp, 1000 + 261224);
  EXPECT_EQ(buffer.rtTimelength, 57);  // 56.7 rounded
  ASSERT_EQ(m_dmo->GetInputStatus(0, &status), S_OK);
  EXPECT_EQ(status, DMO_INPUT_STATUSF_ACCEPT_DATA);

  // Nothing held: no output.
  EXPECT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_FALSE);
  EXPECT_EQ(output->Length(), 0u);
  // With nothing to give, the status flags are cleared too.
  EXPECT_EQ(buffer.dwStatus, 0u);
  // An input without a time stamp gives an output without one.
  input->SetLength(8);
  ASSERT_EQ(m_dmo->ProcessInput(0, input.Get(), 0, 5000, 0), S_OK);
  // A call with no buffer gives S_FALSE and keeps the input for the next call that has one.
  DmoOutputDataBuffer noBuffer{};
  EXPECT_EQ(m_dmo->ProcessOutput(0, 1, &noBuffer, &status), S_FALSE);
  ASSERT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_OK);
  EXPECT_EQ(buffer.dwStatus, 0u);
  // Flush drops what is held.
  ASSERT_EQ(m_dmo->ProcessInput(0, input.Get(), 0, 0, 0), S_OK);
  ASSERT_EQ(m_dmo->Flush(), S_OK);
  EXPECT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_FALSE);
}

TEST_F(Spoolax, ARingOfThreeHundredSecondsAtCdRateAndItsWholeSeconds) {
  Start(kCd);
  // 300 × 176 400 bytes of real seconds; reports count seconds of 176 000 bytes.
  EXPECT_EQ(RingFileSize(), 52'920'000u);
  // 175 999 bytes are one byte short of a reported second, so no report; the next byte brings the
  // first, {0, 0, 1}.
  Process(Filled(175'999, 1));
  EXPECT_TRUE(m_sink->reports.empty());
  Process(Filled(1, 1));
  EXPECT_EQ(m_sink->reports, (std::vector<Report>{{0, 0, 1}}));
  // The ring is nowhere near full, so the recorded time still reads 0.
  EXPECT_EQ(RecTime(), 0u);
}

TEST_F(Spoolax, RecTimeReadsZeroUntilTheRingWrapsExactlyAtItsEnd) {
  Start(kCd);
  // 1 058 400 = 6 × 176 400 bytes.
  const std::vector<uint8_t> sixSeconds = Filled(1'058'400, 3);  // 50 of them fill the ring
  // In recording mode the output is the input, chunk for chunk.
  for (int i = 0; i < 49; ++i) EXPECT_EQ(Process(sixSeconds), sixSeconds);
  EXPECT_EQ(RecTime(), 0u);
  // 49 chunks are 51 861 600 bytes, 294 whole reported seconds of 176 000 bytes.
  EXPECT_EQ(m_sink->reports.back(), (Report{0, 0, 294}));
  Process(sixSeconds);
  // The fiftieth chunk brings the written bytes exactly to the ring's size, and the recorded time
  // jumps from 0 to the full 300 000 ms.
  EXPECT_EQ(RecTime(), 300'000u);
  EXPECT_EQ(m_sink->reports.back(), (Report{0, 0, 300}));
  EXPECT_EQ(RingFileSize(), 52'920'000u);

  // Playing from the oldest point of a full ring: positions run from 0 up to 300.
  m_hub->SetMode(1);
  // Reports in play mode carry the position as their second value: 0 at the oldest point, then 299
  // after the seek.
  m_sink->reports.clear();
  Process(Filled(4, 0));
  m_hub->SetPosition(299);
  Process(Filled(4, 0));
  EXPECT_EQ(m_sink->reports, (std::vector<Report>{{0, 0, 300}, {0, 299, 300}}));
}

TEST_F(Spoolax, SetPositionZeroMovesOnlyInAFullRing) {
  // A 4-second kPhone ring holding three seconds whose bytes are 1, 2 and 3.
  Start(kPhone, 4);
  for (uint8_t second = 1; second <= 3; ++second) Process(Filled(kPhoneSecond, second));
  m_hub->SetMode(1);
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 1));  // play starts at the oldest point
  m_hub->SetPosition(2);
  // Positions count whole seconds from the oldest point, so position 2 lands in the third second,
  // whose bytes are 3.
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 3));
  m_hub->SetPosition(0);  // not full: ignored, playback goes on
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 3));
  m_hub->SetPosition(3);  // at the recorded span: ignored
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 3));

  m_hub->SetMode(0);
  // Going back to live empties the ring, so these five seconds are recorded afresh into the
  // 4-second ring.
  for (uint8_t second = 1; second <= 5; ++second) Process(Filled(kPhoneSecond, second));
  // Full: seconds 2 to 5 are on record, second 2 is the oldest.
  m_hub->SetMode(1);
  m_hub->SetPosition(2);
  // From the oldest second (2), position 2 lands on the second whose bytes are 4.
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 4));
  m_hub->SetPosition(0);
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 2));
}

TEST_F(Spoolax, ModeChangesKeepOrEmptyTheRecordedSpan) {
  Start(kPhone, 10);
  Process(Filled(kPhoneSecond, 1));
  m_hub->SetMode(0);  // already recording: nothing changes
  Process(Filled(kPhoneSecond, 2));
  m_hub->SetMode(1);
  // Two seconds played come back in recording order: the bytes-1 second, then the bytes-2 second.
  auto played = Process(Filled(2 * kPhoneSecond, 0));
  EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + kPhoneSecond),
            Filled(kPhoneSecond, 1));
  EXPECT_EQ(std::vector<uint8_t>(played.begin() + kPhoneSecond, played.end()),
            Filled(kPhoneSecond, 2));
  m_hub->SetMode(1);  // twice: the span stays and playback loops back to its start
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 1));

  m_sink->reports.clear();
  m_hub->SetMode(0);  // back to live: the ring starts again from empty
  EXPECT_EQ(Process(Filled(200, 9)), Filled(200, 9));
  // A single report with total 0 shows the span was emptied.
  EXPECT_EQ(m_sink->reports, (std::vector<Report>{{0, 0, 0}}));
  m_hub->SetMode(1);
  // Only the 200 bytes recorded after going live are played back.
  EXPECT_EQ(Process(Filled(200, 0)), Filled(200, 9));
}

TEST_F(Spoolax, InitWithAnOpenRingKeepsTheAudioButTheHostsAllocationEmptiesIt) {
  Start(kPhone, 10);
  Process(Filled(kPhoneSecond, 5));
  // A second Init(1) with the ring already open keeps what was recorded.
  m_hub->Init(1);
  m_hub->SetMode(1);
  EXPECT_EQ(Process(Filled(100, 0)), Filled(100, 5));

  // The host's allocation empties the ring, so play mode has nothing recorded and passes the live
  // input.
  ASSERT_EQ(m_dmo->AllocateStreamingResources(), S_OK);
  // Nothing on record any more: the live input passes.
  EXPECT_EQ(Process(Filled(100, 7)), Filled(100, 7));
}

TEST_F(Spoolax, SavedDelayTimeIsIgnoredAtCreationButSavedModeIsTaken) {
  auto& store = platform::RegistryStore::CurrentUser();
  // Create reads the saved values, so they are written before it and the key is deleted right
  // after.
  ASSERT_TRUE(store.WriteDword(spoolax::kSettingsKey, "DelayTime", 600));
  ASSERT_TRUE(store.WriteDword(spoolax::kSettingsKey, "Mode", 1));
  Create();
  store.DeleteKey("Software\\Spoolax");
  uint32_t delay = 0;
  int32_t mode = 0;
  ASSERT_EQ(m_spoolax->get_delay(&delay), S_OK);
  ASSERT_EQ(m_spoolax->get_mode(&mode), S_OK);
  // The saved 600 is ignored and the delay is 300, while the saved play mode is taken.
  EXPECT_EQ(delay, 300u);
  EXPECT_EQ(mode, 1);

  // Playing with nothing recorded passes the live input through.
  SetTypes(kPhone);
  m_hub->Init(1);
  // Init(1) without a delay call or allocation: in play mode with nothing recorded the live input
  // passes through.
  EXPECT_EQ(Process(Filled(4608, 4)), Filled(4608, 4));
}

TEST_F(Spoolax, AZeroSecondRingPassesAudioThrough) {
  // A zero delay still creates a ring file, of size 0, since RingFileSize expects exactly one
  // file.
  Start(kPhone, 0);
  EXPECT_EQ(RingFileSize(), 0u);
  EXPECT_EQ(Process(Filled(4608, 1)), Filled(4608, 1));
  m_hub->SetMode(1);
  EXPECT_EQ(Process(Filled(4608, 2)), Filled(4608, 2));
  EXPECT_EQ(RingFileSize(), 0u);
  EXPECT_EQ(RecTime(), 0u);
}

TEST_F(Spoolax, OnlySixteenBitAudioIsRecorded) {
  const DmoMediaType eightBit = MakeAudioType(1, 8000, 8);
  Start(eightBit, 10);
  // Three seconds of 8 kHz 8-bit audio (24 000 bytes) produce no report, and play mode then passes
  // the live input, so nothing was recorded.
  Process(Filled(3 * 8000, 1));
  EXPECT_TRUE(m_sink->reports.empty());
  m_hub->SetMode(1);
  EXPECT_EQ(Process(Filled(100, 2)), Filled(100, 2));
}

TEST_F(Spoolax, AFailingReportNeverReachesTheHost) {
  Start(kPhone, 10);
  // One sink throws from Invoke and the other returns E_FAIL; neither may disturb processing or
  // the fixture's sink.
  class Throwing final : public ComObject<gateway::IGatewayEvents> {
   public:
    HRESULT Invoke(int32_t, const int32_t*, uint32_t) override { throw std::runtime_error("x"); }
  };
  class Failing final : public ComObject<gateway::IGatewayEvents> {
   public:
    HRESULT Invoke(int32_t, const int32_t*, uint32_t) override { return E_FAIL; }
  };
  auto throwing = MakeObject<Throwing>();
  auto failing = MakeObject<Failing>();
  uint32_t cookies[2] = {};
  AdviseSink(m_hub.Get(), gateway::IGatewayEvents::kIid, throwing.Get(), &cookies[0]);
  AdviseSink(m_hub.Get(), gateway::IGatewayEvents::kIid, failing.Get(), &cookies[1]);
  EXPECT_EQ(Process(Filled(2 * kPhoneSecond, 6)), Filled(2 * kPhoneSecond, 6));
  // Two seconds in a single chunk give a single report carrying the new total of 2.
  EXPECT_EQ(m_sink->reports, (std::vector<Report>{{0, 0, 2}}));
  // The extra sinks are unadvised so only the fixture's sink remains for TearDown.
  for (uint32_t cookie : cookies) UnadviseSink(m_hub.Get(), gateway::IGatewayEvents::kIid, cookie);
}

TEST_F(Spoolax, InitOffDeletesTheRingButNotTheInputInHand) {
  Start(kPhone, 10);
  EXPECT_EQ(RingFiles().size(), 1u);
  auto input = MediaBuffer::Create(64);
  std::memset(input->Data(), 3, 64);
  input->SetLength(64);
  ASSERT_EQ(m_dmo->ProcessInput(0, input.Get(), 0, 0, 0), S_OK);
  m_hub->Init(0);
  // Init(0) deletes the ring file at once.
  EXPECT_TRUE(RingFiles().empty());
  auto output = MediaBuffer::Create(64);
  DmoOutputDataBuffer buffer{output.Get()};
  uint32_t status = 0;
  // The 64 bytes handed in before Init(0) still come out unchanged.
  ASSERT_EQ(m_dmo->ProcessOutput(0, 1, &buffer, &status), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(output->Data(), output->Data() + 64), Filled(64, 3));
}

TEST_F(Spoolax, FreeDeletesTheRingAndForgetsWhatWasRecorded) {
  Start(kPhone, 1);
  // Two seconds into a 1-second ring fill it, so the recorded time is the full 1000 ms.
  Process(Filled(2 * kPhoneSecond, 1));
  EXPECT_EQ(RecTime(), 1000u);
  ASSERT_EQ(m_dmo->FreeStreamingResources(), S_OK);
  EXPECT_TRUE(RingFiles().empty());
  EXPECT_EQ(RecTime(), 0u);
  // After the free, audio still passes through unchanged.
  EXPECT_EQ(Process(Filled(10, 2)), Filled(10, 2));
}

TEST_F(Spoolax, InstancesShareTheLastReportedValues) {
  Start(kPhone, 10);
  ComPtr<IMediaObject> other;
  ASSERT_EQ(CreateInstance(spoolax::kClsidSpoolax, other), S_OK);
  ASSERT_EQ(other->SetInputType(0, &kPhone, 0), S_OK);
  ASSERT_EQ(other->SetOutputType(0, &kPhone, 0), S_OK);
  ComPtr<ISpoolax> otherSpoolax;
  ASSERT_EQ(other.As(otherSpoolax), S_OK);
  // The second instance gets a 10-second delay as well, so both open a ring of the same length.
  otherSpoolax->put_delay(10);
  m_hub->Init(1);  // reaches both; the first keeps its open ring
  m_sink->reports.clear();

  // Both record the same stream: each whole second is reported once.
  auto second = MediaBuffer::Create(kPhoneSecond);
  second->SetLength(kPhoneSecond);
  auto output = MediaBuffer::Create(kPhoneSecond);
  // The two instances take turns, each recording the same one-second input twice, four seconds in
  // all.
  for (int i = 0; i < 2; ++i) {
    for (IMediaObject* dmo : {m_dmo.Get(), other.Get()}) {
      DmoOutputDataBuffer buffer{output.Get()};
      uint32_t status = 0;
      ASSERT_EQ(dmo->ProcessInput(0, second.Get(), 0, 0, 0), S_OK);
      ASSERT_EQ(dmo->ProcessOutput(0, 1, &buffer, &status), S_OK);
    }
  }
  // Only two reports arrive, each total once, because the second instance finds its value already
  // reported.
  EXPECT_EQ(m_sink->reports, (std::vector<Report>{{0, 0, 1}, {0, 0, 2}}));
}

TEST_F(Spoolax, ControlCallsDuringProcessingAreSerialised) {
  Start(kPhone, 2);
  std::atomic<bool> done{false};
  std::thread player([&] {
    for (int i = 0; !done; ++i) {
      // Play mode every third pass, a position from 0 to 3, Init switching off and on every
      // seventh and a 1- to 3-second delay every eleventh.
      m_hub->SetMode(static_cast<int16_t>(i % 3 == 0));
      m_hub->SetPosition(i % 4);
      if (i % 7 == 0) m_hub->Init(static_cast<int16_t>(i % 2));
      if (i % 11 == 0) m_spoolax->put_delay(1 + i % 3);
    }
  });
  const auto chunk = Filled(4608, 8);
  for (int i = 0; i < 2000; ++i) {
    auto out = Process(chunk);
    // Every output must keep the input's size, whatever control call interleaved.
    ASSERT_EQ(out.size(), chunk.size());
  }
  // Set only after the loop; the join keeps the thread from outliving the fixture's pointers.
  done = true;
  player.join();
}

}  // namespace
