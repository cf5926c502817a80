#include "library/session_identity.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "analysis/speed_rules.h"
#include "library/left_out_store.h"
#include "library/log_facts.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"

namespace zq37::library {

namespace {

// A session row as the identity rules see it. A session of the first
// schema whose file was not read again yet has no content.
struct Sail {
  int64_t id = 0;
  bool identified = false;
  SessionContent content;
  int64_t rulesVersion = 0;
};

constexpr const char* kSailColumns =
    "SELECT s.id, s.serial_number, s.first_record, s.record_count, s.record_hash, "
    "s.rules_version FROM session s ";

Sail ReadSail(const Statement& row) {
  Sail sail;
  sail.id = row.Int(0);
  if (!row.IsNull(1)) sail.content.serialNumber = row.Int(1);
  sail.identified = !row.IsNull(2);
  sail.content.firstRecord = row.Blob(2);
  sail.content.recordCount = static_cast<uint32_t>(row.Int(3));
  sail.content.recordHash = row.Text(4);
  sail.rulesVersion = row.Int(5);
  return sail;
}

enum class Relation {
  kNone,
  kSame,       // the same records
  kExtends,    // the piece begins with all of the sail's records and goes on
  kHeldWhole,  // the sail begins with all of the piece's records and goes on
};

// Whether the sail begins with the piece's records. Only the sail's hash is
// stored, so its records are read from a file that holds at least as much
// of it and still holds the records it was added with.
bool SailBeginsWith(Database& db, const Sail& sail, const uint8_t* piece, uint32_t count) {
  Statement holders(db,
                    "SELECT l.path, l.record_hash, l.record_count FROM session_file f "
                    "JOIN log_file l ON l.id = f.log_id "
                    "WHERE f.session_id = ?1 AND f.records >= ?2 ORDER BY f.records DESC");
  holders.Bind(1, sail.id).Bind(2, int64_t{count});
  while (holders.Step()) {
    const SbpFileImage image = LoadSbpFile(holders.Text(0));
    if (image.result != kSbpLoadOk) continue;
    const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
    if (records.count != static_cast<uint32_t>(holders.Int(2)) ||
        HashRecords(records.first, records.count) != holders.Text(1)) {
      continue;  // the file changed since its links were made
    }
    for (uint32_t i = 0; i + count <= records.count; ++i) {
      const uint8_t* at = records.first + size_t{i} * kSbpRecordSize;
      if (std::memcmp(at, sail.content.firstRecord.data(), kSbpRecordSize) == 0) {
        return std::memcmp(at, piece, size_t{count} * kSbpRecordSize) == 0;
      }
    }
  }
  return false;
}

Relation Relate(Database& db, const Sail& sail, const SessionContent& piece,
                const uint8_t* pieceRecords) {
  const uint32_t held = sail.content.recordCount;
  if (held == piece.recordCount) {
    return sail.content.recordHash == piece.recordHash ? Relation::kSame : Relation::kNone;
  }
  if (held < piece.recordCount) {
    return HashRecords(pieceRecords, held) == sail.content.recordHash ? Relation::kExtends
                                                                      : Relation::kNone;
  }
  return SailBeginsWith(db, sail, pieceRecords, piece.recordCount) ? Relation::kHeldWhole
                                                                   : Relation::kNone;
}

// The sail that this piece of this file was linked to before.
bool LinkedSail(Database& db, int64_t logId, uint32_t piece, std::optional<Sail>& sail) {
  Statement query(db, (std::string(kSailColumns) + "JOIN session_file f ON f.session_id = s.id "
                                                   "WHERE f.log_id = ?1 AND f.piece = ?2")
                          .c_str());
  query.Bind(1, logId).Bind(2, int64_t{piece});
  if (query.Step()) {
    sail = ReadSail(query);
    return true;
  }
  return query.Done();
}

struct Related {
  Sail sail;
  Relation relation;
};

// The known sails that the piece is, extends, or is part of: one, unless
// the library came to hold one sail twice (a forgotten one whose longer
// file is gone, then a shorter copy of it).
bool RelatedSails(Database& db, const SessionContent& piece, const uint8_t* pieceRecords,
                  std::vector<Related>& related) {
  Statement query(db, (std::string(kSailColumns) +
                       "WHERE s.first_record = ?1 AND s.serial_number IS ?2 ORDER BY s.id")
                          .c_str());
  query.Bind(1, std::span<const uint8_t>(piece.firstRecord));
  if (piece.serialNumber) query.Bind(2, *piece.serialNumber);
  std::vector<Sail> candidates;
  while (query.Step()) candidates.push_back(ReadSail(query));
  if (!query.Done()) return false;
  for (const Sail& candidate : candidates) {
    const Relation relation = Relate(db, candidate, piece, pieceRecords);
    if (relation != Relation::kNone) related.push_back({candidate, relation});
  }
  return true;
}

}  // namespace

bool WriteResults(Database& db, int64_t sessionId, const std::vector<StoredResult>& results) {
  Statement clear(db, "DELETE FROM result WHERE session_id = ?1");
  clear.Bind(1, sessionId);
  if (!clear.Run()) return false;
  Statement insert(db,
                   "INSERT INTO result(session_id, kind, speed, distance_m, start_ms, end_ms) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  for (const StoredResult& r : results) {
    insert.Reset();
    insert.Bind(1, sessionId)
        .Bind(2, std::string_view(r.kind))
        .Bind(3, r.window.speed)
        .Bind(4, r.window.distance)
        .Bind(5, r.window.startMs)
        .Bind(6, r.window.endMs);
    if (!insert.Run()) return false;
  }
  return true;
}

namespace {

// The piece's results become those of its records without the stretches
// the rider left out of the sail, if any.
bool ApplyLeftOut(Database& db, int64_t sessionId, const uint8_t* pieceRecords,
                  SessionSummary& piece) {
  std::vector<analysis::LeftOut> stretches;
  if (!ReadLeftOut(db, sessionId, stretches)) return false;
  if (!stretches.empty()) {
    piece.results = SessionResults(pieceRecords, piece.end - piece.begin, stretches);
  }
  return true;
}

// The sail takes the piece's records, extent and results, by today's rules.
bool WriteContent(Database& db, int64_t id, const SessionContent& c, const SessionSummary& s) {
  Statement update(db,
                   "UPDATE session SET serial_number = ?2, first_record = ?3, record_count = ?4, "
                   "record_hash = ?5, start_ms = ?6, end_ms = ?7, points = ?8, distance_m = ?9, "
                   "min_lat = ?10, max_lat = ?11, min_lon = ?12, max_lon = ?13, "
                   "rules_version = ?14 WHERE id = ?1");
  update.Bind(1, id)
      .Bind(3, std::span<const uint8_t>(c.firstRecord))
      .Bind(4, int64_t{c.recordCount})
      .Bind(5, std::string_view(c.recordHash))
      .Bind(6, s.startMs)
      .Bind(7, s.endMs)
      .Bind(8, int64_t{s.points})
      .Bind(9, s.distance)
      .Bind(10, int64_t{s.minLat})
      .Bind(11, int64_t{s.maxLat})
      .Bind(12, int64_t{s.minLon})
      .Bind(13, int64_t{s.maxLon})
      .Bind(14, int64_t{analysis::kResultRulesVersion});
  if (c.serialNumber) update.Bind(2, *c.serialNumber);
  return update.Run() && WriteResults(db, id, s.results);
}

int64_t InsertSail(Database& db, bool forgotten) {
  Statement insert(db,
                   "INSERT INTO session(start_ms, end_ms, points, distance_m, min_lat, max_lat, "
                   "min_lon, max_lon, forgotten) VALUES(0, 0, 0, 0, 0, 0, 0, 0, ?1)");
  insert.Bind(1, int64_t{forgotten ? 1 : 0});
  return insert.Run() ? db.LastInsertId() : 0;
}

// Two rows that turn out to be one sail (a library of the first schema
// added each download's copy): the older id stays, with both notes, and the
// sail is forgotten when either was. `fromDrop` moves the dropped row's
// content, when it is the one that is known.
bool Merge(Database& db, int64_t keep, int64_t drop, bool fromDrop) {
  Statement user(db,
                 "UPDATE session SET note = (SELECT CASE WHEN session.note = '' THEN d.note "
                 "WHEN d.note = '' OR d.note = session.note THEN session.note "
                 "ELSE session.note || ' / ' || d.note END FROM session d WHERE d.id = ?2), "
                 "forgotten = MAX(forgotten, (SELECT d.forgotten FROM session d WHERE d.id = ?2)) "
                 "WHERE id = ?1");
  user.Bind(1, keep).Bind(2, drop);
  if (!user.Run()) return false;
  if (fromDrop) {
    Statement content(db,
                      "UPDATE session SET (serial_number, first_record, record_count, "
                      "record_hash, start_ms, end_ms, points, distance_m, min_lat, max_lat, "
                      "min_lon, max_lon, rules_version) = (SELECT serial_number, first_record, "
                      "record_count, record_hash, start_ms, end_ms, points, distance_m, min_lat, "
                      "max_lat, min_lon, max_lon, rules_version FROM session WHERE id = ?2) "
                      "WHERE id = ?1");
    content.Bind(1, keep).Bind(2, drop);
    Statement clear(db, "DELETE FROM result WHERE session_id = ?1");
    clear.Bind(1, keep);
    Statement results(db, "UPDATE result SET session_id = ?1 WHERE session_id = ?2");
    results.Bind(1, keep).Bind(2, drop);
    if (!content.Run() || !clear.Run() || !results.Run()) return false;
  }
  // The stretches left out of either stay left out.
  Statement leftOut(db,
                    "INSERT OR IGNORE INTO left_out(session_id, from_ms, to_ms) "
                    "SELECT ?1, from_ms, to_ms FROM left_out WHERE session_id = ?2");
  leftOut.Bind(1, keep).Bind(2, drop);
  if (!leftOut.Run()) return false;
  Statement files(db, "UPDATE OR REPLACE session_file SET session_id = ?1 WHERE session_id = ?2");
  files.Bind(1, keep).Bind(2, drop);
  Statement remove(db, "DELETE FROM session WHERE id = ?1");
  remove.Bind(1, drop);
  return files.Run() && remove.Run();
}

bool Link(Database& db, int64_t logId, uint32_t piece, int64_t sessionId, uint32_t records) {
  Statement link(db,
                 "INSERT OR REPLACE INTO session_file(log_id, piece, session_id, records) "
                 "VALUES(?1, ?2, ?3, ?4)");
  link.Bind(1, logId).Bind(2, int64_t{piece}).Bind(3, sessionId).Bind(4, int64_t{records});
  return link.Run();
}

}  // namespace

SessionContent ContentOf(const uint8_t* logRecords, const SessionSummary& piece,
                         std::optional<int64_t> serialNumber) {
  SessionContent c;
  c.serialNumber = serialNumber;
  const uint8_t* first = logRecords + size_t{piece.begin} * kSbpRecordSize;
  c.firstRecord.assign(first, first + kSbpRecordSize);
  c.recordCount = piece.end - piece.begin;
  c.recordHash = HashRecords(first, c.recordCount);
  return c;
}

bool LinkSessions(Database& db, int64_t logId, const uint8_t* logRecords,
                  std::optional<int64_t> serialNumber, const std::vector<SessionSummary>& pieces,
                  const LinkOptions& options, uint32_t& newSessions) {
  for (const SessionSummary& piece : pieces) {
    const SessionContent c = ContentOf(logRecords, piece, serialNumber);
    const uint8_t* records = logRecords + size_t{piece.begin} * kSbpRecordSize;
    std::optional<Sail> linked;
    std::vector<Related> related;
    if (!LinkedSail(db, logId, piece.piece, linked) || !RelatedSails(db, c, records, related)) {
      return false;
    }
    // Every row that is this sail becomes one: the oldest id stays.
    std::vector<int64_t> ids;
    if (linked) ids.push_back(linked->id);
    const Related* longest = nullptr;  // a sail that holds more than the piece
    bool current = false;              // a row holds exactly the piece, by today's rules
    for (const Related& r : related) {
      if (!linked || r.sail.id != linked->id) ids.push_back(r.sail.id);
      if (r.relation == Relation::kHeldWhole &&
          (!longest || r.sail.content.recordCount > longest->sail.content.recordCount)) {
        longest = &r;
      }
      if (r.relation == Relation::kSame && r.sail.rulesVersion == analysis::kResultRulesVersion) {
        current = true;
      }
    }
    int64_t target = 0;
    if (ids.empty()) {
      const bool forgotten = options.piecesWithoutSessionWereForgotten;
      target = InsertSail(db, forgotten);
      if (target == 0) return false;
      if (!forgotten) ++newSessions;
    } else {
      target = *std::min_element(ids.begin(), ids.end());
      for (const int64_t id : ids) {
        const bool fromDrop = longest && longest->sail.id == id;
        if (id != target && !Merge(db, target, id, fromDrop)) return false;
      }
    }
    // The longest records known stay; a piece longer than every row, or a
    // row of the first schema or of older rules, gives its own.
    const bool keep =
        longest != nullptr || (current && related.size() == ids.size() && ids.size() == 1);
    if (!keep) {
      SessionSummary own = piece;
      if (!ApplyLeftOut(db, target, records, own) || !WriteContent(db, target, c, own)) {
        return false;
      }
    }
    if (!Link(db, logId, piece.piece, target, c.recordCount)) return false;
  }
  return true;
}

}  // namespace zq37::library
