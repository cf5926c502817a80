// zq37.exe as a Windows user runs it: a log whose folder and name hold
// blanks, accents and CJK characters is converted, the files land under the
// same names, and GPSBabel (here a stand-in gpsbabel.exe found on PATH) gets
// the name whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/program_run.h"
#include "tests/export/small_log.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

std::string Utf8(const char8_t* text) { return Utf8(fs::path(text)); }

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(Zq37Exe, ConvertsALogWhoseNameIsNotAscii) {
  fs::path name(u8"zq37 täst 北 ");
  name += std::to_string(GetCurrentProcessId());
  const fs::path folder = fs::temp_directory_path() / name;
  fs::remove_all(folder);
  fs::create_directories(folder / "bin");
  fs::copy_file(fs::absolute(ZQ37_ARGV_ECHO), folder / "bin" / "gpsbabel.exe");
  const std::vector<uint8_t> log = test::SmallLogFile();
  std::ofstream(folder / u8"Bäck & 北.sbp", std::ios::binary)
      .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));

  ProgramRun run;
  run.arguments = {fs::absolute(ZQ37_PROGRAM).string(), "convert", Utf8(u8"Bäck & 北.sbp")};
  run.workingDirectory = Utf8(folder);
  run.environment = {{"PATH", Utf8(folder / "bin")},
                     {"ZQ37_ECHO_FILE", Utf8(folder / "gpsbabel-arguments")}};
  const ProgramResult result = RunProgram(run);

  // The stand-in writes no file: those two are not made, the others are.
  EXPECT_EQ(result.exitStatus, 1) << result.startError << result.output;
  EXPECT_NE(result.output.find(Utf8(u8"Bäck & 北.gpx not made: gpsbabel wrote no file")),
            std::string::npos)
      << result.output;
  for (const char8_t* made : {u8"Bäck & 北.nmea", u8"Bäck & 北.plt", u8"Bäck & 北.csv"}) {
    EXPECT_TRUE(fs::exists(folder / made)) << Utf8(made);
  }
  // The run of the converter that ended last (GPX and KML run at once)
  // named the log whole.
  const std::string arguments = ReadAll(folder / "gpsbabel-arguments");
  EXPECT_TRUE(arguments.find(Utf8(u8"Bäck & 北.kml") + '\0') != std::string::npos ||
              arguments.find(Utf8(u8"Bäck & 北.gpx") + '\0') != std::string::npos)
      << arguments;
  fs::remove_all(folder);
}

}  // namespace
}  // namespace zq37
