/*
 * Wraps one SQLite handle so that statements are compiled once and failures to open, prepare or
 * step arrive as SqliteError. Prepare lends a cached statement; the caller binds from index 1,
 * steps, and reads columns from index 0, and the destructor readies it for the next use. A
 * transaction object runs its BEGIN, COMMIT and ROLLBACK through the same cache. The handle is
 * opened without SQLite's own mutex, so only one thread may use a connection at a time.
 */
#include "services/SqliteConnection.h"

#include <mutex>

namespace services {

// Without the reset an unfinished SELECT would keep its read snapshot open, and without the
// clearing old parameters would carry over into the next use.
SqliteConnection::Statement::~Statement() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

SqliteConnection::Statement& SqliteConnection::Statement::Bind(int index, long long value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::Bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::Bind(int index,
                                                               const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the argument may be a temporary.
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::BindBlob(int index,
                                                                   const std::string& bytes) {
  sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

SqliteConnection::Statement& SqliteConnection::Statement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool SqliteConnection::Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw SqliteError(sqlite3_errmsg(sqlite3_db_handle(stmt_)));
}

void SqliteConnection::Statement::Run() {
  while (Step()) {
  }
}

long long SqliteConnection::Statement::Int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double SqliteConnection::Statement::Real(int column) const {
  return sqlite3_column_double(stmt_, column);
}

std::string SqliteConnection::Statement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  if (text == nullptr) return {};
  // The length comes from SQLite, so text with embedded zero bytes is kept whole.
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::string SqliteConnection::Statement::Blob(int column) const {
  const void* bytes = sqlite3_column_blob(stmt_, column);
  if (bytes == nullptr) return {};
  return std::string(static_cast<const char*>(bytes),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteConnection::Statement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

SqliteConnection::SqliteConnection(const std::string& path, bool create) {
  // SQLite's memory statistics take one process-wide lock on every allocation; the services
  // use none of them, and under load that lock is where their threads would queue.
  static std::once_flag configured;
  // sqlite3_config only works before the library is initialised, hence before the first open.
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
    std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // A failed open may still leave a handle, which has to be closed.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError("cannot open database: " + message);
  }
  // A lock held by another connection is waited for up to 5 seconds before the call fails.
  sqlite3_busy_timeout(db_, 5000);
}

SqliteConnection::~SqliteConnection() {
  // sqlite3_close refuses while statements are left unfinalized.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  sqlite3_close(db_);
}

SqliteConnection::Statement SqliteConnection::Prepare(const char* sql) {
  // The key is the pointer, not the text, and two live Statements from one pointer would share one
  // cursor.
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
      throw SqliteError(sqlite3_errmsg(db_));
    }
    it = cache_.emplace(sql, stmt).first;
  }
  return Statement(it->second);
}

void SqliteConnection::Exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::string message = error ? error : "unknown error";
    sqlite3_free(error);
    throw SqliteError(message);
  }
}

long long SqliteConnection::LastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

int SqliteConnection::Changes() const {
  return sqlite3_changes(db_);
}

SqliteTransaction::SqliteTransaction(SqliteConnection& db) : db_(db) {
  // IMMEDIATE takes the write lock at once, so what is read inside cannot be changed by another
  // writer before the commit.
  db_.Prepare("BEGIN IMMEDIATE").Run();
}

SqliteTransaction::~SqliteTransaction() {
  if (!done_) {
    try {
      db_.Prepare("ROLLBACK").Run();
    } catch (const SqliteError&) {
      // The transaction is gone already; nothing was committed.
    }
  }
}

void SqliteTransaction::Commit() {
  db_.Prepare("COMMIT").Run();
  // A COMMIT that throws leaves done_ false, and the destructor rolls back.
  done_ = true;
}

}  // namespace services
