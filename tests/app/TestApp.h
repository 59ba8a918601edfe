#pragma once

#include <QApplication>

// The one application object of the test program; tests that need widgets call it first.
inline QApplication& TestApp() {
  static int argc = 1;
  static char name[] = "app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}
