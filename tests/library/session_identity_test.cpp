// A session is one sail, whichever files hold it: a download, the next
// download of the same watch before it was cleared, the pieces of a split
// export, a .partial; notes, ids and forgotten marks follow the sail. And a
// library of the first schema is brought up to date with all it held.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "analysis/speed_rules.h"
#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "library/library_store.h"
#include "tests/library/library_files.h"

namespace {

namespace fs = std::filesystem;
using zq37::library::OpenedLibrary;
using zq37::library::SessionRow;
using zq37::test::LibraryFolder;
using zq37::test::SyntheticSession;

constexpr int64_t kNow = 1790000000000;

OpenedLibrary Open(const LibraryFolder& folder) {
  OpenedLibrary library = zq37::library::OpenLibrary(folder.Library(), kNow);
  EXPECT_TRUE(library.ok) << library.error;
  return library;
}

std::vector<SessionRow> List(OpenedLibrary& library) {
  std::vector<SessionRow> rows;
  EXPECT_TRUE(zq37::library::ListSessions(library.db, {}, rows)) << library.db.Error();
  std::sort(rows.begin(), rows.end(), [](auto& a, auto& b) { return a.startMs < b.startMs; });
  return rows;
}

void Add(OpenedLibrary& library, const std::string& file) {
  const auto added = zq37::library::AddLogFile(library.db, file, nullptr, kNow);
  EXPECT_NE(added.outcome, zq37::library::AddOutcome::kFailed) << file << ": " << added.error;
}

void Note(OpenedLibrary& library, int64_t id, const std::string& note) {
  int changed = 0;
  ASSERT_TRUE(zq37::library::SetSessionNote(library.db, id, note, changed));
  ASSERT_EQ(changed, 1);
}

// The watch's log: sail A (1,000 fixes at 1 Hz), two hours ashore, sail B
// (2,000 fixes), as records behind the watch's header.
class WatchLog {
 public:
  WatchLog() {
    SyntheticSession log(1, 18);
    log.Sail(999, 18, 0);
    log.Hole(2 * 3600);
    log.Sail(2000, 24, 90);
    records_ = log.Bytes();
    std::array<uint8_t, zq37::kSbpHeaderSize> header{};
    zq37::BuildSbpHeader({"KIM", 4242, 2, "V1.4Z0104O"}, header);
    header_.assign(header.begin(), header.end());
  }
  static constexpr uint32_t kSailA = 1000;
  static constexpr uint32_t kAll = 3000;
  static constexpr int64_t kEndOfB = SyntheticSession::kStartMs + (999 + 7200 + 2000) * 1000;

  // Records [begin, end) as a file with the watch's header.
  std::string Write(const LibraryFolder& folder, const std::string& name, uint32_t begin,
                    uint32_t end) const {
    if (end > records_.size() / 32) std::abort();
    std::vector<uint8_t> bytes = header_;
    bytes.insert(bytes.end(), records_.begin() + begin * 32, records_.begin() + end * 32);
    const fs::path path = folder.Path() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
  }

