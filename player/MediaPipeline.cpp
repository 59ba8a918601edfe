#include "MediaPipeline.h"

#include <gst/audio/audio.h>
#include <gst/audio/streamvolume.h>
#include <gst/base/gstbasesink.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string_view>

#include "DspHost.h"

namespace player {

namespace {

template <typename T>
struct GUnref {
  void operator()(T* p) const { g_object_unref(p); }
};
using ElementPtr = std::unique_ptr<GstElement, GUnref<GstElement>>;

struct GErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

struct GFree {
  void operator()(gchar* p) const { g_free(p); }
};
using TextPtr = std::unique_ptr<gchar, GFree>;

// playbin's flags: audio only, no software volume of its own (ours sits in the output bin).
constexpr guint kPlayFlagAudio = 0x2;

// Our decoders outrank whatever else is installed, so the choice never depends on it (the
// libav decoders, for one, have the same rank as these).
struct DecoderRank {
  const char* factory;
  guint rank;
};
constexpr std::array<DecoderRank, 5> kDecoderRanking{{
    {"mpg123audiodec", GST_RANK_PRIMARY + 100},
    {"vorbisdec", GST_RANK_PRIMARY + 100},
    {"opusdec", GST_RANK_PRIMARY + 100},
    {"flacdec", GST_RANK_PRIMARY + 100},
    {"mpegaudioparse", GST_RANK_PRIMARY + 100},
}};

// A source that answers nothing for this long is a failed connection. The HTTP source tries
// once more after a read time-out, so a frozen server is noticed after twice this.
constexpr guint kSourceTimeoutS = 5;
// How long stopping waits for a recording output to write its end.
constexpr auto kFinishRecordingWait = std::chrono::milliseconds(1000);

MediaFailureReport::Domain DomainOf(GQuark domain) {
  using Domain = MediaFailureReport::Domain;
  if (domain == GST_CORE_ERROR) return Domain::Core;
  if (domain == GST_LIBRARY_ERROR) return Domain::Library;
  if (domain == GST_RESOURCE_ERROR) return Domain::Resource;
  if (domain == GST_STREAM_ERROR) return Domain::Stream;
  return Domain::Other;
}

bool IsInside(GstObject* object, GstElement* container) {
  return object != nullptr && container != nullptr &&
         (object == GST_OBJECT(container) ||
          gst_object_has_as_ancestor(object, GST_OBJECT(container)));
}

bool HasProperty(GstElement* element, const char* name) {
  return g_object_class_find_property(G_OBJECT_GET_CLASS(element), name) != nullptr;
}

// True when some sink inside a replacement output (always a bin) keeps to the clock. One
// that holds none is a pure recorder, whose sinks then time the titles.
bool HasSyncedSink(GstElement* output) {
  bool synced = false;
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(output));
  GValue item = G_VALUE_INIT;
  while (!synced && gst_iterator_next(it, &item) == GST_ITERATOR_OK) {
    auto* element = GST_ELEMENT(g_value_get_object(&item));
    synced = GST_IS_BASE_SINK(element) && gst_base_sink_get_sync(GST_BASE_SINK(element));
    g_value_reset(&item);
  }
  g_value_unset(&item);
  gst_iterator_free(it);
  return synced;
}

void OnSourceSetup(GstElement* /*playbin*/, GstElement* source, gpointer /*data*/) {
  if (HasProperty(source, "timeout")) g_object_set(source, "timeout", kSourceTimeoutS, nullptr);
  if (HasProperty(source, "iradio-mode")) g_object_set(source, "iradio-mode", TRUE, nullptr);
  if (HasProperty(source, "user-agent")) g_object_set(source, "user-agent", "Tivel", nullptr);
  // A broken live connection is reported at once, so the player's own retry rule applies
  // (the source's reconnection would only add another time-out before the error).
  if (HasProperty(source, "retries")) g_object_set(source, "retries", 0, nullptr);
}

}  // namespace

void MediaPipeline::EnsureFramework() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (!gst_is_initialized()) gst_init(nullptr, nullptr);
    GstRegistry* registry = gst_registry_get();
    for (const DecoderRank& entry : kDecoderRanking) {
      if (GstPluginFeature* feature = gst_registry_lookup_feature(registry, entry.factory)) {
        gst_plugin_feature_set_rank(feature, entry.rank);
        gst_object_unref(feature);
      }
    }
  });
}

