// zq37.exe as a Windows user runs it: "convert" given a log by its full
// path, through a relative folder, or by a name with blanks, accents and CJK
// characters makes every file in the current folder, and GPSBabel (here a
// stand-in gpsbabel.exe that writes what it is asked for) gets each name
// whole. Without GPSBabel the message names every folder it was looked for in.
// Its help speaks of Windows: COM ports, no simulated watch, no hang-up signal.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "link/program_run.h"
#include "tests/export/small_log.h"
#include "tests/windows/utf8_text.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

using test::Utf8;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder of its own under the temporary folder, with blanks and letters
// outside ASCII in its name, and the small log under `logName` in it.
class ConvertFolder {
 public:
  explicit ConvertFolder(const fs::path& logName) {
    fs::path name(u8"zq37 täst 北 ");
    name += std::to_string(GetCurrentProcessId());
    root_ = fs::temp_directory_path() / name;
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories((root_ / logName).parent_path());
    const std::vector<uint8_t> log = test::SmallLogFile();
    std::ofstream(root_ / logName, std::ios::binary)
        .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  }
  ~ConvertFolder() { fs::remove_all(root_); }
  const fs::path& Root() const { return root_; }

  // zq37.exe convert LOG, run in the folder with PATH holding only bin.
  ProgramResult Convert(const std::string& log,
                        std::vector<std::pair<std::string, std::string>> environment = {}) const {
    ProgramRun run;
    run.arguments = {fs::absolute(ZQ37_PROGRAM).string(), "convert", log};
    run.workingDirectory = Utf8(root_);
    run.environment = {{"PATH", Utf8(root_ / "bin")},
                       {"ZQ37_STAND_IN_LOG", Utf8(root_ / "converter-runs")}};
    run.environment.insert(run.environment.end(), environment.begin(), environment.end());
    return RunProgram(run);
  }

 private:
  fs::path root_;
};

TEST(Zq37Exe, ConvertMakesEveryFileWhereverTheLogIs) {
  struct Case {
    const char* what;
    const char8_t* logFile;  // under the test's folder
    bool absolute;           // given by its full path, as the window gives it
    const char8_t* base;     // the name of the files made
  };
  for (const Case& c : {
           Case{"full path", u8"logs\\kim_000012345_20140305.sbp", true,
                u8"kim_000012345_20140305"},
           Case{"relative folder", u8"logs\\kim.sbp", false, u8"kim"},
           Case{"relative folder, forward slash", u8"logs/kim.sbp", false, u8"kim"},
           Case{"blanks and letters outside ASCII", u8"Bäck & 北 run.sbp", false,
                u8"Bäck & 北 run"},
       }) {
    SCOPED_TRACE(c.what);
    const ConvertFolder folder{fs::path(c.logFile)};
    fs::copy_file(fs::absolute(ZQ37_CONVERTER_STAND_IN), folder.Root() / "bin" / "gpsbabel.exe");
    const std::string log = c.absolute ? Utf8(folder.Root() / c.logFile) : Utf8(c.logFile);
    const ProgramResult result = folder.Convert(log);

    EXPECT_EQ(result.exitStatus, 0) << result.startError << result.output;
    const std::string base = Utf8(c.base);
    for (const char* extension : {".nmea", ".plt", ".csv", ".gpx", ".kml"}) {
      EXPECT_TRUE(fs::exists(folder.Root() / fs::path(c.base).concat(extension))) << extension;
    }
    EXPECT_NE(result.output.find(base + ".kml(plt,nmea,gpx) files generated"), std::string::npos)
        << result.output;
    // The converter read the log's NMEA file and wrote each file under its
    // plain name, every name one argument.
    EXPECT_EQ(ReadAll(folder.Root() / fs::path(c.base).concat(".gpx")),
              "made from " + base + ".nmea\n");
    const std::string runs = ReadAll(folder.Root() / "converter-runs");
    for (const char* extension : {".gpx", ".kml"}) {
      EXPECT_NE(runs.find("\t-f\t" + base + ".nmea\t"), std::string::npos) << runs;
      EXPECT_NE(runs.find("\t-F\t" + base + extension + "\t"), std::string::npos) << runs;
    }
    // No work folder is left behind.
    for (const auto& entry : fs::directory_iterator(folder.Root())) {
      EXPECT_NE(entry.path().filename().string().rfind(".zq37", 0), 0u) << Utf8(entry.path());
    }
  }
}

TEST(Zq37Exe, WithoutGpsBabelTheMessageNamesEveryPlaceSearched) {
  const ConvertFolder folder{fs::path(u8"kim.sbp")};
  // Wine sets ProgramFiles itself in every program it starts; the other
  // install folder comes from the environment given.
  const fs::path programFiles = _wgetenv(L"ProgramFiles");
  const fs::path programFilesX86 = folder.Root() / "Program Files (x86)";
  const ProgramResult result =
      folder.Convert("kim.sbp", {{"ProgramFiles(x86)", Utf8(programFilesX86)}});

  EXPECT_EQ(result.exitStatus, 1) << result.startError << result.output;
  for (const std::string& place :
       {Utf8(folder.Root() / "bin"), Utf8(programFiles / "GPSBabel"),
        Utf8(programFilesX86 / "GPSBabel"), std::string("https://www.gpsbabel.org"),
        std::string("GPSBabel is needed to make GPX and KML files")}) {
    EXPECT_NE(result.output.find(place), std::string::npos) << place << "\n" << result.output;
  }
  // What needs no converter is made all the same.
  for (const char* made : {"kim.nmea", "kim.plt", "kim.csv"}) {
    EXPECT_TRUE(fs::exists(folder.Root() / made)) << made;
  }
  EXPECT_FALSE(fs::exists(folder.Root() / "kim.gpx"));
}

ProgramResult RunZq37(std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = {fs::absolute(ZQ37_PROGRAM).string()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  return RunProgram(run);
}

TEST(Zq37Exe, HelpSpeaksOfWindows) {
  const ProgramResult help = RunZq37({"--help"});
  ASSERT_EQ(help.exitStatus, 0) << help.output;
  EXPECT_NE(help.output.find("--port COMn"), std::string::npos) << help.output;
  // Every command's own help too, each command taken from the list.
  std::vector<std::string> texts = {help.output};
  std::istringstream lines(help.output.substr(help.output.find("Commands:")));
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    const ProgramResult commandHelp = RunZq37({command, "--help"});
    EXPECT_EQ(commandHelp.exitStatus, 0) << command;
    texts.push_back(commandHelp.output);
  }
  EXPECT_GT(texts.size(), 10u);
  for (const std::string& text : texts) {
    for (const char* posixOnly : {"/dev/", "--simulate", "SIGHUP", "SIGTERM", "pseudo-terminal"}) {
      EXPECT_EQ(text.find(posixOnly), std::string::npos) << posixOnly << " in:\n" << text;
    }
  }
  // Asked for all the same, the simulated watch is refused as wrong usage.
  const ProgramResult simulate = RunZq37({"identify", "--simulate"});
  EXPECT_EQ(simulate.exitStatus, 2);
  EXPECT_NE(simulate.output.find("--port COMn"), std::string::npos) << simulate.output;
}

}  // namespace
}  // namespace zq37
