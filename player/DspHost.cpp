#include "DspHost.h"

#include <gst/audio/audio.h>
#include <gst/base/gstbasetransform.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <mutex>
#include <optional>

#include "ClassRegistry.h"
#include "Guid.h"
#include "MediaBuffer.h"
#include "MediaObject.h"

GST_DEBUG_CATEGORY_STATIC(tivel_dsp_host_debug);
#define GST_CAT_DEFAULT tivel_dsp_host_debug

namespace player {

namespace {

using component::ComPtr;
using component::DmoMediaType;
using component::DmoOutputDataBuffer;
using component::IMediaObject;
using component::MediaBuffer;

// The formats a wave format block can describe, 16-bit PCM first: it is the one offered
// alone whenever the plug-in takes it.
struct HostFormat {
  GstAudioFormat format;
  uint16_t bits;
  bool isFloat;
};
constexpr std::array<HostFormat, 5> kFormats{{
    {GST_AUDIO_FORMAT_S16LE, 16, false},
    {GST_AUDIO_FORMAT_S32LE, 32, false},
    {GST_AUDIO_FORMAT_F32LE, 32, true},
    {GST_AUDIO_FORMAT_S24LE, 24, false},
    {GST_AUDIO_FORMAT_U8, 8, false},
}};

// 100-nanosecond units of the media-object interface.
constexpr GstClockTime kReferenceUnit = 100;

// Types are probed at this rate and channel count, the stream's usual ones.
constexpr uint32_t kProbeRate = 44100;
constexpr uint16_t kProbeChannels = 2;

}  // namespace

struct DspHostState {
  component::Guid clsid;
  ComPtr<IMediaObject> object;  // null: pass through
  GstCaps* accepted = nullptr;  // caps of the formats the object takes, preferred first
  bool typesSet = false;
  bool streaming = false;  // streaming resources are allocated
  GstAudioInfo info;
  bool moreOutput = false;                     // ProcessOutput may have more for the current input
  GstClockTime nextPts = GST_CLOCK_TIME_NONE;  // for outputs the object gave no time
  GstBuffer* pending = nullptr;                // the input, when passing through

  // The running object as other threads may see it: set by Start once the object runs and
  // cleared before it goes, on the thread that changes the element's state; read by the UI
  // thread for the plug-in's settings page.
  std::mutex publishedLock;
  ComPtr<component::IUnknown> published;
};

}  // namespace player

// ---- the GObject type ---------------------------------------------------------------------

struct TivelDspHost {
  GstBaseTransform parent;
  player::DspHostState* state;
};

struct TivelDspHostClass {
  GstBaseTransformClass parent_class;
};

G_DEFINE_TYPE(TivelDspHost, tivel_dsp_host, GST_TYPE_BASE_TRANSFORM)

