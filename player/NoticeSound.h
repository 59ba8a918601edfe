#pragma once

#include <QByteArray>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

namespace player {

// Plays a short WAV held in memory (the notice window's sound) through the media framework,
// so it reaches the same sound server as the radio. Asynchronous: Play returns at once; a new
// Play replaces a sound still playing. UI thread only.
class NoticeSound {
 public:
  // The sound ended: `ok` when it played to its end, else `error` says why.
  using FinishedSink = std::function<void(bool ok, const std::string& error)>;

  // `wav` is the whole file. `sink` replaces the desktop's output (a test gives "fakesink").
  explicit NoticeSound(QByteArray wav, std::string sink = "autoaudiosink",
                       FinishedSink finished = {});
  ~NoticeSound();
  NoticeSound(const NoticeSound&) = delete;
  NoticeSound& operator=(const NoticeSound&) = delete;

  // The built-in notice sound (":/builtin/sound/237.wav"); empty when the resource is missing.
  static QByteArray BuiltinWave();

  void Play();
  bool Playing() const { return m_pipeline != nullptr; }

 private:
  struct Pipeline;
  void OnEnd(uint64_t generation, bool ok, const std::string& error);

  QByteArray m_wav;
  std::string m_sink;
  FinishedSink m_finished;
  // Queued calls from the framework's threads land here; gone with the sound, they are dropped.
  std::unique_ptr<QObject> m_context = std::make_unique<QObject>();
  std::unique_ptr<Pipeline> m_pipeline;
  uint64_t m_generation = 0;
};

}  // namespace player
