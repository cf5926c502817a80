// Keeping what a stopped job wrote: SafeFile::KeepPartial in a folder where
// the fuzzer has taken some of the names "<name>.partial" to ".99.partial"
// (by files or by folders), with or without an older file under the name
// itself, after writes of its choosing and a header size to ignore.
// Invariants: what is kept goes to the first free name and holds exactly the
// bytes written; a file no longer than the ignored bytes is not kept; when
// every name is taken nothing is kept and the reason says so; nothing else in
// the folder changes and no temporary file is left.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "link/safe_file.h"

namespace zq37::fuzz {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string PartialName(const fs::path& target, int n) {
  return target.string() + (n == 1 ? ".partial" : "." + std::to_string(n) + ".partial");
}

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry of the folder: a file's bytes, or a mark for a folder.
std::map<std::string, Bytes> Listing(const fs::path& folder) {
  std::map<std::string, Bytes> entries;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
    entries[e.path().filename().string()] =
        e.is_directory() ? Bytes{'<', 'd', '>'} : ReadFile(e.path());
  }
  return entries;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  static const fs::path folder =
      fs::temp_directory_path() / ("zq37_fuzz_keep_partial_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path target = folder / "kim.sbp";

  // Names taken: the first `run` of them in a row (often all 99), then a
  // few more here and there.
  const uint8_t shape = in.Byte();
  const int run = shape & 0x80 ? 99 : shape % 100;
  std::vector<bool> taken(100, false);
  for (int n = 1; n <= run; ++n) taken[n] = true;
  for (int extra = in.Byte() % 8; extra > 0; --extra) taken[1 + in.Byte() % 99] = true;
  for (int n = 1; n <= 99; ++n) {
    if (!taken[n]) continue;
    if (n % 7 == 3) {
      fs::create_directories(PartialName(target, n));
    } else {
      std::ofstream(PartialName(target, n)) << "older piece " << n;
    }
  }
  if (shape & 0x40) std::ofstream(target) << "the older log";
  const uint64_t ignoredBytes = shape & 0x20 ? 64 : 0;

  const std::map<std::string, Bytes> before = Listing(folder);
  Bytes written;
  {
    SafeFile file(target.string());
    Check(file.Open(), "the temporary file could not be made");
    while (!in.Empty()) {
      const Bytes chunk = in.Bytes(1 + in.Byte() % 64);
      Check(file.Write(chunk.data(), chunk.size()), "a write failed");
      written.insert(written.end(), chunk.begin(), chunk.end());
    }
    const SafeFile::KeptPart kept = file.KeepPartial(ignoredBytes);

    int firstFree = 0;
    for (int n = 1; n <= 99 && firstFree == 0; ++n) {
      if (!taken[n]) firstFree = n;
    }
    std::map<std::string, Bytes> expected = before;
    if (written.size() <= ignoredBytes) {
      Check(kept.path.empty() && kept.error.empty(), "a header alone was kept");
    } else if (firstFree == 0) {
      Check(kept.path.empty(), "a piece kept with every name taken");
      Check(kept.error == "every name from " + target.string() + ".partial to .99.partial is taken",
            "every name taken, and the reason does not say so");
    } else {
      Check(kept.error.empty(), "keeping failed");
      Check(kept.path == PartialName(target, firstFree), "not the first free name");
      Check(kept.bytes == written.size(), "the kept size is not what was written");
      expected[fs::path(kept.path).filename().string()] = written;
    }
    Check(Listing(folder) == expected, "the folder holds other than the kept piece and the rest");
  }
  fs::remove_all(folder);
  return 0;
}
