// A test suite whose tests share one temporary folder of image files made
// once, with the graphics library reset around every test.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "gfx_test_util.h"
#include "kit/temp_dir.h"

namespace gfxtest {

class ImageFileSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new testkit::TempDir; }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  void SetUp() override { reset_through_graphics(); }
  void TearDown() override { reset_through_graphics(); }
  static std::string file(const std::string& name) { return dir_->file(name); }

  inline static testkit::TempDir* dir_ = nullptr;
};

}  // namespace gfxtest