namespace player {
namespace {

TivelDspHost* Host(GstBaseTransform* transform) {
  return reinterpret_cast<TivelDspHost*>(transform);
}

GstCaps* AllFormatsCaps() {
  GstCaps* caps = gst_caps_new_empty();
  for (const HostFormat& f : kFormats) {
    gst_caps_append(
        caps, gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                  gst_audio_format_to_string(f.format), "layout", G_TYPE_STRING,
                                  "interleaved", "rate", GST_TYPE_INT_RANGE, 1, G_MAXINT,
                                  "channels", GST_TYPE_INT_RANGE, 1, 8, nullptr));
  }
  return caps;
}

// Integer samples wider than 16 bits and more than two channels take the extensible wave
// format, as on the original platform; the rest the plain one.
DmoMediaType TypeFor(const HostFormat& format, uint32_t rate, uint16_t channels) {
  const bool extensible = (format.bits > 16 && !format.isFloat) || channels > 2;
  return component::MakeAudioType(channels, rate, format.bits, extensible, format.isFloat);
}

const HostFormat* FormatOf(GstAudioFormat format) {
  for (const HostFormat& f : kFormats) {
    if (f.format == format) return &f;
  }
  return nullptr;
}

void ReleaseObject(DspHostState& s) {
  ComPtr<component::IUnknown> unpublished;
  {
    std::lock_guard lock(s.publishedLock);
    unpublished = std::move(s.published);
  }
  unpublished.Reset();
  if (s.object && s.streaming) s.object->FreeStreamingResources();
  s.streaming = false;
  s.typesSet = false;
  s.moreOutput = false;
  s.object.Reset();
  gst_clear_caps(&s.accepted);
  gst_clear_buffer(&s.pending);
}

gboolean Start(GstBaseTransform* transform) {
  DspHostState& s = *Host(transform)->state;
  ReleaseObject(s);
  const std::string name = component::GuidToString(s.clsid);
  component::HRESULT hr = component::CreateInstance(s.clsid, s.object);
  if (component::Failed(hr) || !s.object) {
    GST_WARNING_OBJECT(transform, "cannot create %s: 0x%08x", name.c_str(), unsigned(hr));
    s.object.Reset();
    return TRUE;
  }
  // Which formats the object takes; 16-bit PCM alone when it is one of them.
  s.accepted = gst_caps_new_empty();
  for (const HostFormat& f : kFormats) {
    DmoMediaType type = TypeFor(f, kProbeRate, kProbeChannels);
    if (component::Failed(s.object->SetInputType(0, &type, component::DMO_SET_TYPEF_TEST_ONLY))) {
      continue;
    }
    gst_caps_append(s.accepted,
                    gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING,
                                        gst_audio_format_to_string(f.format), "layout",
                                        G_TYPE_STRING, "interleaved", "rate", GST_TYPE_INT_RANGE, 1,
                                        G_MAXINT, "channels", GST_TYPE_INT_RANGE, 1, 8, nullptr));
    if (f.format == GST_AUDIO_FORMAT_S16LE) break;
  }
  if (gst_caps_is_empty(s.accepted)) {
    GST_WARNING_OBJECT(transform, "%s takes none of our formats", name.c_str());
    ReleaseObject(s);
    return TRUE;
  }
  std::lock_guard lock(s.publishedLock);
  s.published = ComPtr<component::IUnknown>(s.object.Get());
  return TRUE;
}

gboolean Stop(GstBaseTransform* transform) {
  ReleaseObject(*Host(transform)->state);
  return TRUE;
}

GstCaps* TransformCaps(GstBaseTransform* transform, GstPadDirection /*direction*/, GstCaps* caps,
                       GstCaps* filter) {
  DspHostState& s = *Host(transform)->state;
  // Output and input have the same format; with a plug-in, only the formats it takes.
  GstCaps* result = s.accepted ? gst_caps_intersect(caps, s.accepted) : gst_caps_ref(caps);
  if (filter) {
    GstCaps* filtered = gst_caps_intersect_full(filter, result, GST_CAPS_INTERSECT_FIRST);
    gst_caps_unref(result);
    result = filtered;
  }
  return result;
}

gboolean SetCaps(GstBaseTransform* transform, GstCaps* incaps, GstCaps* /*outcaps*/) {
  DspHostState& s = *Host(transform)->state;
  if (!gst_audio_info_from_caps(&s.info, incaps)) return FALSE;
  if (!s.object) {
    gst_base_transform_set_passthrough(transform, TRUE);
    return TRUE;
  }
  if (s.streaming) {
    s.object->FreeStreamingResources();
    s.streaming = false;
  }
  // A new format mid-stream: the object holds the old types and would refuse a different
  // input while they are set, so both go before the new ones.
  if (s.typesSet) {
    s.object->SetOutputType(0, nullptr, component::DMO_SET_TYPEF_CLEAR);
    s.object->SetInputType(0, nullptr, component::DMO_SET_TYPEF_CLEAR);
    s.typesSet = false;
  }
  const HostFormat* format = FormatOf(GST_AUDIO_INFO_FORMAT(&s.info));
  bool ok = false;
  if (format) {
    DmoMediaType type = TypeFor(*format, uint32_t(GST_AUDIO_INFO_RATE(&s.info)),
                                uint16_t(GST_AUDIO_INFO_CHANNELS(&s.info)));
    ok = component::Succeeded(s.object->SetInputType(0, &type, 0)) &&
         component::Succeeded(s.object->SetOutputType(0, &type, 0)) &&
         component::Succeeded(s.object->AllocateStreamingResources());
  }
  s.typesSet = ok;
  s.streaming = ok;
  if (!ok) GST_WARNING_OBJECT(transform, "the plug-in refused the stream's type");
  // The plug-in runs in place of the pass-through only when it took the stream's type.
  gst_base_transform_set_passthrough(transform, !ok);
  return TRUE;
}

