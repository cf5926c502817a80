// A thin owner of the SQLite C API: the connection and its prepared
// statements close themselves, and every value goes in through a bound
// parameter (the SQL texts are constants of our own; nothing from a file or
// the watch is ever pasted into one). Errors are values: a call that fails
// returns false and Database::Error() says what SQLite said.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace zq37::library {

class Statement;

class Database {
 public:
  Database() = default;
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;
  Database(Database&& other) noexcept;
  Database& operator=(Database&& other) noexcept;

  // Opens (creating when asked) the file; false with Error() set otherwise.
  bool Open(const std::string& path, bool create);
  void Close();
  bool IsOpen() const { return db_ != nullptr; }

  // Runs SQL of our own without parameters (schema, pragmas, BEGIN/COMMIT).
  bool Execute(const char* sql);
  // The first column of the first row of a query without parameters.
  bool QueryInt(const char* sql, int64_t& value);
  bool QueryText(const char* sql, std::string& value);

  // SQLite's primary result code of the last failure (SQLITE_CORRUPT, ...).
  int LastCode() const { return lastCode_; }
  const std::string& Error() const { return error_; }
  int64_t LastInsertId() const;
  int Changes() const;

  sqlite3* Handle() const { return db_; }
  // Records the connection's latest error; returns false for `return Fail()`.
  bool Fail();

 private:
  sqlite3* db_ = nullptr;
  int lastCode_ = 0;
  std::string error_;
};

// One prepared statement. Parameters are numbered from 1 as in SQLite.
class Statement {
 public:
  Statement(Database& db, const char* sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }

  Statement& Bind(int index, int64_t value);
  Statement& Bind(int index, double value);
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, std::span<const uint8_t> blob);
  Statement& BindNull(int index);

  // Steps once: true while a row is there; Done() tells a clean end from a
  // failure (recorded in the Database).
  bool Step();
  bool Done() const { return done_; }
  // Steps to the end (for statements that return no rows); false on failure.
  bool Run();
  void Reset();

  bool IsNull(int column) const;
  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;
  std::vector<uint8_t> Blob(int column) const;

 private:
  Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool done_ = false;
  bool bindFailed_ = false;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed: every change of
// the library is one of these. IMMEDIATE takes the write lock at the start,
// so two writers queue on the busy timeout instead of failing half-way.
class WriteTransaction {
 public:
  explicit WriteTransaction(Database& db);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;

  bool Began() const { return began_; }
  bool Commit();

 private:
  Database& db_;
  bool began_ = false;
  bool finished_ = false;
};

}  // namespace zq37::library