 private:
  std::vector<uint8_t> records_;
  std::vector<uint8_t> header_;
};

TEST(SessionIdentity, EachSailIsOneSessionWhicheverFilesHoldItAndKeepsItsNoteAndId) {
  // The files, as the user makes them: the first download (1,500 fixes: A
  // and the start of B), the second download without a clear (3,000, the
  // first 1,500 the same), its split pieces, and a .partial of a stopped
  // third download. Added in the order of a season and in the reverse one.
  struct Piece {
    const char* name;
    uint32_t begin, end;
  };
  const Piece first{"first.sbp", 0, 1500}, second{"second.sbp", 0, WatchLog::kAll},
      pieceA{"second_A000.sbp", 0, WatchLog::kSailA},
      pieceB{"second_A001.sbp", WatchLog::kSailA, WatchLog::kAll},
      partial{"third.sbp.partial", 0, 2200};
  const std::vector<std::vector<Piece>> orders = {{first, second, pieceA, pieceB, partial},
                                                  {second, partial, pieceB, first, pieceA}};
  const WatchLog watch;
  for (const auto& order : orders) {
    LibraryFolder folder;
    OpenedLibrary library = Open(folder);
    Add(library, watch.Write(folder, order[0].name, order[0].begin, order[0].end));
    std::vector<SessionRow> rows = List(library);
    ASSERT_EQ(rows.size(), 2u) << order[0].name;
    const int64_t idA = rows[0].id, idB = rows[1].id;
    Note(library, idA, "Leucate");
    Note(library, idB, "Gruissan");
    for (const Piece& p : order) {
      Add(library, watch.Write(folder, p.name, p.begin, p.end));
      const auto now = List(library);
      EXPECT_EQ(now.size(), 2u) << order[0].name << " then " << p.name;
      EXPECT_TRUE(now.size() == 2 && now[1].id == idB)
          << order[0].name << " then " << p.name << " " << now[0].id << " " << now[1].id << " "
          << idA << idB << now[1].note;
    }

    rows = List(library);
    ASSERT_EQ(rows.size(), 2u) << order[0].name;
    EXPECT_EQ(rows[0].id, idA);
    EXPECT_EQ(rows[0].note, "Leucate");
    EXPECT_EQ(rows[1].id, idB);
    EXPECT_EQ(rows[1].note, "Gruissan");
    // B as the longest file holds it, to its last fix.
    EXPECT_EQ(rows[1].endMs, WatchLog::kEndOfB) << order[0].name;
    std::vector<zq37::library::BestRow> best;
    ASSERT_TRUE(zq37::library::BestResults(library.db, std::nullopt, best));
    for (const auto& b : best) EXPECT_TRUE(b.sessionId == idA || b.sessionId == idB) << b.kind;

    // Forgotten, A stays forgotten whichever file brings it back.
    int changed = 0;
    ASSERT_TRUE(zq37::library::ForgetSession(library.db, idA, changed));
    Add(library, watch.Write(folder, "copy_of_A.sbp", 0, WatchLog::kSailA));
    Add(library, watch.Write(folder, "first.sbp.partial", 0, 400));
    rows = List(library);
    ASSERT_EQ(rows.size(), 1u) << order[0].name;
    EXPECT_EQ(rows[0].id, idB);
  }
}

TEST(SessionIdentity, AFileThatGrewKeepsItsSessionsNotesAndIds) {
  LibraryFolder folder;
  const WatchLog watch;
  OpenedLibrary library = Open(folder);
  const std::string file = watch.Write(folder, "watch.sbp", 0, 1500);
  Add(library, file);
  std::vector<SessionRow> rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  Note(library, rows[1].id, "Almanarre");
  const int64_t idB = rows[1].id;

  watch.Write(folder, "watch.sbp", 0, WatchLog::kAll);  // downloaded again over it
  const auto again = zq37::library::AddLogFile(library.db, file, nullptr, kNow);
  EXPECT_EQ(again.outcome, zq37::library::AddOutcome::kReplaced);
  rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, idB);
  EXPECT_EQ(rows[1].note, "Almanarre");
  EXPECT_EQ(rows[1].endMs, WatchLog::kEndOfB);
}

TEST(SessionIdentity, ANotedSailNoFileHoldsKeepsItsNoteAndIdUntilAFileBringsItBack) {
  LibraryFolder folder;
  const WatchLog watch;
  OpenedLibrary library = Open(folder);
  const std::string file = watch.Write(folder, "watch.sbp", 0, WatchLog::kAll);
  Add(library, file);
  std::vector<SessionRow> rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  const int64_t idB = rows[1].id;
  Note(library, idB, "Almanarre");

  // Written over with a short .partial of A alone: B is in no file now.
  watch.Write(folder, "watch.sbp", 0, 300);
  Add(library, file);
  rows = List(library);
  ASSERT_EQ(rows.size(), 1u);
  std::vector<zq37::library::BestRow> best;
  ASSERT_TRUE(zq37::library::BestResults(library.db, std::nullopt, best));
  for (const auto& b : best) EXPECT_NE(b.sessionId, idB) << b.kind;

  // A new sail never takes a used id; B comes back with its note and id.
  Add(library, watch.Write(folder, "other.sbp", WatchLog::kSailA, WatchLog::kSailA + 50));
  Add(library, watch.Write(folder, "again.sbp", 0, WatchLog::kAll));
  rows = List(library);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].id, idB);
  EXPECT_EQ(rows[1].note, "Almanarre");
  EXPECT_EQ(rows[1].endMs, WatchLog::kEndOfB);
}

