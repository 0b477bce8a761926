/*
 * Keeps the services' state in one SQLite file, from players and sessions to coins, withdrawals
 * and ad impressions. Writes go through the single writer_ connection under writeMutex_, and those
 * with several steps run in one transaction that an early return rolls back. Reads borrow pooled
 * connections through ReadLease, or share one snapshot per thread while a Group is open. Accepted
 * requests pass through the replay writer into an in-memory set and an append-only log. A change
 * of coins and its ledger row are committed together, which is what Audit and Totals rely on.
 * Migration must finish before the background threads start.
 */
#include "services/SqliteStorage.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "services/Crypto.h"

namespace services {
namespace {

// The tables of version 1, run by Migrate only for a database below that version. The CHECK on
// coin_total makes a statement that would overdraw a player fail. AUTOINCREMENT matters beyond
// unique ids: it brings the sqlite_sequence table that Migrate seeds with the first player id.
// With user_id as the primary key of sessions and captcha, a player has at most one row in each,
// and a later one replaces it.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  open_id TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL DEFAULT '',
  head_img_url TEXT NOT NULL DEFAULT '',
  device_id TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  coin_total INTEGER NOT NULL DEFAULT 0 CHECK (coin_total >= 0),
  freeze_day TEXT NOT NULL DEFAULT '',
  freeze_today INTEGER NOT NULL DEFAULT 0,
  freeze_earlier INTEGER NOT NULL DEFAULT 0,
  withdrawn_coins INTEGER NOT NULL DEFAULT 0,
  free_packet_taken INTEGER NOT NULL DEFAULT 0,
  packets_granted INTEGER NOT NULL DEFAULT 0,
  ecpm REAL, first_ecpm REAL, levels INTEGER,
  attr_code TEXT, adid TEXT, attribution_type TEXT
);
CREATE TABLE IF NOT EXISTS sessions (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  token_hash TEXT NOT NULL UNIQUE,
  signing_key TEXT NOT NULL,
  issued_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS contents (
  user_id INTEGER NOT NULL REFERENCES users(id),
  slot INTEGER NOT NULL,
  body TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, slot)
);
CREATE TABLE IF NOT EXISTS ledger (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  coins INTEGER NOT NULL,
  freeze INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_user ON ledger(user_id);
CREATE TABLE IF NOT EXISTS used_once (
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  PRIMARY KEY (kind, id)
);
CREATE INDEX IF NOT EXISTS used_once_expiry ON used_once(expires_at);
CREATE TABLE IF NOT EXISTS captcha (
  user_id INTEGER PRIMARY KEY REFERENCES users(id),
  target REAL,
  issued_at INTEGER NOT NULL DEFAULT 0,
  pass_key TEXT,
  passed_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS withdrawals (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  tier_code TEXT NOT NULL,
  coins INTEGER NOT NULL,
  amount REAL NOT NULL,
  day TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS withdrawals_user ON withdrawals(user_id, tier_code, day);
CREATE INDEX IF NOT EXISTS withdrawals_time ON withdrawals(created_at);
CREATE TABLE IF NOT EXISTS ad_events (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  event_type TEXT NOT NULL,
  ad_slot_id TEXT NOT NULL,
  ecpm TEXT NOT NULL,
  data TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
)sql";

// Added in version 2: the replay memory (keyed by time first, so new entries land at the end of
// the key and old ones leave from its start), the WeChat service's accounts, the ad network's
// impressions, the plausible level, and the issue time of the code behind a session. Plain
// tables and unique keys, so the same statements serve another SQL store.
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE IF NOT EXISTS replay_entries (
  ts INTEGER NOT NULL,
  user_id INTEGER NOT NULL,
  nonce INTEGER NOT NULL,
  PRIMARY KEY (ts, user_id, nonce)
);
CREATE TABLE IF NOT EXISTS wechat_accounts (
  account TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS ad_impressions (
  id TEXT PRIMARY KEY,
  ad_unit TEXT NOT NULL,
  ecpm TEXT NOT NULL,
  served_at_ms INTEGER NOT NULL,
  completed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ad_impressions_time ON ad_impressions(served_at_ms);
ALTER TABLE users ADD COLUMN plausible_level INTEGER NOT NULL DEFAULT 1;
ALTER TABLE users ADD COLUMN plausible_since_ms INTEGER NOT NULL DEFAULT 0;
UPDATE users SET plausible_since_ms = created_at * 1000;
ALTER TABLE sessions ADD COLUMN code_issued_at INTEGER NOT NULL DEFAULT 0;
)sql";

// Added in version 3: the replay memory as an append-only log. Each write of the replay writer
// appends one row holding every request it accepted (20 bytes each, see AppendReplayEntry), so
// a write touches the log's last pages only, whatever the number of requests; the check itself
// is answered from memory. A row goes once the newest request in it is past the window.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE IF NOT EXISTS replay_log (
  id INTEGER PRIMARY KEY,
  newest_ts INTEGER NOT NULL,
  entries BLOB NOT NULL
);
CREATE INDEX IF NOT EXISTS replay_log_newest ON replay_log(newest_ts);
)sql";

// Added in version 4: withdrawals under an operator's review. A withdrawal is paid (0), under
// review (1) or rejected and refunded (2); the operator's name, time and reason stay with it.
constexpr const char* kSchemaV4 = R"sql(
ALTER TABLE withdrawals ADD COLUMN state INTEGER NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN decided_by TEXT NOT NULL DEFAULT '';
ALTER TABLE withdrawals ADD COLUMN decided_at INTEGER NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN reason TEXT NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS withdrawals_state ON withdrawals(state, id);
CREATE INDEX IF NOT EXISTS withdrawals_decided ON withdrawals(decided_at);
)sql";

// 8 bytes of time, 8 of player and 4 of nonce. Rows already in the log are read with this width,
// so it cannot change without a migration.
constexpr std::size_t kReplayEntryBytes = 20;

// The withdrawals as the console's lists read them: kWithdrawalSelect's columns, in order.
constexpr const char* kWithdrawalSelect =
    "SELECT w.coins, w.amount, w.created_at, w.id, w.user_id, w.tier_code, w.state, "
    "w.decided_by, w.decided_at, w.reason FROM withdrawals w ";

// The column numbers follow the order in kWithdrawalSelect; a column added in the middle there
// would shift everything read here.
WithdrawalEntry ReadWithdrawal(SqliteConnection::Statement& q) {
  WithdrawalEntry e;
  e.coins = q.Int(0);
  e.amountYuan = q.Real(1);
  e.createdAt = q.Int(2);
  e.id = q.Int(3);
  e.userId = q.Int(4);
  e.tierCode = q.Text(5);
  e.state = static_cast<WithdrawalState>(q.Int(6));
  e.decidedBy = q.Text(7);
  e.decidedAt = q.Int(8);
  e.reason = q.Text(9);
  return e;
}

// Writes the lowest byte first whatever the machine's own order: 0x0102 in 2 bytes becomes 02 01.
// Bits beyond the given number of bytes are dropped.
void PutLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

std::uint64_t GetLittleEndian(const char* in, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) {
    // The step through unsigned char is needed: where char is signed, a byte such as 0xff would
    // widen to all ones and overwrite the higher bytes of the value.
    value |= static_cast<std::uint64_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  }
  return value;
}

// One accepted request in a log row: ts and player as 8 bytes, the nonce as 4, little-endian.
void AppendReplayEntry(std::string& out, long long ts, long long userId, long long nonce) {
  PutLittleEndian(out, static_cast<std::uint64_t>(ts), 8);
  PutLittleEndian(out, static_cast<std::uint64_t>(userId), 8);
  // Only the low 32 bits of the nonce are stored, so it has to lie between 0 and 4294967295 to
  // compare equal when it is read back from the log.
  PutLittleEndian(out, static_cast<std::uint64_t>(nonce), 4);
}

// Calls visit with time, player and nonce for each whole entry. The loop condition stops before an
// incomplete tail: 45 bytes yield two entries, and the last 5 bytes are not read.
template <typename Visit>
void ForEachReplayEntry(const std::string& entries, Visit visit) {
  for (std::size_t at = 0; at + kReplayEntryBytes <= entries.size(); at += kReplayEntryBytes) {
    const char* e = entries.data() + at;
    visit(static_cast<long long>(GetLittleEndian(e, 8)),
          static_cast<long long>(GetLittleEndian(e + 8, 8)),
          static_cast<long long>(GetLittleEndian(e + 16, 4)));
  }
}

// Impressions are kept a day, long past any video.
constexpr long long kImpressionKeepMs = 24LL * 3600 * 1000;

// Player ids are invitation codes; 0 and 1 mean "no account" to the client, so they start high.
constexpr long long kFirstUserId = 100001;

// The file is made with mode 0600 before SQLite opens it, because SQLite would otherwise create it
// under the process's umask, and it gives the log files beside it the database file's permissions.
// A file that exists already keeps its contents and its mode.
void CreateOwnerOnly(const std::string& path) {
  int fd = ::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) throw SqliteError("cannot create database file " + path);
  ::close(fd);
}

}  // namespace

