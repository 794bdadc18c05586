// Test support: a fresh folder for each test, named after the test and made
// before it runs, removed with everything in it after.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchFolderTest : public ::testing::Test {
 protected:
  std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                              (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
                               "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                               std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};
