// How the log-on waits on the network, against the local studio. Prints two figures:
//
// 1. The longest time the UI thread went without serving events during an automatic log-on
//    while "/player/CheckID_Log.asp" is switched to `silent` (no answer until the 30 s
//    time-out) and to `slow` (64-byte pieces every 0.5 s), and during a slow answer of several
//    blocks. A 1 ms precise timer runs throughout; the longest gap between two of its ticks is
//    the longest stall. It should stay below 100 ms.
//    Then, for every fault mode of the studio's switches (`silent`, `slow`, `truncated`,
//    `garbage`, `empty`, `error`), the same figure for each web request a failing service
//    would hold: the log-on check (what the listener is told is printed too), the schedule's
//    longest answer, the last now-playing commands and a story post waiting for its answer.
// 2. Unless --no-pss: the proportional set size of the real `tivel` and every process it
//    started, once it logged on by itself and plays a channel, before any page is shown.
//
// Runs in a private temporary folder (settings, state, runtime, cache, the studio) that is
// removed at the end; the studio is stopped and `tivel` ended with SIGTERM.
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BroadcasterHosts.h"
#include "ComputerKey.h"
#include "FetchWebText.h"
#include "LoginDlg.h"
#include "LoginScramble.h"
#include "MessageBox.h"
#include "PlayerConfig.h"
#include "SkinDescription.h"
#include "WebRequestBrowser.h"

namespace fs = std::filesystem;

namespace {

constexpr char kLogPath[] = "/player/CheckID_Log.asp";
constexpr char kCheckPath[] = "/player/CheckID.asp";
constexpr const char* kFaultModes[] = {"silent", "slow", "truncated", "garbage", "empty", "error"};

fs::path ProgramFolder() {
  return fs::read_symlink("/proc/self/exe").parent_path();
}

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The studio's command line tool; false when it failed.
bool Studio(const QStringList& args) {
  QProcess studio;
  studio.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  studio.start(QStringLiteral("python3"),
               QStringList{QStringLiteral(TIVEL_SOURCE_DIR "/tools/studio/studio")} + args);
  return studio.waitForFinished(120'000) && studio.exitStatus() == QProcess::NormalExit &&
         studio.exitCode() == 0;
}

// The private folders of this run, also given to `tivel`.
struct Sandbox {
  fs::path root;
  fs::path Studio() const { return root / "studio"; }
  fs::path Config() const { return root / "config"; }

  std::map<std::string, std::string> Environment() const {
    return {{"TIVEL_CONFIG_DIR", Config().string()},
            {"TIVEL_BROADCASTER", (Studio() / "broadcaster.ini").string()},
            {"HOME", (root / "home").string()},
            {"XDG_CONFIG_HOME", (root / "xdg-config").string()},
            {"XDG_STATE_HOME", (root / "state").string()},
            {"XDG_CACHE_HOME", (root / "cache").string()},
            {"XDG_DATA_HOME", (root / "data").string()},
            {"XDG_RUNTIME_DIR", (root / "run").string()},
            {"QT_QPA_PLATFORM", "offscreen"},
            {"TIVEL_AUDIO_SINK", "fakesink sync=true"},
            {"no_proxy", "127.0.0.1,localhost"}};
  }
};

// Saved credentials of the studio's demo account, so that the log-on runs by itself.
void SaveDemoLogOn(CPlayerConfig& cfg) {
  const std::string key = ComputerKey(cfg.PortableId);
  cfg.Id = ScrambleText("demo", key);
  cfg.Pw = ScrambleText("demo", key);
  cfg.Sn = ScrambleText(kScrambleCheckText, key);
  cfg.Save = 1;
}

bool Switch(const Sandbox& box, const char* path, const char* mode) {
  return Studio({"switch", "--dir", QString::fromStdString(box.Studio().string()), path, mode});
}

// Runs `work` on the UI thread with a 1 ms precise timer beside it; the longest gap between
// two ticks (the longest time without serving events) and the whole time, in ns.
struct Stall {
  qint64 longestNs = 0;
  qint64 totalNs = 0;
};
Stall MeasureStall(const std::function<void()>& work) {
  QElapsedTimer clock;
  qint64 lastTick = 0;
  Stall stall;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    stall.longestNs = std::max(stall.longestNs, now - lastTick);
    lastTick = now;
  });
  clock.start();
  ticker.start(1);
  work();
  stall.totalNs = clock.nsecsElapsed();
  stall.longestNs = std::max(stall.longestNs, stall.totalNs - lastTick);
  return stall;
}