// Lends an idle connection or opens another when the pool is empty, so the pool grows to the
// largest number of readers that were out at once. The last one returned is taken first.
std::unique_ptr<SqliteConnection> SqliteStorage::TakeReader() {
  {
    std::lock_guard lock(poolMutex_);
    if (!readers_.empty()) {
      auto reader = std::move(readers_.back());
      readers_.pop_back();
      return reader;
    }
  }
  // Opened after the pool lock is released, so other readers need not wait for it. The file must
  // exist by now, since create is false.
  return std::make_unique<SqliteConnection>(path_, false);
}

// The connection must come back with no statement still stepping and no transaction open, or its
// next borrower would read an old snapshot.
void SqliteStorage::GiveBack(std::unique_ptr<SqliteConnection> reader) {
  std::lock_guard lock(poolMutex_);
  readers_.push_back(std::move(reader));
}

// One read transaction for the reads of this thread while it lives: taking the log's read lock
// is most of what a small read costs, and with many threads it is where they queue. It begins
// with the first read, so a group without reads costs nothing.
class SqliteStorage::Group : public ReadGroup {
 public:
  // Registers the group for the creating thread only. It therefore has to be destroyed on that
  // same thread, where the destructor clears the pointer again.
  explicit Group(SqliteStorage& owner) : owner_(owner) { current = this; }
  ~Group() override {
    // Cleared before anything else, so no later lease on this thread can pick up a group that is
    // going away.
    current = nullptr;
    if (!reader_) return;
    try {
      reader_->Prepare("COMMIT").Run();
      owner_.GiveBack(std::move(reader_));
    } catch (const SqliteError&) {
      // A connection whose transaction does not end is not used again.
    }
  }
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  // The group's connection, its transaction begun.
  SqliteConnection& Reader() {
    if (!reader_) {
      reader_ = owner_.TakeReader();
      // A plain BEGIN is deferred: SQLite takes the snapshot with the first SELECT after it, and
      // later reads of the group see that same state.
      reader_->Prepare("BEGIN").Run();
    }
    return *reader_;
  }
  const SqliteStorage& Owner() const { return owner_; }

  // The group open on this thread, if any.
  static thread_local Group* current;

 private:
  SqliteStorage& owner_;
  std::unique_ptr<SqliteConnection> reader_;
};

thread_local SqliteStorage::Group* SqliteStorage::Group::current = nullptr;

// Joins the group open on this thread if it belongs to the same storage; otherwise the lease takes
// a connection of its own. owned_ is set only in the second case, which is how the destructor
// knows whether there is something to give back.
SqliteStorage::ReadLease::ReadLease(SqliteStorage& owner) : owner_(owner) {
  if (Group::current != nullptr && &Group::current->Owner() == &owner_) {
    connection_ = &Group::current->Reader();
  } else {
    owned_ = owner_.TakeReader();
    connection_ = owned_.get();
  }
}

// Callers declare the lease before their statements, so these are destroyed and reset first and
// the connection returns to the pool idle. A group's connection stays with the group.
SqliteStorage::ReadLease::~ReadLease() {
  if (owned_) owner_.GiveBack(std::move(owned_));
}

// Returns null when this thread already has a group: the outer one goes on serving the reads, and
// its lifetime decides when the snapshot ends. Callers must accept the null.
std::unique_ptr<Storage::ReadGroup> SqliteStorage::GroupReads() {
  if (Group::current != nullptr) return nullptr;  // inside one already
  return std::make_unique<Group>(*this);
}

// The order matters: the file is created with its permissions, the writer opened and configured,
// the schema brought up to date, and only then are the threads started that use those tables.
SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
  CreateOwnerOnly(path_);
  writer_ = std::make_unique<SqliteConnection>(path_, true);
  // Small pages: most writes change a few bytes of a player's row, and each page a write touches
  // goes to the log whole. (A database made before keeps its page size.)
  writer_->Exec("PRAGMA page_size=2048");
  // Checkpoints run on a thread of their own, so the writer seldom waits for one.
  writer_->Exec(
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; "
      "PRAGMA wal_autocheckpoint=0; PRAGMA journal_size_limit=67108864; PRAGMA cache_size=-65536;");
  Migrate();
  // Two writers: the transactions take turns on the write lock, which also guards the memory,
  // while the one that just committed hands its answers back.
  replayWriter_ =
      std::make_unique<ReplayBatcher>(2, [this](const std::vector<ReplayBatcher::Entry>& batch,
                                                std::vector<std::optional<RequestCheck>>& checks) {
        WriteReplayEntries(batch, checks);
      });
  checkpointer_ = std::thread([this] { Checkpoint(); });
}

// Runs on its own thread with its own connection until stopping_ is set, copying the log into the
// database at each interval. checkpointMutex_ guards only stopping_ and the waiting; it is
// released while the copying runs, so the destructor can set the flag meanwhile.
void SqliteStorage::Checkpoint() {
  SqliteConnection db(path_, false);
  // Returns the frames in the log.
  auto checkpoint = [&db] {
    auto q = db.Prepare("PRAGMA wal_checkpoint(PASSIVE)");
    return q.Step() ? q.Int(1) : 0LL;
  };
  std::unique_lock lock(checkpointMutex_);
  while (!stopping_) {
    // An early or spurious wake-up only brings the next checkpoint forward. A stop signalled
    // during the copying is not lost, as the loop tests the flag again under the lock before it
    // waits.
    checkpointDue_.wait_for(lock, kCheckpointInterval);
    lock.unlock();
    try {
      // A passive checkpoint never holds the writer up, but under a steady stream of writes the
      // log's end has moved on when it finishes, and a log is only started over by the first
      // write after a checkpoint that copied all of it. So once the log is long, the copying
      // done here is finished while this process's writes wait a moment: only what came in
      // during the first pass is left to copy, and the next write starts the log over.
      if (checkpoint() > kLogRestartFrames) {
        // This holds back the writers of this process only. The checkpoint mutex is not held here,
        // so the two locks are never nested.
        std::lock_guard write(writeMutex_);
        checkpoint();
      }
    } catch (const SqliteError& e) {
      spdlog::warn("services: checkpoint failed: {}", e.what());
    }
    lock.lock();
  }
}

