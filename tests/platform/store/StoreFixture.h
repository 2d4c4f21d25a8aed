#pragma once
// A temporary folder per test for the stored settings, and the log lines the store writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/core/Log.h"
#include "support/World.h"

namespace gw::testing {

class StoreTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("gw_store_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "settings.db").string();
  }
  void TearDown() override {
    std::error_code ec;
    // A case may have left a folder without permissions behind.
    std::filesystem::permissions(dir, std::filesystem::perms::all, ec);
    for (auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
      std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
  }
  int Count(const LogCapture& cap, LogLevel level) const {
    int n = 0;
    for (const auto& l : cap.lines()) n += l.level == level;
    return n;
  }
  std::filesystem::path dir;
  std::string path;
  World world;  // the log, and the unscaled clock that paces failure lines
};

}  // namespace gw::testing
