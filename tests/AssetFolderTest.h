#pragma once
// A throwaway asset folder (scenes/ and templates/) for each test, named after
// the test and the process so parallel runs never share one; removed after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace crowdig_test {

class AssetFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("crowdig_" + std::string(t->test_suite_name()) + "_" + std::to_string(::getpid()) + "_" + t->name());
    std::filesystem::create_directories(dir_ / "scenes");
    std::filesystem::create_directories(dir_ / "templates");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& rel, const std::string& text) { std::ofstream(dir_ / rel) << text; }
  std::string dir() const { return dir_.string(); }
  std::filesystem::path dir_;
};

}  // namespace crowdig_test