// One automatic log-on with the log request switched to `mode`; prints its longest stall.
void MeasureLogOn(const Sandbox& box, const char* mode) {
  if (!Switch(box, kLogPath, mode)) {
    std::printf("log-on, %s %s: the studio did not switch\n", kLogPath, mode);
    return;
  }
  CPlayerConfig cfg;
  SaveDemoLogOn(cfg);
  skin::SkinDescription skin;
  skin.LoadSkin("");
  CLoginDlg dlg(cfg, skin, BroadcasterHosts(box.Studio() / "broadcaster.ini"));
  int result = 0;
  const Stall stall = MeasureStall([&] { result = dlg.DoModal(1, nullptr, 1, 0); });
  std::printf("log-on, %s %s: %s in %.1f s, longest stall of the UI thread %.1f ms\n", kLogPath,
              mode, result == 1 && dlg.LoggedIn() ? "logged on" : "failed", stall.totalNs / 1e9,
              stall.longestNs / 1e6);
  std::fflush(stdout);
}

// The log answer is one 64-byte piece, so `slow` ends at once there; a longer slow answer
// shows the waits between pieces and blocks.
void MeasureSlowAnswer(const Sandbox& box) {
  constexpr char kPath[] = "/test/text";
  if (!Switch(box, kPath, "slow")) return;
  const std::string url =
      BroadcasterHosts(box.Studio() / "broadcaster.ini").WebServer() + kPath + "?bytes=1500";
  std::string text;
  long bytes = 0;
  const Stall stall = MeasureStall([&] { bytes = FetchWebText(url, text); });
  std::printf(
      "FetchWebText, %s slow (1500 bytes in 64-byte pieces every 0.5 s): %ld bytes in "
      "%.1f s, longest stall of the UI thread %.1f ms\n",
      kPath, bytes, stall.totalNs / 1e9, stall.longestNs / 1e6);
  Switch(box, kPath, "normal");
  std::fflush(stdout);
}

// One automatic log-on with the check switched. A failed automatic log-on shows the dialog
// and waits for the listener, so a cancel is queued while the check runs (or given once the
// dialog shows, when the check ended between two ticks); a message is recorded instead of
// shown.
std::string LogOnWithCheck(const Sandbox& box) {
  CPlayerConfig cfg;
  SaveDemoLogOn(cfg);
  skin::SkinDescription skin;
  skin.LoadSkin("");
  CLoginDlg dlg(cfg, skin, BroadcasterHosts(box.Studio() / "broadcaster.ini"));
  std::string shown = "no message";
  platform::SetMessageBoxHandler([&](const std::string& text, platform::MessageBoxButtons) {
    shown = "message \"" + text + "\"";
    return platform::MessageBoxResult::Ok;
  });
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [&] {
    if (!dlg.Busy() && !dlg.IsShown()) return;
    dlg.close();
    canceller.stop();
  });
  canceller.start(5);
  const int result = dlg.DoModal(1, nullptr, 1, 0);
  platform::SetMessageBoxHandler({});
  return (result == 1 && dlg.LoggedIn() ? "logged on, " : "failed, ") + shown;
}

std::string Fetched(const std::string& url) {
  std::string text;
  const long bytes = FetchWebText(url, text);
  return std::to_string(bytes) + " bytes";
}

std::string StoryPosted(const std::string& url, int round) {
  WebRequestBrowser post;
  // A body of its own each time: an identical post is never sent twice in a row.
  const std::string body =
      "sKey=bench&sID=x&sPW=y&sPrgID=p&TEXT=story%20" + std::to_string(round) + "&sHUrl=";
  if (!post.Request(url, {}, false, nullptr, body, "KIVO_ORVO", WebRequestBrowser::kControlId))
    return "not sent";
  const std::string text = post.ReadReplyText(60);
  return text.empty() ? "no answer (the box shows the failure)" : "answer read";
}

