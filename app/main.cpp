#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <cstdlib>

#include "MprisLink.h"
#include "QuentaLivePlayer.h"
#include "WebEngineStart.h"

namespace {

// Written by the signal handler, read on the UI thread: the only safe way out of a handler.
int g_signalPipe[2] = {-1, -1};

void OnTerminationSignal(int signalNumber) {
  const char byte = static_cast<char>(signalNumber);
  [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM, SIGINT and SIGHUP run the same orderly exit as the tray's exit command. The
// handlers go in first thing, so a signal that arrives during start-up waits in the pipe
// until the hidden window can take it.
bool CatchTerminationSignals() {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) return false;
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaction(sig, &action, nullptr);
  return true;
}

void RouteTerminationSignals(CHideMainFrame* frame) {
  if (g_signalPipe[0] < 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, frame);
  QObject::connect(notifier, &QSocketNotifier::activated, frame, [frame] {
    char byte;
    [[maybe_unused]] ssize_t n = ::read(g_signalPipe[0], &byte, 1);
    frame->PostCommand(CHideMainFrame::kCmdExit);
  });
}

}  // namespace

int main(int argc, char** argv) {
  CatchTerminationSignals();
  web::PrepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("tivel"));
  // Wayland shells match windows to the menu entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("tivel"));
  // The player lives in the tray; closing its windows never ends it.
  QApplication::setQuitOnLastWindowClosed(false);

  std::vector<std::string> arguments(argv, argv + argc);
  CQuentaLivePlayer player;
  // Declared after the player, so it goes before the main window it follows.
  std::unique_ptr<MprisLink> mediaControls;
  player.onMainWindowBuilt = [&app, &mediaControls](CHideMainFrame* frame) {
    RouteTerminationSignals(frame);
    mediaControls = std::make_unique<MprisLink>(*frame);
    // The desktop session ending saves the settings like the exit command.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, frame, [frame](QSessionManager&) {
      frame->SendMessage(platform::kWmCommand, CHideMainFrame::kCmdExit);
    });
  };
  if (!player.InitInstance(arguments)) return 0;
  return QApplication::exec();
}