// Takes things down against the order of the constructor: the replay writer goes first because its
// callback uses writer_ and the replay memory, then the checkpoint thread is stopped and joined,
// and the last checkpoint runs with neither of them active.
SqliteStorage::~SqliteStorage() {
  // What is queued is still written and answered.
  replayWriter_.reset();
  {
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointDue_.notify_one();
  checkpointer_.join();
  try {
    // TRUNCATE copies the whole log and cuts its file to zero bytes, which it can only do when no
    // other connection still reads from it.
    writer_->Exec("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const SqliteError&) {
    // The next start checkpoints what is left.
  }
}

// Brings the schema from the stored version to kSchemaVersion, one step after another; a database
// at version 2 runs only the steps for 3 and 4. Everything is in one transaction, so a failing
// step leaves the old version intact. Since the transaction takes the write lock first, a second
// process starting at the same time waits, then reads the new version and has nothing to do.
void SqliteStorage::Migrate() {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  db.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
  long long version = 0;
  {
    // The block ends the statement here: a single Step stops on the row, and the read would
    // otherwise stay open during the schema changes below.
    auto q = db.Prepare("SELECT version FROM schema_version");
    if (q.Step()) version = q.Int(0);
  }
  if (version > kSchemaVersion) {
    throw SqliteError("database schema is newer than these services");
  }
  if (version < 1) {
    db.Exec(kSchema);
    // SQLite gives the next AUTOINCREMENT row the stored number plus one, so 100000 here makes the
    // first player 100001. The table exists because kSchema has just created one with
    // AUTOINCREMENT.
    auto seq = db.Prepare("INSERT INTO sqlite_sequence(name, seq) VALUES ('users', ?)");
    seq.Bind(1, kFirstUserId - 1).Run();
  }
  if (version < 2) db.Exec(kSchemaV2);
  if (version < 3) {
    db.Exec(kSchemaV3);
    // The entries of the keyed table move to the log, so what was accepted stays refused.
    std::string entries;
    // Becomes the newest_ts of the one row that takes all the old entries, so that row stays until
    // the last of them has expired.
    long long newest = 0;
    {
      auto q = db.Prepare("SELECT ts, user_id, nonce FROM replay_entries");
      while (q.Step()) {
        AppendReplayEntry(entries, q.Int(0), q.Int(1), q.Int(2));
        newest = std::max(newest, q.Int(0));
      }
    }
    if (!entries.empty()) {
      auto q = db.Prepare("INSERT INTO replay_log(newest_ts, entries) VALUES (?, ?)");
      q.Bind(1, newest).BindBlob(2, entries).Run();
    }
    // A new database comes through here as well, since kSchemaV2 has just created the table. The
    // SELECT above is finished by now; SQLite refuses to drop a table while a statement is reading
    // it.
    db.Exec("DROP TABLE replay_entries");
  }
  if (version < 4) {
    // A file whose version was set back by hand may have the columns already.
    auto q =
        db.Prepare("SELECT COUNT(*) FROM pragma_table_info('withdrawals') WHERE name = 'state'");
    if (q.Step() && q.Int(0) == 0) db.Exec(kSchemaV4);
  }
  if (version < kSchemaVersion) {
    // Deleting before inserting keeps schema_version at a single row, which the read at the top
    // depends on.
    db.Prepare("DELETE FROM schema_version").Run();
    db.Prepare("INSERT INTO schema_version(version) VALUES (?)")
        .Bind(1, static_cast<long long>(kSchemaVersion))
        .Run();
  }
  tx.Commit();
}

// Marks an id of the given kind as used and returns false if it was used before. The caller must
// hold writeMutex_ and an open transaction: if it returns without Commit, the id is free again.
// Rows are dropped once expired, after which the id would be accepted anew, so expiresAt must
// reach as far as the id is otherwise valid.
bool SqliteStorage::SpendOnce(const char* kind, const std::string& id, long long expiresAt,
                              long long now) {
  SqliteConnection& db = *writer_;
  db.Prepare("DELETE FROM used_once WHERE expires_at < ?").Bind(1, now).Run();
  auto insert =
      db.Prepare("INSERT OR IGNORE INTO used_once(kind, id, expires_at) VALUES (?, ?, ?)");
  insert.Bind(1, std::string(kind)).Bind(2, id).Bind(3, expiresAt).Run();
  // An ignored duplicate changes no row, so Changes is 1 for the first use and 0 for a repeat. It
  // must be read before another write on this connection.
  return db.Changes() == 1;
}

// Replaces the player's session, which ends the former token at once. Returns false and leaves the
// stored session alone if that came from a later code: with a stored issue time of 1000, a code
// from 990 is refused, while one from 1000 or 1005 takes over. Runs inside the caller's lock and
// transaction.
bool SqliteStorage::InstallSession(long long userId, const NewSession& session,
                                   long long codeIssuedAt, long long now) {
  auto q = writer_->Prepare(
      "INSERT INTO sessions(user_id, token_hash, signing_key, issued_at, code_issued_at) "
      "VALUES (?, ?, ?, ?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET token_hash = excluded.token_hash, "
      "signing_key = excluded.signing_key, issued_at = excluded.issued_at, "
      "code_issued_at = excluded.code_issued_at "
      "WHERE sessions.code_issued_at <= excluded.code_issued_at "
      "OR sessions.code_issued_at - excluded.code_issued_at > ?");
  q.Bind(1, userId).Bind(2, session.tokenHash).Bind(3, session.signingKey).Bind(4, now);
  // Only two codes that could both be valid at once are ordered by their issue time; a wider
  // gap means the clock was set back, and the newer login wins as before.
  q.Bind(5, codeIssuedAt).Bind(6, WechatCode::kLifetimeSeconds + 60).Run();
  return writer_->Changes() == 1;
}

// Only queues the request and returns; the answer reaches done after the batch holding it has been
// through WriteReplayEntries.
void SqliteStorage::RememberRequest(const std::string& tokenHash, long long userId,
                                    long long timestamp, long long nonce, long long keepSeconds,
                                    long long now,
                                    std::function<void(std::optional<RequestCheck>)> done) {
  // FindSession read the session from the file: the token is the player's.
  replayWriter_->Add({tokenHash, userId, timestamp, nonce, keepSeconds, now, std::move(done)});
}

// Reads the log rows after replayLogSeen_ into the memory. The caller must hold the write lock, or
// a row could be added between this read and the answers based on it. With replayLogSeen_ at 0, as
// after a failure, the whole window is read again.
void SqliteStorage::CatchUpReplayLog(long long cutoff) {
  auto q = writer_->Prepare(
      "SELECT id, entries FROM replay_log WHERE id > ? AND newest_ts >= ? ORDER BY id");
  q.Bind(1, replayLogSeen_).Bind(2, cutoff);
  while (q.Step()) {
    replayLogSeen_ = q.Int(0);
    ForEachReplayEntry(q.Blob(1), [&](long long ts, long long userId, long long nonce) {
      // A row is kept for its newest entry and can hold older ones: with a cutoff of 1000, a row
      // with times 990 and 1005 is read, but only 1005 is remembered.
      if (ts >= cutoff) replayMemory_.Insert(ts, userId, nonce);
    });
  }
}

// Decides a batch in one transaction: catch up with the log, insert each request into the memory,
// append the fresh ones as one row, remove expired rows and commit. The checks are filled in by
// position, so checks[i] answers batch[i], and they count only if the function returns without
// throwing.
void SqliteStorage::WriteReplayEntries(const std::vector<ReplayBatcher::Entry>& batch,
                                       std::vector<std::optional<RequestCheck>>& checks) {
  try {
    std::lock_guard lock(writeMutex_);
    SqliteConnection& db = *writer_;
    SqliteTransaction tx(db);
    // The last entry's clock and window serve for the whole batch. With now at 5000 and
    // keepSeconds at 600, entries before 4400 are outside the window.
    const long long now = batch.back().now;
    const long long cutoff = now - batch.back().keepSeconds;
    // Other processes on this database append to the log too; holding the write lock, the
    // memory takes in what they accepted before it answers for this batch.
    CatchUpReplayLog(cutoff);
    std::string entries;
    long long newest = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const ReplayBatcher::Entry& e = batch[i];
      // Insert tells whether the entry was new, so a request that appears twice within one batch
      // is fresh the first time and replayed the second.
      const bool fresh = replayMemory_.Insert(e.timestamp, e.userId, e.nonce);
      checks[i] = fresh ? RequestCheck::kFresh : RequestCheck::kReplayed;
      if (fresh) {
        AppendReplayEntry(entries, e.timestamp, e.userId, e.nonce);
        newest = std::max(newest, e.timestamp);
      }
    }
    if (!entries.empty()) {
      auto q = db.Prepare("INSERT INTO replay_log(newest_ts, entries) VALUES (?, ?)");
      q.Bind(1, newest).BindBlob(2, entries).Run();
      // The memory holds this row's entries already, so the next catch-up can begin after it. No
      // other process can have added a row in between, since the transaction holds the write lock.
      replayLogSeen_ = db.LastInsertId();
    }
    // Cleaning happens at most once per value of now, so many batches within one second do not
    // repeat the DELETE.
    if (now != replayCleanedAt_) {
      // The last row stays, so the log's ids only grow and every process's catch-up holds.
      db.Prepare(
            "DELETE FROM replay_log WHERE newest_ts < ? "
            "AND id < (SELECT MAX(id) FROM replay_log)")
          .Bind(1, cutoff)
          .Run();
    }
    // Answered only once the entries are in the database: a restart refuses them too.
    tx.Commit();
    if (now != replayCleanedAt_) {
      // The memory forgets only after the commit and with the cutoff used for the log. Setting
      // replayCleanedAt_ here too means a failed transaction is cleaned up again next time.
      replayMemory_.ForgetBefore(cutoff);
      replayCleanedAt_ = now;
    }
  } catch (const SqliteError&) {
    // The memory may hold entries the log does not: it is read anew with the next batch.
    replayMemory_.Clear();
    // Zero makes the next catch-up start from the first row of the log and rebuild the memory from
    // what was really committed.
    replayLogSeen_ = 0;
    throw;
  }
}

// Derives the number of entries from the total size of the blobs: 60 bytes are 3 requests. Expired
// entries count for as long as their row remains in the log.
long long SqliteStorage::RememberedRequests() {
  ReadLease db(*this);
  auto q = db->Prepare("SELECT COALESCE(SUM(length(entries)), 0) FROM replay_log");
  return q.Step() ? q.Int(0) / static_cast<long long>(kReplayEntryBytes) : 0;
}

// The first call for an account registers it with newSecretHash; later calls must bring a
// secretHash equal to the stored one. Trying the insert first, under the write lock, means that of
// two simultaneous first calls only one gets kNewAccount.
WechatAuthorization SqliteStorage::AuthorizeWechat(const std::string& account,
                                                   const std::string& secretHash,
                                                   const std::string& newSecretHash,
                                                   long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  auto insert = db.Prepare(
      "INSERT INTO wechat_accounts(account, secret_hash, created_at) VALUES (?, ?, ?) "
      "ON CONFLICT DO NOTHING");
  insert.Bind(1, account).Bind(2, newSecretHash).Bind(3, now).Run();
  if (db.Changes() == 1) {
    tx.Commit();
    return WechatAuthorization::kNewAccount;
  }
  auto find = db.Prepare("SELECT secret_hash FROM wechat_accounts WHERE account = ?");
  find.Bind(1, account);
  // An empty hash is refused before the comparison. These returns skip the commit, which loses
  // nothing because the insert did not add a row.
  if (!find.Step() || secretHash.empty()) return WechatAuthorization::kWrongSecret;
  return Crypto::ConstantTimeEquals(find.Text(0), secretHash) ? WechatAuthorization::kKnownAccount
                                                              : WechatAuthorization::kWrongSecret;
}

// Stores an impression and, in the same transaction, removes those served more than 24 hours
// before it, so the table is trimmed by new impressions and needs no separate job.
void SqliteStorage::ServeImpression(const AdImpression& impression) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  db.Prepare("DELETE FROM ad_impressions WHERE served_at_ms < ?")
      .Bind(1, impression.servedAtMs - kImpressionKeepMs)
      .Run();
  auto q =
      db.Prepare("INSERT INTO ad_impressions(id, ad_unit, ecpm, served_at_ms) VALUES (?, ?, ?, ?)");
  q.Bind(1, impression.id).Bind(2, impression.adUnitId).Bind(3, impression.ecpm);
  q.Bind(4, impression.servedAtMs).Run();
  tx.Commit();
}