// Every fault mode on every phase's endpoint; one line each.
void MeasureFaults(const Sandbox& box) {
  const BroadcasterHosts hosts(box.Studio() / "broadcaster.ini");
  struct Phase {
    const char* name;
    const char* path;
    std::function<std::string(int)> run;
  };
  const Phase phases[] = {
      {"log-on check", kCheckPath, [&](int) { return LogOnWithCheck(box); }},
      {"schedule (Vexa, all days)", "/player/schedule.asp",
       [&](int) {
         return Fetched(hosts.WebServer() + "/player/schedule.asp?type=Vexa&ALL=ON&tm=1");
       }},
      {"last commands", "/SomItem.asp",
       [&](int) { return Fetched(hosts.WebServer() + "/SomItem.asp?tm=1"); }},
      {"story post", "/UserNote/RegisterKivoMemoInfo.aspx",
       [&](int round) {
         return StoryPosted(hosts.WebServer() + "/UserNote/RegisterKivoMemoInfo.aspx?tm=1", round);
       }},
  };
  int round = 0;
  for (const Phase& phase : phases) {
    for (const char* mode : kFaultModes) {
      if (!Switch(box, phase.path, mode)) {
        std::printf("%s, %s: the studio did not switch\n", phase.name, mode);
        continue;
      }
      std::string outcome;
      const Stall stall = MeasureStall([&] { outcome = phase.run(++round); });
      std::printf("%-26s %-9s %-52s in %5.1f s, longest stall %5.1f ms\n", phase.name, mode,
                  outcome.c_str(), stall.totalNs / 1e9, stall.longestNs / 1e6);
      std::fflush(stdout);
    }
    Switch(box, phase.path, "normal");
  }
}

struct ProcessInfo {
  int pid;
  int ppid;
  std::string name;
};

std::vector<ProcessInfo> Processes() {
  std::vector<ProcessInfo> list;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string stat = ReadFile(entry.path() / "stat");
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    int ppid = 0;
    rest >> state >> ppid;
    list.push_back({std::atoi(stat.c_str()), ppid, stat.substr(open + 1, close - open - 1)});
  }
  return list;
}

// "Pss:" of /proc/<pid>/smaps_rollup in kB (0 when unreadable).
long PssKb(int pid) {
  std::istringstream rollup(ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup"));
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind("Pss:", 0) == 0) return std::atol(line.c_str() + 4);
  return 0;
}

double PrintTreePss(int root, const char* what) {
  const std::vector<ProcessInfo> all = Processes();
  std::vector<int> tree{root};
  for (size_t i = 0; i < tree.size(); ++i)
    for (const ProcessInfo& p : all)
      if (p.ppid == tree[i]) tree.push_back(p.pid);
  long total = 0;
  for (int pid : tree) {
    std::string name = "?";
    for (const ProcessInfo& p : all)
      if (p.pid == pid) name = p.name;
    const long kb = PssKb(pid);
    total += kb;
    std::printf("  %-16s pid %-7d PSS %7.1f MB\n", name.c_str(), pid, kb / 1024.0);
  }
  std::printf("PSS of tivel and its %zu child process(es) while playing, %s: %.1f MB\n",
              tree.size() - 1, what, total / 1024.0);
  return total / 1024.0;
}

// Whether `pid` holds an open TCP connection to `port` on loopback (its socket inodes against
// the kernel's table), that is, whether it listens to the studio's media server.
bool ConnectedTo(int pid, int port) {
  std::vector<std::string> inodes;
  std::error_code ec;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    const std::string target = fs::read_symlink(fd.path(), ec).string();
    if (target.rfind("socket:[", 0) == 0) inodes.push_back(target.substr(8, target.size() - 9));
  }
  char remote[32];
  std::snprintf(remote, sizeof remote, "0100007F:%04X", port);
  std::istringstream table(ReadFile("/proc/net/tcp"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string slot, local, peer, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> peer >> state >> queues >> timer >> retransmits >> uid >> timeout >>
        inode;
    if (peer == remote && state == "01" &&
        std::find(inodes.begin(), inodes.end(), inode) != inodes.end())
      return true;
  }
  return false;
}

// Whether the studio logged a request for `path`.
bool StudioServed(const Sandbox& box, const std::string& path) {
  return ReadFile((box.Studio() / "requests.log").string()).find("\"path\": \"" + path + "\"") !=
         std::string::npos;
}