gboolean SinkEvent(GstBaseTransform* transform, GstEvent* event) {
  DspHostState& s = *Host(transform)->state;
  if (s.streaming) {
    switch (GST_EVENT_TYPE(event)) {
      case GST_EVENT_FLUSH_STOP:
        s.object->Flush();
        s.moreOutput = false;
        s.nextPts = GST_CLOCK_TIME_NONE;
        break;
      case GST_EVENT_EOS:
        s.object->Discontinuity(0);
        break;
      default:
        break;
    }
  }
  return GST_BASE_TRANSFORM_CLASS(tivel_dsp_host_parent_class)->sink_event(transform, event);
}

GstFlowReturn SubmitInput(GstBaseTransform* transform, gboolean /*discont*/, GstBuffer* input) {
  DspHostState& s = *Host(transform)->state;
  if (!s.streaming) {
    gst_clear_buffer(&s.pending);
    s.pending = input;
    return GST_FLOW_OK;
  }
  GstMapInfo map;
  if (!gst_buffer_map(input, &map, GST_MAP_READ)) {
    gst_buffer_unref(input);
    return GST_FLOW_ERROR;
  }
  // The object may keep the buffer until it has consumed it, so it gets a copy of its own.
  ComPtr<MediaBuffer> buffer = MediaBuffer::Create(uint32_t(map.size));
  std::memcpy(buffer->Data(), map.data, map.size);
  buffer->SetLength(uint32_t(map.size));
  gst_buffer_unmap(input, &map);

  uint32_t flags = 0;
  component::ReferenceTime timestamp = 0, timelength = 0;
  if (GST_BUFFER_PTS_IS_VALID(input)) {
    flags |= component::DMO_INPUT_DATA_BUFFERF_TIME;
    timestamp = component::ReferenceTime(GST_BUFFER_PTS(input) / kReferenceUnit);
    s.nextPts = GST_BUFFER_PTS(input);
  }
  if (GST_BUFFER_DURATION_IS_VALID(input)) {
    flags |= component::DMO_INPUT_DATA_BUFFERF_TIMELENGTH;
    timelength = component::ReferenceTime(GST_BUFFER_DURATION(input) / kReferenceUnit);
  }
  gst_buffer_unref(input);
  component::HRESULT hr = s.object->ProcessInput(0, buffer.Get(), flags, timestamp, timelength);
  if (component::Failed(hr)) {
    GST_WARNING_OBJECT(transform, "ProcessInput failed: 0x%08x", unsigned(hr));
    s.moreOutput = false;
    return GST_FLOW_OK;  // the buffer is lost, the stream goes on
  }
  s.moreOutput = true;
  return GST_FLOW_OK;
}

