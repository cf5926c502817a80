#include "library/session_identity.h"

#include <cstring>
#include <span>

#include "analysis/speed_rules.h"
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

// Whether a file that held the sail whole still does, and the sail begins
// with the piece's records. Only the sail's hash is stored, so its records
// are read from that file.
bool SailBeginsWith(Database& db, const Sail& sail, const uint8_t* piece, uint32_t count) {
  Statement holders(db,
                    "SELECT l.path FROM session_file f JOIN log_file l ON l.id = f.log_id "
                    "WHERE f.session_id = ?1 AND f.records = ?2");
  holders.Bind(1, sail.id).Bind(2, int64_t{sail.content.recordCount});
  while (holders.Step()) {
    const SbpFileImage image = LoadSbpFile(holders.Text(0));
    if (image.result != kSbpLoadOk) continue;
    const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
    for (uint32_t i = 0; i + sail.content.recordCount <= records.count; ++i) {
      const uint8_t* at = records.first + size_t{i} * kSbpRecordSize;
      if (std::memcmp(at, sail.content.firstRecord.data(), kSbpRecordSize) != 0) continue;
      if (HashRecords(at, sail.content.recordCount) == sail.content.recordHash &&
          std::memcmp(at, piece, size_t{count} * kSbpRecordSize) == 0) {
        return true;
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
  Statement query(db, (std::string(kSailColumns) +
                       "JOIN session_file f ON f.session_id = s.id "
                       "WHERE f.log_id = ?1 AND f.piece = ?2")
                          .c_str());
  query.Bind(1, logId).Bind(2, int64_t{piece});
  if (query.Step()) {
    sail = ReadSail(query);
    return true;
  }
  return query.Done();
}

// A known sail that the piece is, extends, or is part of.
bool HeldSail(Database& db, const SessionContent& piece, const uint8_t* pieceRecords,
              int64_t otherThan, std::optional<Sail>& sail, Relation& relation) {
  Statement query(db, (std::string(kSailColumns) +
                       "WHERE s.first_record = ?1 AND s.serial_number IS ?2 AND s.id != ?3 "
                       "ORDER BY s.id")
                          .c_str());
  query.Bind(1, std::span<const uint8_t>(piece.firstRecord)).Bind(3, otherThan);
  if (piece.serialNumber) query.Bind(2, *piece.serialNumber);
  while (query.Step()) {
    const Sail candidate = ReadSail(query);
    relation = Relate(db, candidate, piece, pieceRecords);
    if (relation != Relation::kNone) {
      sail = candidate;
      return true;
    }
  }
  return query.Done();
}

bool WriteResults(Database& db, int64_t sessionId, const SessionSummary& s) {
  Statement clear(db, "DELETE FROM result WHERE session_id = ?1");
  clear.Bind(1, sessionId);
  if (!clear.Run()) return false;
  Statement insert(db,
                   "INSERT INTO result(session_id, kind, speed, distance_m, start_ms, end_ms) "
                   "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  for (const StoredResult& r : s.results) {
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
  return update.Run() && WriteResults(db, id, s);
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
    std::optional<Sail> held;
    Relation relation = Relation::kNone;
    if (!LinkedSail(db, logId, piece.piece, linked)) return false;
    if (linked && linked->identified) {
      relation = Relate(db, *linked, c, records);
      if (relation != Relation::kNone) held = linked;
    }
    if (!held &&
        !HeldSail(db, c, records, linked ? linked->id : 0, held, relation)) {
      return false;
    }

    int64_t target = 0;
    bool known = false;  // the target's stored content is the piece's or longer
    if (linked && held && linked->id != held->id) {
      // The piece's old row and a sail held elsewhere are one sail.
      target = std::min(linked->id, held->id);
      const int64_t drop = std::max(linked->id, held->id);
      const bool fromDrop = drop == held->id;
      if (!Merge(db, target, drop, fromDrop)) return false;
      known = relation != Relation::kExtends && held->rulesVersion == analysis::kResultRulesVersion;
    } else if (held) {
      target = held->id;
      known = relation != Relation::kExtends && held->rulesVersion == analysis::kResultRulesVersion;
    } else if (linked) {
      target = linked->id;  // first-schema row: its records are this piece's
    } else {
      const bool forgotten = options.piecesWithoutSessionWereForgotten;
      target = InsertSail(db, forgotten);
      if (target == 0) return false;
      if (!forgotten) ++newSessions;
    }
    // A sail that holds the piece whole keeps its longer records.
    if (relation == Relation::kHeldWhole) known = true;
    if (!known && !WriteContent(db, target, c, piece)) return false;
    if (!Link(db, logId, piece.piece, target, c.recordCount)) return false;
  }
  return true;
}

}  // namespace zq37::library
