// The session library on a watch's log that the fuzzer sails (legs, holes of
// up to two days, so one to several sessions) and on the files a user makes
// of it: downloads of the log as far as it had got, split pieces, copies,
// one file written over another, and notes and forgotten sessions between
// the adds. Then the library file itself is damaged at a byte the fuzzer
// picks. Invariants:
// - every session the library lists equals the analysis of the whole log's
//   piece it belongs to (its start and results), once the whole log is in;
// - each sail is listed once, and a forgotten one never comes back;
// - a note stays with its sail: a row listed at the end holds the note last
//   set on it, and no row holds a note set on another sail (two rows of one
//   sail that become one keep both notes, so a note can join another row of
//   its own sail);
// - adding everything again changes nothing (ids, notes, results);
// - a damaged library never crashes the program; once it was repaired, the
//   next open finds nothing to repair.
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "library/library_store.h"
#include "library/session_summary.h"
#include "link/ui.h"
#include "logdata/sbp_header.h"
#include "tests/analysis/synthetic_session.h"

namespace zq37::fuzz {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kNow = 1790000000000;

// One folder for the whole run, emptied for every input.
const fs::path& Folder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "zq37-library-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    return fs::path(pattern);
  }();
  return folder;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string Key(const library::SessionRow& r) {
  std::string key = std::to_string(r.id) + "|" + r.note + "|" + std::to_string(r.startMs);
  for (const auto& [kind, w] : r.results) key += "|" + kind + "=" + std::to_string(w.speed);
  return key;
}