// The version-1 library: made by the code of the first schema from these
// two logs (a.sbp: two days, b.sbp: one sail a week later), under a folder
// of its own; session 1 noted, 2 forgotten, 3 noted with a line break.
constexpr const char* kFixtureFolder = "/tmp/zq37-library-test-aOzj18";

void WriteFixtureLogs(const LibraryFolder& folder) {
  SyntheticSession twoDays(1, 20);
  twoDays.Sail(600, 20, 0).Sail(5, 28, 0).Sail(600, 21, 90);
  twoDays.Hole(86400);
  twoDays.Sail(900, 23, 180);
  SyntheticSession one(1, 18, 0, 4.1, 7 * 86400);
  one.Sail(1200, 18, 45);
  folder.WriteLog("a.sbp", twoDays, "KIM", 4242);
  folder.WriteLog("b.sbp", one, "KIM", 4242);
}

// The fixture, copied into the folder, its paths moved there.
void CopyFirstSchemaLibrary(const LibraryFolder& folder) {
  fs::copy_file(fs::path(ZQ37_LIBRARY_FIXTURES) / "library_v1.sqlite3", folder.Library());
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(folder.Library().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* move = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "UPDATE log_file SET path = ?1 || substr(path, ?2)", -1, &move,
                               nullptr),
            SQLITE_OK);
  const std::string to = folder.Path().string();
  sqlite3_bind_text(move, 1, to.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_int(move, 2, static_cast<int>(std::string(kFixtureFolder).size()) + 1);
  EXPECT_EQ(sqlite3_step(move), SQLITE_DONE);
  sqlite3_finalize(move);
  sqlite3_close(db);
}

std::map<std::string, double> ResultsOf(const SessionRow& row) {
  std::map<std::string, double> speeds;
  for (const auto& [kind, window] : row.results) speeds[kind] = window.speed;
  return speeds;
}

TEST(SessionIdentity, ALibraryOfTheFirstSchemaKeepsEveryNoteAndForgottenMark) {
  for (const bool bMissing : {false, true}) {
    LibraryFolder folder;
    WriteFixtureLogs(folder);
    CopyFirstSchemaLibrary(folder);
    if (bMissing) fs::remove(folder.Path() / "b.sbp");

    OpenedLibrary library = Open(folder);
    EXPECT_NE(library.updatedNotice.find("computed again by the current speed rules"),
              std::string::npos)
        << library.updatedNotice;
    EXPECT_EQ(library.updatedNotice.find("missing") != std::string::npos, bMissing)
        << library.updatedNotice;
    std::vector<SessionRow> rows = List(library);
    ASSERT_EQ(rows.size(), 2u) << bMissing;
    EXPECT_EQ(rows[0].id, 1);
    EXPECT_EQ(rows[0].note, "Leucate, first day");
    EXPECT_EQ(rows[1].id, 3);
    EXPECT_EQ(rows[1].note, "Gruissan\nwindy");

    // The results are those a new library computes from the same files.
    LibraryFolder fresh;
    WriteFixtureLogs(fresh);
    OpenedLibrary other = Open(fresh);
    Add(other, (fresh.Path() / "a.sbp").string());
    Add(other, (fresh.Path() / "b.sbp").string());
    const std::vector<SessionRow> expected = List(other);
    ASSERT_EQ(expected.size(), 3u);
    EXPECT_EQ(ResultsOf(rows[0]), ResultsOf(expected[0]));
    if (!bMissing) {
      EXPECT_EQ(ResultsOf(rows[1]), ResultsOf(expected[2]));
    }

    // The forgotten day stays forgotten, from its file and from a copy.
    fs::copy_file(folder.Path() / "a.sbp", folder.Path() / "a-copy.sbp");
    Add(library, (folder.Path() / "a.sbp").string());
    EXPECT_EQ(List(library).size(), 2u);
    library.db.Close();
    fs::remove(folder.Path() / "a.sbp");
    library = Open(folder);
    EXPECT_EQ(library.updatedNotice, "") << "once";
    Add(library, (folder.Path() / "a-copy.sbp").string());
    rows = List(library);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].note, "Leucate, first day");
  }
}

}  // namespace
