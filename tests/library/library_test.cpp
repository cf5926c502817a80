// The session library in-process: adding and recognising logs, the personal
// bests, and a damaged library file set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "library/clear_check.h"
#include "library/library_add.h"
#include "library/library_check.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "library/library_store.h"
#include "tests/library/library_files.h"

namespace {

namespace fs = std::filesystem;
using zq37::library::AddCounts;
using zq37::library::OpenedLibrary;
using zq37::test::LibraryFolder;
using zq37::test::SyntheticSession;

// Fixed clock in milliseconds, passed to every open and add, so what the library stamps never
// follows the real time; this is why the damaged test can expect one exact moved-aside file name.
constexpr int64_t kNow = 1790000000000;  // 2026-09-21

// Checks that the open worked but returns the result either way, so a failure shows its error text
// and the caller's later checks fail too.
OpenedLibrary Open(const LibraryFolder& folder) {
  OpenedLibrary library = zq37::library::OpenLibrary(folder.Library(), kNow);
  EXPECT_TRUE(library.ok) << library.error;
  return library;
}

// Gathers the log files under the given files or folders, then adds them silently. Every path must
// exist and no file may fail; known, moved or non-log files are not failures.
AddCounts Add(OpenedLibrary& library, const std::vector<std::string>& paths) {
  std::vector<std::string> missing;
  zq37::SilentUi ui;
  const AddCounts counts = zq37::library::AddLogFiles(
      library.db, zq37::library::CollectLogFiles(paths, missing), ui, kNow);
  EXPECT_TRUE(missing.empty());
  EXPECT_EQ(counts.failed, 0u) << counts.firstError;
  return counts;
}

// Lists every session with an empty filter; the first test relies on the order being newest first.
std::vector<zq37::library::SessionRow> List(OpenedLibrary& library) {
  std::vector<zq37::library::SessionRow> rows;
  EXPECT_TRUE(zq37::library::ListSessions(library.db, {}, rows)) << library.db.Error();
  return rows;
}

// A three-minute sail starting startSeconds after the synthetic start: 120 s at the given speed,
// then 60 s two knots faster on another heading. In the first test this gives 901 points and ends
// 180000 ms after the start.
SyntheticSession Sailing(double knots, int64_t startSeconds = 0) {
  SyntheticSession s(5, knots, 0, 4.1, startSeconds);
  s.Sail(120, knots, 0).Sail(60, knots + 2, 180);
  return s;
}

// The folder holds a and b in different subfolders, a .txt that is not searched and a .sbp that is
// only text, so one add exercises each count in the summary line.
TEST(Library, AddsOnceRecognisesMovedFilesAndCopiesAndKeepsTheWatchsTextAsItIs) {
  LibraryFolder folder;
  // A user name is the watch's text: SQL in it stays text.
  const std::string hostileName = "x');DROP TABLE session;--";
  // The watch's user name and serial number are written into a's header; the checks on rows[1]
  // show the stored session reads them back unchanged.
  const std::string a = folder.WriteLog("logs/a.sbp", Sailing(20), hostileName, 12345678);
  folder.WriteLog("logs/deeper/b.SBP", Sailing(25, 86400));
  folder.WriteLog("logs/notes.txt", Sailing(30, 2 * 86400));  // not .sbp: not searched
  std::ofstream(folder.Path() / "logs" / "text.sbp") << "This is no log, only some text.\n";
  OpenedLibrary library = Open(folder);

  // Added 2 logs and 2 sessions because a and b each hold one sail; text.sbp is the single file
  // that is not an SBP log.
  AddCounts first = Add(library, {(folder.Path() / "logs").string()});
  EXPECT_EQ(zq37::library::AddSummaryLine(first),
            "Added 2 logs (2 sessions); 0 known, 0 moved, 1 not an SBP log, 0 unreadable.");
  std::vector<zq37::library::SessionRow> rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  // b starts a day later, so a is second in the newest-first list.
  EXPECT_EQ(rows[1].path, a);  // newest first
  EXPECT_EQ(rows[1].userName, hostileName);
  EXPECT_EQ(rows[1].serialNumber, 12345678);
  EXPECT_EQ(rows[1].startMs, SyntheticSession::kStartMs);
  EXPECT_EQ(rows[1].endMs, SyntheticSession::kStartMs + 180000);
  // 180 s at five points per second plus the first fix: 900 + 1.
  EXPECT_EQ(rows[1].points, 901u);
  int changed = 0;
  // A note set now lets the move below show that the row is followed rather than replaced.
  ASSERT_TRUE(zq37::library::SetSessionNote(library.db, rows[1].id, "Leucate", changed));

  // Again: nothing new. The same log under a second name is no new log either.
  fs::copy_file(a, folder.Path() / "copy-of-a.sbp");
  // Adding from the folder's root finds a, b and the copy; all three match logs already stored, so
  // known is 3 and nothing is added.
  const AddCounts again = Add(library, {folder.Path().string()});
  EXPECT_EQ(again.added, 0u);
  EXPECT_EQ(again.known, 3u);
  EXPECT_EQ(List(library).size(), 2u);

  // Moved and renamed: the library follows it, note and all.
  fs::remove(folder.Path() / "copy-of-a.sbp");
  const fs::path moved = folder.Path() / "archive" / "2024-06-01.sbp";
  fs::create_directories(moved.parent_path());
  fs::rename(a, moved);
  const AddCounts afterMove = Add(library, {folder.Path().string()});
  EXPECT_EQ(afterMove.moved, 1u);
  EXPECT_EQ(afterMove.added, 0u);
  rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].path, moved.string());
  EXPECT_EQ(rows[1].note, "Leucate");
}

