// zq37 library as a user runs it: sessions cut as the split export cuts and
// scored as `zq37 speeds` scores, the library's actions, the addition after
// a download, and two programs adding at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "link/com_port.h"
#include "sim/sim_process.h"
#include "tests/cli/zq37_runner.h"
#include "tests/library/library_files.h"

namespace {

namespace fs = std::filesystem;
using zq37::test::CliRun;
using zq37::test::LibraryFolder;
using zq37::test::SyntheticSession;

// Runs zq37 through the shared runner with `args`, in `folder` when one is given; stderr stays in
// its own stream by default, so a test can check `out` and `err` apart.
CliRun Zq37(const std::string& args, const fs::path& folder = {},
            zq37::test::Stderr mode = zq37::test::Stderr::kApart) {
  return zq37::test::RunZq37(args, {.folder = folder, .stderrMode = mode});
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// CSV rows as maps from the header's names to the fields (no quoted commas
// in what these tests read).
std::vector<std::map<std::string, std::string>> Csv(const std::string& text) {
  // The first line read becomes the header; each later line becomes one row keyed by the header's
  // names.
  std::istringstream lines(text);
  std::vector<std::string> names;
  std::vector<std::map<std::string, std::string>> rows;
  for (std::string line; std::getline(lines, line);) {
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, ',');) fields.push_back(cell);
    // getline stops without a field after a final comma, so a trailing empty field is added back:
    // "4,," splits as "4","" and then gets a second "", three fields for three names.
    if (!line.empty() && line.back() == ',') fields.push_back("");
    if (names.empty()) {
      names = fields;
      continue;
    }
    std::map<std::string, std::string> row;
    // A row longer than the header loses its extra fields, and a shorter one simply lacks the
    // later names, so at() on them throws rather than giving an empty string.
    for (size_t i = 0; i < names.size() && i < fields.size(); ++i) row[names[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

TEST(Zq37Library, ALogOfTwoDaysIsTwoSessionsWithTheResultsSpeedsGivesEach) {
  LibraryFolder folder;
  // One log with a gap of 27 hours in it; the library and the split export must both cut it into
  // two sessions.
  SyntheticSession s(5, 20);
  s.Sail(300, 20, 0).Sail(4, 29, 0).Sail(400, 22, 180).Sail(300, 19, 0);
  s.Hole(86400 + 3 * 3600);
  s.Sail(200, 24, 45).Sail(3, 33, 45).Sail(500, 25, 225).Sail(100, 12, 45);
  folder.WriteLog("twoday.sbp", s, "RIDER", 7654321);
  const std::string library = "--library " + folder.Library();

  const CliRun add = Zq37("library add twoday.sbp " + library, folder.Path());
  ASSERT_EQ(add.status, 0) << add.out << add.err;
  EXPECT_EQ(add.out,
            "Added 1 log (2 sessions); 0 known, 0 moved, 0 not SBP logs, 0 unreadable.\n");
  // The split export writes the pieces that `speeds` scores below, one file per session.
  ASSERT_EQ(Zq37("convert --split twoday.sbp", folder.Path()).status, 0);

  const auto sessions = Csv(Zq37("library list --csv " + library).out);
  ASSERT_EQ(sessions.size(), 2u);
  // The library lists newest first, so row 0 is the second day and pairs with the X001 piece.
  const char* pieces[] = {"twoday_X001.SBP", "twoday_X000.SBP"};  // newest first
  for (size_t i = 0; i < 2; ++i) {
    const CliRun speeds = Zq37("speeds --csv " + std::string(pieces[i]), folder.Path());
    ASSERT_EQ(speeds.status, 0) << speeds.err;
    const auto session = sessions[i];
    EXPECT_EQ(session.at("serial"), "7654321");
    EXPECT_EQ(session.at("user"), "RIDER");
    for (const auto& result : Csv(speeds.out)) {
      const std::string key = result.at("result");
      // Results whose name starts with 10s_run are not compared; rfind at position 0 is a
      // starts-with test.
      if (key.rfind("10s_run", 0) == 0) continue;
      if (key == "distance") {
        // The library names distance after its 5 kn threshold, while speeds calls it distance_m;
        // the two must agree to the character.
        EXPECT_EQ(session.at("distance_over_5kn_m"), result.at("distance_m")) << pieces[i];
      } else {
        EXPECT_EQ(session.at(key + "_kn"), result.at("knots")) << pieces[i] << " " << key;
      }
      if (key == "2s") {
        EXPECT_FALSE(result.at("knots").empty());
      }
    }
  }
  // The first day sails 300+4+400+300 = 1004 s from 12:00:00, ending 12:16:44; the hole of
  // 86400+10800 s puts the second start at 15:16:44 the next day.
  EXPECT_EQ(sessions[1].at("start_utc"), "2024-06-01T12:00:00Z");
  EXPECT_EQ(sessions[0].at("start_utc"), "2024-06-02T15:16:44Z");
  EXPECT_EQ(sessions[1].at("duration_s"), "1004");

  const auto best = Csv(Zq37("library best --csv " + library).out);
  ASSERT_FALSE(best.empty());
  // The second day's burst at 33 kn beats the first day's 29 kn, so the best 2 s belongs to
  // session row 0.
  EXPECT_EQ(best[0].at("result"), "2s");
  EXPECT_EQ(best[0].at("knots"), sessions[0].at("2s_kn"));
  EXPECT_EQ(best[0].at("session"), sessions[0].at("id"));
}

TEST(Zq37Library, AStretchLeftOutIsKeptWithTheSessionAndListAndBestUseIt) {
  LibraryFolder folder;
  // Sailing at 20 kn, then the drive home at 62 kn, still logged.
  SyntheticSession s(1);
  // The 62 kn stretch is logged like sailing, so before any leave-out the session's 2 s result
  // comes from it.
  s.Sail(300, 20, 0).Sail(30, 3, 0).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
  const std::string log = folder.WriteLog("drive.sbp", s, "RIDER", 7654321);
  const auto bytes = [&log] {
    std::ifstream in(log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string logged = bytes();
  const std::string library = " --library " + folder.Library();
  ASSERT_EQ(Zq37("library add drive.sbp" + library, folder.Path()).status, 0);
  const std::string id = Csv(Zq37("library list --csv" + library).out).at(0).at("id");
  // Only the leading "62." is checked, so rounding in the last digits does not matter.
  EXPECT_EQ(Csv(Zq37("library list --csv" + library).out).at(0).at("2s_kn").rfind("62.", 0), 0u);

  // The window covers the drive at 55 and 62 kn; the reply names it with an en dash and its
  // length.
  const CliRun leave = Zq37("library leave-out " + id + " 12:05:50/12:10:00" + library);
  ASSERT_EQ(leave.status, 0) << leave.err;
  EXPECT_EQ(leave.out, "Session " + id +
                           ": results computed again.\nLeft out by you: 12:05:50\u201312:10:00, "
                           "6.5 km\n");
  // Each later run opens the library anew: the stretch was kept with the
  // session, and list and best give what speeds gives without it.
  std::string knots;
  // speeds reads the log itself with the same window, giving the value list and best must now
  // match in a fresh run.
  for (const auto& row :
       Csv(Zq37("speeds --csv --leave-out 12:05:50/12:10:00 drive.sbp", folder.Path()).out)) {
    if (row.at("session") == "1" && row.at("result") == "2s") knots = row.at("knots");
  }
  // With the drive left out, the fastest left is the 20 kn sailing.
  EXPECT_EQ(knots.rfind("20.0", 0), 0u) << knots;
  EXPECT_EQ(Csv(Zq37("library list --csv" + library).out).at(0).at("2s_kn"), knots);
  const auto best = Csv(Zq37("library best --csv" + library).out);
  ASSERT_FALSE(best.empty());
  EXPECT_EQ(best[0].at("result"), "2s");
  EXPECT_EQ(best[0].at("knots"), knots);

  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  // Usage mistakes end with status 2; a session that does not exist is status 1.
  for (const Case& c :
       {Case{"x 12:00:00/12:01:00", 2, "zq37: library leave-out: 'x' is no session ID"},
        Case{id + " 12:00", 2, "zq37: library leave-out: '12:00' is not FROM/TO"},
        Case{"999 12:00:00/12:01:00", 1,
             "Session 999 cannot be read: there is no session 999 in the library"}}) {
    const CliRun run = Zq37("library leave-out " + c.args + library);
    EXPECT_EQ(run.status, c.status) << c.args;
    // Position 0 means the message begins the error output, with nothing before it.
    EXPECT_EQ(run.err.find(c.says), 0u) << c.args << ": " << run.err;
  }

  // leave-out with an ID and no window puts every stretch back, and the 62 kn result returns.
  const CliRun back = Zq37("library leave-out " + id + library);
  EXPECT_EQ(back.out, "Session " + id + ": every stretch put back.\n");
  EXPECT_EQ(Csv(Zq37("library list --csv" + library).out).at(0).at("2s_kn").rfind("62.", 0), 0u);
  // The leave-out lives only in the library: the log's bytes are the same as when written.
  EXPECT_EQ(bytes(), logged) << "the log file changed";
}

TEST(Zq37Library, ActionsAnswerAndMistakesAreReported) {
  LibraryFolder folder;
  // Each log is built in a lambda called on the spot, so the session can be filled before WriteLog
  // takes it.
  folder.WriteLog("a.sbp", [] {
    SyntheticSession s(1, 20);
    s.Sail(600, 20, 0);
    return s;
  }(), "KIM", 111);
  folder.WriteLog("b.sbp", [] {
    // b's start lies later than a's, which makes it session 2 and first in the newest-first list.
    SyntheticSession s(1, 22, 0, 4.1, 30 * 86400);
    s.Sail(600, 22, 0);
    return s;
  }(), "LEE", 222);
  const std::string library = " --library " + folder.Library();
  ASSERT_EQ(Zq37("library add ." + library, folder.Path()).status, 0);

  const auto ids = [&](const std::string& options) {
    std::string found;
    for (const auto& row : Csv(Zq37("library list --csv" + options + library).out)) {
      found += row.at("id") + " ";
    }
    return found;
  };
  // ids joins each row's id followed by a space, so "2 1 " is both sessions, newest first.
  EXPECT_EQ(ids(""), "2 1 ");
  EXPECT_EQ(ids(" --from 2024-06-02"), "2 ");
  EXPECT_EQ(ids(" --to 2024-06-01"), "1 ");
  EXPECT_EQ(ids(" --serial 111"), "1 ");

  const CliRun note = Zq37("library note 1 Leucate, north beach" + library);
  EXPECT_EQ(note.status, 0) << note.err;
  const CliRun table = Zq37("library list --kmh" + library);
  EXPECT_TRUE(Has(table.out, "Leucate, north beach")) << table.out;
  EXPECT_TRUE(Has(table.out, "km/h")) << table.out;
  EXPECT_TRUE(Has(table.out, "2024-06-01T12:00:00Z   0:10:00")) << table.out;

  // Forgetting a session by ID keeps it out of later adds, even though its file is still in the
  // folder.
  EXPECT_EQ(Zq37("library forget 2" + library).status, 0);
  EXPECT_EQ(ids(""), "1 ");
  // A forgotten session stays forgotten; a forgotten file comes back, but
  // not the sail that was forgotten.
  ASSERT_EQ(Zq37("library add ." + library, folder.Path()).status, 0);
  EXPECT_EQ(ids(""), "1 ");
  // Forgetting by file name and adding again finds the file known and brings back no session.
  EXPECT_EQ(Zq37("library forget b.sbp" + library, folder.Path()).status, 0);
  EXPECT_EQ(Zq37("library add ." + library, folder.Path()).out,
            "Added 1 log (0 sessions); 1 known, 0 moved, 0 not SBP logs, 0 unreadable.\n");
  EXPECT_EQ(ids(""), "1 ");

  // With a.sbp gone, check exits 1 and names the missing file before its count line.
  fs::remove(folder.Path() / "a.sbp");
  const CliRun check = Zq37("library check" + library);
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, "missing: " + (folder.Path() / "a.sbp").string() +
                           "\n2 files checked, 1 missing or changed.\n");

  struct Case {
    const char* args;
    int status;
    const char* says;
  };
  for (const Case& c : {Case{"library", 2, "library needs ACTION"},
                        Case{"library tidy", 2, "unknown library action 'tidy'"},
                        Case{"library list --from yesterday", 2, "--from: 'yesterday' is no date"},
                        Case{"library best --year 24", 2, "--year: '24' is no year"},
                        Case{"library note 7", 2, "library note needs ID TEXT"},
                        Case{"library note 99 x", 1, "There is no session 99 in the library."},
                        Case{"library forget nothing.sbp", 1, "nothing.sbp is not in the library."},
                        Case{"library add /nonexistent/x", 1, "/nonexistent/x: no such file"}}) {
    const CliRun run = Zq37(c.args + library);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_TRUE(Has(run.err, c.says)) << c.args << ": " << run.err;
  }
}

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(Zq37Library, AFileThatIsNoLibraryIsRefusedAndLeftAsItIs) {
  LibraryFolder folder;
  SyntheticSession s(1, 20);
  s.Sail(300, 20, 0);
  const std::string log = folder.WriteLog("aug.sbp", s);
  std::ofstream(folder.Path() / "notes.txt") << "Leucate, 14 knots, north-west.\n";
  // Each run names a file that is not a library: an SBP log or plain text.
  for (const char* run : {"library list --library aug.sbp", "library check --library notes.txt",
                          "library add aug.sbp --library notes.txt"}) {
    const std::string before = FileBytes(folder.Path() / "aug.sbp") +
                               FileBytes(folder.Path() / "notes.txt");
    const CliRun refused = Zq37(run, folder.Path());
    EXPECT_EQ(refused.status, 2) << run;
    EXPECT_TRUE(Has(refused.err, "is not a session library")) << run << ": " << refused.err;
    // The refused files keep every byte, whichever action was asked for.
    EXPECT_EQ(FileBytes(folder.Path() / "aug.sbp") + FileBytes(folder.Path() / "notes.txt"),
              before)
        << run;
  }
  // No file with "damaged" in its name is made beside them.
  for (const auto& entry : fs::directory_iterator(folder.Path())) {
    EXPECT_FALSE(Has(entry.path().filename().string(), "damaged")) << entry.path();
  }
}

TEST(Zq37Library, ForgettingACopyNeverAddedForgetsNothing) {
  LibraryFolder folder;
  SyntheticSession s(1, 20);
  s.Sail(300, 20, 0);
  folder.WriteLog("june.sbp", s);
  const std::string library = " --library " + folder.Library();
  ASSERT_EQ(Zq37("library add june.sbp" + library, folder.Path()).status, 0);
  ASSERT_EQ(Zq37("library note 1 Almanarre" + library).status, 0);
  // The copy has the same bytes as the added log, but forget goes by the file given, so it must
  // match nothing.
  fs::copy_file(folder.Path() / "june.sbp", folder.Path() / "june-copy.sbp");
  const CliRun forget = Zq37("library forget june-copy.sbp" + library, folder.Path());
  EXPECT_EQ(forget.status, 1);
  EXPECT_TRUE(Has(forget.err, "june-copy.sbp is not in the library.")) << forget.err;
  const auto rows = Csv(Zq37("library list --csv" + library).out);
  ASSERT_EQ(rows.size(), 1u);
  // The note and the original file's path survive the refused forget.
  EXPECT_EQ(rows[0].at("note"), "Almanarre");
  EXPECT_EQ(rows[0].at("file"), (folder.Path() / "june.sbp").string());
}

TEST(Zq37Library, OptionsOfAnotherActionAreWrongUsageAndAnEmptyYearIsNamed) {
  LibraryFolder folder;
  SyntheticSession s(1, 20);  // 2024
  s.Sail(300, 20, 0);
  folder.WriteLog("a.sbp", s);
  const std::string library = " --library " + folder.Library();
  ASSERT_EQ(Zq37("library add a.sbp" + library, folder.Path()).status, 0);
  struct Case {
    const char* args;
    const char* says;
  };
  for (const Case& c : {Case{"library list --year 2024", "library list does not take --year"},
                        Case{"library best --from 2024-01-01", "library best does not take --from"},
                        Case{"library best --serial 4", "library best does not take --serial"},
                        Case{"library check --csv", "library check does not take --csv"},
                        Case{"library note 1 x --to 2024-01-01", "library note does not take --to"},
                        Case{"library add a.sbp --kmh", "library add does not take --kmh"}}) {
    // Each action refuses an option that belongs to another, with status 2 and no output on
    // stdout.
    const CliRun run = Zq37(c.args + library, folder.Path());
    EXPECT_EQ(run.status, 2) << c.args;
    EXPECT_TRUE(Has(run.err, c.says)) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.args;
  }
  // A year with no sessions is not an error: status 0 and a line naming that year.
  const CliRun empty = Zq37("library best --year 2023" + library);
  EXPECT_EQ(empty.status, 0);
  EXPECT_TRUE(Has(empty.out, "No results in 2023.\n")) << empty.out;
}

TEST(Zq37Library, ACheckThatFindsTheLibraryDamagedFailsAndSaysSo) {
  LibraryFolder folder;
  SyntheticSession s(1, 20);
  s.Sail(300, 20, 0);
  folder.WriteLog("a.sbp", s);
  const std::string library = " --library " + folder.Library();
  ASSERT_EQ(Zq37("library add a.sbp" + library, folder.Path()).status, 0);
  // The cells of page 2 point past the page.
  {
    std::fstream file(folder.Library(), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(4096 + 8);
    file << std::string(40, '\xff');
  }
  const CliRun check = Zq37("library check" + library);
  EXPECT_EQ(check.status, 1) << check.out << check.err;
  EXPECT_TRUE(Has(check.out, "damaged")) << check.out;
  // A damaged library must not be reported as a clean check with nothing missing.
  EXPECT_FALSE(Has(check.out, "0 missing or changed")) << check.out;
}

TEST(Zq37Library, EveryDownloadIsAddedUnlessNoLibrary) {
  LibraryFolder folder;
  // Stdin from /dev/null keeps any question from waiting for an answer.
  const CliRun download = Zq37("download --simulate -o log.sbp </dev/null", folder.Path());
  ASSERT_EQ(download.status, 0) << download.out << download.err;
  EXPECT_TRUE(Has(download.out, "Added to the library: 1 session.\n")) << download.out;
  // The usual place: XDG_DATA_HOME/zq37/library.sqlite3.
  const CliRun list = Zq37("library list --csv", folder.Path());
  const auto rows = Csv(list.out);
  ASSERT_EQ(rows.size(), 1u) << list.out << list.err;
  EXPECT_EQ(rows[0].at("serial"), "12345");
  EXPECT_EQ(rows[0].at("file"), (folder.Path() / "log.sbp").string());
  // The library is made in the folder the runner gives as the data home.
  EXPECT_TRUE(fs::exists(folder.Path() / "zq37" / "library.sqlite3"));

  // --no-library wins over --library, so the named library file is never created.
  const CliRun without =
      Zq37("download --simulate --no-library --library " + folder.Library() +
               " -o other.sbp </dev/null",
           folder.Path());
  ASSERT_EQ(without.status, 0) << without.out << without.err;
  // (The "Saved" line names the file in full, and its folder's name holds "library".)
  EXPECT_FALSE(Has(without.out, " library")) << without.out;
  EXPECT_FALSE(fs::exists(folder.Library()));
}

TEST(Zq37Library, ClearAsksTheNewQuestionOnlyForALogThatWasNeverDownloaded) {
  LibraryFolder folder;
  const std::string library = " --library " + folder.Library() + " </dev/null";
  const char* newQuestion =
      "The watch holds 1234 points that were never downloaded to this computer. Clear anyway? No";
  // Without a terminal the answer is No: nothing is sent.
  const CliRun before = Zq37("clear --simulate" + library, folder.Path());
  EXPECT_EQ(before.status, 1);
  EXPECT_TRUE(Has(before.err, newQuestion)) << before.err;
  EXPECT_FALSE(Has(before.out, "Clearing log data...")) << before.out;

  // After a download into the library, the watch's points are known, so clear asks the usual
  // question instead.
  ASSERT_EQ(Zq37("download --simulate -o log.sbp" + library, folder.Path()).status, 0);
  const CliRun after = Zq37("clear --simulate" + library, folder.Path());
  EXPECT_EQ(after.status, 1);
  EXPECT_TRUE(Has(after.err, "Clear log data? No")) << after.err;
  EXPECT_FALSE(Has(after.err, "never downloaded")) << after.err;
  EXPECT_FALSE(Has(after.out, "Could not check")) << after.out;
  EXPECT_FALSE(Has(after.out, "Clearing log data...")) << after.out;
}

TEST(Zq37Library, AWatchUnpluggedDuringTheCheckIsAskedNothing) {
  LibraryFolder folder;
  // Connecting takes seven answers; the watch goes during the check's reads.
  zq37::sim::SimProcess watch(ZQ37_SIM_PROGRAM, {"--vanish-after", "7"});
  ASSERT_FALSE(watch.Path().empty());
  const CliRun run =
      Zq37("clear --port " + watch.Path() + " --library " + folder.Library() + " </dev/null",
           folder.Path());
  EXPECT_EQ(run.status, 1);
  // The watch is gone before any question, so nothing beginning "Clear" is printed.
  EXPECT_FALSE(Has(run.err, "Clear")) << run.err;
  EXPECT_FALSE(Has(run.out, "Could not check")) << run.out;
  EXPECT_TRUE(Has(run.out, zq37::kWatchGoneLine)) << run.out;
}

TEST(Zq37Library, TwoProgramsAddingAtOnceEachAddEveryLogOnce) {
  LibraryFolder folder;
  // Each program has logs of its own, and both add the shared ones.
  for (int i = 0; i < 24; ++i) {
    // Each i starts i days later, so all 24 logs hold distinct sessions.
    SyntheticSession s(5, 18 + i % 7, 0, 4.1, int64_t{i} * 86400);
    s.Sail(900, 18 + i % 7, 0);
    // Logs 0–7 go to "one", 8–15 to "two" and 16–23 to "shared", which both programs add.
    const char* part = i < 8 ? "one" : i < 16 ? "two" : "shared";
    folder.WriteLog(std::string(part) + "/" + std::to_string(i) + ".sbp", s);
  }
  const std::string zq37 = std::string(ZQ37_PROGRAM) + " library add --library " +
                           zq37::test::Quoted(folder.Library()) + " ";
  const fs::path p = folder.Path();
  // The first program runs in the background while the second runs in front; after `wait` the
  // shell prints the first's status, then the second's.
  const std::string both = "cd " + zq37::test::Quoted(p) + " && (" + zq37 + "one shared >one.out 2>&1 & " +
                           "a=$!; " + zq37 + "two shared >two.out 2>&1; b=$?; wait $a; echo $? $b)";
  FILE* pipe = popen(both.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  // The buffer is zeroed, so the status line read by fgets ends in a null.
  char statuses[32] = {};
  ASSERT_NE(std::fgets(statuses, sizeof statuses, pipe), nullptr);
  pclose(pipe);
  const auto said = [&](const char* name) {
    std::ifstream in(p / name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // Both programs must exit 0; on failure their saved output is shown.
  EXPECT_STREQ(statuses, "0 0\n") << said("one.out") << said("two.out");
  const auto rows = Csv(Zq37("library list --csv --library " + folder.Library()).out);
  EXPECT_EQ(rows.size(), 24u);
  std::map<std::string, int> files;
  for (const auto& row : rows) ++files[row.at("file")];
  // Twenty-four distinct files, each counted once, means neither program added a shared log twice.
  EXPECT_EQ(files.size(), 24u);
}

}  // namespace
