// A test fixture that runs its tests under a locale with a decimal comma
// (de_DE.UTF-8), as the window's toolkit may set it from the user's
// environment, after proving that the locale really is in force.
//
// No such locale need be installed: the fixture compiles de_DE.UTF-8 from
// the system's locale sources into a folder of its own and points LOCPATH
// there.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zq37::test {

class CommaLocale : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                        ("zq37_locale_" + std::to_string(::getpid())));
    std::filesystem::create_directories(*folder_);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (*folder_ / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());  // warnings give a non-zero status; setlocale judges
  }
  static void TearDownTestSuite() {
    std::filesystem::remove_all(*folder_);
    delete folder_;
  }

  void SetUp() override {
    setenv("LOCPATH", folder_->c_str(), 1);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "cannot compile de_DE.UTF-8 (localedef and the package 'locales' are needed)";
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.2f", 19.44);
    ASSERT_STREQ(printed, "19,44") << "the locale is not in force; the test would prove nothing";
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
  }

  static inline std::filesystem::path* folder_ = nullptr;
};

}  // namespace zq37::test