std::string MediaPipeline::FrameworkVersion() {
  guint major = 0, minor = 0, micro = 0, nano = 0;
  gst_version(&major, &minor, &micro, &nano);
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", major, minor, micro, nano);
  return text;
}

std::unique_ptr<MediaPipeline> MediaPipeline::Start(const PipelineOptions& options, EventSink sink,
                                                    PipelineEvent& failure) {
  EnsureFramework();
  failure = PipelineEvent{};
  failure.kind = PipelineEvent::Kind::Failure;

  // An address no source element can open fails here, before anything is built.
  if (!gst_uri_is_valid(options.address.c_str())) {
    failure.error = MediaErrorKind::InvalidAddress;
    failure.text = "not an address: " + options.address;
    return nullptr;
  }
  TextPtr protocol{gst_uri_get_protocol(options.address.c_str())};
  if (!protocol || !gst_uri_protocol_is_supported(GST_URI_SRC, protocol.get())) {
    failure.error = MediaErrorKind::InvalidAddress;
    failure.text = "no source for this address: " + options.address;
    return nullptr;
  }

  ElementPtr playbin{gst_element_factory_make("playbin", nullptr)};
  ElementPtr volume{gst_element_factory_make("volume", "volume")};
  ElementPtr convert{gst_element_factory_make("audioconvert", nullptr)};
  ElementPtr resample{gst_element_factory_make("audioresample", nullptr)};
  if (!playbin || !volume || !convert || !resample) {
    failure.error = MediaErrorKind::Failed;
    failure.text = "the media framework lacks playbin, volume or audioconvert";
    return nullptr;
  }
  gst_object_ref_sink(playbin.get());
  gst_object_ref_sink(volume.get());
  gst_object_ref_sink(convert.get());
  gst_object_ref_sink(resample.get());

  ElementPtr output;
  if (!options.audioSink.empty()) {
    GError* error = nullptr;
    output.reset(gst_parse_bin_from_description(options.audioSink.c_str(), TRUE, &error));
    ErrorPtr owned{error};
    if (!output) {
      failure.error = MediaErrorKind::AudioOutputFailed;
      failure.text = owned ? owned->message : "cannot build the audio output";
      return nullptr;
    }
  } else {
    output.reset(gst_element_factory_make("autoaudiosink", nullptr));
    if (!output) {
      failure.error = MediaErrorKind::AudioOutputFailed;
      failure.text = "no autoaudiosink";
      return nullptr;
    }
  }
  gst_object_ref_sink(output.get());

  ElementPtr dsp;
  if (options.makeDspHost) {
    dsp.reset(options.makeDspHost());
    if (dsp) gst_object_ref_sink(dsp.get());
  }

  std::unique_ptr<MediaPipeline> self{new MediaPipeline};
  self->m_sink = std::move(sink);
  self->m_recording = !options.audioSink.empty();

  GstElement* bin = gst_bin_new("tivel-audio-output");
  g_object_set(playbin.get(), "audio-sink", bin, nullptr);  // playbin takes the floating ref
  std::array<GstElement*, 5> chain{dsp.get(), volume.get(), convert.get(), resample.get(),
                                   output.get()};
  GstElement* previous = nullptr;
  GstElement* first = nullptr;
  for (GstElement* element : chain) {
    if (!element) continue;
    gst_bin_add(GST_BIN(bin), GST_ELEMENT(gst_object_ref(element)));
    if (previous && !gst_element_link(previous, element)) {
      failure.error = MediaErrorKind::AudioOutputFailed;
      failure.text = "cannot link the audio output";
      return nullptr;
    }
    if (!first) first = element;
    previous = element;
  }
  GstPad* target = gst_element_get_static_pad(first, "sink");
  GstPad* ghost = gst_ghost_pad_new("sink", target);
  gst_object_unref(target);
  gst_pad_add_probe(
      ghost,
      static_cast<GstPadProbeType>(GST_PAD_PROBE_TYPE_BUFFER | GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM),
      &MediaPipeline::OnOutputData, self.get(), nullptr);
  gst_element_add_pad(bin, ghost);

  self->m_playbin = playbin.release();
  self->m_outputBin = bin;
  self->m_volume = volume.get();
  self->m_dsp = dsp.get();
  // The desktop's automatic output swaps its placeholder for the real device's sink on the
  // way to READY, so no element inside it is remembered: the title's sink is judged when its
  // message arrives. The automatic output's real sink always keeps to the clock.
  self->m_recorderTimesTitles = self->m_recording && !HasSyncedSink(output.get());
  self->SetVolume(options.volume, options.mute);

  g_object_set(self->m_playbin, "uri", options.address.c_str(), "flags", kPlayFlagAudio, nullptr);
  g_signal_connect(self->m_playbin, "source-setup", G_CALLBACK(OnSourceSetup), nullptr);
  GstBus* bus = gst_element_get_bus(self->m_playbin);
  gst_bus_set_sync_handler(bus, &MediaPipeline::OnBusMessage, self.get(), nullptr);
  gst_object_unref(bus);

  if (gst_element_set_state(self->m_playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    failure.error = MediaErrorKind::Failed;
    failure.text = "the pipeline refused to start";
    return nullptr;  // the destructor takes the half-built pipeline down
  }
  return self;
}

MediaPipeline::~MediaPipeline() {
  if (!m_playbin) return;
  if (m_recording) FinishRecording();
  gst_element_set_state(m_playbin, GST_STATE_NULL);
  {
    std::lock_guard lock{m_sinkMutex};
    m_sink = nullptr;
  }
  GstBus* bus = gst_element_get_bus(m_playbin);
  gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
  gst_object_unref(bus);
  gst_object_unref(m_playbin);
}

// A recording output (a WAV writer, say) completes its file only on end-of-stream, so the
// end is pushed into the output bin and awaited, briefly, before the pipeline stops. Only
// while playing: before that the output may hold its stream lock waiting for preroll.
void MediaPipeline::FinishRecording() {
  GstState state = GST_STATE_NULL;
  gst_element_get_state(m_playbin, &state, nullptr, 0);
  if (state != GST_STATE_PLAYING) return;
  m_finishing = true;
  GstPad* pad = gst_element_get_static_pad(m_outputBin, "sink");
  bool sent = pad && gst_pad_send_event(pad, gst_event_new_eos());
  if (pad) gst_object_unref(pad);
  if (!sent) return;
  std::unique_lock lock{m_eosMutex};
  m_eosSeen.wait_for(lock, kFinishRecordingWait, [this] { return m_eos; });
}

void MediaPipeline::SetVolume(double linear, bool mute) {
  if (!m_volume) return;
  g_object_set(m_volume, "volume", linear, "mute", mute ? TRUE : FALSE, nullptr);
}

component::ComPtr<component::IUnknown> MediaPipeline::DspObject() const {
  return m_dsp ? DspHostObject(m_dsp) : nullptr;
}

std::optional<int64_t> MediaPipeline::PositionMs() const {
  if (!m_playing) return std::nullopt;
  gint64 position = 0;
  if (!gst_element_query_position(m_playbin, GST_FORMAT_TIME, &position) || position < 0) {
    return std::nullopt;
  }
  return position / GST_MSECOND;
}

// Counts the audio that reaches the output, so a stream that stops flowing without an error
// can be told apart from one that plays.
GstPadProbeReturn MediaPipeline::OnOutputData(GstPad* /*pad*/, GstPadProbeInfo* info,
                                              gpointer data) {
  auto* self = static_cast<MediaPipeline*>(data);
  if (GST_PAD_PROBE_INFO_TYPE(info) & GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM) {
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) == GST_EVENT_CAPS) {
      GstCaps* caps = nullptr;
      gst_event_parse_caps(event, &caps);
      GstAudioInfo format;
      if (caps && gst_audio_info_from_caps(&format, caps)) {
        self->m_bytesPerFrame = GST_AUDIO_INFO_BPF(&format);
        self->m_rate = GST_AUDIO_INFO_RATE(&format);
      }
    }
    return GST_PAD_PROBE_OK;
  }
  GstBuffer* buffer = GST_PAD_PROBE_INFO_BUFFER(info);
  if (!buffer) return GST_PAD_PROBE_OK;
  int64_t ns = 0;
  if (GST_BUFFER_DURATION_IS_VALID(buffer)) {
    ns = static_cast<int64_t>(GST_BUFFER_DURATION(buffer));
  } else if (self->m_bytesPerFrame > 0 && self->m_rate > 0) {
    ns = static_cast<int64_t>(
        gst_util_uint64_scale(gst_buffer_get_size(buffer), GST_SECOND,
                              guint64(self->m_bytesPerFrame) * guint64(self->m_rate)));
  }
  self->m_audioReceivedNs += ns;
  return GST_PAD_PROBE_OK;
}