std::vector<library::SessionRow> List(library::Database& db) {
  std::vector<library::SessionRow> rows;
  Check(library::ListSessions(db, {}, rows), "the list fails on a sound library");
  return rows;
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(Folder(), ec)) fs::remove_all(entry, ec);

  // The watch's log: legs and holes at 1 Hz, behind the watch's header.
  test::SyntheticSession session(1, 10 + in.Byte() % 20);
  for (int leg = 0, legs = 1 + in.Byte() % 6; leg < legs; ++leg) {
    session.Sail(5 + in.Byte() % 120, in.Byte() % 35, in.Byte() * 360.0 / 256);
    const uint8_t hole = in.Byte();
    if (hole % 3 == 0) session.Hole(3600 + (hole % 48) * 1800);  // a new session or not
  }
  const std::vector<uint8_t> records = session.Bytes();
  const uint32_t count = static_cast<uint32_t>(records.size() / 32);
  std::array<uint8_t, kSbpHeaderSize> header{};
  BuildSbpHeader({"FUZZ", 777, 2, "V1.4Z0104O"}, header);
  const auto fileOf = [&](uint32_t begin, uint32_t end) {
    std::vector<uint8_t> bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), records.begin() + begin * 32, records.begin() + end * 32);
    return bytes;
  };
  const std::vector<library::SessionSummary> pieces =
      library::SummariseSessions(records.data(), count);

  const std::string libraryPath = (Folder() / "library.sqlite3").string();
  library::OpenedLibrary opened = library::OpenLibrary(libraryPath, kNow);
  Check(opened.ok, "a new library cannot be opened");
  library::Database& db = opened.db;
  std::set<int64_t> forgotten;
  // The piece of the whole log a row belongs to: the one that starts
  // nearest, since pieces lie more than an hour apart and a row's start can
  // move a little as more of its records come (its first fix may then be
  // found to be a spike).
  const auto sailOf = [&](int64_t startMs) {
    size_t nearest = 0;
    for (size_t i = 1; i < pieces.size(); ++i) {
      if (std::llabs(pieces[i].startMs - startMs) < std::llabs(pieces[nearest].startMs - startMs))
        nearest = i;
    }
    return nearest;
  };
  struct Note {
    size_t sail;
    std::string text;
  };
  std::map<int64_t, Note> notes;  // by session id, the last set
  std::vector<std::string> files;
  for (int step = 0, steps = 1 + in.Byte() % 8; step < steps; ++step) {
    const uint8_t op = in.Byte();
    const uint8_t a = in.Byte();
    const std::string name = (Folder() / ("f" + std::to_string(step % 4) + ".sbp")).string();
    switch (op % 5) {
      case 0:  // a download of the log as far as it had got
        WriteFile(name, fileOf(0, std::max<uint32_t>(1, count * (a + 1) / 256)));
        break;
      case 1:  // a split piece
        if (pieces.empty()) continue;
        WriteFile(name, fileOf(pieces[a % pieces.size()].begin, pieces[a % pieces.size()].end));
        break;
      case 2:  // a copy of a file made before, or one written over another
        if (files.empty()) continue;
        fs::copy_file(files[a % files.size()], name, fs::copy_options::overwrite_existing, ec);
        break;
      case 3:
      case 4: {  // a note, or forgetting
        const std::vector<library::SessionRow> rows = List(db);
        if (rows.empty()) continue;
        const int64_t id = rows[a % rows.size()].id;
        int changed = 0;
        if (op % 5 == 3) {
          notes[id] = Note{sailOf(rows[a % rows.size()].startMs), "note " + std::to_string(step)};
          Check(library::SetSessionNote(db, id, notes[id].text, changed), "a note fails");
        } else {
          forgotten.insert(id);
          Check(library::ForgetSession(db, id, changed), "forgetting fails");
        }
        continue;
      }
    }
    const library::AddedFile added = library::AddLogFile(db, name, nullptr, kNow);
    Check(added.outcome != library::AddOutcome::kFailed, "an add fails");
    files.push_back(name);
  }
  // The whole log last: every sail then has its full records.
  const std::string whole = (Folder() / "whole.sbp").string();
  WriteFile(whole, fileOf(0, count));
  files.push_back(whole);
  Check(library::AddLogFile(db, whole, nullptr, kNow).outcome != library::AddOutcome::kFailed,
        "adding the whole log fails");

  const std::vector<library::SessionRow> rows = List(db);
  std::set<int64_t> starts;
  for (const library::SessionRow& r : rows) {
    Check(forgotten.count(r.id) == 0, "a forgotten session came back");
    Check(starts.insert(r.startMs).second, "a sail is listed twice");
    const library::SessionSummary* piece = nullptr;
    for (const library::SessionSummary& p : pieces) {
      if (p.startMs == r.startMs) piece = &p;
    }
    Check(piece != nullptr, "a session that is no piece of the log");
    Check(r.endMs == piece->endMs, "a session that is not its whole piece");
    Check(r.results.size() == piece->results.size(), "other results than the piece's");
    for (const library::StoredResult& s : piece->results) {
      const auto at = r.results.find(s.kind);
      Check(at != r.results.end() && at->second.speed == s.window.speed,
            "a result that is not the piece's");
    }
    const auto note = notes.find(r.id);
    Check(note == notes.end() || r.note.find(note->second.text) != std::string::npos,
          "a note lost");
    for (const auto& [id, other] : notes) {
      Check(other.sail == sailOf(r.startMs) || r.note.find(other.text) == std::string::npos,
            "a note moved to another sail");
    }
  }
  Check(rows.size() + forgotten.size() >= pieces.size(), "a sail is missing");

  // Adding everything again changes nothing.
  std::vector<std::string> before;
  for (const auto& r : rows) before.push_back(Key(r));
  SilentUi ui;
  library::AddLogFiles(db, files, ui, kNow);
  std::vector<std::string> after;
  for (const auto& r : List(db)) after.push_back(Key(r));
  Check(before == after, "adding again changed the library");
  opened.db.Close();

  // A damaged file: never a crash; a repair is done once.
  const uintmax_t libraryBytes = fs::file_size(libraryPath, ec);
  if (ec || libraryBytes == 0) return 0;
  {
    std::fstream file(libraryPath, std::ios::in | std::ios::out | std::ios::binary);
    for (int n = 0, hits = 1 + in.Byte() % 4; n < hits; ++n) {
      const uint32_t at = (uint32_t{in.Byte()} << 16 | uint32_t{in.Byte()} << 8 | in.Byte());
      file.seekp(static_cast<std::streamoff>(at % libraryBytes));
      file.put(static_cast<char>(in.Byte()));
    }
  }
  library::OpenedLibrary damaged = library::OpenLibrary(libraryPath, kNow + 1000);
  if (!damaged.ok) return 0;
  // What a byte changed inside a note or a number no check can tell; the
  // queries must only answer or fail.
  std::vector<library::SessionRow> left;
  library::ListSessions(damaged.db, {}, left);
  std::vector<library::BestRow> best;
  library::BestResults(damaged.db, std::nullopt, best);
  damaged.db.Close();
  if (!damaged.movedAsideNotice.empty()) {
    library::OpenedLibrary again = library::OpenLibrary(libraryPath, kNow + 2000);
    Check(again.ok && again.movedAsideNotice.empty(), "a repaired library is damaged again");
  }
  return 0;
}
