// Export tests run in a scratch folder of their own, as the working
// directory where the outputs land, and can put a stand-in converter first
// on PATH.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace zq37::test {

class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zq37-export-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_);
    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "";
  }
  void TearDown() override {
    setenv("PATH", savedPath_.c_str(), 1);
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(folder_);
  }

  // Puts an executable script named gpsbabel first on PATH.
  void UseStandInGpsBabel(const std::string& script) {
    const std::filesystem::path bin = folder_ / "stand-in-bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "gpsbabel") << "#!/bin/sh\n" << script << "\n";
    chmod((bin / "gpsbabel").c_str(), 0755);
    setenv("PATH", (bin.string() + ":" + savedPath_).c_str(), 1);
  }
  // A PATH on which no gpsbabel can be found.
  void HideGpsBabel() { setenv("PATH", (folder_ / "nothing-here").c_str(), 1); }

  // Used by helpers outside the tests too.
 public:
  static void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  static std::string ReadFile(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 protected:
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // The names in the folder, sorted, stand-ins left out.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      const std::string name = entry.path().filename().string();
      if (name != "stand-in-bin" && name != "nothing-here") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path folder_;
  std::filesystem::path previous_;
  std::string savedPath_;
};

// The real converter; the tests that read our files back need it.
inline bool GpsBabelInstalled() { return std::system("gpsbabel -V >/dev/null 2>&1") == 0; }

}  // namespace zq37::test
