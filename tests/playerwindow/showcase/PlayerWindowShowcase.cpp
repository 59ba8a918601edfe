// The player window on a plain screen, to look at its layouts:
//
//   player_window_showcase --layout 0|1|2 [--screenshot FILE]
//
// It logs on as "demo", plays the stored channel of the broadcaster file ($TIVEL_BROADCASTER)
// and, with --screenshot, saves the screen around the window once the stream plays and its
// position shows (at the latest after ten seconds), then exits. take-screenshots.sh runs it
// under Xvfb against the studio.
#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "../FakePlayerHost.h"
#include "PlayerDialog.h"
#include "WebEngineStart.h"

namespace {

class Backdrop : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(64, 72, 92));
    g.setColorAt(1, QColor(38, 42, 56));
    p.fillRect(rect(), g);
  }
};

}  // namespace

int main(int argc, char** argv) {
  web::PrepareWebEngine();
  QApplication app(argc, argv);
  int layout = 1;
  QString screenshot;
  for (int i = 1; i + 1 < argc; ++i) {
    if (QString(argv[i]) == "--layout") layout = QString(argv[i + 1]).toInt();
    if (QString(argv[i]) == "--screenshot") screenshot = argv[i + 1];
  }

  Backdrop backdrop;
  backdrop.setWindowFlags(Qt::FramelessWindowHint);
  backdrop.setGeometry(0, 0, 320, 420);
  backdrop.show();

  FakePlayerHost host{BroadcasterHosts()};
  host.config.UserId = "demo";
  host.config.MemberText1 = "demo";
  host.config.MemberText2 = "demo";
  host.config.ShowType = static_cast<int16_t>(layout == 0 ? 0 : 1);
  host.config.SelChannel = 1;
  host.config.Volume = 60;
  host.config.Playercx = 40;
  host.config.Playercy = 40;

  PlayerDialog dialog(host);
  if (!dialog.StartPlayer()) return 1;
  if (layout == 2) dialog.PostCommand(player_ids::kUnfold);
  dialog.ShowPlayer();

  QElapsedTimer clock;
  clock.start();
  QTimer poll;
  if (!screenshot.isEmpty()) {
    QObject::connect(&poll, &QTimer::timeout, [&] {
      const bool playing = dialog.LastPlayState() == 3 && !dialog.PositionText().empty();
      if (!playing && clock.elapsed() < 10000) return;
      poll.stop();
      const QRect around = dialog.frameGeometry().adjusted(-20, -20, 20, 20);
      QGuiApplication::primaryScreen()
          ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
          .save(screenshot);
      app.quit();
    });
    poll.start(100);
  }
  return app.exec();
}
