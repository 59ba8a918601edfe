/*
 * Runs a private PulseAudio server and a parec recorder as child processes for the test program,
 * and counts GLib warnings. Shared() creates one instance and starts it; StopShared() ends its
 * processes. Start() works in a fixed order: it makes an owner-only folder, launches the server
 * with a null sink and a unix socket, polls pactl until the server answers, makes the sink the
 * default, starts parec on the sink's monitor writing a raw file, then points this process at the
 * socket. RecordedSeconds() and RecordedSince() read that growing raw file.
 */
#include "SoundServer.h"

#include <QProcessEnvironment>

#include <glib.h>

#include <atomic>
#include <cstdlib>

#include "PlayerTestSupport.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kSink = "tivel_out";

// Set only after Start() has run, so StopShared() does nothing when Shared() was never called.
SoundServer* g_shared = nullptr;

// Runs pactl against the private server through the given environment. It returns false when pactl
// has not finished within 20 s (it is then killed), crashed, or exited non-zero; Start() uses this
// as its readiness probe.
bool Pactl(const QProcessEnvironment& env, const QStringList& arguments) {
  QProcess pactl;
  pactl.setProcessEnvironment(env);
  pactl.start(QStringLiteral("pactl"), arguments);
  if (!pactl.waitForFinished(20000)) {
    pactl.kill();
    pactl.waitForFinished();
    return false;
  }
  return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

// Written from whichever thread logs; read by the test on the UI thread.
std::atomic<int> g_complaints{0};

// Every GLib message, the old-style ones included, reaches the writer; it counts and prints.
GLogWriterOutput CountComplaint(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer data) {
  // Only warnings and criticals are counted; every other level is just passed on.
  if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) ++g_complaints;
  // Forwarding to the default writer keeps the messages printed.
  return g_log_writer_default(level, fields, count, data);
}

}  // namespace

SoundServer& SoundServer::Shared() {
  // A function-local static runs its initialiser once, even if several threads call Shared(). The
  // result of Start() is not checked here, so callers check Running(). The object is never
  // deleted; StopShared() ends its processes.
  static SoundServer* server = [] {
    auto* created = new SoundServer;
    created->Start();
    g_shared = created;
    return created;
  }();
  return *server;
}

void SoundServer::StopShared() {
  if (g_shared) g_shared->Stop();
}

bool SoundServer::Start() {
  m_dir = TestFolder("sound-server");
  // Leaves only the owner with access to the folder that holds the server's socket, cookie and
  // logs.
  std::filesystem::permissions(m_dir, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  std::filesystem::create_directories(m_dir / "home");
  const QString dir = QString::fromStdString(m_dir.string());
  const QString socket = dir + "/native";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("XDG_RUNTIME_DIR", dir);
  env.insert("HOME", dir + "/home");
  env.insert("PULSE_SERVER", "unix:" + socket);
  env.insert("PULSE_COOKIE", dir + "/cookie");

  m_server = std::make_unique<QProcess>();
  m_server->setProcessEnvironment(env);
  m_server->setStandardOutputFile(dir + "/pulseaudio.log");
  m_server->setStandardErrorFile(dir + "/pulseaudio.log", QIODevice::Append);
  // With -n, only the two modules listed are loaded. auth-anonymous=1 lets clients on the socket
  // connect without the cookie, and --exit-idle-time=-1 keeps the server up while nothing plays.
  m_server->start(
      QStringLiteral("pulseaudio"),
      {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no", "--disable-shm=yes",
       QStringLiteral("--load=module-null-sink sink_name=%1").arg(kSink),
       "--load=module-native-protocol-unix socket=" + socket + " auth-anonymous=1"});
  if (!m_server->waitForStarted(20000)) return false;
  // The socket may not answer at once, so pactl info is retried until it succeeds or 20 s pass.
  if (!WaitUntil([&] { return Pactl(env, {"info"}); }, 20s)) return false;
  if (!Pactl(env, {"set-default-sink", kSink})) return false;

  m_recording = m_dir / "heard.raw";
  m_recorder = std::make_unique<QProcess>();
  m_recorder->setProcessEnvironment(env);
  m_recorder->setStandardOutputFile(QString::fromStdString(m_recording.string()));
  m_recorder->setStandardErrorFile(dir + "/parec.log");
  // The format, channel count and rate given to parec must match kRate and kChannels, because
  // RecordedSeconds() divides the file size by them.
  m_recorder->start(QStringLiteral("parec"),
                    {QStringLiteral("-d"), QStringLiteral("%1.monitor").arg(kSink),
                     "--format=s16le", QStringLiteral("--channels=%1").arg(kChannels),
                     QStringLiteral("--rate=%1").arg(kRate), "--latency-msec=20"});
  if (!m_recorder->waitForStarted(20000)) return false;
  // The media player in this process plays to it with its default output.
  setenv("PULSE_SERVER", qPrintable("unix:" + socket), 1);
  setenv("PULSE_COOKIE", qPrintable(dir + "/cookie"), 1);
  // Silence is recorded too, so the file growing past 0.2 s shows the recorder is capturing.
  return WaitUntil([&] { return RecordedSeconds() > 0.2; }, 20s);
}

void SoundServer::Stop() {
  // The recorder is stopped before the server it records from. Missing or already stopped
  // processes are skipped, so Stop() also works after a Start() that failed partway.
  for (auto* process : {m_recorder.get(), m_server.get()}) {
    if (!process || process->state() == QProcess::NotRunning) continue;
    process->terminate();
    if (!process->waitForFinished(10000)) {
      process->kill();
      process->waitForFinished();
    }
  }
}

double SoundServer::RecordedSeconds() const {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(m_recording, error);
  // The rate is 44100 frames of 4 bytes each, so 88200 bytes give 0.5 s. A missing file reads as
  // 0.
  return error ? 0.0 : double(bytes) / (kRate * kChannels * 2);
}

std::optional<Recording> SoundServer::RecordedSince(double fromS) const {
  auto all = ReadRawPcm(m_recording, kRate, kChannels);
  if (!all) return std::nullopt;
  // Seconds become frames, clamped to the sample count, so a start past the end leaves an empty
  // recording instead of erasing out of range. For example, fromS = 2 drops 88200 samples.
  const auto from = std::min(all->left.size(), static_cast<size_t>(fromS * kRate));
  all->left.erase(all->left.begin(), all->left.begin() + static_cast<std::ptrdiff_t>(from));
  return all;
}

int GLibComplaints() {
  // The writer is installed on the first call only; messages logged before it are not counted.
  static const bool installed = [] {
    g_log_set_writer_func(CountComplaint, nullptr, nullptr);
    return true;
  }();
  (void)installed;
  return g_complaints.load();
}
