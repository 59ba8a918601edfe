// Shows the log-on window with the built-in skin and, with --screenshot <file>, saves what
// the screen shows of it and ends.
#include <QApplication>
#include <QLineEdit>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include "BroadcasterHosts.h"
#include "LoginDlg.h"
#include "PlayerConfig.h"
#include "SkinDescription.h"

// --screenshot is only honoured when a file name follows it, because the loop stops one argument
// early.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QString screenshot;
  for (int i = 1; i + 1 < argc; ++i)
    if (QString(argv[i]) == "--screenshot") screenshot = argv[i + 1];

  skin::SkinDescription skin;
  skin.LoadSkin("");
  CPlayerConfig cfg;
  cfg.Sn.clear();
  BroadcasterHosts hosts;
  CLoginDlg dlg(cfg, skin, hosts);
  if (!screenshot.isEmpty()) {
    // The timers capture dlg and screenshot by reference; this only works because DoModal blocks
    // until the dialog closes. After 800 ms the fields are filled; 400 ms later the frame, widened
    // by 12 pixels on each side, is grabbed, and the dialog is cancelled, which ends DoModal.
    QTimer::singleShot(800, &dlg, [&] {
      dlg.IdEdit()->setText("demo");
      dlg.PasswordEdit()->setText("demo");
      QTimer::singleShot(400, &dlg, [&] {
        const QRect area = dlg.frameGeometry().adjusted(-12, -12, 12, 12);
        QScreen* screen = dlg.screen();
        const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
        shot.save(screenshot);
        dlg.PostCommand(CLoginDlg::kIdCancel);
      });
    });
  }
  dlg.DoModal(1, nullptr, 0, 0);
  return 0;
}
