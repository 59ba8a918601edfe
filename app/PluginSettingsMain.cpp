// plugin-settings: lists the media player's DSP plug-ins and opens their settings pages, as
// the media player's plug-in options do.
#include <QApplication>

#include "PluginSettingsDlg.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("plugin-settings"));
  PluginSettingsDlg dialog;
  dialog.show();
  return app.exec();
}
