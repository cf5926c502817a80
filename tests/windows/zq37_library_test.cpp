// zq37.exe's session library as a Windows user meets it: with nothing set,
// the library is %LOCALAPPDATA%\ZQ37\library.sqlite3 (the folder made on the
// first add), under a profile whose name holds letters outside ASCII; a
// folder of logs is added, listed, its personal bests named, and a note
// written to a session shows in the list and the bests.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/program_run.h"
#include "tests/analysis/synthetic_session.h"
#include "tests/windows/utf8_text.h"

namespace zq37 {
namespace {

namespace fs = std::filesystem;

using test::Utf8;

// Rows of CSV without quoted commas (the texts here have none), by heading.
std::vector<std::map<std::string, std::string>> Csv(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  std::vector<std::string> headings;
  std::vector<std::map<std::string, std::string>> rows;
  const auto split = [](const std::string& l) {
    std::vector<std::string> cells;
    std::istringstream in(l);
    std::string cell;
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!l.empty() && l.back() == ',') cells.emplace_back();
    return cells;
  };
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (headings.empty()) {
      headings = split(line);
      continue;
    }
    const std::vector<std::string> cells = split(line);
    std::map<std::string, std::string> row;
    for (size_t i = 0; i < headings.size() && i < cells.size(); ++i) row[headings[i]] = cells[i];
    rows.push_back(row);
  }
  return rows;
}

class LibraryFolder {
 public:
  LibraryFolder() {
    fs::path name(u8"zq37 library ü 北 ");
    name += std::to_string(GetCurrentProcessId());
    root_ = fs::temp_directory_path() / name;
    fs::remove_all(root_);
    fs::create_directories(root_ / "logs");
  }
  ~LibraryFolder() { fs::remove_all(root_); }
  const fs::path& Root() const { return root_; }
  fs::path LocalAppData() const { return root_ / u8"AppData Ö" / "Local"; }

  void WriteLog(const fs::path& name, const test::SyntheticSession& session) const {
    const std::vector<uint8_t> bytes = session.Bytes();
    std::ofstream(root_ / "logs" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // zq37.exe library ARGUMENTS, with only LOCALAPPDATA naming its place.
  ProgramResult Library(std::vector<std::string> arguments) const {
    ProgramRun run;
    run.arguments = {fs::absolute(ZQ37_PROGRAM).string(), "library"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    run.workingDirectory = Utf8(root_);
    run.environment = {{"LOCALAPPDATA", Utf8(LocalAppData())}, {"ZQ37_LIBRARY", ""}};
    return RunProgram(run);
  }

 private:
  fs::path root_;
};

TEST(Zq37ExeLibrary, AddListBestAndNoteInTheUsualPlace) {
  const LibraryFolder folder;
  // Two sails a week apart: the second is faster over 2 s, the first goes
  // further.
  test::SyntheticSession first(1, 18, 0, 4.1, 0);
  first.Sail(1800, 18, 0).Sail(1800, 19, 180);
  test::SyntheticSession second(1, 25, 90, 4.1, 7 * 86400);
  second.Sail(600, 25, 90);
  folder.WriteLog(u8"Almanarre ü.sbp", first);
  folder.WriteLog(u8"北 run.sbp", second);

  const ProgramResult add = folder.Library({"add", Utf8(folder.Root() / "logs")});
  ASSERT_EQ(add.exitStatus, 0) << add.startError << add.output;
  EXPECT_NE(add.output.find("Added 2 logs (2 sessions)"), std::string::npos) << add.output;
  EXPECT_TRUE(fs::is_regular_file(folder.LocalAppData() / "ZQ37" / "library.sqlite3"));

  const ProgramResult list = folder.Library({"list", "--csv"});
  ASSERT_EQ(list.exitStatus, 0) << list.output;
  auto rows = Csv(list.output);
  ASSERT_EQ(rows.size(), 2u) << list.output;
  // Newest first; each file named by its whole path, letters and all.
  EXPECT_EQ(rows[0]["start_utc"], "2024-06-08T12:00:00Z");
  EXPECT_EQ(rows[0]["file"], Utf8(folder.Root() / "logs" / u8"北 run.sbp"));
  EXPECT_EQ(rows[1]["file"], Utf8(folder.Root() / "logs" / u8"Almanarre ü.sbp"));
  const std::string secondId = rows[0]["id"], firstId = rows[1]["id"];

  const ProgramResult note = folder.Library({"note", firstId, Utf8(u8"Almanarre côté plage")});
  ASSERT_EQ(note.exitStatus, 0) << note.output;
  EXPECT_NE(note.output.find("Session " + firstId + ": note written."), std::string::npos);

  const ProgramResult best = folder.Library({"best", "--csv"});
  ASSERT_EQ(best.exitStatus, 0) << best.output;
  std::map<std::string, std::string> bestSession;
  for (auto& row : Csv(best.output)) bestSession[row["result"]] = row["session"];
  EXPECT_EQ(bestSession["2s"], secondId) << best.output;
  EXPECT_EQ(bestSession["distance"], firstId) << best.output;
  EXPECT_NE(best.output.find(Utf8(u8"Almanarre côté plage")), std::string::npos) << best.output;

  rows = Csv(folder.Library({"list", "--csv"}).output);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1]["note"], Utf8(u8"Almanarre côté plage"));
}

TEST(Zq37ExeLibrary, ARelativeLocalAppDataIsNoPlace) {
  const LibraryFolder folder;
  ProgramRun run;
  run.arguments = {fs::absolute(ZQ37_PROGRAM).string(), "library", "list"};
  run.workingDirectory = Utf8(folder.Root());
  run.environment = {{"LOCALAPPDATA", "AppData"}, {"ZQ37_LIBRARY", ""}};
  const ProgramResult list = RunProgram(run);
  EXPECT_EQ(list.exitStatus, 1) << list.output;
  EXPECT_NE(list.output.find("The library has no place: set LOCALAPPDATA or ZQ37_LIBRARY"),
            std::string::npos)
      << list.output;
  EXPECT_FALSE(fs::exists(folder.Root() / "AppData"));
}

}  // namespace
}  // namespace zq37
