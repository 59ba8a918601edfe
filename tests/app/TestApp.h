#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "WebEngineStart.h"

// The one application object of the test program; tests that need widgets call it first.
// The player window opens web pages, so the web engine is prepared before the application
// exists, and the application goes when the tests end, before static destruction: the web
// engine cannot be torn down that late.
inline QApplication& TestApp() {
  static std::unique_ptr<QApplication> app;
  if (!app) {
    struct Teardown : ::testing::Environment {
      void TearDown() override { app.reset(); }
    };
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    web::PrepareWebEngine();
    app = std::make_unique<QApplication>(argc, argv);
    ::testing::AddGlobalTestEnvironment(new Teardown);
  }
  return *app;
}
