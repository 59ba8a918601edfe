#include "NoticeSound.h"

#include <gst/gst.h>

#include <QFile>

#include "MediaPipeline.h"

namespace player {

// One playing of the sound. Its bus speaks on streaming threads; the end reaches the UI
// thread as a queued call tagged with the playing's generation, so the end of a replaced
// sound is dropped.
struct NoticeSound::Pipeline {
  struct ElementUnref {
    void operator()(GstElement* element) const { gst_object_unref(element); }
  };
  std::unique_ptr<GstElement, ElementUnref> element;
  NoticeSound* owner = nullptr;
  uint64_t generation = 0;

  static GstBusSyncReply OnBus(GstBus*, GstMessage* message, gpointer data) {
    auto* self = static_cast<Pipeline*>(data);
    bool ok = false;
    std::string error;
    switch (GST_MESSAGE_TYPE(message)) {
      case GST_MESSAGE_EOS:
        ok = true;
        break;
      case GST_MESSAGE_ERROR: {
        GError* gerror = nullptr;
        gst_message_parse_error(message, &gerror, nullptr);
        error = gerror ? gerror->message : "unknown error";
        g_clear_error(&gerror);
        break;
      }
      default:
        return GST_BUS_DROP;
    }
    NoticeSound* owner = self->owner;
    const uint64_t generation = self->generation;
    QMetaObject::invokeMethod(
        owner->m_context.get(),
        [owner, generation, ok, error] { owner->OnEnd(generation, ok, error); },
        Qt::QueuedConnection);
    return GST_BUS_DROP;
  }

  ~Pipeline() {
    if (!element) return;
    // Stopping joins the streaming threads, so no bus message comes after this.
    gst_element_set_state(element.get(), GST_STATE_NULL);
    GstBus* bus = gst_element_get_bus(element.get());
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
  }
};

NoticeSound::NoticeSound(QByteArray wav, std::string sink, FinishedSink finished)
    : m_wav(std::move(wav)), m_sink(std::move(sink)), m_finished(std::move(finished)) {}

NoticeSound::~NoticeSound() {
  // The playing stops (and its threads are joined) before the context its calls go to.
  m_pipeline.reset();
}

QByteArray NoticeSound::BuiltinWave() {
  QFile file(QStringLiteral(":/builtin/sound/237.wav"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void NoticeSound::Play() {
  m_pipeline.reset();
  const uint64_t generation = ++m_generation;
  auto fail = [this, generation](const std::string& error) {
    QMetaObject::invokeMethod(
        m_context.get(), [this, generation, error] { OnEnd(generation, false, error); },
        Qt::QueuedConnection);
  };
  if (m_wav.isEmpty()) return fail("no sound");
  MediaPipeline::EnsureFramework();
  const std::string description =
      "appsrc name=src caps=audio/x-wav ! wavparse ! audioconvert ! audioresample ! " + m_sink;
  GError* gerror = nullptr;
  GstElement* element = gst_parse_launch(description.c_str(), &gerror);
  if (gerror) {
    const std::string error = gerror->message;
    g_clear_error(&gerror);
    if (element) gst_object_unref(element);
    return fail(error);
  }
  auto pipeline = std::make_unique<Pipeline>();
  pipeline->element.reset(GST_ELEMENT(gst_object_ref_sink(element)));
  pipeline->owner = this;
  pipeline->generation = generation;
  GstBus* bus = gst_element_get_bus(element);
  gst_bus_set_sync_handler(bus, &Pipeline::OnBus, pipeline.get(), nullptr);
  gst_object_unref(bus);

  // The whole file goes in as one buffer, then the end of the stream.
  GstElement* source = gst_bin_get_by_name(GST_BIN(element), "src");
  GstBuffer* buffer = gst_buffer_new_memdup(m_wav.constData(), static_cast<gsize>(m_wav.size()));
  GstFlowReturn flow = GST_FLOW_OK;
  g_signal_emit_by_name(source, "push-buffer", buffer, &flow);
  gst_buffer_unref(buffer);
  g_signal_emit_by_name(source, "end-of-stream", &flow);
  gst_object_unref(source);

  m_pipeline = std::move(pipeline);
  if (gst_element_set_state(element, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    m_pipeline.reset();
    fail("the sound output did not start");
  }
}

void NoticeSound::OnEnd(uint64_t generation, bool ok, const std::string& error) {
  if (generation != m_generation) return;
  m_pipeline.reset();
  if (m_finished) m_finished(ok, error);
}

}  // namespace player