// Starts the real program logged on by its saved settings, waits until it listens to the
// studio's media server (and, with `pages`, until the opener page and the side
// advertisement have loaded), and prints the process tree's PSS.
double MeasurePlayingPss(const Sandbox& box, bool pages) {
  Switch(box, kLogPath, "normal");
  {
    CPlayerConfig cfg;
    SaveDemoLogOn(cfg);
    cfg.SaveSettings();
  }
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const auto& [name, value] : box.Environment())
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  if (!pages) env.insert(QStringLiteral("TIVEL_NO_WEB_PAGES"), QStringLiteral("1"));
  const fs::path bin = ProgramFolder();
  // Registered as an install registers them, so the first start finds the time-shift hub.
  for (const char* library : {"libgateway.so", "libspoolax.so"}) {
    QProcess regsvr;
    regsvr.setProcessEnvironment(env);
    regsvr.start(QString::fromStdString((bin / "regsvr").string()),
                 {QStringLiteral("/s"), QString::fromStdString((bin / library).string())});
    regsvr.waitForFinished(30'000);
  }

  QProcess tivel;
  tivel.setProcessEnvironment(env);
  tivel.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  tivel.start(QString::fromStdString((bin / "tivel").string()), {});
  if (!tivel.waitForStarted(10'000)) {
    std::printf("tivel did not start\n");
    return 0;
  }
  const std::string media = BroadcasterHosts(box.Studio() / "broadcaster.ini").MediaServer();
  const int mediaPort = std::atoi(media.substr(media.rfind(':') + 1).c_str());
  const int pid = static_cast<int>(tivel.processId());
  double figure = 0;
  QElapsedTimer waited;
  waited.start();
  while (!ConnectedTo(pid, mediaPort) && waited.elapsed() < 60'000 &&
         tivel.state() == QProcess::Running)
    tivel.waitForFinished(100);
  if (tivel.state() != QProcess::Running || !ConnectedTo(pid, mediaPort)) {
    std::printf("tivel did not start playing within 60 s\n");
  } else {
    while (pages && waited.elapsed() < 60'000 &&
           !(StudioServed(box, "/player/winopener.html") &&
             StudioServed(box, "/player/kivoStarAd.asp")))
      tivel.waitForFinished(100);
    // Let the pipeline and the pages reach their steady state before the figure is read.
    tivel.waitForFinished(5000);
    figure = PrintTreePss(pid, pages ? "opener page and side advertisement loaded"
                                     : "without pages (TIVEL_NO_WEB_PAGES)");
  }
  tivel.terminate();
  if (!tivel.waitForFinished(20'000)) {
    tivel.kill();
    tivel.waitForFinished(5000);
  }
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  bool pss = true;
  bool faults = true;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-pss") {
      pss = false;
    } else if (std::string(argv[i]) == "--no-faults") {
      faults = false;
    } else {
      std::fprintf(stderr, "usage: %s [--no-pss] [--no-faults]\n", argv[0]);
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "tivel-logon-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  Sandbox box{pattern};
  for (const auto& [name, value] : box.Environment()) ::setenv(name.c_str(), value.c_str(), 1);
  for (const char* folder : {"config", "home", "xdg-config", "state", "cache", "data", "run"})
    fs::create_directories(box.root / folder);
  fs::permissions(box.root / "run", fs::perms::owner_all);

  // As the program does, should anything here start the web engine.
  if (::geteuid() == 0) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QStringList start{"start", "--dir", QString::fromStdString(box.Studio().string())};
  if (!pss) start << QStringLiteral("--no-channels");
  fs::create_directories(box.Studio());
  if (Studio(start)) {
    for (const char* mode : {"silent", "slow"}) MeasureLogOn(box, mode);
    MeasureSlowAnswer(box);
    if (faults) MeasureFaults(box);
    if (pss) {
      const double without = MeasurePlayingPss(box, false);
      const double with = MeasurePlayingPss(box, true);
      std::printf(
          "PSS while playing: %.1f MB without pages, %.1f MB with the opener page and "
          "the side advertisement (+%.1f MB)\n",
          without, with, with - without);
    }
  } else {
    std::printf("the studio did not start\n");
  }
  Studio({"stop", "--dir", QString::fromStdString(box.Studio().string())});
  std::error_code ec;
  fs::remove_all(box.root, ec);
  return 0;
}