GstBusSyncReply MediaPipeline::OnBusMessage(GstBus* /*bus*/, GstMessage* message, gpointer self) {
  static_cast<MediaPipeline*>(self)->HandleMessage(message);
  gst_message_unref(message);
  return GST_BUS_DROP;
}

// A sink posts the tags of the stream when the audio they belong to reaches it; the sink that
// keeps to the clock does so as the audio is heard. The message holds a reference to its
// source, so the source is alive while it is looked at.
bool MediaPipeline::IsTimingSink(GstObject* source) const {
  if (!GST_IS_BASE_SINK(source) || !IsInside(source, m_outputBin)) return false;
  return m_recorderTimesTitles || gst_base_sink_get_sync(GST_BASE_SINK(source));
}

void MediaPipeline::Emit(PipelineEvent event) {
  std::lock_guard lock{m_sinkMutex};
  if (m_sink) m_sink(std::move(event));
}

// Runs on the thread that posted the message: only turns it into a plain value.
void MediaPipeline::HandleMessage(GstMessage* message) {
  GstObject* source = GST_MESSAGE_SRC(message);
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_STATE_CHANGED: {
      if (source != GST_OBJECT(m_playbin)) break;
      GstState oldState, newState, pending;
      gst_message_parse_state_changed(message, &oldState, &newState, &pending);
      if (newState == GST_STATE_PLAYING && !m_playing.exchange(true)) {
        Emit({PipelineEvent::Kind::Playing, 0, {}, {}});
      }
      break;
    }
    case GST_MESSAGE_BUFFERING: {
      gint percent = 0;
      gst_message_parse_buffering(message, &percent);
      Emit({PipelineEvent::Kind::Buffering, percent, {}, {}});
      break;
    }
    case GST_MESSAGE_TAG: {
      if (!IsTimingSink(source)) break;
      GstTagList* tags = nullptr;
      gst_message_parse_tag(message, &tags);
      gchar* title = nullptr;
      if (tags && gst_tag_list_get_string(tags, GST_TAG_TITLE, &title) && title) {
        Emit({PipelineEvent::Kind::Title, 0, title, {}});
      }
      g_free(title);
      if (tags) gst_tag_list_unref(tags);
      break;
    }
    case GST_MESSAGE_EOS: {
      if (m_finishing) {
        std::lock_guard lock{m_eosMutex};
        m_eos = true;
        m_eosSeen.notify_all();
        break;
      }
      Emit({PipelineEvent::Kind::EndOfStream, 0, {}, MediaErrorKind::StreamEnded});
      break;
    }
    case GST_MESSAGE_ERROR: {
      if (m_finishing) break;
      GError* error = nullptr;
      gchar* debug = nullptr;
      gst_message_parse_error(message, &error, &debug);
      ErrorPtr ownedError{error};
      TextPtr ownedDebug{debug};
      MediaFailureReport report;
      report.domain = error ? DomainOf(error->domain) : MediaFailureReport::Domain::Other;
      report.code = error ? error->code : 0;
      report.message = error && error->message ? error->message : "";
      report.debug = debug ? debug : "";
      report.fromAudioOutput = IsInside(source, m_outputBin);
      report.afterPlaying = m_playing;
      std::string text{report.message};
      if (!report.debug.empty()) {
        text += " (";
        text += report.debug;
        text += ')';
      }
      Emit({PipelineEvent::Kind::Failure, 0, std::move(text), ClassifyFailure(report)});
      break;
    }
    default:
      break;
  }
}

}  // namespace player
