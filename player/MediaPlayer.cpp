#include "MediaPlayer.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "DspHost.h"
#include "MediaPipeline.h"
#include "PluginEnrolment.h"
#include "ScriptTitle.h"
#include "StreamAddress.h"

namespace player {

namespace {

constexpr const char* kAudioSinkVariable = "TIVEL_AUDIO_SINK";

// The volume scale is perceptual: the cube of the slider's fraction, as desktop mixers do.
double LinearGain(int32_t volume) {
  double fraction = std::clamp(volume, 0, 100) / 100.0;
  return fraction * fraction * fraction;
}

std::string FormatPosition(int64_t ms) {
  int64_t seconds = ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
  return text;
}

// The DSP plug-in that runs in the audio path: the first enrolled one (lowest priority
// number) that the listener left enabled.
std::optional<component::Guid> EnabledDspPlugin() {
  for (const component::EnrolledDspPlugin& plugin : component::ReadEnrolledDspPlugins()) {
    if (plugin.enabled) return plugin.clsid;
  }
  return std::nullopt;
}

// The stream an address names, without the query (which carries a token that changes).
std::string StreamOf(std::string_view address) {
  return std::string{address.substr(0, address.find('?'))};
}

std::string Quoted(std::string_view phrase, std::string_view address) {
  std::string text{phrase};
  text += ": '";
  text += address;
  text += '\'';
  return text;
}

}  // namespace

// ---- members of the embedded control ------------------------------------------------------

void MediaPlayer::Controls::play() {
  m_player.Play();
}
void MediaPlayer::Controls::stop() {
  m_player.Stop();
}

std::string MediaPlayer::Controls::currentPositionString() const {
  if (!m_player.m_pipeline || !m_player.m_started) return {};
  auto position = m_player.m_pipeline->PositionMs();
  return position ? FormatPosition(*position) : std::string{};
}

int32_t MediaPlayer::Settings::volume() const {
  return m_player.m_volume;
}

void MediaPlayer::Settings::setVolume(int32_t volume) {
  m_player.m_volume = std::clamp(volume, 0, 100);
  m_player.ApplyVolume();
}

bool MediaPlayer::Settings::mute() const {
  return m_player.m_mute;
}

void MediaPlayer::Settings::setMute(bool mute) {
  m_player.m_mute = mute;
  m_player.ApplyVolume();
}

int32_t MediaPlayer::ErrorQueue::errorCount() const {
  return static_cast<int32_t>(m_player.m_errors.size());
}

MediaErrorItem MediaPlayer::ErrorQueue::item(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_player.m_errors.size()) return {};
  return m_player.m_errors[static_cast<size_t>(index)];
}

void MediaPlayer::ErrorQueue::clearErrorQueue() {
  m_player.m_errors.clear();
}

// ---- the player ---------------------------------------------------------------------------

MediaPlayer::MediaPlayer(MediaPlayerEvents* events)
    : m_events(events), m_context(std::make_unique<QObject>()) {
  MediaPipeline::EnsureFramework();
  m_stallTimer = new QTimer(m_context.get());
  m_stallTimer->setInterval(1000);
  QObject::connect(m_stallTimer, &QTimer::timeout, m_context.get(), [this] { CheckForStall(); });
}

MediaPlayer::~MediaPlayer() {
  // The pipeline goes first: once it is down no thread can post to the context any more.
  m_pipeline.reset();
  m_context.reset();
}

component::ComPtr<component::IUnknown> MediaPlayer::dspPluginObject() const {
  return m_pipeline ? m_pipeline->DspObject() : nullptr;
}

std::string MediaPlayer::versionInfo() const {
  return MediaPipeline::FrameworkVersion();
}

void MediaPlayer::setURL(std::string_view url) {
  TearDown();
  m_url = url;
  SetState(PlayState::Ready, "Ready");
  if (m_autoStart) Play();
}

