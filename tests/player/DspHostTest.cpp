// The DSP plug-in host: a plug-in enrolled and enabled in the registry store runs in the
// audio path of the studio's stream; otherwise the audio passes untouched.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ClassRegistry.h"
#include "DspHost.h"
#include "MediaObject.h"
#include "MediaPlayer.h"
#include "PlayerTestSupport.h"
#include "PluginEnrolment.h"
#include "RegistryStore.h"
#include "StudioChannels.h"
#include "TestDsp.h"
#include "ToneAnalysis.h"

using namespace player;
using namespace std::chrono_literals;

namespace {

// The studio's tone has amplitude 0.3 of full scale: an RMS of about 6950 when untouched.
constexpr double kToneRms = 0.3 * 32767 / 1.41421356;

std::filesystem::path TestDspLibrary() {
  const char* path = std::getenv("TIVEL_TEST_DSP");
  return path ? path : "";
}

class DspHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(StudioChannels::Shared().Port(), 0) << "the studio's channels did not start";
    ASSERT_TRUE(std::filesystem::exists(TestDspLibrary())) << TestDspLibrary();
  }
  void TearDown() override {
    component::UnenrolDspPlugin(kClsidTestDsp);
    component::UnregisterClassEntry(kClsidTestDsp);
  }

  static void Enrol(const std::filesystem::path& library, bool enabled) {
    ASSERT_TRUE(component::RegisterClassEntry(kClsidTestDsp, "Tivel Test DSP", library));
    component::EnrolledDspPlugin plugin;
    plugin.clsid = kClsidTestDsp;
    plugin.name = "Tivel Test DSP";
    plugin.description = "Scales or silences the audio";
    plugin.mediaTypes = {{component::MEDIATYPE_Audio, component::MEDIASUBTYPE_PCM}};
    ASSERT_TRUE(component::EnrolDspPlugin(plugin));
    ASSERT_TRUE(platform::RegistryStore::CurrentUser().WriteString(
        component::DspConfigKeyPath(kClsidTestDsp), "Enabled", enabled ? "true" : "false"));
  }

  // The library as the host loaded it (it stays loaded once created).
  template <typename Fn>
  static Fn Export(const char* name) {
    void* library = dlopen(TestDspLibrary().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!library) return nullptr;
    auto fn = reinterpret_cast<Fn>(dlsym(library, name));
    dlclose(library);
    return fn;
  }

  // Plays channel 1 at full volume into a paced raw recording until `seconds` are heard.
  void Play(MediaPlayer& media, EventLog& log, const std::filesystem::path& raw, double seconds) {
    setenv("TIVEL_AUDIO_SINK", PacedRawSink(raw).c_str(), 1);
    media.settings().setVolume(100);
    media.setURL(StudioChannels::Shared().HttpAddress("quentasfm"));
    media.controls().play();
    ASSERT_TRUE(log.WaitForState(PlayState::Playing, 30s))
        << media.status() << ": " << media.failureDetail();
    ASSERT_TRUE(WaitForRecorded(raw, seconds, 15s));
  }
};

struct HostCase {
  const char* name;
  bool enrol;
  bool enabled;
  bool libraryExists;
  bool transformed;
  bool pluginTakesFloat = false;
};

class DspHostCases : public DspHostTest, public ::testing::WithParamInterface<HostCase> {};

TEST_P(DspHostCases, RunsOnlyAnEnrolledEnabledPluginThatCanBeCreated) {
  const HostCase& c = GetParam();
  const auto raw = TestFolder("dsp") / "heard.raw";
  if (c.enrol) {
    Enrol(c.libraryExists ? TestDspLibrary() : raw.parent_path() / "libmissing.so", c.enabled);
  }
  // Loaded here by the same path, the library is the one the host will create from.
  void* library = dlopen(TestDspLibrary().c_str(), RTLD_NOW);
  ASSERT_TRUE(library) << dlerror();
  auto takeFloat = reinterpret_cast<TestDspTakeFloatFn>(dlsym(library, "TivelTestDspTakeFloat"));
  ASSERT_TRUE(takeFloat);
  takeFloat(c.pluginTakesFloat);
  EventLog log;
  {
    MediaPlayer media(&log);
    Play(media, log, raw, 2.0);
    // The object in the audio path is the one a settings page is opened on.
    auto running = media.dspPluginObject();
    EXPECT_EQ(static_cast<bool>(running), c.transformed);
    if (running) {
      component::ComPtr<component::IMediaObject> dmo;
      EXPECT_EQ(component::QueryInterface(running.Get(), dmo), component::S_OK);
    }
    media.controls().stop();
    EXPECT_FALSE(media.dspPluginObject()) << "a stopped stream still offers its plug-in";
  }
  EXPECT_EQ(log.errors, 0);
  auto heard = ReadRawPcm(raw, 44100, 2);
  ASSERT_TRUE(heard);
  ASSERT_GE(heard->Seconds(), 2.0);
  double rms = heard->Rms(0.5, heard->Seconds());
  double expected = c.transformed ? kToneRms / 8 : kToneRms;
  EXPECT_NEAR(rms, expected, expected * 0.15);
  HeardTone tone = DominantTone(*heard, StudioChannels::Shared().Plan(), 1.0, 0.25);
  EXPECT_EQ(tone.channel, 1);

  if (c.transformed) {
    auto counts = Export<TestDspCountsFn>("TivelTestDspCounts");
    ASSERT_TRUE(counts);
    TestDspCounts seen = counts();
    EXPECT_GE(seen.allocations, 1);
    EXPECT_EQ(seen.frees, seen.allocations);  // resources freed when the stream stopped
    // A 4608-byte buffer comes back in 1024-byte pieces: the host asked again for each.
    EXPECT_GE(seen.outputs, 4 * seen.inputs);
  }
  takeFloat(false);
  dlclose(library);
}