// Completes an impression at most once. out is filled in for every outcome except kUnknown, so a
// caller can also look at an impression that was refused.
ImpressionOutcome SqliteStorage::CompleteImpression(const std::string& id, long long nowMs,
                                                    long long minWatchMs, AdImpression& out) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  {
    auto q = db.Prepare(
        "SELECT ad_unit, ecpm, served_at_ms, completed FROM ad_impressions WHERE id = ?");
    q.Bind(1, id);
    if (!q.Step()) return ImpressionOutcome::kUnknown;
    out = AdImpression{id, q.Text(0), q.Text(1), q.Int(2)};
    if (q.Int(3) != 0) return ImpressionOutcome::kAlreadyCompleted;
    // An early call changes nothing and may be repeated. With an impression served at 10000 and a
    // minimum of 15000 ms, 24999 is too early and 25000 is accepted.
    if (nowMs - out.servedAtMs < minWatchMs) return ImpressionOutcome::kTooEarly;
  }
  auto done = db.Prepare("UPDATE ad_impressions SET completed = 1 WHERE id = ? AND completed = 0");
  done.Bind(1, id).Run();
  // The condition completed = 0 in the UPDATE repeats the test above, so the row's own state
  // decides who completes it.
  if (db.Changes() != 1) return ImpressionOutcome::kAlreadyCompleted;
  tx.Commit();
  return ImpressionOutcome::kCompleted;
}

// Spends the code, finds or creates the player and installs the session in one transaction. Any
// exception undoes all three, so a code is never used up by a sign-in that failed halfway.
SignInOutcome SqliteStorage::SignIn(const WechatIdentity& identity, long long codeExpiresAt,
                                    const std::string& deviceId, const NewSession& session,
                                    long long now, long long& userId) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  if (!SpendOnce("wechat", identity.codeId, codeExpiresAt, now)) return SignInOutcome::kCodeUsed;
  {
    auto find = db.Prepare("SELECT id FROM users WHERE open_id = ?");
    find.Bind(1, identity.openId);
    // 0 can stand for "not found" because player ids start at kFirstUserId.
    userId = find.Step() ? find.Int(0) : 0;
  }
  if (userId == 0) {
    // plausible_since_ms is in milliseconds while now is in seconds, hence the factor 1000.
    // Starting it at sign-up keeps a new player from being credited with time since the column's
    // default of 0.
    auto insert = db.Prepare(
        "INSERT INTO users(open_id, nickname, device_id, created_at, plausible_since_ms) "
        "VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, identity.openId).Bind(2, identity.nickname).Bind(3, deviceId).Bind(4, now);
    insert.Bind(5, now * 1000).Run();
    userId = db.LastInsertId();
  } else {
    // An empty nickname or device id keeps what is stored. Each value is bound twice, once for the
    // test and once for the assignment.
    auto update = db.Prepare(
        "UPDATE users SET nickname = CASE WHEN ? = '' THEN nickname ELSE ? END, "
        "device_id = CASE WHEN ? = '' THEN device_id ELSE ? END WHERE id = ?");
    update.Bind(1, identity.nickname).Bind(2, identity.nickname).Bind(3, deviceId);
    update.Bind(4, deviceId).Bind(5, userId).Run();
  }
  if (!InstallSession(userId, session, identity.issuedAt, now)) {
    // The code is spent all the same, so it cannot be tried again.
    tx.Commit();
    // The profile update is kept as well and userId is set, but the session of the later code
    // stays in force.
    return SignInOutcome::kSuperseded;
  }
  tx.Commit();
  return SignInOutcome::kOk;
}

