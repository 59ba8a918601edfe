#pragma once

#include <QApplication>

// The one application object of the test program; tests that need an event loop call it.
inline QApplication& PlatformTestApp() {
  static int argc = 1;
  static char name[] = "platform_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}