INSTANTIATE_TEST_SUITE_P(
    Studio, DspHostCases,
    ::testing::Values(HostCase{"EnabledRuns", true, true, true, true},
                      HostCase{"DisabledPassesThrough", true, false, true, false},
                      HostCase{"NotEnrolledPassesThrough", false, false, true, false},
                      HostCase{"UncreatablePassesThrough", true, true, false, false},
                      HostCase{"FloatOnlyPluginGetsFloat", true, true, true, true, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DspHostTest, ModeChangeInThePluginIsHeardWithin100Ms) {
  const auto raw = TestFolder("dsp-mode") / "heard.raw";
  Enrol(TestDspLibrary(), true);
  EventLog log;
  MediaPlayer media(&log);
  Play(media, log, raw, 1.5);
  auto setMode = Export<TestDspSetModeFn>("TivelTestDspSetMode");
  ASSERT_TRUE(setMode);
  // The paced output writes each buffer as it is played: its size is what has been heard.
  const auto heardBytes = std::filesystem::file_size(raw);
  setMode(kTestDspSilence);
  ASSERT_TRUE(WaitForRecorded(raw, double(heardBytes) / (44100 * 4) + 1.0, 10s));
  media.controls().stop();
  setMode(kTestDspEighth);

  auto heard = ReadRawPcm(raw, 44100, 2);
  ASSERT_TRUE(heard);
  const size_t changedAt = heardBytes / 4;
  // The first 5 ms window of silence after the change.
  const size_t window = 44100 / 200;
  size_t silentAt = heard->left.size();
  for (size_t at = changedAt; at + window <= heard->left.size(); at += window / 4) {
    if (heard->Rms(double(at) / 44100, double(at + window) / 44100) < 1.0) {
      silentAt = at;
      break;
    }
  }
  ASSERT_LT(silentAt, heard->left.size()) << "the mode change was never heard";
  double latencyMs = double(silentAt - changedAt) * 1000.0 / 44100;
  EXPECT_LT(latencyMs, 100.0);
  std::printf("mode change heard %.1f ms after it was made\n", latencyMs);
  // Before the change the plug-in's eighth was heard, after it only silence.
  EXPECT_NEAR(heard->Rms(0.5, double(changedAt) / 44100 - 0.1), kToneRms / 8, kToneRms / 40);
  EXPECT_LT(heard->Rms(double(silentAt) / 44100, heard->Seconds()), 1.0);
}

// A stream whose format changes on the way (a new rate after a reconnection, say) goes on
// through the plug-in: the host gives it the new type instead of falling back to passing
// the audio untouched.
TEST_F(DspHostTest, FormatChangeMidStreamStaysInThePlugin) {
  if (!gst_is_initialized()) gst_init(nullptr, nullptr);
  Enrol(TestDspLibrary(), true);
  auto counts = [] {
    auto fn = Export<TestDspCountsFn>("TivelTestDspCounts");
    return fn ? fn() : TestDspCounts{};
  };
  GstElement* host = MakeDspHost(kClsidTestDsp);
  ASSERT_TRUE(host);
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* source = gst_element_factory_make("audiotestsrc", nullptr);
  GstElement* filter = gst_element_factory_make("capsfilter", nullptr);
  GstElement* sink = gst_element_factory_make("fakesink", nullptr);
  ASSERT_TRUE(pipeline && source && filter && sink);
  g_object_set(source, "volume", 0.5, nullptr);
  g_object_set(sink, "sync", FALSE, nullptr);
  auto setRate = [filter](int rate) {
    GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                        G_TYPE_INT, rate, "channels", G_TYPE_INT, 2, nullptr);
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
  };
  setRate(44100);
  gst_bin_add_many(GST_BIN(pipeline), source, filter, host, sink, nullptr);
  ASSERT_TRUE(gst_element_link_many(source, filter, host, sink, nullptr));
  ASSERT_NE(gst_element_set_state(pipeline, GST_STATE_PLAYING), GST_STATE_CHANGE_FAILURE);

  const int refusedBefore = counts().refusedTypes;
  ASSERT_TRUE(WaitUntil([&] { return counts().inputs > 20; }, 20s));
  setRate(48000);
  // Wait until the new rate has reached the host, then for more buffers after it.
  ASSERT_TRUE(WaitUntil(
      [&] {
        GstPad* pad = gst_element_get_static_pad(host, "sink");
        GstCaps* current = gst_pad_get_current_caps(pad);
        gst_object_unref(pad);
        int rate = 0;
        if (current) {
          gst_structure_get_int(gst_caps_get_structure(current, 0), "rate", &rate);
          gst_caps_unref(current);
        }
        return rate == 48000;
      },
      20s));
  const int inputsAtChange = counts().inputs;
  ASSERT_TRUE(WaitUntil([&] { return counts().inputs > inputsAtChange + 20; }, 20s))
      << "the plug-in got no audio after the format changed";
  EXPECT_EQ(counts().refusedTypes, refusedBefore);
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
}

}  // namespace
