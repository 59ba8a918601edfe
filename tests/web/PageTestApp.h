#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "WebEngineStart.h"

// The application of a test program that shows pages. It is made on first use and lives to the
// end of the program's tests, and goes before static destruction: the web engine cannot be
// torn down that late.
class PageTestApp : public ::testing::Environment {
 public:
  void TearDown() override { s_app.reset(); }
  static void Make(const char* programName) {
    if (s_app) return;
    static std::string name = programName;
    static int argc = 1;
    static char* argv[] = {name.data(), nullptr};
    web::PrepareWebEngine();
    s_app = std::make_unique<QApplication>(argc, argv);
  }

 private:
  static inline std::unique_ptr<QApplication> s_app;
};
inline const auto* const g_pageTestApp = ::testing::AddGlobalTestEnvironment(new PageTestApp);

// Serves events until `done` holds; false when it did not within `limit` (generous: the web
// engine starts slowly on a loaded machine).
inline bool WaitFor(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Runs a script in the page's main world and returns its result as text.
inline std::string RunInPage(QWebEnginePage& page, const QString& script) {
  std::string result;
  bool done = false;
  page.runJavaScript(script, [&](const QVariant& value) {
    result = value.toString().toStdString();
    done = true;
  });
  EXPECT_TRUE(WaitFor([&] { return done; }));
  return result;
}
