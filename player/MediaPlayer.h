#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "MediaErrors.h"
#include "StallWatch.h"
#include "Unknown.h"

class QObject;
class QTimer;

namespace player {

class MediaPipeline;
struct PipelineEvent;

// Play states with the media player's usual numbering.
enum class PlayState : int32_t {
  Undefined = 0,
  Stopped = 1,
  Paused = 2,
  Playing = 3,
  ScanForward = 4,
  ScanReverse = 5,
  Buffering = 6,
  Waiting = 7,
  MediaEnded = 8,
  Transitioning = 9,
  Ready = 10,
  Reconnecting = 11,
};

// Dispatch ids of the events, as the player window's event table names them.
inline constexpr int32_t kDispidPlayStateChange = 5101;
inline constexpr int32_t kDispidScriptCommand = 5301;
inline constexpr int32_t kDispidError = 5501;

// The receiver of the media player's events. Every event arrives on the UI thread from the
// event loop, never from inside a call into the player, so a handler may call back into it
// (stop, play, read the error queue, even set a new URL). A handler must not destroy the
// player itself; post that for later.
class MediaPlayerEvents {
 public:
  virtual ~MediaPlayerEvents() = default;
  virtual void PlayStateChange(int32_t newState) = 0;
  virtual void ScriptCommand(const std::string& type, const std::string& param) = 0;
  virtual void Error() = 0;
};

struct MediaErrorItem {
  int32_t errorCode = 0;
  std::string errorDescription;
};

// The media player the player window embeds (control 1002): plays one live stream address
// through GStreamer and offers the members and events the window uses. Create, use and
// destroy it on the UI thread, with a Qt application object alive.
//
// Stream titles of the form "SCRIPT <type> <percent-encoded param>" become ScriptCommand
// events at the moment their audio is played; other titles are kept as nowPlayingTitle().
// A live stream that ends or breaks is an error (queued, then the Error event), never a
// normal end; so is one that stops delivering audio without a word (TimedOut), so the
// listener is either hearing it or told. $TIVEL_AUDIO_SINK, read at each play, replaces the audio
// output with that GStreamer description. A DSP plug-in enrolled and enabled in the registry store
// runs in the audio path (read at each play).
class MediaPlayer {
 public:
  class Controls {
   public:
    void play();
    void stop();
    // "mm:ss" of the time played since the stream started; empty until audio runs.
    std::string currentPositionString() const;

   private:
    friend class MediaPlayer;
    explicit Controls(MediaPlayer& player) : m_player(player) {}
    MediaPlayer& m_player;
  };

  class Settings {
   public:
    int32_t volume() const;
    void setVolume(int32_t volume);  // 0..100, clamped
    bool mute() const;
    void setMute(bool mute);

   private:
    friend class MediaPlayer;
    explicit Settings(MediaPlayer& player) : m_player(player) {}
    MediaPlayer& m_player;
  };

  class ErrorQueue {
   public:
    int32_t errorCount() const;
    // Items from 0 (the oldest); an index out of range gives an empty item.
    MediaErrorItem item(int32_t index) const;
    void clearErrorQueue();

   private:
    friend class MediaPlayer;
    explicit ErrorQueue(MediaPlayer& player) : m_player(player) {}
    MediaPlayer& m_player;
  };

  explicit MediaPlayer(MediaPlayerEvents* events = nullptr);
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  void SetEvents(MediaPlayerEvents* events) { m_events = events; }

  // The initial properties of the embedded control.
  std::string uiMode() const { return "invisible"; }
  bool autoStart() const { return m_autoStart; }
  void setAutoStart(bool autoStart) { m_autoStart = autoStart; }
  int32_t playCount() const { return 1; }
  bool invokeURLs() const { return false; }
  bool enableContextMenu() const { return false; }
  bool enableErrorDialogs() const { return false; }

  const std::string& URL() const { return m_url; }
  // Selects the stream; stops the current one. Nothing plays until controls().play()
  // unless autoStart is set.
  void setURL(std::string_view url);

  Controls controls() { return Controls{*this}; }
  Settings settings() { return Settings{*this}; }
  ErrorQueue Error() { return ErrorQueue{*this}; }

  // One line: a phrase, optionally ": " and a quoted address ("Connecting: 'http://…'").
  const std::string& status() const { return m_status; }
  // The media engine's own words for the last failure, for the log.
  const std::string& failureDetail() const { return m_failureDetail; }
  // The media framework's version, "1.22.0.0".
  std::string versionInfo() const;

  PlayState playState() const { return m_state; }
  // The DSP plug-in object in the audio path while a stream plays through it, or null: the
  // object its settings page must work on so that a change reaches what is heard.
  component::ComPtr<component::IUnknown> dspPluginObject() const;
  // The last stream title that was not a script command.
  const std::string& nowPlayingTitle() const { return m_nowPlayingTitle; }

  // At most this many errors are kept; the oldest go first.
  static constexpr size_t kMaxQueuedErrors = 64;

 private:
  void Play();
  void Stop();
  void TearDown();
  void Fail(MediaErrorKind kind, const std::string& detail);
  void SetState(PlayState state, std::string status);
  void OnPipelineEvent(uint64_t generation, const PipelineEvent& event);
  void Raise(std::function<void(MediaPlayerEvents&)> event);
  void ApplyVolume();
  void CheckForStall();

  MediaPlayerEvents* m_events;
  // Receives the queued calls on the UI thread; deleting it drops those still pending.
  std::unique_ptr<QObject> m_context;

  std::string m_url;
  std::string m_address;  // what is being played (after the rollover)
  bool m_autoStart = false;
  int32_t m_volume = 50;
  bool m_mute = false;

  std::unique_ptr<MediaPipeline> m_pipeline;
  // While a pipeline exists, checks once a second that audio still reaches the output.
  QTimer* m_stallTimer = nullptr;  // owned by m_context
  StallWatch m_stallWatch;
  std::chrono::steady_clock::time_point m_pipelineStart;
  // Bumped whenever a pipeline is built or taken down; events of older ones are dropped.
  uint64_t m_generation = 0;
  bool m_started = false;  // audio ran in the current pipeline
  std::string m_lastTitle;
  // The last command title raised per stream, across reconnections.
  std::map<std::string, std::string> m_lastCommandTitles;

  PlayState m_state = PlayState::Undefined;
  std::string m_status;
  std::string m_failureDetail;
  std::string m_nowPlayingTitle;
  std::deque<MediaErrorItem> m_errors;
};

}  // namespace player
