/*
 * Shared test helpers. A global gtest environment creates the QCoreApplication before any test and
 * stops the shared studio and sound server when the program ends. WaitUntil polls a condition
 * while pumping Qt events, so EventLog callbacks delivered through the event loop are recorded
 * during the wait. The sink helpers build GStreamer descriptions that record the player's audio to
 * files.
 */
#include "PlayerTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <algorithm>
#include <cstdlib>

#include "SoundServer.h"
#include "StudioChannels.h"

namespace {

// The player needs a Qt application on its thread; the studio's channels and the sound server
// are stopped when the test program ends.
class PlayerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // These are static because QCoreApplication keeps a reference to argc and needs argv to
    // outlive it.
    static int argc = 1;
    static char name[] = "player_tests";
    static char* argv[] = {name, nullptr};
    // An existing application is reused rather than creating a second one.
    if (!QCoreApplication::instance()) m_app = new QCoreApplication(argc, argv);
    GLibComplaints();  // counts from the start
  }
  void TearDown() override {
    StudioChannels::StopShared();
    SoundServer::StopShared();
  }

 private:
  QCoreApplication* m_app = nullptr;
};

// Registering during static initialisation makes gtest run the environment around every test.
// gtest takes ownership of it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new PlayerEnvironment);

}  // namespace

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  QDeadlineTimer deadline(timeout.count(), Qt::PreciseTimer);
  while (!condition()) {
    // A last check after the deadline lets a condition that became true right at the end still
    // count.
    if (deadline.hasExpired()) return condition();
    // Each wait ends at the next event, after at most 50 ms, or at the deadline, so conditions
    // that change without an event are still rechecked.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents,
                                    int(std::min<qint64>(50, deadline.remainingTime())));
  }
  return true;
}

// states and stateTimes grow together, so TimeOf can use the same index in both.
void EventLog::PlayStateChange(int32_t newState) {
  states.push_back(newState);
  stateTimes.push_back(WallSeconds());
  if (onState) onState(newState);
}

void EventLog::ScriptCommand(const std::string& type, const std::string& param) {
  commands.push_back({type, param});
}

bool EventLog::WaitForState(player::PlayState state, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Saw(state); }, timeout);
}

bool EventLog::Saw(player::PlayState state) const {
  return std::find(states.begin(), states.end(), int32_t(state)) != states.end();
}

double EventLog::TimeOf(player::PlayState state) const {
  auto it = std::find(states.begin(), states.end(), int32_t(state));
  // Gives 0.0 when the state was never seen.
  return it == states.end() ? 0.0 : stateTimes[size_t(it - states.begin())];
}

std::string RecordingSink(const std::filesystem::path& wav) {
  // The tee's synced fakesink branch paces the pipeline at real time. The other branch writes
  // 16-bit stereo WAV.
  return "tee name=t ! queue ! fakesink sync=true t. ! queue ! audioconvert ! "
         "audio/x-raw,format=S16LE,channels=2 ! wavenc ! filesink location=\"" +
         wav.string() + "\"";
}

std::string PacedRawSink(const std::filesystem::path& raw) {
  return "audioconvert ! audioresample ! audio/x-raw,format=S16LE,channels=2,rate=44100 ! "
         "filesink sync=true buffer-mode=unbuffered location=\"" +
         raw.string() + "\"";
}

std::filesystem::path TestFolder(const std::string& name) {
  const char* home = std::getenv("HOME");
  auto folder = std::filesystem::path(home ? home : "/tmp") / "tests" / name;
  // Earlier contents are removed, so each call returns an empty folder.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

double WallSeconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

bool WaitForRecorded(const std::filesystem::path& wav, double seconds,
                     std::chrono::milliseconds timeout) {
  // Counts 44100 Hz × 2 channels × 2 bytes = 176400 bytes a second, plus the 44-byte WAV header.
  // For example, 1.5 s needs 264644 bytes.
  const auto bytes = static_cast<std::uintmax_t>(seconds * 44100 * 4) + 44;
  return WaitUntil(
      [&] {
        std::error_code error;
        // A file that does not exist yet sets the error, and the wait goes on.
        return std::filesystem::file_size(wav, error) >= bytes && !error;
      },
      timeout);
}