// Moves an existing player to another WeChat identity. The code is spent first, but if the
// identity belongs to someone else the function returns without committing, so the code remains
// unspent, unlike in a superseded SignIn.
SignInOutcome SqliteStorage::BindWechat(long long userId, const WechatIdentity& identity,
                                        long long codeExpiresAt, const NewSession& session,
                                        long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  if (!SpendOnce("wechat", identity.codeId, codeExpiresAt, now)) return SignInOutcome::kCodeUsed;
  {
    auto find = db.Prepare("SELECT id FROM users WHERE open_id = ?");
    find.Bind(1, identity.openId);
    // Finding the same player is allowed, so binding an identity again that is already the
    // player's own goes through. The test comes before the UPDATE, which would otherwise fail on
    // the UNIQUE open_id.
    if (find.Step() && find.Int(0) != userId) return SignInOutcome::kOpenIdTaken;
  }
  auto update = db.Prepare(
      "UPDATE users SET open_id = ?, nickname = CASE WHEN ? = '' THEN nickname ELSE ? END "
      "WHERE id = ?");
  update.Bind(1, identity.openId).Bind(2, identity.nickname).Bind(3, identity.nickname);
  update.Bind(4, userId).Run();
  InstallSession(userId, session, identity.issuedAt, now);
  tx.Commit();
  return SignInOutcome::kOk;
}

// Looks the session up by the token's hash, the only form in which the token is stored. A hash
// replaced by a newer sign-in finds nothing.
std::optional<Session> SqliteStorage::FindSession(const std::string& tokenHash) {
  ReadLease db(*this);
  auto q = db->Prepare("SELECT user_id, signing_key FROM sessions WHERE token_hash = ?");
  q.Bind(1, tokenHash);
  if (!q.Step()) return std::nullopt;
  return Session{q.Int(0), q.Text(1)};
}

std::optional<UserProfile> SqliteStorage::FindUser(long long userId) {
  ReadLease db(*this);
  auto q = db->Prepare("SELECT open_id, nickname, head_img_url FROM users WHERE id = ?");
  q.Bind(1, userId);
  if (!q.Step()) return std::nullopt;
  return UserProfile{userId, q.Text(0), q.Text(1), q.Text(2)};
}

std::array<std::string, Storage::kContentSlots> SqliteStorage::Contents(long long userId) {
  ReadLease db(*this);
  return ReadContents(*db, userId);
}

// Takes the connection as an argument so that SaveContents can read within its write transaction,
// while Contents reads through a lease. Slots without a row stay empty strings.
std::array<std::string, Storage::kContentSlots> SqliteStorage::ReadContents(SqliteConnection& db,
                                                                            long long userId) {
  std::array<std::string, kContentSlots> out;
  auto q = db.Prepare("SELECT slot, body FROM contents WHERE user_id = ?");
  q.Bind(1, userId);
  while (q.Step()) {
    long long slot = q.Int(0);
    // Slots count from 1 and the array from 0, so slot 1 goes to index 0. A row outside the range
    // is passed over and cannot write beyond the array.
    if (slot >= 1 && slot <= kContentSlots) out[static_cast<std::size_t>(slot - 1)] = q.Text(1);
  }
  return out;
}

PlausibleLevel SqliteStorage::Level(long long userId) {
  ReadLease db(*this);
  auto q = db->Prepare("SELECT plausible_level, plausible_since_ms FROM users WHERE id = ?");
  q.Bind(1, userId);
  if (!q.Step()) return PlausibleLevel{};
  return PlausibleLevel{static_cast<int>(q.Int(0)), q.Int(1)};
}

// Saves the documents and moves the plausible level in one transaction. The documents are written
// whether or not the level changes; held and the returned level tell the caller how the claim
// ended.
PlausibleLevel SqliteStorage::SaveContents(
    long long userId, const std::vector<std::pair<int, std::string>>& documents,
    const LevelClaim& claimOf, long long msPerLevel, long long nowMs, bool& held) {
  held = false;
  const long long now = nowMs / 1000;
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  PlausibleLevel level;
  {
    auto q = db.Prepare("SELECT plausible_level, plausible_since_ms FROM users WHERE id = ?");
    q.Bind(1, userId);
    if (q.Step()) level = PlausibleLevel{static_cast<int>(q.Int(0)), q.Int(1)};
  }
  // The documents the claim reads are those of the level read, in the same transaction.
  const int claimed = claimOf ? claimOf(ReadContents(db, userId)) : 0;
  if (level.Claim(claimed, msPerLevel, nowMs, held)) {
    auto q =
        db.Prepare("UPDATE users SET plausible_level = ?, plausible_since_ms = ? WHERE id = ?");
    q.Bind(1, static_cast<long long>(level.level)).Bind(2, level.sinceMs).Bind(3, userId).Run();
  }
  // Slots that are not in the list keep their body. If a slot is listed twice, the later body
  // wins.
  for (const auto& [slot, body] : documents) {
    auto q = db.Prepare(
        "INSERT INTO contents(user_id, slot, body, updated_at) VALUES (?, ?, ?, ?) "
        "ON CONFLICT(user_id, slot) DO UPDATE SET body = excluded.body, "
        "updated_at = excluded.updated_at");
    q.Bind(1, userId).Bind(2, static_cast<long long>(slot)).Bind(3, body).Bind(4, now).Run();
  }
  tx.Commit();
  return level;
}

// Only reads: a freeze_today left from an earlier day is not moved in the row. Instead the
// comparison with today goes to AccountBalance::Of along with the amounts, so a balance query
// needs no write lock.
AccountBalance SqliteStorage::Account(long long userId, const std::string& today) {
  ReadLease db(*this);
  auto q = db->Prepare(
      "SELECT coin_total, freeze_day, freeze_today, freeze_earlier, withdrawn_coins "
      "FROM users WHERE id = ?");
  q.Bind(1, userId);
  if (!q.Step()) return AccountBalance{};
  return AccountBalance::Of(q.Int(0), q.Text(1) == today, q.Int(2), q.Int(3), q.Int(4));
}

// Moves the coins held back on an earlier day into freeze_earlier and opens the new day. With 30
// in freeze_today and 50 in freeze_earlier, the first call of a day leaves 0 and 80; further calls
// that day match no row. SQL evaluates the right-hand sides on the old row, so clearing
// freeze_today in the same statement loses nothing. Needs the caller's lock and transaction.
void SqliteStorage::RollFreeze(long long userId, const std::string& today) {
  auto q = writer_->Prepare(
      "UPDATE users SET freeze_earlier = freeze_earlier + freeze_today, freeze_today = 0, "
      "freeze_day = ? WHERE id = ? AND freeze_day <> ?");
  q.Bind(1, today).Bind(2, userId).Bind(3, today).Run();
}

// Adds the ledger row for a change of coins and must run in the transaction that changes the users
// row. Amounts are signed changes: a grant of 100 with 20 held back is (100, 20), releasing those
// 20 is (20, -20), and a withdrawal of 10000 is (-10000, 0).
void SqliteStorage::Ledger(long long userId, const char* kind, long long coins, long long freeze,
                           long long now) {
  auto q = writer_->Prepare(
      "INSERT INTO ledger(user_id, kind, coins, freeze, created_at) VALUES (?, ?, ?, ?, ?)");
  q.Bind(1, userId).Bind(2, std::string(kind)).Bind(3, coins).Bind(4, freeze).Bind(5, now).Run();
}