// Best results are looked for across all logs, then in a single year, where a longer reach must
// not count.
TEST(Library, BestIsTheFastestOfEachResultAcrossLogsAndYears) {
  LibraryFolder folder;
  // 2024: a fast short burst (best 2 s) in one log, a long fast reach (best
  // 500 m, nautical mile) in another. 2025: slower.
  // At 1 Hz: a jump of 14 kn between two fixes 0.2 s apart would be a spike.
  SyntheticSession burst(1, 20);
  // Three seconds at 34 knots between two 20-knot stretches; at 1 Hz this is a real burst, not a
  // spike, so the 2 s best is 34 kn starting 60 s in.
  burst.Sail(60, 20, 0).Sail(3, 34, 0).Sail(60, 20, 0);
  SyntheticSession reach(5, 26, 0, 4.1, 7 * 86400);
  reach.Sail(600, 26, 90);
  const std::string burstFile = folder.WriteLog("burst.sbp", burst);
  const std::string reachFile = folder.WriteLog("reach.sbp", reach);
  folder.WriteLog("next-year.sbp", Sailing(15, 365 * 86400));
  OpenedLibrary library = Open(folder);
  EXPECT_EQ(Add(library, {folder.Path().string()}).added, 3u);

  // Finds a session's id by its file path; 0 is returned when no row has that path.
  const auto sessionOf = [&](const std::string& file) {
    for (const auto& row : List(library)) {
      if (row.path == file) return row.id;
    }
    return int64_t{0};
  };
  // Keys the best rows by kind. A missing kind is checked with count, since operator[] would
  // insert an empty row.
  const auto best = [&](std::optional<int> year) {
    std::vector<zq37::library::BestRow> rows;
    EXPECT_TRUE(zq37::library::BestResults(library.db, year, rows));
    std::map<std::string, zq37::library::BestRow> byKind;
    for (const auto& row : rows) byKind[row.kind] = row;
    return byKind;
  };
  auto all = best(std::nullopt);
  EXPECT_EQ(all["2s"].sessionId, sessionOf(burstFile));
  // 34 kn is 34 × 1852 / 3600, about 17.49 m/s.
  EXPECT_NEAR(all["2s"].result.speed, 34 * 1852.0 / 3600, 0.01);
  EXPECT_EQ(all["max"].sessionId, sessionOf(burstFile));
  EXPECT_EQ(all["500m"].sessionId, sessionOf(reachFile));
  EXPECT_EQ(all["nm"].sessionId, sessionOf(reachFile));
  EXPECT_EQ(all["distance"].sessionId, sessionOf(reachFile));
  EXPECT_EQ(all["2s"].result.startMs, SyntheticSession::kStartMs + 60000);
  EXPECT_EQ(all["2s"].result.endMs, SyntheticSession::kStartMs + 62000);

  auto in2025 = best(2025);
  EXPECT_EQ(in2025["2s"].sessionId, sessionOf((folder.Path() / "next-year.sbp").string()));
  // The sail a year later lasts three minutes, too short to cover a nautical mile, so that kind
  // has no row for that year.
  EXPECT_EQ(in2025.count("nm"), 0u);  // too short for a nautical mile
  EXPECT_TRUE(best(2023).empty());
}