GstFlowReturn GenerateOutput(GstBaseTransform* transform, GstBuffer** output) {
  DspHostState& s = *Host(transform)->state;
  *output = nullptr;
  if (!s.streaming) {
    *output = s.pending;
    s.pending = nullptr;
    return GST_FLOW_OK;
  }
  if (!s.moreOutput) return GST_FLOW_OK;

  uint32_t size = 0, alignment = 0;
  s.object->GetOutputSizeInfo(0, &size, &alignment);
  const uint32_t frame = uint32_t(GST_AUDIO_INFO_BPF(&s.info));
  // A buffer's worth of output at least (the size info gives the minimum only).
  size = std::max<uint32_t>({size, frame * 4096u, 1u});
  ComPtr<MediaBuffer> buffer = MediaBuffer::Create(size);
  DmoOutputDataBuffer data;
  data.pBuffer = buffer.Get();
  uint32_t status = 0;
  component::HRESULT hr = s.object->ProcessOutput(0, 1, &data, &status);
  s.moreOutput = component::Succeeded(hr) && hr != component::S_FALSE &&
                 (data.dwStatus & component::DMO_OUTPUT_DATA_BUFFERF_INCOMPLETE) != 0;
  if (component::Failed(hr) || hr == component::S_FALSE || buffer->Length() == 0) {
    if (component::Failed(hr))
      GST_WARNING_OBJECT(transform, "ProcessOutput failed: 0x%08x", unsigned(hr));
    s.moreOutput = s.moreOutput && buffer->Length() > 0;
    return GST_FLOW_OK;
  }

  GstBuffer* out = gst_buffer_new_memdup(buffer->Data(), buffer->Length());
  GstClockTime duration = frame ? gst_util_uint64_scale(buffer->Length() / frame, GST_SECOND,
                                                        guint64(GST_AUDIO_INFO_RATE(&s.info)))
                                : GST_CLOCK_TIME_NONE;
  if (data.dwStatus & component::DMO_OUTPUT_DATA_BUFFERF_TIME) {
    GST_BUFFER_PTS(out) = GstClockTime(data.rtTimestamp) * kReferenceUnit;
  } else {
    GST_BUFFER_PTS(out) = s.nextPts;
  }
  GST_BUFFER_DURATION(out) = duration;
  if (GST_BUFFER_PTS_IS_VALID(out) && GST_CLOCK_TIME_IS_VALID(duration)) {
    s.nextPts = GST_BUFFER_PTS(out) + duration;
  }
  *output = out;
  return GST_FLOW_OK;
}

}  // namespace

GstElement* MakeDspHost(const component::Guid& clsid) {
  auto* element = GST_ELEMENT(g_object_new(tivel_dsp_host_get_type(), nullptr));
  reinterpret_cast<TivelDspHost*>(element)->state->clsid = clsid;
  return element;
}

component::ComPtr<component::IUnknown> DspHostObject(GstElement* host) {
  if (!host || !G_TYPE_CHECK_INSTANCE_TYPE(host, tivel_dsp_host_get_type())) return nullptr;
  DspHostState& s = *reinterpret_cast<TivelDspHost*>(host)->state;
  std::lock_guard lock(s.publishedLock);
  return s.published;
}

}  // namespace player

// ---- class and instance set-up ------------------------------------------------------------

static void tivel_dsp_host_init(TivelDspHost* self) {
  self->state = new player::DspHostState;
  gst_audio_info_init(&self->state->info);
}

static void tivel_dsp_host_finalize(GObject* object) {
  auto* self = reinterpret_cast<TivelDspHost*>(object);
  player::ReleaseObject(*self->state);
  delete self->state;
  G_OBJECT_CLASS(tivel_dsp_host_parent_class)->finalize(object);
}

static void tivel_dsp_host_class_init(TivelDspHostClass* klass) {
  GST_DEBUG_CATEGORY_INIT(tivel_dsp_host_debug, "tiveldsphost", 0, "DSP plug-in host");
  G_OBJECT_CLASS(klass)->finalize = tivel_dsp_host_finalize;
  auto* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_set_static_metadata(element, "DSP plug-in host", "Filter/Effect/Audio",
                                        "Runs a media-object DSP plug-in on the audio", "Tivel");
  GstCaps* caps = player::AllFormatsCaps();
  gst_element_class_add_pad_template(
      element, gst_pad_template_new("sink", GST_PAD_SINK, GST_PAD_ALWAYS, caps));
  gst_element_class_add_pad_template(
      element, gst_pad_template_new("src", GST_PAD_SRC, GST_PAD_ALWAYS, caps));
  gst_caps_unref(caps);
  auto* transform = GST_BASE_TRANSFORM_CLASS(klass);
  transform->start = player::Start;
  transform->stop = player::Stop;
  transform->transform_caps = player::TransformCaps;
  transform->set_caps = player::SetCaps;
  transform->sink_event = player::SinkEvent;
  transform->submit_input_buffer = player::SubmitInput;
  transform->generate_output = player::GenerateOutput;
  transform->passthrough_on_same_caps = FALSE;
}