GrantOutcome SqliteStorage::GrantFreePacket(long long userId, PacketGrant grant,
                                            const std::string& today, long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  // Setting the flag and testing it are one statement, so a second call changes no row and pays
  // nothing. A player that does not exist changes no row either and gets the same outcome.
  auto mark =
      db.Prepare("UPDATE users SET free_packet_taken = 1 WHERE id = ? AND free_packet_taken = 0");
  mark.Bind(1, userId).Run();
  if (db.Changes() != 1) return GrantOutcome::kAlreadyTaken;
  // The day is rolled before the grant is added; otherwise today's held-back coins would join
  // those of an earlier day and be released with them.
  RollFreeze(userId, today);
  auto pay = db.Prepare(
      "UPDATE users SET coin_total = coin_total + ?, freeze_today = freeze_today + ?, "
      "packets_granted = packets_granted + 1 WHERE id = ?");
  pay.Bind(1, grant.coins).Bind(2, grant.freeze).Bind(3, userId).Run();
  Ledger(userId, "first_packet", grant.coins, grant.freeze, now);
  tx.Commit();
  return GrantOutcome::kGranted;
}

// Pays a packet for a verification id that can be spent once. The id and the payment share the
// transaction, so a failed payment leaves the id usable. For an unknown player the ledger's
// foreign key makes the insert throw, and everything is undone.
GrantOutcome SqliteStorage::GrantVerifiedPacket(long long userId, PacketGrant grant,
                                                const std::string& verificationId,
                                                long long verificationExpiresAt,
                                                const std::string& today, long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  if (!SpendOnce("stid", verificationId, verificationExpiresAt, now)) {
    return GrantOutcome::kVerificationUsed;
  }
  RollFreeze(userId, today);
  auto pay = db.Prepare(
      "UPDATE users SET coin_total = coin_total + ?, freeze_today = freeze_today + ?, "
      "packets_granted = packets_granted + 1 WHERE id = ?");
  pay.Bind(1, grant.coins).Bind(2, grant.freeze).Bind(3, userId).Run();
  Ledger(userId, "video_packet", grant.coins, grant.freeze, now);
  tx.Commit();
  return GrantOutcome::kGranted;
}

// Releases what was held back before today. Rolling the day first is what makes yesterday's coins
// available: with 20 in freeze_today from yesterday and 30 in freeze_earlier, 50 are paid out.
// Coins held back today stay until a later day.
long long SqliteStorage::TakeFrozenCoins(long long userId, const std::string& today,
                                         long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  RollFreeze(userId, today);
  long long taken = 0;
  {
    auto q = db.Prepare("SELECT freeze_earlier FROM users WHERE id = ?");
    q.Bind(1, userId);
    if (q.Step()) taken = q.Int(0);
  }
  // The rollback here undoes at most a change of day with nothing to move, and the next call that
  // rolls does it again.
  if (taken <= 0) return 0;
  auto move = db.Prepare(
      "UPDATE users SET coin_total = coin_total + freeze_earlier, freeze_earlier = 0 WHERE id = ?");
  move.Bind(1, userId).Run();
  Ledger(userId, "piggy_bank", taken, -taken, now);
  tx.Commit();
  return taken;
}

void SqliteStorage::StartCaptcha(long long userId, double target, long long now) {
  std::lock_guard lock(writeMutex_);
  // A single statement is atomic in SQLite without an explicit transaction; the lock is still
  // needed because the connection is shared. A new captcha replaces the old target, while a pass
  // key earned earlier is left in place.
  auto q = writer_->Prepare(
      "INSERT INTO captcha(user_id, target, issued_at) VALUES (?, ?, ?) "
      "ON CONFLICT(user_id) DO UPDATE SET target = excluded.target, "
      "issued_at = excluded.issued_at");
  q.Bind(1, userId).Bind(2, target).Bind(3, now).Run();
}

// Compares the answer with the stored target and, if it fits, stores passKey for Withdraw to ask
// for. The bounds are inclusive: with a target of 120 and a tolerance of 5, 125 passes and 126
// does not.
bool SqliteStorage::PassCaptcha(long long userId, double answer, double tolerance,
                                const std::string& passKey, long long notBefore, long long now) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  double target = 0;
  {
    auto q = db.Prepare(
        "SELECT target, issued_at FROM captcha WHERE user_id = ? AND target IS NOT NULL");
    q.Bind(1, userId);
    // No open captcha, or one issued before notBefore: false without changing the row.
    if (!q.Step() || q.Int(1) < notBefore) return false;
    target = q.Real(0);
  }
  // One answer per captcha: a wrong one spends it too.
  bool passed = std::fabs(answer - target) <= tolerance;
  // Clearing the target is what spends the captcha. The CASE expressions keep an earlier pass key
  // and its time when the answer is wrong.
  auto update = db.Prepare(
      "UPDATE captcha SET target = NULL, pass_key = CASE WHEN ? THEN ? ELSE pass_key END, "
      "passed_at = CASE WHEN ? THEN ? ELSE passed_at END WHERE user_id = ?");
  update.Bind(1, passed ? 1LL : 0LL).Bind(2, passKey).Bind(3, passed ? 1LL : 0LL).Bind(4, now);
  update.Bind(5, userId).Run();
  tx.Commit();
  return passed;
}

// Checks the limits, the balance and the captcha, then takes the coins and records the withdrawal.
// No check writes anything, so a refused order leaves the balance and the captcha pass as they
// were. Coins leave the balance at once even when the withdrawal waits for review; a rejection
// brings them back.
WithdrawOutcome SqliteStorage::Withdraw(const WithdrawOrder& order) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  if (order.dayLimit > 0 || order.lifeLimit > 0) {
    // Rejected withdrawals (state 2) do not use up a limit. The comparison day = ? yields 1 or 0,
    // so its sum counts today's rows, and COALESCE turns the NULL sum of an empty set into 0.
    auto q = db.Prepare(
        "SELECT COUNT(*), COALESCE(SUM(day = ?), 0) FROM withdrawals "
        "WHERE user_id = ? AND tier_code = ? AND state <> 2");
    q.Bind(1, order.today).Bind(2, order.userId).Bind(3, order.tierCode);
    // An aggregate without GROUP BY returns exactly one row, so the result needs no test.
    q.Step();
    // The counts leave out the order being placed, hence >=: with a limit of 1 and one earlier
    // withdrawal, 1 >= 1 refuses this one.
    if (order.lifeLimit > 0 && q.Int(0) >= order.lifeLimit) return WithdrawOutcome::kLifeLimit;
    if (order.dayLimit > 0 && q.Int(1) >= order.dayLimit) return WithdrawOutcome::kDayLimit;
  }
  {
    auto q = db.Prepare("SELECT coin_total FROM users WHERE id = ?");
    q.Bind(1, order.userId);
    if (!q.Step() || q.Int(0) < order.costCoins) return WithdrawOutcome::kNotEnough;
  }
  if (order.captchaRequired) {
    auto q = db.Prepare("SELECT pass_key, passed_at FROM captcha WHERE user_id = ?");
    q.Bind(1, order.userId);
    // The NULL test is needed because Text returns an empty string for NULL, which would equal an
    // empty key in the order.
    if (!q.Step() || q.IsNull(0) || q.Text(0) != order.captchaKey ||
        q.Int(1) < order.captchaNotBefore) {
      return WithdrawOutcome::kCaptchaMissing;
    }
  }
  // The condition on coin_total repeats the balance check within the debit itself, so the amount
  // can never go below zero here. withdrawn_coins rises by the same amount.
  auto debit = db.Prepare(
      "UPDATE users SET coin_total = coin_total - ?, withdrawn_coins = withdrawn_coins + ? "
      "WHERE id = ? AND coin_total >= ?");
  debit.Bind(1, order.costCoins).Bind(2, order.costCoins).Bind(3, order.userId);
  debit.Bind(4, order.costCoins).Run();
  if (db.Changes() != 1) return WithdrawOutcome::kNotEnough;
  auto record = db.Prepare(
      "INSERT INTO withdrawals(user_id, tier_code, coins, amount, day, created_at, state) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)");
  record.Bind(1, order.userId).Bind(2, order.tierCode).Bind(3, order.costCoins);
  record.Bind(4, order.amountYuan).Bind(5, order.today).Bind(6, order.now);
  record
      .Bind(7, static_cast<long long>(order.underReview ? WithdrawalState::kUnderReview
                                                        : WithdrawalState::kPaid))
      .Run();
  // A passed captcha serves for one withdrawal; the next one needs a new pass. This is part of the
  // transaction, so a withdrawal that fails keeps the pass.
  db.Prepare("UPDATE captcha SET pass_key = NULL WHERE user_id = ?").Bind(1, order.userId).Run();
  Ledger(order.userId, "withdrawal", -order.costCoins, 0, order.now);
  tx.Commit();
  return WithdrawOutcome::kOk;
}

