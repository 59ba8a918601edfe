#pragma once

#include <gst/gst.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "MediaErrors.h"
#include "Unknown.h"

namespace player {

// What the pipeline reports, as plain values. Posted from whichever thread the framework
// runs the bus on; MediaPlayer hands them to the UI thread.
struct PipelineEvent {
  enum class Kind { Playing, Buffering, Title, Failure, EndOfStream };
  Kind kind = Kind::Failure;
  int percent = 0;   // Buffering
  std::string text;  // Title: the title; Failure: the framework's own words
  MediaErrorKind error = MediaErrorKind::Failed;
};

struct PipelineOptions {
  std::string address;    // what the framework opens (already rolled over)
  std::string audioSink;  // a sink description replacing the desktop's output, or empty
  double volume = 1.0;    // linear gain
  bool mute = false;
  // Makes the element that runs an enabled DSP plug-in, or nothing when none runs.
  std::function<GstElement*()> makeDspHost;
};

// One playbin playing one address, with the audio output bin of ours:
//
//   playbin ! [ DSP host ! volume ! audioconvert ! audioresample ! output ]
//
// The host and the volume sit inside the bin given as playbin's audio sink, after playsink's
// queue, so a plug-in's mode change and a volume change are heard at once, and the plug-in
// records the stream before the listener's volume and mute are applied.
class MediaPipeline {
 public:
  using EventSink = std::function<void(PipelineEvent)>;

  // Builds the pipeline and sets it playing. Returns nothing and fills failure when it
  // cannot even start; events of a failed start may still have been posted.
  static std::unique_ptr<MediaPipeline> Start(const PipelineOptions& options, EventSink sink,
                                              PipelineEvent& failure);
  ~MediaPipeline();

  MediaPipeline(const MediaPipeline&) = delete;
  MediaPipeline& operator=(const MediaPipeline&) = delete;

  void SetVolume(double linear, bool mute);
  // Milliseconds of audio that have reached the output so far.
  int64_t AudioReceivedMs() const { return m_audioReceivedNs.load() / 1000000; }
  // The DSP plug-in object running in the audio path, or null.
  component::ComPtr<component::IUnknown> DspObject() const;
  // Stream time played so far, once the pipeline plays.
  std::optional<int64_t> PositionMs() const;

  // The framework's version as "major.minor.micro.nano".
  static std::string FrameworkVersion();
  // Initialises the framework once per process and sets our decoder ranking.
  static void EnsureFramework();

 private:
  MediaPipeline() = default;
  static GstBusSyncReply OnBusMessage(GstBus* bus, GstMessage* message, gpointer self);
  void HandleMessage(GstMessage* message);
  bool IsTimingSink(GstObject* source) const;
  static GstPadProbeReturn OnOutputData(GstPad* pad, GstPadProbeInfo* info, gpointer self);
  void Emit(PipelineEvent event);
  void FinishRecording();

  GstElement* m_playbin = nullptr;     // owned
  GstElement* m_outputBin = nullptr;   // borrowed from playbin
  GstElement* m_volume = nullptr;      // borrowed from the output bin
  GstElement* m_dsp = nullptr;         // borrowed from the output bin, or none
  bool m_recording = false;            // the output is a replacement sink that may record
  bool m_recorderTimesTitles = false;  // the replacement output has no sink on the clock

  // Guards m_sink: the bus handler calls it from streaming threads, the destructor clears it
  // on the UI thread so no event is posted once the pipeline is gone.
  std::mutex m_sinkMutex;
  EventSink m_sink;
  // The audio the output received: added to by the streaming thread, read by the UI thread.
  std::atomic<int64_t> m_audioReceivedNs{0};
  int m_bytesPerFrame = 0;  // of the output's format; streaming thread only
  int m_rate = 0;
  // Set by the bus handler (streaming threads), read by the UI thread.
  std::atomic<bool> m_playing{false};
  std::atomic<bool> m_finishing{false};
  // The end of a recording: the UI thread waits for the bus handler to see the EOS.
  std::mutex m_eosMutex;
  std::condition_variable m_eosSeen;
  bool m_eos = false;
};

}  // namespace player
