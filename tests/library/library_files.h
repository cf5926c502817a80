// Log files and library folders for the library's tests: SBP files made
// from synthetic sessions (with the watch's header when a user name is
// given), in a folder of the test's own that is removed at its end.
#pragma once

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "logdata/sbp_header.h"
#include "tests/analysis/synthetic_session.h"

namespace zq37::test {

class LibraryFolder {
 public:
  LibraryFolder() {
#ifdef _WIN32
    // A name no other test process uses: this process's id and a count.
    static int made = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zq37-library-test-" + std::to_string(_getpid()) + "-" + std::to_string(++made));
    std::filesystem::remove_all(path_);
    if (!std::filesystem::create_directories(path_)) std::abort();
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "zq37-library-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
#endif
  }
  ~LibraryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  LibraryFolder(const LibraryFolder&) = delete;
  LibraryFolder& operator=(const LibraryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::string Library() const { return (path_ / "library.sqlite3").string(); }

  // Writes the session as an SBP file (below the folder); a header names the
  // watch when userName is not empty.
  std::string WriteLog(const std::string& name, const SyntheticSession& session,
                       const std::string& userName = "", int32_t serial = 0) const {
    std::vector<uint8_t> bytes;
    if (!userName.empty()) {
      std::array<uint8_t, kSbpHeaderSize> header;
      BuildSbpHeader({userName, serial, 2, "V1.4Z0104O"}, header);
      bytes.assign(header.begin(), header.end());
    }
    const std::vector<uint8_t> records = session.Bytes();
    bytes.insert(bytes.end(), records.begin(), records.end());
    const std::filesystem::path file = path_ / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // As the library keeps it: "logs/a.sbp" is "logs\a.sbp" on Windows.
    return file.lexically_normal().string();
  }

 private:
  std::filesystem::path path_;
};

}  // namespace zq37::test