// The later sail is added before the earlier one with the same speeds, so a tie broken by
// insertion order would name the later session; every kind must name the session with the earlier
// start.
TEST(Library, OfTwoEqualBestsTheEarlierSessionIsNamedWhicheverWasAddedFirst) {
  LibraryFolder folder;
  const std::string later = folder.WriteLog("later.sbp", Sailing(22, 3 * 86400));
  const std::string earlier = folder.WriteLog("earlier.sbp", Sailing(22));
  OpenedLibrary library = Open(folder);
  EXPECT_EQ(Add(library, {later}).added, 1u);
  EXPECT_EQ(Add(library, {earlier}).added, 1u);

  std::vector<zq37::library::BestRow> rows;
  ASSERT_TRUE(zq37::library::BestResults(library.db, std::nullopt, rows));
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    EXPECT_EQ(row.sessionStartMs, SyntheticSession::kStartMs) << row.kind;
  }
}

// Writes bytes into the closed library file at offset.
void Overwrite(const std::string& file, std::streamoff offset, const std::string& bytes) {
  // Opened for reading as well as writing so that the file is not truncated and only the bytes at
  // offset change.
  std::fstream out(file, std::ios::in | std::ios::out | std::ios::binary);
  out.seekp(offset);
  out << bytes;
}

