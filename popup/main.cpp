#include <QApplication>

#include "VelumoDlg.h"
#include "WebEngineStart.h"

// The ending popup: shows the broadcaster's closing page and ends when its window closes.
// It takes no arguments; several may run at once.
int main(int argc, char** argv) {
  web::PrepareWebEngine();
  QApplication app(argc, argv);
  // The shared web profile keeps its folders under this name, apart from the player's.
  QApplication::setApplicationName(QStringLiteral("velumo"));
  popup::VelumoDlg window;
  QObject::connect(&window, &popup::VelumoDlg::Closed, &app, &QCoreApplication::quit,
                   Qt::QueuedConnection);
  window.Open();
  return QApplication::exec();
}
