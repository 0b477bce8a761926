// One SQLite connection with a cache of prepared statements; failures throw SqliteError and
// are turned into an error reply where the request is dispatched.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

namespace services {

class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SqliteConnection {
 public:
  // A prepared statement borrowed from the cache; reset and unbound when it goes out of scope.
  class Statement {
   public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, long long value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, const std::string& value);
    Statement& BindBlob(int index, const std::string& bytes);
    Statement& BindNull(int index);
    // True while a row is available.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    long long Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    std::string Blob(int column) const;
    bool IsNull(int column) const;

   private:
    sqlite3_stmt* stmt_;
  };

  SqliteConnection(const std::string& path, bool create);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // sql must be a string literal or otherwise outlive the connection's cache entry.
  Statement Prepare(const char* sql);
  void Exec(const char* sql);
  long long LastInsertId() const;
  int Changes() const;

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> cache_;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back when left without Commit.
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& db);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void Commit();

 private:
  SqliteConnection& db_;
  bool done_ = false;
};

}  // namespace services
