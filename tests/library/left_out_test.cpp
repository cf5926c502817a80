// Stretches left out of a session's results, kept with the session: the
// library's results become those of the log without them, stay so when the
// library is opened again and when its results are computed again from the
// files, and the log file is never touched.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "analysis/file_speeds.h"
#include "analysis/speed_rules.h"
#include "library/left_out_store.h"
#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "tests/library/library_files.h"

namespace {

using namespace zq37;
using zq37::test::LibraryFolder;
using zq37::test::SyntheticSession;

constexpr int64_t kNow = 1790000000000;
constexpr int64_t kStart = SyntheticSession::kStartMs;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

double Best2sKnots(library::OpenedLibrary& library) {
  std::vector<library::SessionRow> rows;
  EXPECT_TRUE(library::ListSessions(library.db, {}, rows));
  EXPECT_EQ(rows.size(), 1u);
  return rows.empty() ? 0 : analysis::ToKnots(rows[0].results.at("2s").speed);
}

// The session's stretches, as the Speeds window sets them: its records read
// from its file, the stretches and results written in one transaction. The
// sessions changed (1), or -1 on a failure.
int SetLeftOut(library::OpenedLibrary& library, int64_t id,
               const std::vector<analysis::LeftOut>& stretches) {
  library::SessionRecords records;
  std::string error;
  if (!library::ReadSessionRecords(library.db, id, records, error)) {
    ADD_FAILURE() << error;
    return -1;
  }
  library::WriteTransaction transaction(library.db);
  int changed = 0;
  const bool ok =
      transaction.Began() &&
      library::WriteLeftOut(library.db, id, stretches, records.first, records.count, changed) &&
      transaction.Commit();
  EXPECT_TRUE(ok) << library.db.Error();
  return ok ? changed : -1;
}

TEST(LibraryLeftOut, AStretchLeftOutIsKeptWithTheSessionAndItsResultsFollowIt) {
  LibraryFolder folder;
  // Sailing at 20 kn, then the drive home at 62 kn.
  SyntheticSession s(1);
  s.Sail(300, 20, 0).Sail(30, 3, 0).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
  const std::string log = folder.WriteLog("drive.sbp", s, "RIDER", 1234);
  const std::string before = Bytes(log);
  const analysis::LeftOut drive{kStart + 350000, kStart + 600000};
  int64_t id = 0;
  {
    library::OpenedLibrary library = library::OpenLibrary(folder.Library(), kNow);
    ASSERT_TRUE(library.ok) << library.error;
    ASSERT_EQ(library::AddLogFile(library.db, log, nullptr, kNow).outcome,
              library::AddOutcome::kAdded);
    EXPECT_GT(Best2sKnots(library), 60);
    std::vector<library::SessionRow> rows;
    ASSERT_TRUE(library::ListSessions(library.db, {}, rows));
    id = rows.at(0).id;

    EXPECT_EQ(SetLeftOut(library, id, {drive}), 1);
    EXPECT_NEAR(Best2sKnots(library), 20, 0.01);
  }
  const auto records = s.Records();
  const analysis::FileSpeeds expected =
      analysis::AnalyseFileSpeeds(records.data(), records.size(), {drive});
  {
    // Opened again (a restart), then every result computed again from the
    // file, as after a change of the rules or a repair.
    library::OpenedLibrary library = library::OpenLibrary(folder.Library(), kNow);
    ASSERT_TRUE(library.ok) << library.error;
    std::vector<analysis::LeftOut> kept;
    ASSERT_TRUE(library::ReadLeftOut(library.db, id, kept));
    EXPECT_EQ(kept, std::vector<analysis::LeftOut>{drive});
    EXPECT_EQ(Best2sKnots(library), analysis::ToKnots(expected.best.best2s.speed));
    ASSERT_TRUE(
        library.db.Execute("UPDATE session SET rules_version = 0; "
                           "UPDATE library_state SET value = 0 WHERE name = 'result_rules'"));
  }
  {
    library::OpenedLibrary library = library::OpenLibrary(folder.Library(), kNow);
    ASSERT_TRUE(library.ok) << library.error;
    EXPECT_FALSE(library.updatedNotice.empty());
    EXPECT_EQ(Best2sKnots(library), analysis::ToKnots(expected.best.best2s.speed));

    // Put back: the drive is the best 2 s again.
    EXPECT_EQ(SetLeftOut(library, id, {}), 1);
    EXPECT_GT(Best2sKnots(library), 60);
  }
  EXPECT_EQ(Bytes(log), before) << "the log file changed";
}

}  // namespace
