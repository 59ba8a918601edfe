#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Studio.h"

// A test suite that shares one studio: started before the suite's first test and stopped
// after its last; test switches go back to normal after every test.
template <typename Base = ::testing::Test>
class StudioSuite : public Base {
 protected:
  static void SetUpTestSuite() { s_studio = std::make_unique<Studio>(); }
  static void TearDownTestSuite() { s_studio.reset(); }
  void SetUp() override { ASSERT_TRUE(s_studio->Running()); }
  void TearDown() override { s_studio->ResetSwitches(); }

  static inline std::unique_ptr<Studio> s_studio;
};