// The first page of a table or index, counted from 1.
int64_t RootPage(const std::string& library, const char* name) {
  // Reads SQLite's own schema table for the named object; the test has to be between opens of the
  // library, as the file must be closed.
  zq37::library::Database db;
  EXPECT_TRUE(db.Open(library, false));
  zq37::library::Statement query(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1");
  query.Bind(1, std::string_view(name));
  EXPECT_TRUE(query.Step()) << name;
  return query.Int(0);
}

TEST(Library, ADamagedLibraryIsRepairedKeepingEveryReadableNoteForgottenMarkAndFile) {
  // Page size the offsets below assume; page n starts at (n − 1) × 4096, so a root page of 3 is
  // written from 8200.
  constexpr int64_t kPage = 4096;
  enum class Damage { kIndexPage, kResultPage, kTableDefinition, kVersionByte, kSchemaVersion };
  struct Case {
    const char* name;
    Damage damage;
    const char* says;
  };
  // Each case builds its own library, damages it one way, and checks that reopening repairs it
  // with the expected wording and loses no note, forgotten mark or file.
  for (const Case c :
       {Case{"an index page garbled", Damage::kIndexPage, "they were rebuilt"},
        Case{"a data page of results garbled", Damage::kResultPage, "repaired"},
        Case{"a column renamed in a table definition", Damage::kTableDefinition, "repaired"},
        Case{"the file format's version byte raised", Damage::kVersionByte, "repaired"},
        Case{"the schema's version lost", Damage::kSchemaVersion, "they were rebuilt"}}) {
    LibraryFolder folder;
    std::map<int64_t, std::string> notes;
    {
      OpenedLibrary library = Open(folder);
      // Eight logs a day apart, each one faster, so each is its own session.
      for (int day = 0; day < 8; ++day) {
        folder.WriteLog("log" + std::to_string(day) + ".sbp", Sailing(18 + day, day * 86400));
      }
      Add(library, {folder.Path().string()});
      int changed = 0;
      for (const auto& row : List(library)) {
        // Every session whose id is a multiple of three is forgotten and the others are noted, so
        // both kinds of user data must survive repair.
        if (row.id % 3 == 0) {
          ASSERT_TRUE(zq37::library::ForgetSession(library.db, row.id, changed));
        } else {
          notes[row.id] = "spot " + std::to_string(row.id);
          ASSERT_TRUE(zq37::library::SetSessionNote(library.db, row.id, notes[row.id], changed));
        }
      }
    }  // closed: everything is in the file
    const std::string file = folder.Library();
    switch (c.damage) {
      case Damage::kIndexPage:
        // Garbles the start of the session_start index's root page past its first 8 bytes; an
        // index can be rebuilt from its table, which the expected wording reflects.
        Overwrite(file, (RootPage(file, "session_start") - 1) * kPage + 8, std::string(40, '\xff'));
        break;
      case Damage::kResultPage:
        Overwrite(file, (RootPage(file, "result") - 1) * kPage + 8, std::string(200, '\x5a'));
        break;
      case Damage::kTableDefinition: {
        zq37::library::Database db;
        ASSERT_TRUE(db.Open(file, false));
        ASSERT_TRUE(db.Execute("PRAGMA writable_schema = ON"));
        // With writable_schema on, the stored SQL of the result table is edited so a column no
        // longer has the name the code uses.
        ASSERT_TRUE(db.Execute("UPDATE sqlite_master SET sql = replace(sql, 'distance_m', "
                               "'distanse_m') WHERE name = 'result'"));
        break;
      }
      case Damage::kVersionByte:
        Overwrite(file, 18, "\x03");  // SQLite then opens it read-only
        break;
      case Damage::kSchemaVersion:
        Overwrite(file, 60, std::string(4, '\0'));
        break;
    }

    // Opened directly, not through Open, so the failure message can carry the case's name.
    OpenedLibrary library = zq37::library::OpenLibrary(file, kNow);
    ASSERT_TRUE(library.ok) << c.name << ": " << library.error;
    EXPECT_NE(library.movedAsideNotice.find(c.says), std::string::npos)
        << c.name << ": " << library.movedAsideNotice;
    // In words of the library, for a window's box too.
    EXPECT_EQ(library.movedAsideNotice.find("page"), std::string::npos) << c.name;
    EXPECT_EQ(library.movedAsideNotice.find("zq37 "), std::string::npos) << c.name;
    std::map<int64_t, std::string> kept;
    for (const auto& row : List(library)) {
      kept[row.id] = row.note;
      // Every listed session must have results again, even where the result table was damaged.
      EXPECT_FALSE(row.results.empty()) << c.name << ": results computed again";
    }
    EXPECT_EQ(kept, notes) << c.name;
    std::vector<zq37::library::KnownLog> logs;
    ASSERT_TRUE(zq37::library::AllLogs(library.db, logs));
    // Forgotten sessions keep their log rows, so all eight files remain known.
    EXPECT_EQ(logs.size(), 8u) << c.name;
    // The forgotten ones stay forgotten, the ids stay.
    const AddCounts again = Add(library, {folder.Path().string()});
    // No sessions come back: the forgotten ones are still marked and the others keep their ids.
    EXPECT_EQ(again.sessions, 0u) << c.name;
    EXPECT_EQ(List(library).size(), notes.size()) << c.name;
  }
}

TEST(Library, ALibraryWithNothingReadableIsMovedAsideAndANewOneStarted) {
  LibraryFolder folder;
  {
    OpenedLibrary library = Open(folder);
    folder.WriteLog("a.sbp", Sailing(20));
    Add(library, {folder.Path().string()});
  }
  // Every page after the header's garbled.
  Overwrite(folder.Library(), 100, std::string(fs::file_size(folder.Library()) - 100, '\x5a'));
  OpenedLibrary library = zq37::library::OpenLibrary(folder.Library(), kNow);
  ASSERT_TRUE(library.ok) << library.error;
  // The aside name adds a timestamp suffix taken from kNow to the library's path.
  const std::string aside = folder.Library() + ".damaged-20260921T141320Z";
  EXPECT_NE(library.movedAsideNotice.find("moved aside as " + aside), std::string::npos)
      << library.movedAsideNotice;
  EXPECT_TRUE(fs::exists(aside));
  EXPECT_TRUE(List(library).empty());
  // The new empty library takes the same log again as a new addition.
  EXPECT_EQ(Add(library, {folder.Path().string()}).added, 1u);
}

TEST(Library, TheWatchsLogCountsAsDownloadedOnlyWhenAFileHoldsItWhole) {
  LibraryFolder folder;
  OpenedLibrary library = Open(folder);
  const SyntheticSession session = Sailing(20);
  const std::vector<uint8_t> bytes = session.Bytes();
  // Each record is 32 bytes; the origin marks the download as covering exactly these records from
  // 0x10000, so for 901 points its end is 0x10000 + 28832.
  const uint32_t records = static_cast<uint32_t>(bytes.size() / 32);
  const zq37::library::DownloadOrigin origin{0x10000, 0x10000 + records * 32, kNow};
  ASSERT_EQ(zq37::library::AddLogFile(library.db, folder.WriteLog("a.sbp", session), &origin, kNow)
                .outcome,
            zq37::library::AddOutcome::kAdded);

  zq37::library::WatchLogEnds held;
  held.area.cyc_start = origin.cycStart;
  held.area.cyc_blank = origin.cycBlank;
  held.points = records;
  std::copy_n(bytes.begin(), 32, held.first.begin());
  std::copy_n(bytes.end() - 32, 32, held.last.begin());
  struct Case {
    const char* name;
    zq37::library::WatchLogEnds ends;
    bool downloaded;
    uint32_t undownloaded;
  };
  zq37::library::WatchLogEnds grown = held;  // 100 more points logged since
  grown.points += 100;
  grown.area.cyc_blank += 100 * 32;
  // The grown log ends in a record no file holds, yet starts the same, so only its 100 new points
  // are undownloaded.
  grown.last[4] ^= 1;
  zq37::library::WatchLogEnds otherArea = held;  // the same records read elsewhere
  // The same records at another place on the watch count as another log: all of its records are
  // undownloaded.
  otherArea.area.cyc_start += 0x1000;
  otherArea.area.cyc_blank += 0x1000;
  zq37::library::WatchLogEnds unknown = held;
  // A different first record matches no stored log.
  unknown.first[4] ^= 1;
  zq37::library::WatchLogEnds empty;
  for (const Case& c : {Case{"the same log", held, true, 0},
                        Case{"grown since", grown, false, 100},
                        Case{"another log area", otherArea, false, records},
                        Case{"another log", unknown, false, records},
                        Case{"an empty log", empty, true, 0}}) {
    zq37::library::DownloadCheck check;
    ASSERT_TRUE(zq37::library::CheckDownloaded(library.db, c.ends, check)) << c.name;
    EXPECT_EQ(check.downloaded, c.downloaded) << c.name;
    EXPECT_EQ(check.undownloadedPoints, c.undownloaded) << c.name;
  }
}

// Describes a session as a watch whose log area holds exactly its records from 0x10000, like held
// above.
zq37::library::WatchLogEnds EndsOf(const SyntheticSession& session) {
  const std::vector<uint8_t> bytes = session.Bytes();
  zq37::library::WatchLogEnds ends;
  ends.points = static_cast<uint32_t>(bytes.size() / 32);
  ends.area.cyc_start = 0x10000;
  ends.area.cyc_blank = 0x10000 + ends.points * 32;
  std::copy_n(bytes.begin(), 32, ends.first.begin());
  std::copy_n(bytes.end() - 32, 32, ends.last.begin());
  return ends;
}

bool Downloaded(OpenedLibrary& library, const SyntheticSession& session) {
  zq37::library::DownloadCheck check;
  EXPECT_TRUE(zq37::library::CheckDownloaded(library.db, EndsOf(session), check));
  return check.downloaded;
}

// Overwriting a file with another log drops the old log's row, and the clear check then stops
// treating the old sail as downloaded.
TEST(Library, APathThatNowHoldsAnotherLogLosesTheOldLogsRow) {
  LibraryFolder folder;
  const SyntheticSession x = Sailing(20);
  const SyntheticSession y = Sailing(24, 86400);
  const SyntheticSession z = Sailing(28, 2 * 86400);
  const std::string a = folder.WriteLog("a.sbp", x);
  const std::string b = folder.WriteLog("b.sbp", y);
  OpenedLibrary library = Open(folder);
  ASSERT_EQ(Add(library, {a, b}).added, 2u);
  // A log added by hand, never downloaded here, counts for the clear check.
  EXPECT_TRUE(Downloaded(library, y));

  // b.sbp overwritten by a copy of a.sbp: no file holds y any more. (Its
  // bytes are written over, not copied with overwrite_existing, which the
  // C++ library of the Windows build refuses for an existing file.)
  std::ifstream from(a, std::ios::binary);
  // Stream copy over the existing bytes, truncating b first.
  std::ofstream(b, std::ios::binary | std::ios::trunc) << from.rdbuf();
  EXPECT_FALSE(Downloaded(library, y)) << "before the add, the file is read again";
  const AddCounts copied = Add(library, {b});
  // b now matches a's log, so b's old row is replaced, and a's single session remains, listed
  // under a's path.
  EXPECT_EQ(copied.replaced, 1u);
  std::vector<zq37::library::SessionRow> rows = List(library);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, a);
  zq37::SilentUi ui;
  // Replacing must leave no rows that point at files holding other logs.
  EXPECT_TRUE(zq37::library::CheckLibraryFiles(library.db, ui).problems.empty());
  EXPECT_FALSE(Downloaded(library, y));
  EXPECT_TRUE(Downloaded(library, x));

  // a.sbp overwritten by a new log: replaced, and its session listed.
  folder.WriteLog("a.sbp", z);
  // a now holds z's sail, so x's session goes and z's is listed, two days after the synthetic
  // start.
  const AddCounts replaced = Add(library, {a});
  EXPECT_EQ(replaced.replaced, 1u);
  EXPECT_EQ(replaced.sessions, 1u);
  rows = List(library);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, a);
  EXPECT_EQ(rows[0].startMs, SyntheticSession::kStartMs + 2 * 86400000);
  EXPECT_FALSE(Downloaded(library, x));
}

TEST(Library, ALibraryOfANewerSchemaIsLeftAlone) {
  LibraryFolder folder;
  {
    OpenedLibrary library = Open(folder);
    // Sets a schema version above the one this code knows before the library is closed at the end
    // of the block.
    ASSERT_TRUE(library.db.Execute("PRAGMA user_version = 99"));
  }
  const OpenedLibrary library = zq37::library::OpenLibrary(folder.Library(), kNow);
  // A newer library is refused rather than repaired: no notice and the file stays where it was.
  EXPECT_FALSE(library.ok);
  EXPECT_NE(library.error.find("newer zq37"), std::string::npos) << library.error;
  EXPECT_TRUE(library.movedAsideNotice.empty());
  EXPECT_TRUE(fs::exists(folder.Library()));
}

}  // namespace