// Returns today's count first and the lifetime count second, the reverse of the columns in
// Withdraw. The filter on state must stay the same in both, or the counts shown would differ from
// the limits applied.
std::pair<int, int> SqliteStorage::WithdrawCounts(long long userId, const std::string& tierCode,
                                                  const std::string& today) {
  ReadLease db(*this);
  auto q = db->Prepare(
      "SELECT COALESCE(SUM(day = ?), 0), COUNT(*) FROM withdrawals "
      "WHERE user_id = ? AND tier_code = ? AND state <> 2");
  q.Bind(1, today).Bind(2, userId).Bind(3, tierCode);
  q.Step();
  return {static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1))};
}

WithdrawalPage SqliteStorage::Withdrawals(long long userId, int page, int size) {
  ReadLease db(*this);
  WithdrawalPage out;
  {
    // Counts withdrawals in every state, rejected ones included, to match the list below. Unless a
    // group is open, the two queries are separate snapshots, and a withdrawal may arrive in
    // between.
    auto q = db->Prepare("SELECT COUNT(*) FROM withdrawals WHERE user_id = ?");
    q.Bind(1, userId);
    if (q.Step()) out.total = q.Int(0);
  }
  // Statements are cached by their text's address: the query is made once.
  static const std::string sql =
      std::string(kWithdrawalSelect) + "WHERE w.user_id = ? ORDER BY w.id DESC LIMIT ? OFFSET ?";
  auto q = db->Prepare(sql.c_str());
  q.Bind(1, userId).Bind(2, static_cast<long long>(size));
  // Pages count from 1: page 3 with size 20 skips 40 rows. The cast makes the multiplication run
  // in long long, where it cannot overflow an int.
  q.Bind(3, static_cast<long long>(page - 1) * size);
  while (q.Step()) out.entries.push_back(ReadWithdrawal(q));
  return out;
}

// Lists paid withdrawals only, newest first; one under review appears after its approval, at the
// place its id gives it.
std::vector<WithdrawalNotice> SqliteStorage::RecentWithdrawals(int limit) {
  ReadLease db(*this);
  auto q = db->Prepare(
      "SELECT u.nickname, w.amount FROM withdrawals w JOIN users u ON u.id = w.user_id "
      "WHERE w.state = 0 ORDER BY w.id DESC LIMIT ?");
  q.Bind(1, static_cast<long long>(limit));
  std::vector<WithdrawalNotice> out;
  while (q.Step()) out.push_back({q.Text(0), q.Real(1)});
  return out;
}

// Updates just the values that are present. An absent one is bound as NULL, and COALESCE then
// keeps the column, so a stored value can be replaced through this method but not cleared.
void SqliteStorage::SaveEcpm(long long userId, std::optional<double> ecpm,
                             std::optional<double> firstEcpm, std::optional<long long> levels) {
  std::lock_guard lock(writeMutex_);
  auto q = writer_->Prepare(
      "UPDATE users SET ecpm = COALESCE(?, ecpm), first_ecpm = COALESCE(?, first_ecpm), "
      "levels = COALESCE(?, levels) WHERE id = ?");
  ecpm ? q.Bind(1, *ecpm) : q.BindNull(1);
  firstEcpm ? q.Bind(2, *firstEcpm) : q.BindNull(2);
  levels ? q.Bind(3, *levels) : q.BindNull(3);
  q.Bind(4, userId).Run();
}

// Works like SaveEcpm: an absent value is bound as NULL and leaves its column unchanged, while an
// empty string that is present is stored.
void SqliteStorage::SaveAttribution(long long userId, const std::optional<std::string>& attrCode,
                                    const std::optional<std::string>& adid,
                                    const std::optional<std::string>& attributionType) {
  std::lock_guard lock(writeMutex_);
  auto q = writer_->Prepare(
      "UPDATE users SET attr_code = COALESCE(?, attr_code), adid = COALESCE(?, adid), "
      "attribution_type = COALESCE(?, attribution_type) WHERE id = ?");
  attrCode ? q.Bind(1, *attrCode) : q.BindNull(1);
  adid ? q.Bind(2, *adid) : q.BindNull(2);
  attributionType ? q.Bind(3, *attributionType) : q.BindNull(3);
  q.Bind(4, userId).Run();
}

void SqliteStorage::RecordAdEvent(long long userId, const AdEventRecord& event) {
  std::lock_guard lock(writeMutex_);
  auto q = writer_->Prepare(
      "INSERT INTO ad_events(user_id, event_type, ad_slot_id, ecpm, data, created_at) "
      "VALUES (?, ?, ?, ?, ?, ?)");
  q.Bind(1, userId).Bind(2, event.eventType).Bind(3, event.adSlotId).Bind(4, event.ecpm);
  q.Bind(5, event.data).Bind(6, event.createdAt).Run();
}

// Puts the player's balances beside the sums of the ledger, so the caller can compare them:
// balance belongs with ledgerCoins and frozen with ledgerFrozen. The queries share one snapshot
// only if the caller has opened a group; otherwise a grant between them can show as a difference.
// An unknown player gives the sums of no rows, which are 0.
LedgerAudit SqliteStorage::Audit(long long userId) {
  ReadLease db(*this);
  LedgerAudit a;
  {
    auto q =
        db->Prepare("SELECT coin_total, freeze_today + freeze_earlier FROM users WHERE id = ?");
    q.Bind(1, userId);
    if (q.Step()) {
      a.balance = q.Int(0);
      a.frozen = q.Int(1);
    }
  }
  {
    auto q = db->Prepare(
        "SELECT COALESCE(SUM(coins), 0), COALESCE(SUM(freeze), 0) FROM ledger WHERE user_id = ?");
    q.Bind(1, userId);
    if (q.Step()) {
      a.ledgerCoins = q.Int(0);
      a.ledgerFrozen = q.Int(1);
    }
  }
  {
    auto q = db->Prepare("SELECT COUNT(*) FROM withdrawals WHERE user_id = ?");
    q.Bind(1, userId);
    if (q.Step()) a.withdrawals = q.Int(0);
  }
  return a;
}

