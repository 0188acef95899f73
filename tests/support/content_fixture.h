// Tests on the default content the build makes, with settings of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "media/content_path.h"
#include "support/temp_dir.h"

template <class Base = ::testing::Test>
class OnTheContent : public Base {
protected:
  void SetUp() override {
    setenv("XDG_CONFIG_HOME", (Dir / "config").c_str(), 1);
    SetContentRoot(VORLIN_DATA_DIR);
  }
  void TearDown() override { SetContentRoot("."); }
  TempDir Dir;
};
