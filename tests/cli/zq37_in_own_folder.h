// A command-line test whose zq37 runs in a folder of the test's own, which
// is also its settings folder: files the commands write land there, and the
// folder goes with the test. Standard input is empty, so every question
// zq37 asks is answered No.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/cli/zq37_runner.h"

namespace zq37::test {

class Zq37InOwnFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = std::filesystem::temp_directory_path() /
              ("zq37_cli_" + std::string(test->test_suite_name()) + "_" +
               std::to_string(getpid()) + "_" + test->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  // Standard output and standard error apart.
  CliRun Zq37(const std::string& args) {
    return RunZq37(args + " </dev/null", {.folder = folder_, .stderrMode = Stderr::kApart});
  }
  std::filesystem::path folder_;
};

}  // namespace zq37::test