std::vector<UserProfile> SqliteStorage::FindUsers(const std::string& text, int limit) {
  ReadLease db(*this);
  const long long id = Storage::IdOf(text);
  // One text is tried as an id, as an exact open id and as part of a nickname. The doubled
  // backslash is a single one in the SQL, and ESCAPE lets the pattern contain a literal % or _.
  // LIKE ignores case for ASCII letters only.
  auto q = db->Prepare(
      "SELECT id, open_id, nickname, head_img_url FROM users "
      "WHERE id = ? OR open_id = ? OR nickname LIKE ? ESCAPE '\\' ORDER BY id LIMIT ?");
  q.Bind(1, id)
      .Bind(2, text)
      .Bind(3, Storage::ContainsPattern(text))
      .Bind(4, static_cast<long long>(limit));
  std::vector<UserProfile> out;
  while (q.Step()) out.push_back({q.Int(0), q.Text(1), q.Text(2), q.Text(3)});
  return out;
}

std::vector<LedgerLine> SqliteStorage::LedgerLines(long long userId, int limit) {
  ReadLease db(*this);
  auto q = db->Prepare(
      "SELECT kind, coins, freeze, created_at FROM ledger WHERE user_id = ? "
      "ORDER BY id DESC LIMIT ?");
  q.Bind(1, userId).Bind(2, static_cast<long long>(limit));
  std::vector<LedgerLine> out;
  while (q.Step()) out.push_back({q.Text(0), q.Int(1), q.Int(2), q.Int(3)});
  return out;
}

// Gathers the figures with which the books can be checked as a whole: balances plus heldBack
// should equal grants minus withdrawn plus refunded.
LedgerTotals SqliteStorage::Totals() {
  // One snapshot for every read, so money moving meanwhile cannot show as a mismatch.
  auto group = GroupReads();
  ReadLease db(*this);
  LedgerTotals t;
  // The pointers are filled in column order, so each list must match its SELECT in number and
  // sequence.
  auto read = [&db](const char* sql, std::initializer_list<long long*> into) {
    auto q = db->Prepare(sql);
    if (!q.Step()) return;
    int column = 0;
    for (long long* value : into) *value = q.Int(column++);
  };
  read(
      "SELECT COUNT(*), COALESCE(SUM(coin_total), 0), "
      "COALESCE(SUM(freeze_today + freeze_earlier), 0) FROM users",
      {&t.players, &t.balances, &t.heldBack});
  // Adding coins and freeze makes a release of held-back coins cancel out: (50, -50) contributes
  // 0, as those 50 were counted when they were granted. Withdrawals are stored as negative numbers
  // and are negated to give a positive total.
  read(
      "SELECT COALESCE(SUM(CASE WHEN kind NOT IN ('withdrawal', 'withdrawal_refund') "
      "THEN coins + freeze ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN kind = 'withdrawal' THEN -coins ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN kind = 'withdrawal_refund' THEN coins ELSE 0 END), 0) FROM ledger",
      {&t.grants, &t.withdrawn, &t.refunded});
  // The first sum is the withdrawals table's own view of withdrawn minus refunded: 10000 coins
  // withdrawn and then rejected give 10000 and 10000 in the ledger and 0 here.
  read(
      "SELECT COALESCE(SUM(CASE WHEN state <> 2 THEN coins ELSE 0 END), 0), "
      "COALESCE(SUM(CASE WHEN state = 1 THEN coins ELSE 0 END), 0), "
      "COALESCE(SUM(state = 1), 0) FROM withdrawals",
      {&t.recordedWithdrawals, &t.underReviewCoins, &t.underReviewCount});
  // The LEFT JOIN keeps players without ledger rows, and COALESCE compares their balances with 0.
  // Joining sums already grouped by player avoids counting a player once per ledger row.
  read(
      "SELECT COUNT(*) FROM users u LEFT JOIN (SELECT user_id, SUM(coins) AS c, "
      "SUM(freeze) AS f FROM ledger GROUP BY user_id) l ON l.user_id = u.id "
      "WHERE u.coin_total <> COALESCE(l.c, 0) OR "
      "u.freeze_today + u.freeze_earlier <> COALESCE(l.f, 0)",
      {&t.mismatchedPlayers});
  return t;
}

// Oldest first, so the withdrawal that has waited longest heads the list.
std::vector<WithdrawalEntry> SqliteStorage::ReviewQueue(int limit) {
  static const std::string sql =
      std::string(kWithdrawalSelect) + "WHERE w.state = 1 ORDER BY w.id LIMIT ?";
  return WithdrawalList(sql.c_str(), limit);
}

// Withdrawals paid without review keep the default decided_at of 0 and are left out. The id
// settles the order of decisions made in the same second.
std::vector<WithdrawalEntry> SqliteStorage::Decisions(int limit) {
  static const std::string sql =
      std::string(kWithdrawalSelect) +
      "WHERE w.decided_at > 0 ORDER BY w.decided_at DESC, w.id DESC LIMIT ?";
  return WithdrawalList(sql.c_str(), limit);
}

// The SQL must have the limit as its only parameter and select kWithdrawalSelect's columns. Its
// address serves as the cache key on every pooled connection, which is why the callers pass static
// strings.
std::vector<WithdrawalEntry> SqliteStorage::WithdrawalList(const char* sql, int limit) {
  ReadLease db(*this);
  auto q = db->Prepare(sql);
  q.Bind(1, static_cast<long long>(limit));
  std::vector<WithdrawalEntry> out;
  while (q.Step()) out.push_back(ReadWithdrawal(q));
  return out;
}

// Settles a withdrawal under review once. Approving only changes its state, as the coins were
// taken when it was ordered; rejecting also returns them and adds a ledger row, all in the same
// transaction.
DecisionOutcome SqliteStorage::DecideWithdrawal(const WithdrawalDecision& decision) {
  std::lock_guard lock(writeMutex_);
  SqliteConnection& db = *writer_;
  SqliteTransaction tx(db);
  long long userId = 0;
  long long coins = 0;
  {
    auto q = db.Prepare("SELECT user_id, coins, state FROM withdrawals WHERE id = ?");
    q.Bind(1, decision.withdrawalId);
    if (!q.Step()) return DecisionOutcome::kUnknown;
    // Withdrawals that were paid at once end here too, so they cannot be rejected and refunded
    // later.
    if (q.Int(2) != static_cast<long long>(WithdrawalState::kUnderReview)) {
      return DecisionOutcome::kAlreadyDecided;
    }
    userId = q.Int(0);
    coins = q.Int(1);
  }
  const auto state = decision.approve ? WithdrawalState::kPaid : WithdrawalState::kRejected;
  auto mark = db.Prepare(
      "UPDATE withdrawals SET state = ?, decided_by = ?, decided_at = ?, reason = ? "
      "WHERE id = ? AND state = 1");
  mark.Bind(1, static_cast<long long>(state)).Bind(2, decision.operatorName).Bind(3, decision.now);
  // The reason is stored for a rejection only; an approval writes an empty one.
  mark.Bind(4, decision.approve ? std::string() : decision.reason).Bind(5, decision.withdrawalId);
  mark.Run();
  if (db.Changes() != 1) return DecisionOutcome::kAlreadyDecided;
  if (!decision.approve) {
    // The exact reverse of the debit in Withdraw: after a rejected withdrawal of 10000, coin_total
    // is up by 10000 and withdrawn_coins down by 10000. It follows the guarded state change, so a
    // second decision cannot refund twice.
    auto refund = db.Prepare(
        "UPDATE users SET coin_total = coin_total + ?, withdrawn_coins = withdrawn_coins - ? "
        "WHERE id = ?");
    refund.Bind(1, coins).Bind(2, coins).Bind(3, userId).Run();
    Ledger(userId, "withdrawal_refund", coins, 0, decision.now);
  }
  tx.Commit();
  return DecisionOutcome::kDone;
}

}  // namespace services
