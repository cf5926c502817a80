/*
 * Wraps one SQLite connection and the statements prepared on it. A Statement reports each prepare,
 * bind or step failure into its Database through Fail, so Error() and LastCode() describe the
 * latest failure. WriteTransaction opens a write transaction on a Database and rolls it back
 * unless Commit succeeds. Failures are returned as false, and the primary result code and message
 * are stored on the Database.
 */
#include "library/sqlite_handle.h"

#include <sqlite3.h>

#include <utility>

namespace zq37::library {

Database::~Database() { Close(); }

// The handle is taken and the source left null, so only one destructor ever closes the connection.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      lastCode_(other.lastCode_),
      error_(std::move(other.error_)) {}

Database& Database::operator=(Database&& other) noexcept {
  if (this != &other) {
    // The current connection is closed before the other's handle is taken, so it is not leaked.
    // The self check keeps a self-move from closing its own handle.
    Close();
    db_ = std::exchange(other.db_, nullptr);
    lastCode_ = other.lastCode_;
    error_ = std::move(other.error_);
  }
  return *this;
}

bool Database::Open(const std::string& path, bool create) {
  Close();
  // EXRESCODE makes SQLite return extended result codes. NOMUTEX leaves the connection without its
  // own mutex, so only one thread may use it at a time.
  const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) |
                    SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    // Masking keeps the primary code. For example, an extended code of 14 | (2 << 8) = 526 masks
    // to 526 & 0xff = 14, which is SQLITE_CANTOPEN.
    lastCode_ = rc & 0xff;
    // sqlite3_open_v2 can hand back a handle even when it fails, and that handle's message is more
    // specific than the generic text for the code.
    error_ = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    Close();
    return false;
  }
  return true;
}

void Database::Close() {
  // close_v2 defers the real close until every statement prepared on the connection has been
  // finalized.
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Database::Fail() {
  // With no connection, the failure is recorded as SQLITE_MISUSE.
  lastCode_ = db_ != nullptr ? sqlite3_errcode(db_) & 0xff : SQLITE_MISUSE;
  error_ = db_ != nullptr ? sqlite3_errmsg(db_) : "the library is not open";
  return false;
}

bool Database::Execute(const char* sql) {
  if (db_ == nullptr) return Fail();
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
  if (rc == SQLITE_OK) return true;
  lastCode_ = rc & 0xff;
  // SQLite allocates the message, so it is copied into error_ before sqlite3_free releases it.
  error_ = message != nullptr ? message : sqlite3_errstr(rc);
  sqlite3_free(message);
  return false;
}

bool Database::QueryInt(const char* sql, int64_t& value) {
  Statement query(*this, sql);
  // A query that returns no row also yields false and leaves value unchanged.
  if (!query.Step()) return false;
  value = query.Int(0);
  return true;
}

bool Database::QueryText(const char* sql, std::string& value) {
  Statement query(*this, sql);
  if (!query.Step()) return false;
  value = query.Text(0);
  return true;
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }

Statement::Statement(Database& db, const char* sql) : db_(db) {
  // A length of -1 reads the SQL up to its terminating NUL. On failure stmt_ stays null, so every
  // later Bind is skipped and Step returns false.
  if (db.Handle() == nullptr ||
      sqlite3_prepare_v2(db.Handle(), sql, -1, &stmt_, nullptr) != SQLITE_OK) {
    db.Fail();
    stmt_ = nullptr;
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

namespace {
// A bind fails only on a wrong index or no memory; the statement then
// refuses to step, so the failure cannot pass unseen.
bool BindOk(int rc) { return rc == SQLITE_OK; }
}  // namespace

Statement& Statement::Bind(int index, int64_t value) {
  // A bind failure is only remembered here and is reported when Step runs.
  if (stmt_ && !BindOk(sqlite3_bind_int64(stmt_, index, value))) bindFailed_ = true;
  return *this;
}
Statement& Statement::Bind(int index, double value) {
  if (stmt_ && !BindOk(sqlite3_bind_double(stmt_, index, value))) bindFailed_ = true;
  return *this;
}
Statement& Statement::Bind(int index, std::string_view text) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view only has to live through this call.
  if (stmt_ && !BindOk(sqlite3_bind_text64(stmt_, index, text.data(), text.size(),
                                           SQLITE_TRANSIENT, SQLITE_UTF8))) {
    bindFailed_ = true;
  }
  return *this;
}
Statement& Statement::Bind(int index, std::span<const uint8_t> blob) {
  if (stmt_ && !BindOk(sqlite3_bind_blob64(stmt_, index, blob.data(), blob.size(),
                                           SQLITE_TRANSIENT))) {
    bindFailed_ = true;
  }
  return *this;
}
Statement& Statement::BindNull(int index) {
  if (stmt_ && !BindOk(sqlite3_bind_null(stmt_, index))) bindFailed_ = true;
  return *this;
}

bool Statement::Step() {
  // Cleared on every step, so Done() describes only the latest step.
  done_ = false;
  if (stmt_ == nullptr) return false;
  if (bindFailed_) {
    // Fail records the connection's latest error, which is the error the failed bind set.
    db_.Fail();
    return false;
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    done_ = true;
  } else {
    db_.Fail();
  }
  return false;
}

bool Statement::Run() {
  // Any rows are discarded. Run is true only when SQLITE_DONE was reached, because a failure
  // leaves done_ false.
  while (Step()) {
  }
  return done_;
}

void Statement::Reset() {
  if (stmt_ == nullptr) return;
  sqlite3_reset(stmt_);
  // The statement is reset and its bindings cleared, so it can run again with fresh parameters and
  // no bind failure left over from before.
  sqlite3_clear_bindings(stmt_);
  done_ = false;
  bindFailed_ = false;
}

bool Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}
int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Statement::Text(int column) const {
  // The text is fetched before the byte count. The length comes from sqlite3_column_bytes, so any
  // embedded NUL bytes are kept. A NULL column returns a null pointer and yields an empty string.
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}
std::vector<uint8_t> Statement::Blob(int column) const {
  const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  // A zero-length blob can come back as a null pointer, and both cases give an empty vector.
  if (data == nullptr || size <= 0) return {};
  return std::vector<uint8_t>(data, data + size);
}

WriteTransaction::WriteTransaction(Database& db) : db_(db) {
  // If BEGIN fails, began_ stays false, so Commit returns false and the destructor issues no
  // ROLLBACK.
  began_ = db_.Execute("BEGIN IMMEDIATE");
}

WriteTransaction::~WriteTransaction() {
  // Leaving scope without a successful Commit undoes everything done since BEGIN.
  if (began_ && !finished_) db_.Execute("ROLLBACK");
}

bool WriteTransaction::Commit() {
  if (!began_ || finished_) return false;
  // This is set before COMMIT is tried, so the destructor never adds a second ROLLBACK after a
  // failed commit.
  finished_ = true;
  if (db_.Execute("COMMIT")) return true;
  // A COMMIT that failed can leave the transaction open: end it, keeping
  // the COMMIT's error for the caller.
  if (sqlite3_get_autocommit(db_.Handle()) == 0) {
    sqlite3_exec(db_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return false;
}

}  // namespace zq37::library