void MediaPlayer::Play() {
  if (m_pipeline || m_url.empty()) return;
  ++m_generation;
  m_started = false;
  m_lastTitle.clear();
  m_address = PlayableAddress(m_url);
  SetState(PlayState::Transitioning, Quoted("Connecting", m_address));

  PipelineOptions options;
  options.address = m_address;
  if (const char* sink = std::getenv(kAudioSinkVariable)) options.audioSink = sink;
  options.volume = LinearGain(m_volume);
  options.mute = m_mute;
  if (auto clsid = EnabledDspPlugin()) {
    options.makeDspHost = [clsid = *clsid] { return MakeDspHost(clsid); };
  }

  // Events may come from any thread; they reach the UI thread as queued calls on the
  // context, tagged with the pipeline's generation.
  QObject* context = m_context.get();
  uint64_t generation = m_generation;
  auto sink = [this, context, generation](PipelineEvent event) {
    QMetaObject::invokeMethod(
        context,
        [this, generation, event = std::move(event)] { OnPipelineEvent(generation, event); },
        Qt::QueuedConnection);
  };
  PipelineEvent failure;
  m_pipeline = MediaPipeline::Start(options, std::move(sink), failure);
  if (!m_pipeline) {
    Fail(failure.error, failure.text);
    return;
  }
  m_stallWatch = StallWatch{};
  m_pipelineStart = std::chrono::steady_clock::now();
  m_stallTimer->start();
}

void MediaPlayer::Stop() {
  if (!m_pipeline) return;
  TearDown();
  SetState(PlayState::Stopped, "Stopped");
}

void MediaPlayer::TearDown() {
  ++m_generation;
  if (m_stallTimer) m_stallTimer->stop();
  m_pipeline.reset();
  m_started = false;
}

void MediaPlayer::Fail(MediaErrorKind kind, const std::string& detail) {
  TearDown();
  m_failureDetail = detail;
  const MediaErrorInfo& info = MediaErrorFor(kind);
  if (m_errors.size() >= kMaxQueuedErrors) m_errors.pop_front();
  m_errors.push_back({info.code, info.description});
  SetState(PlayState::Stopped, Quoted(info.statusText, m_address));
  Raise([](MediaPlayerEvents& events) { events.Error(); });
}

void MediaPlayer::SetState(PlayState state, std::string status) {
  m_status = std::move(status);
  if (state == m_state) return;
  m_state = state;
  Raise(
      [state](MediaPlayerEvents& events) { events.PlayStateChange(static_cast<int32_t>(state)); });
}

void MediaPlayer::Raise(std::function<void(MediaPlayerEvents&)> event) {
  QMetaObject::invokeMethod(
      m_context.get(),
      [this, event = std::move(event)] {
        if (m_events) event(*m_events);
      },
      Qt::QueuedConnection);
}

void MediaPlayer::ApplyVolume() {
  if (m_pipeline) m_pipeline->SetVolume(LinearGain(m_volume), m_mute);
}

void MediaPlayer::CheckForStall() {
  if (!m_pipeline) return;
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - m_pipelineStart);
  if (m_stallWatch.Stalled(elapsed.count(), m_pipeline->AudioReceivedMs())) {
    Fail(MediaErrorKind::TimedOut, "no audio reaches the output");
  }
}

void MediaPlayer::OnPipelineEvent(uint64_t generation, const PipelineEvent& event) {
  if (generation != m_generation || !m_pipeline) return;
  switch (event.kind) {
    case PipelineEvent::Kind::Playing:
      if (!m_started) {
        m_started = true;
        SetState(PlayState::Playing, "Playing");
      }
      break;
    case PipelineEvent::Kind::Buffering:
      // A live radio is never paused for buffering: the framework's level swings right after
      // the start although data flows. Only before the first audio does it show.
      if (!m_started && event.percent < 100) SetState(PlayState::Buffering, "Buffering");
      break;
    case PipelineEvent::Kind::Title: {
      // The title arrives again with every tag update of the stream; only a change counts.
      if (event.text == m_lastTitle) break;
      const bool firstTitle = m_lastTitle.empty();
      m_lastTitle = event.text;
      if (auto command = ParseScriptTitle(event.text)) {
        // A listener that connects is given the title that is current, which may be a
        // command this player already raised before it reconnected (a retry, a replay):
        // that one is not raised twice.
        std::string& lastCommand = m_lastCommandTitles[StreamOf(m_address)];
        const bool repeated = firstTitle && lastCommand == event.text;
        lastCommand = event.text;
        if (repeated) break;
        Raise([type = command->type, param = command->param](MediaPlayerEvents& events) {
          events.ScriptCommand(type, param);
        });
      } else {
        m_nowPlayingTitle = event.text;
      }
      break;
    }
    case PipelineEvent::Kind::EndOfStream:
      Fail(MediaErrorKind::StreamEnded, "end of stream");
      break;
    case PipelineEvent::Kind::Failure:
      Fail(event.error, event.text);
      break;
  }
}

}  // namespace player
