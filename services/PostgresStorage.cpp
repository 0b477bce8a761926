#include "services/PostgresStorage.h"

#include <spdlog/spdlog.h>

#include <chrono>
#include <pqxx/pqxx>
#include <random>
#include <thread>
#include <unordered_map>

#include "services/Crypto.h"

namespace services {
namespace {

// The schema of SqliteStorage's version 3 in PostgreSQL's types; the replay memory is a table
// keyed by (ts, user_id, nonce), whose key refuses a request that any process accepted before.
// "freeze" is a reserved word here and is quoted.
// What the console's lists read of a withdrawal, in this order (see ReadWithdrawal).
constexpr const char* kWithdrawalColumns =
    "w.coins, w.amount, w.created_at, w.id, w.user_id, w.tier_code, w.state, w.decided_by, "
    "w.decided_at, w.reason";

WithdrawalEntry ReadWithdrawal(const pqxx::row& row) {
  WithdrawalEntry e;
  e.coins = row[0].as<long long>();
  e.amountYuan = row[1].as<double>();
  e.createdAt = row[2].as<long long>();
  e.id = row[3].as<long long>();
  e.userId = row[4].as<long long>();
  e.tierCode = row[5].as<std::string>();
  e.state = static_cast<WithdrawalState>(row[6].as<int>());
  e.decidedBy = row[7].as<std::string>();
  e.decidedAt = row[8].as<long long>();
  e.reason = row[9].as<std::string>();
  return e;
}

constexpr const char* kSchema = R"sql(
CREATE SEQUENCE IF NOT EXISTS users_id_seq START WITH 100001;
CREATE TABLE IF NOT EXISTS users (
  id BIGINT PRIMARY KEY DEFAULT nextval('users_id_seq'),
  open_id TEXT NOT NULL UNIQUE,
  nickname TEXT NOT NULL DEFAULT '',
  head_img_url TEXT NOT NULL DEFAULT '',
  device_id TEXT NOT NULL DEFAULT '',
  created_at BIGINT NOT NULL,
  coin_total BIGINT NOT NULL DEFAULT 0 CHECK (coin_total >= 0),
  freeze_day TEXT NOT NULL DEFAULT '',
  freeze_today BIGINT NOT NULL DEFAULT 0,
  freeze_earlier BIGINT NOT NULL DEFAULT 0,
  withdrawn_coins BIGINT NOT NULL DEFAULT 0,
  free_packet_taken INTEGER NOT NULL DEFAULT 0,
  packets_granted INTEGER NOT NULL DEFAULT 0,
  ecpm DOUBLE PRECISION, first_ecpm DOUBLE PRECISION, levels BIGINT,
  attr_code TEXT, adid TEXT, attribution_type TEXT,
  plausible_level INTEGER NOT NULL DEFAULT 1,
  plausible_since_ms BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
  user_id BIGINT PRIMARY KEY REFERENCES users(id),
  token_hash TEXT NOT NULL UNIQUE,
  signing_key TEXT NOT NULL,
  issued_at BIGINT NOT NULL,
  code_issued_at BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS contents (
  user_id BIGINT NOT NULL REFERENCES users(id),
  slot INTEGER NOT NULL,
  body TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (user_id, slot)
);
CREATE TABLE IF NOT EXISTS ledger (
  id BIGSERIAL PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id),
  kind TEXT NOT NULL,
  coins BIGINT NOT NULL,
  "freeze" BIGINT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS ledger_user ON ledger(user_id);
CREATE TABLE IF NOT EXISTS used_once (
  kind TEXT NOT NULL,
  id TEXT NOT NULL,
  expires_at BIGINT NOT NULL,
  PRIMARY KEY (kind, id)
);
CREATE INDEX IF NOT EXISTS used_once_expiry ON used_once(expires_at);
CREATE TABLE IF NOT EXISTS captcha (
  user_id BIGINT PRIMARY KEY REFERENCES users(id),
  target DOUBLE PRECISION,
  issued_at BIGINT NOT NULL DEFAULT 0,
  pass_key TEXT,
  passed_at BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS withdrawals (
  id BIGSERIAL PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id),
  tier_code TEXT NOT NULL,
  coins BIGINT NOT NULL,
  amount DOUBLE PRECISION NOT NULL,
  day TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS withdrawals_user ON withdrawals(user_id, tier_code, day);
CREATE INDEX IF NOT EXISTS withdrawals_time ON withdrawals(created_at);
-- Version 4: withdrawals under an operator's review (state 0 paid, 1 under review, 2 rejected and
-- refunded), with the operator's name, time and reason.
ALTER TABLE withdrawals ADD COLUMN IF NOT EXISTS state INTEGER NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN IF NOT EXISTS decided_by TEXT NOT NULL DEFAULT '';
ALTER TABLE withdrawals ADD COLUMN IF NOT EXISTS decided_at BIGINT NOT NULL DEFAULT 0;
ALTER TABLE withdrawals ADD COLUMN IF NOT EXISTS reason TEXT NOT NULL DEFAULT '';
CREATE INDEX IF NOT EXISTS withdrawals_state ON withdrawals(state, id);
CREATE INDEX IF NOT EXISTS withdrawals_decided ON withdrawals(decided_at);
CREATE TABLE IF NOT EXISTS ad_events (
  id BIGSERIAL PRIMARY KEY,
  user_id BIGINT NOT NULL REFERENCES users(id),
  event_type TEXT NOT NULL,
  ad_slot_id TEXT NOT NULL,
  ecpm TEXT NOT NULL,
  data TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS replay_entries (
  ts BIGINT NOT NULL,
  user_id BIGINT NOT NULL,
  nonce BIGINT NOT NULL,
  PRIMARY KEY (ts, user_id, nonce)
);
CREATE TABLE IF NOT EXISTS wechat_accounts (
  account TEXT PRIMARY KEY,
  secret_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS ad_impressions (
  id TEXT PRIMARY KEY,
  ad_unit TEXT NOT NULL,
  ecpm TEXT NOT NULL,
  served_at_ms BIGINT NOT NULL,
  completed INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ad_impressions_time ON ad_impressions(served_at_ms);
)sql";

// The SET list of a packet's payment: the coupons held back on a day before today move to the
// earlier pot, then the packet's coins are paid and its held-back part added to today's.
std::string RollAndPay(const std::string& today, const std::string& coins,
                       const std::string& held) {
  return "freeze_earlier = freeze_earlier + CASE WHEN freeze_day <> " + today +
         " THEN freeze_today ELSE 0 END, freeze_today = CASE WHEN freeze_day <> " + today +
         " THEN 0 ELSE freeze_today END + " + held + "::BIGINT, freeze_day = " + today +
         ", coin_total = coin_total + " + coins + "::BIGINT, packets_granted = packets_granted + 1";
}

// What expired, deleted a few times a minute. Not prepared: a plan made once for any cut-off
// reads the whole table, where one made for the cut-off reads the few pages past it.
constexpr const char* kReplayExpire = "DELETE FROM replay_entries WHERE ts < $1";
constexpr const char* kOnceExpire = "DELETE FROM used_once WHERE expires_at < $1";
constexpr const char* kImpressionExpire = "DELETE FROM ad_impressions WHERE served_at_ms < $1";

// Every statement, prepared on each connection under its name.
const std::unordered_map<std::string, std::string>& Statements() {
  static const std::unordered_map<std::string, std::string> statements = {
      // The requests of a batch whose token is still the player's session are inserted; the
      // rows returned are the new ones (true) and those of a replaced session (false).
      {"replay_insert",
       "WITH request AS (SELECT * FROM unnest($1::BIGINT[], $2::BIGINT[], $3::BIGINT[], "
       "$4::TEXT[]) AS r(ts, user_id, nonce, token_hash)), "
       "signed AS (SELECT r.ts, r.user_id, r.nonce FROM request r "
       "JOIN sessions s ON s.user_id = r.user_id AND s.token_hash = r.token_hash), "
       "added AS (INSERT INTO replay_entries(ts, user_id, nonce) SELECT * FROM signed "
       "ON CONFLICT DO NOTHING RETURNING ts, user_id, nonce) "
       "SELECT ts, user_id, nonce, TRUE FROM added UNION ALL "
       "SELECT r.ts, r.user_id, r.nonce, FALSE FROM request r LEFT JOIN sessions s "
       "ON s.user_id = r.user_id AND s.token_hash = r.token_hash WHERE s.user_id IS NULL"},
      {"replay_count", "SELECT COUNT(*) FROM replay_entries"},
      {"once_spend",
       "INSERT INTO used_once(kind, id, expires_at) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING"},
      {"wechat_insert",
       "INSERT INTO wechat_accounts(account, secret_hash, created_at) VALUES ($1, $2, $3) "
       "ON CONFLICT DO NOTHING"},
      {"wechat_find", "SELECT secret_hash FROM wechat_accounts WHERE account = $1"},
      {"impression_insert",
       "INSERT INTO ad_impressions(id, ad_unit, ecpm, served_at_ms) VALUES ($1, $2, $3, $4)"},
      {"impression_find",
       "SELECT ad_unit, ecpm, served_at_ms, completed FROM ad_impressions WHERE id = $1"},
      {"impression_complete",
       "UPDATE ad_impressions SET completed = 1 "
       "WHERE id = $1 AND completed = 0 AND served_at_ms <= $2 "
       "RETURNING ad_unit, ecpm, served_at_ms"},
      {"user_by_open_id", "SELECT id FROM users WHERE open_id = $1"},
      {"user_insert",
       "INSERT INTO users(open_id, nickname, device_id, created_at, plausible_since_ms) "
       "VALUES ($1, $2, $3, $4, $5) ON CONFLICT (open_id) DO NOTHING RETURNING id"},
      {"user_sign_in",
       "UPDATE users SET nickname = CASE WHEN $1 = '' THEN nickname ELSE $1 END, "
       "device_id = CASE WHEN $2 = '' THEN device_id ELSE $2 END WHERE id = $3"},
      {"user_bind",
       "UPDATE users SET open_id = $1, nickname = CASE WHEN $2 = '' THEN nickname ELSE $2 END "
       "WHERE id = $3"},
      {"user_find", "SELECT open_id, nickname, head_img_url FROM users WHERE id = $1"},
      {"user_lock", "SELECT coin_total FROM users WHERE id = $1 FOR UPDATE"},
      {"session_install",
       "INSERT INTO sessions(user_id, token_hash, signing_key, issued_at, code_issued_at) "
       "VALUES ($1, $2, $3, $4, $5) "
       "ON CONFLICT (user_id) DO UPDATE SET token_hash = excluded.token_hash, "
       "signing_key = excluded.signing_key, issued_at = excluded.issued_at, "
       "code_issued_at = excluded.code_issued_at "
       "WHERE sessions.code_issued_at <= excluded.code_issued_at "
       "OR sessions.code_issued_at - excluded.code_issued_at > $6"},
      {"session_find", "SELECT user_id, signing_key FROM sessions WHERE token_hash = $1"},
      {"contents_find", "SELECT slot, body FROM contents WHERE user_id = $1"},
      // The documents and the plausible level they allow, in one statement, while the level is
      // still the one they were weighed against ($6, $7): 1 when saved, 0 when it changed.
      {"contents_save",
       "WITH level AS (UPDATE users SET plausible_level = $4, plausible_since_ms = $5 "
       "WHERE id = $1 AND plausible_level = $6 AND plausible_since_ms = $7 RETURNING id), "
       "saved AS (INSERT INTO contents(user_id, slot, body, updated_at) "
       "SELECT l.id, d.slot, d.body, $8 FROM level l, "
       "unnest($2::INTEGER[], $3::TEXT[]) AS d(slot, body) "
       "ON CONFLICT (user_id, slot) DO UPDATE SET body = excluded.body, "
       "updated_at = excluded.updated_at) "
       "SELECT COUNT(*) FROM level"},
      {"level_find", "SELECT plausible_level, plausible_since_ms FROM users WHERE id = $1"},
      // The level with the stored documents, one row a document (one row of nulls for none).
      {"level_documents",
       "SELECT u.plausible_level, u.plausible_since_ms, c.slot, c.body FROM users u "
       "LEFT JOIN contents c ON c.user_id = u.id WHERE u.id = $1"},
      {"account_find",
       "SELECT coin_total, freeze_day, freeze_today, freeze_earlier, withdrawn_coins "
       "FROM users WHERE id = $1"},
      {"freeze_roll",
       "UPDATE users SET freeze_earlier = freeze_earlier + freeze_today, freeze_today = 0, "
       "freeze_day = $1 WHERE id = $2 AND freeze_day <> $1"},
      {"ledger_add",
       "INSERT INTO ledger(user_id, kind, coins, \"freeze\", created_at) "
       "VALUES ($1, $2, $3, $4, $5)"},
      // A packet in one statement: the grant (free packet not taken yet; verification id not
      // spent before), the held-back coupons of earlier days moved on, the payment and its
      // ledger line; nothing when the condition fails.
      {"free_grant", "WITH paid AS (UPDATE users SET free_packet_taken = 1, " +
                         RollAndPay("$1", "$2", "$3") +
                         " WHERE id = $4 AND free_packet_taken = 0 RETURNING id) "
                         "INSERT INTO ledger(user_id, kind, coins, \"freeze\", created_at) "
                         "SELECT id, 'first_packet', $2, $3, $5 FROM paid"},
      {"video_grant",
       "WITH spent AS (INSERT INTO used_once(kind, id, expires_at) VALUES ('stid', $1, $2) "
       "ON CONFLICT DO NOTHING RETURNING 1), paid AS (UPDATE users SET " +
           RollAndPay("$3", "$4", "$5") +
           " WHERE id = $6 AND EXISTS (SELECT 1 FROM spent) RETURNING id) "
           "INSERT INTO ledger(user_id, kind, coins, \"freeze\", created_at) "
           "SELECT id, 'video_packet', $4, $5, $7 FROM paid"},
      {"frozen_find", "SELECT freeze_earlier FROM users WHERE id = $1"},
      {"frozen_take",
       "UPDATE users SET coin_total = coin_total + freeze_earlier, freeze_earlier = 0 "
       "WHERE id = $1"},
      {"captcha_start",
       "INSERT INTO captcha(user_id, target, issued_at) VALUES ($1, $2, $3) "
       "ON CONFLICT (user_id) DO UPDATE SET target = excluded.target, "
       "issued_at = excluded.issued_at"},
      // An answer in one statement: the open captcha (issued at $2 or later) locked, its answer
      // checked and the captcha spent, remembering the answer's text on a pass. A second answer
      // waits for the lock and finds it spent.
      {"captcha_answer",
       "WITH open AS (SELECT user_id, abs($3::DOUBLE PRECISION - target) <= "
       "$4::DOUBLE PRECISION AS passed FROM captcha "
       "WHERE user_id = $1 AND target IS NOT NULL AND issued_at >= $2 FOR UPDATE) "
       "UPDATE captcha c SET target = NULL, "
       "pass_key = CASE WHEN o.passed THEN $5 ELSE c.pass_key END, "
       "passed_at = CASE WHEN o.passed THEN $6 ELSE c.passed_at END "
       "FROM open o WHERE c.user_id = o.user_id RETURNING o.passed"},
      // What a withdrawal checks, read once the player's row is locked (user_lock); the tier's
      // withdrawals are counted only when it has a limit ($4).
      {"withdraw_check",
       "SELECT u.coin_total, "
       "CASE WHEN $4 THEN (SELECT COUNT(*) FROM withdrawals w WHERE w.user_id = u.id "
       "AND w.tier_code = $2 AND w.state <> 2) ELSE 0 END, "
       "CASE WHEN $4 THEN (SELECT COUNT(*) FROM withdrawals w WHERE w.user_id = u.id "
       "AND w.tier_code = $2 AND w.day = $3 AND w.state <> 2) ELSE 0 END, c.pass_key, c.passed_at "
       "FROM users u LEFT JOIN captcha c ON c.user_id = u.id WHERE u.id = $1"},
      // The debit (never below zero), the withdrawal, the captcha pass spent and the ledger.
      {"withdraw_make",
       "WITH debited AS (UPDATE users SET coin_total = coin_total - $2::BIGINT, "
       "withdrawn_coins = withdrawn_coins + $2::BIGINT "
       "WHERE id = $1 AND coin_total >= $2::BIGINT RETURNING id), "
       "recorded AS (INSERT INTO withdrawals(user_id, tier_code, coins, amount, day, created_at, "
       "state) SELECT id, $3, $2, $4, $5, $6, $7::INTEGER FROM debited), "
       "spent AS (UPDATE captcha SET pass_key = NULL "
       "WHERE user_id = $1 AND EXISTS (SELECT 1 FROM debited)) "
       "INSERT INTO ledger(user_id, kind, coins, \"freeze\", created_at) "
       "SELECT id, 'withdrawal', -$2::BIGINT, 0, $6 FROM debited"},
      {"withdraw_counts",
       "SELECT COUNT(*), COALESCE(SUM(CASE WHEN day = $1 THEN 1 ELSE 0 END), 0) "
       "FROM withdrawals WHERE user_id = $2 AND tier_code = $3 AND state <> 2"},
      {"withdraw_total", "SELECT COUNT(*) FROM withdrawals WHERE user_id = $1"},
      {"withdraw_page",
       "SELECT " + std::string(kWithdrawalColumns) +
           " FROM withdrawals w WHERE w.user_id = $1 ORDER BY w.id DESC LIMIT $2 OFFSET $3"},
      {"withdraw_recent",
       "SELECT u.nickname, w.amount FROM withdrawals w JOIN users u ON u.id = w.user_id "
       "WHERE w.state = 0 ORDER BY w.id DESC LIMIT $1"},
      // The operator console.
      {"users_find",
       "SELECT id, open_id, nickname, head_img_url FROM users "
       "WHERE id = $1 OR open_id = $2 OR nickname LIKE $3 ESCAPE '\\' ORDER BY id LIMIT $4"},
      {"ledger_lines",
       "SELECT kind, coins, \"freeze\", created_at FROM ledger WHERE user_id = $1 "
       "ORDER BY id DESC LIMIT $2"},
      {"totals_users",
       "SELECT COUNT(*), COALESCE(SUM(coin_total), 0)::BIGINT, "
       "COALESCE(SUM(freeze_today + freeze_earlier), 0)::BIGINT FROM users"},
      {"totals_ledger",
       "SELECT COALESCE(SUM(CASE WHEN kind NOT IN ('withdrawal', 'withdrawal_refund') "
       "THEN coins + \"freeze\" ELSE 0 END), 0)::BIGINT, "
       "COALESCE(SUM(CASE WHEN kind = 'withdrawal' THEN -coins ELSE 0 END), 0)::BIGINT, "
       "COALESCE(SUM(CASE WHEN kind = 'withdrawal_refund' THEN coins ELSE 0 END), 0)::BIGINT "
       "FROM ledger"},
      {"totals_withdrawals",
       "SELECT COALESCE(SUM(CASE WHEN state <> 2 THEN coins ELSE 0 END), 0)::BIGINT, "
       "COALESCE(SUM(CASE WHEN state = 1 THEN coins ELSE 0 END), 0)::BIGINT, "
       "COUNT(*) FILTER (WHERE state = 1) FROM withdrawals"},
      {"totals_mismatched",
       "SELECT COUNT(*) FROM users u LEFT JOIN (SELECT user_id, SUM(coins) AS c, "
       "SUM(\"freeze\") AS f FROM ledger GROUP BY user_id) l ON l.user_id = u.id "
       "WHERE u.coin_total <> COALESCE(l.c, 0) OR "
       "u.freeze_today + u.freeze_earlier <> COALESCE(l.f, 0)"},
      {"review_queue", "SELECT " + std::string(kWithdrawalColumns) +
                           " FROM withdrawals w WHERE w.state = 1 ORDER BY w.id LIMIT $1"},
      {"decisions", "SELECT " + std::string(kWithdrawalColumns) +
                        " FROM withdrawals w WHERE w.decided_at > 0 "
                        "ORDER BY w.decided_at DESC, w.id DESC LIMIT $1"},
      // The decision, on a withdrawal still under review only; a rejection refunds it and
      // writes its ledger line in the same statement.
      {"decide_approve",
       "UPDATE withdrawals SET state = 0, decided_by = $2, decided_at = $3 "
       "WHERE id = $1 AND state = 1"},
      {"decide_reject",
       "WITH rejected AS (UPDATE withdrawals SET state = 2, decided_by = $2, decided_at = $3, "
       "reason = $4 WHERE id = $1 AND state = 1 RETURNING user_id, coins), "
       "refunded AS (UPDATE users u SET coin_total = u.coin_total + r.coins, "
       "withdrawn_coins = u.withdrawn_coins - r.coins FROM rejected r WHERE u.id = r.user_id) "
       "INSERT INTO ledger(user_id, kind, coins, \"freeze\", created_at) "
       "SELECT user_id, 'withdrawal_refund', coins, 0, $3 FROM rejected"},
      {"withdrawal_state", "SELECT state FROM withdrawals WHERE id = $1"},
      {"ecpm_save",
       "UPDATE users SET ecpm = COALESCE($1, ecpm), first_ecpm = COALESCE($2, first_ecpm), "
       "levels = COALESCE($3, levels) WHERE id = $4"},
      {"attribution_save",
       "UPDATE users SET attr_code = COALESCE($1, attr_code), adid = COALESCE($2, adid), "
       "attribution_type = COALESCE($3, attribution_type) WHERE id = $4"},
      {"ad_event_add",
       "INSERT INTO ad_events(user_id, event_type, ad_slot_id, ecpm, data, created_at) "
       "VALUES ($1, $2, $3, $4, $5, $6)"},
      {"audit_balance",
       "SELECT coin_total, freeze_today + freeze_earlier FROM users WHERE id = $1"},
      {"audit_ledger",
       "SELECT COALESCE(SUM(coins), 0), COALESCE(SUM(\"freeze\"), 0) FROM ledger "
       "WHERE user_id = $1"},
  };
  return statements;
}

// A transaction meeting others is tried again this often at most (some seconds of pauses).
constexpr int kMaxAttempts = 60;
// Impressions are kept a day, long past any video.
constexpr long long kImpressionKeepMs = 24LL * 3600 * 1000;
// Spent once-only ids and old impressions are deleted once a minute.
constexpr long long kSweepSeconds = 60;

// An array parameter in PostgreSQL's text form: {1,2,3}.
std::string ArrayText(const std::vector<long long>& values) {
  std::string text = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(values[i]);
  }
  return text + "}";
}

// A text array parameter: every element quoted, with its quotes and backslashes escaped.
std::string ArrayText(const std::vector<std::string>& values) {
  std::string text = "{";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += ',';
    text += '"';
    for (char c : values[i]) {
      if (c == '"' || c == '\\') text += '\\';
      text += c;
    }
    text += '"';
  }
  return text + "}";
}

// A random pause before attempt + 1, its bound doubling from 1 ms up to 64 ms, so transactions
// that keep meeting each other spread out.
void Backoff(int attempt) {
  thread_local std::minstd_rand random(std::random_device{}());
  std::uniform_int_distribution<int> spread(0, 1000 << std::min(attempt - 1, 6));
  std::this_thread::sleep_for(std::chrono::microseconds(spread(random)));
}

bool IsRetryable(const pqxx::sql_error& e) {
  return e.sqlstate() == "40001" || e.sqlstate() == "40P01";
}

// The documents of rows holding a slot and its body from column `first` on (a null slot: none).
std::array<std::string, Storage::kContentSlots> Documents(const pqxx::result& rows, int first) {
  std::array<std::string, Storage::kContentSlots> out;
  for (const auto& row : rows) {
    const int slot = row[first].is_null() ? 0 : row[first].as<int>();
    if (slot >= 1 && slot <= Storage::kContentSlots)
      out[static_cast<std::size_t>(slot - 1)] = row[first + 1].as<std::string>();
  }
  return out;
}

// Thrown inside a transaction that met a concurrent one's row it could not see: rolled back
// and tried again, as on a serialization failure.
struct Conflict {};

}  // namespace

PostgresStorage::Lease::Lease(PostgresStorage& owner, Pool& pool) : owner_(owner), pool_(pool) {
  {
    std::lock_guard lock(pool_.mutex);
    if (!pool_.idle.empty()) {
      connection_ = std::move(pool_.idle.back());
      pool_.idle.pop_back();
    }
  }
  if (!connection_) connection_ = owner_.Connect(pool_);
}

PostgresStorage::Lease::~Lease() {
  if (broken_ || !connection_->is_open()) return;
  std::lock_guard lock(pool_.mutex);
  pool_.idle.push_back(std::move(connection_));
}

std::unique_ptr<pqxx::connection> PostgresStorage::Connect(const Pool& pool) {
  try {
    auto c = std::make_unique<pqxx::connection>(address_);
    for (const auto& [name, sql] : Statements()) c->prepare(name, sql);
    if (pool.flushLater) pqxx::nontransaction(*c).exec("SET synchronous_commit TO off");
    // Each prepared statement planned once for the connection: every one looks rows up by key,
    // and PostgreSQL would otherwise plan a statement with array parameters or data-modifying
    // parts anew at every run (a good part of the database's time under load). An engine
    // without the setting refuses it and plans as it does.
    try {
      pqxx::nontransaction(*c).exec("SET plan_cache_mode TO force_generic_plan");
    } catch (const pqxx::sql_error&) {
    }
    return c;
  } catch (const pqxx::broken_connection& e) {
    // libpq's reason names the host and port, never the password.
    throw PostgresError(std::string("cannot connect to the database: ") + e.what());
  }
}

template <typename Attempt>
auto PostgresStorage::Retry(Attempt attempt, bool againWhenCut, Pool& pool) {
  for (int tries = 1;; ++tries) {
    Lease lease(*this, pool);
    try {
      return attempt(*lease);
    } catch (const Conflict&) {
      if (tries >= kMaxAttempts) throw PostgresError("a transaction kept meeting others");
    } catch (const pqxx::serialization_failure& e) {
      // 40001: rolled back, nothing was written.
      if (tries >= kMaxAttempts) throw PostgresError(e.what(), "40001");
    } catch (const pqxx::deadlock_detected& e) {
      if (tries >= kMaxAttempts) throw PostgresError(e.what(), "40P01");
    } catch (const pqxx::sql_error& e) {
      if (!IsRetryable(e) || tries >= kMaxAttempts) throw PostgresError(e.what(), e.sqlstate());
    } catch (const pqxx::in_doubt_error& e) {
      // The connection went during a commit: whether it landed is unknown, so it is not tried
      // again.
      lease.Discard();
      throw PostgresError(e.what());
    } catch (const pqxx::broken_connection& e) {
      // Gone before a transaction's commit, it was rolled back with it; a statement that commits
      // by itself may have landed, and is not sent again.
      lease.Discard();
      if (!againWhenCut || tries >= kMaxAttempts) throw PostgresError(e.what());
    } catch (const pqxx::failure& e) {
      throw PostgresError(e.what());
    }
    Backoff(tries);
  }
}

template <typename Tx, typename Body>
auto PostgresStorage::With(Body body, bool againWhenCut, Pool& pool) {
  return Retry(
      [&](pqxx::connection& c) {
        Tx tx(c);
        return body(tx);
      },
      againWhenCut, pool);
}

template <typename Body>
auto PostgresStorage::Read(Body body) {
  return With<pqxx::nontransaction>(body, true, pool_);
}

template <typename Body>
auto PostgresStorage::Once(Body body) {
  return With<pqxx::nontransaction>(body, false, pool_);
}

template <typename Body>
auto PostgresStorage::Transact(Body body) {
  return With<pqxx::work>(body, true, pool_);
}

PostgresStorage::PostgresStorage(const std::string& address) : address_(address) {
  replayPool_.flushLater = true;
  Migrate();
  replayWriter_ = std::make_unique<ReplayBatcher>(
      kReplayWriters, [this](const std::vector<ReplayBatcher::Entry>& batch,
                             std::vector<std::optional<RequestCheck>>& checks) {
        WriteReplayEntries(batch, checks);
      });
}

PostgresStorage::~PostgresStorage() {
  // What is queued is still written and answered.
  replayWriter_.reset();
}

void PostgresStorage::Migrate() {
  // Processes starting together race to create the tables: the loser's transaction fails on a
  // duplicate name and is rolled back whole, and its next attempt finds the schema in place.
  for (int tries = 1;; ++tries) {
    try {
      Transact([](pqxx::work& tx) {
        tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        auto r = tx.exec("SELECT version FROM schema_version");
        const long long version = r.empty() ? 0 : r[0][0].as<long long>();
        if (version > kSchemaVersion) {
          throw PostgresError("database schema is newer than these services");
        }
        if (version < kSchemaVersion) {
          tx.exec(kSchema);
          tx.exec("DELETE FROM schema_version");
          tx.exec("INSERT INTO schema_version(version) VALUES (" + std::to_string(kSchemaVersion) +
                  ")");
        }
        tx.commit();
        return 0;
      });
      return;
    } catch (const PostgresError& e) {
      // 23505 unique_violation and 42P07 duplicate_table: another process created it first.
      if ((e.SqlState() != "23505" && e.SqlState() != "42P07") || tries >= kMaxAttempts) {
        throw PostgresError(std::string("cannot set up the database: ") + e.what());
      }
    }
    Backoff(tries);
  }
}

void PostgresStorage::RememberRequest(const std::string& tokenHash, long long userId,
                                      long long timestamp, long long nonce, long long keepSeconds,
                                      long long now,
                                      std::function<void(std::optional<RequestCheck>)> done) {
  replayWriter_->Add({tokenHash, userId, timestamp, nonce, keepSeconds, now, std::move(done)});
}

void PostgresStorage::WriteReplayEntries(const std::vector<ReplayBatcher::Entry>& batch,
                                         std::vector<std::optional<RequestCheck>>& checks) {
  // Each distinct request once; a second copy in the same batch is a replay of the first.
  std::unordered_map<std::string, std::size_t> first;
  std::vector<long long> ts, users, nonces;
  std::vector<std::string> tokens;
  auto key = [](long long t, long long u, long long n) {
    return std::to_string(t) + ':' + std::to_string(u) + ':' + std::to_string(n);
  };
  for (std::size_t i = 0; i < batch.size(); ++i) {
    const auto& e = batch[i];
    if (first.emplace(key(e.timestamp, e.userId, e.nonce), i).second) {
      ts.push_back(e.timestamp);
      users.push_back(e.userId);
      nonces.push_back(e.nonce);
      tokens.push_back(e.tokenHash);
    }
  }
  for (auto& c : checks) c = RequestCheck::kReplayed;
  Clean(batch.back().now, batch.back().now - batch.back().keepSeconds);
  // One statement on its own, committed (seen by every process) before the requests go on. It
  // does not wait for the disk: a request that writes commits its own change after this and
  // waits, which takes the entry to disk with it before the reply; a read's entry gets there
  // within the database's WAL writer delay (0.2 s), and only a crash of the database server in
  // that moment could let a captured read be answered again, which changes nothing. Not sent
  // again when the connection is cut under it: it may have landed. The sessions are checked in
  // the same statement: FindSession answers from memory, and a token replaced since (by a
  // sign-in on any process) ends here.
  std::vector<std::string> signedOut;
  With<pqxx::nontransaction>(
      [&](pqxx::nontransaction& tx) {
        auto rows = tx.exec_prepared("replay_insert", ArrayText(ts), ArrayText(users),
                                     ArrayText(nonces), ArrayText(tokens));
        for (const auto& row : rows) {
          auto found = first.find(
              key(row[0].as<long long>(), row[1].as<long long>(), row[2].as<long long>()));
          if (found == first.end()) continue;
          const bool added = row[3].as<bool>();
          checks[found->second] = added ? RequestCheck::kFresh : RequestCheck::kSignedOut;
          if (!added) signedOut.push_back(batch[found->second].tokenHash);
        }
        return 0;
      },
      false, replayPool_);
  if (!signedOut.empty()) {
    std::lock_guard lock(sessions_.mutex);
    for (const auto& token : signedOut) sessions_.known.erase(token);
  }
}

void PostgresStorage::Clean(long long now, long long replayCutoff) {
  long long cleaned = cleanedAt_.load();
  // One writer of this process a second; the others go on with their batches.
  if (now == cleaned || !cleanedAt_.compare_exchange_strong(cleaned, now)) return;
  try {
    Read([&](pqxx::nontransaction& tx) { return tx.exec_params(kReplayExpire, replayCutoff); });
    if (now - sweptAt_.load() >= kSweepSeconds) {
      sweptAt_ = now;
      Read([&](pqxx::nontransaction& tx) {
        tx.exec_params(kOnceExpire, now);
        return tx.exec_params(kImpressionExpire, now * 1000 - kImpressionKeepMs);
      });
    }
  } catch (const std::exception& e) {
    // Tried again next second; what expired is refused by its time anyway.
    spdlog::warn("services: cleaning the database failed: {}", e.what());
  }
}

long long PostgresStorage::RememberedRequests() {
  return Read([](pqxx::nontransaction& tx) {
    return tx.exec_prepared("replay_count")[0][0].as<long long>();
  });
}

bool PostgresStorage::SpendOnce(pqxx::transaction_base& tx, const char* kind, const std::string& id,
                                long long expiresAt) {
  // A concurrent spender of the same id waits for this transaction and then finds it taken.
  return tx.exec_prepared("once_spend", std::string(kind), id, expiresAt).affected_rows() == 1;
}

bool PostgresStorage::InstallSession(pqxx::transaction_base& tx, long long userId,
                                     const NewSession& session, long long codeIssuedAt,
                                     long long now) {
  // Only two codes that could both be valid at once are ordered by their issue time; a wider
  // gap means the clock was set back, and the newer login wins as before.
  return tx.exec_prepared("session_install", userId, session.tokenHash, session.signingKey, now,
                          codeIssuedAt, WechatCode::kLifetimeSeconds + 60)
             .affected_rows() == 1;
}

WechatAuthorization PostgresStorage::AuthorizeWechat(const std::string& account,
                                                     const std::string& secretHash,
                                                     const std::string& newSecretHash,
                                                     long long now) {
  return Transact([&](pqxx::work& tx) {
    if (tx.exec_prepared("wechat_insert", account, newSecretHash, now).affected_rows() == 1) {
      tx.commit();
      return WechatAuthorization::kNewAccount;
    }
    auto r = tx.exec_prepared("wechat_find", account);
    if (r.empty() || secretHash.empty()) return WechatAuthorization::kWrongSecret;
    return Crypto::ConstantTimeEquals(r[0][0].as<std::string>(), secretHash)
               ? WechatAuthorization::kKnownAccount
               : WechatAuthorization::kWrongSecret;
  });
}

void PostgresStorage::ServeImpression(const AdImpression& impression) {
  Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("impression_insert", impression.id, impression.adUnitId,
                            impression.ecpm, impression.servedAtMs);
  });
}

ImpressionOutcome PostgresStorage::CompleteImpression(const std::string& id, long long nowMs,
                                                      long long minWatchMs, AdImpression& out) {
  return Once([&](pqxx::nontransaction& tx) {
    // Completed only once, and only after the watch time: the update's condition decides.
    auto done = tx.exec_prepared("impression_complete", id, nowMs - minWatchMs);
    if (!done.empty()) {
      out = AdImpression{id, done[0][0].as<std::string>(), done[0][1].as<std::string>(),
                         done[0][2].as<long long>()};
      return ImpressionOutcome::kCompleted;
    }
    auto r = tx.exec_prepared("impression_find", id);
    if (r.empty()) return ImpressionOutcome::kUnknown;
    out = AdImpression{id, r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                       r[0][2].as<long long>()};
    return r[0][3].as<int>() != 0 ? ImpressionOutcome::kAlreadyCompleted
                                  : ImpressionOutcome::kTooEarly;
  });
}

SignInOutcome PostgresStorage::SignIn(const WechatIdentity& identity, long long codeExpiresAt,
                                      const std::string& deviceId, const NewSession& session,
                                      long long now, long long& userId) {
  return Transact([&](pqxx::work& tx) {
    if (!SpendOnce(tx, "wechat", identity.codeId, codeExpiresAt)) return SignInOutcome::kCodeUsed;
    auto found = tx.exec_prepared("user_by_open_id", identity.openId);
    if (found.empty()) {
      // A player made by a concurrent sign-in meanwhile is found on the next attempt.
      auto made = tx.exec_prepared("user_insert", identity.openId, identity.nickname, deviceId, now,
                                   now * 1000);
      if (made.empty()) throw Conflict{};
      userId = made[0][0].as<long long>();
    } else {
      userId = found[0][0].as<long long>();
      tx.exec_prepared("user_sign_in", identity.nickname, deviceId, userId);
    }
    // The code is spent even when a newer session stays: it cannot be tried again.
    const bool installed = InstallSession(tx, userId, session, identity.issuedAt, now);
    tx.commit();
    return installed ? SignInOutcome::kOk : SignInOutcome::kSuperseded;
  });
}

SignInOutcome PostgresStorage::BindWechat(long long userId, const WechatIdentity& identity,
                                          long long codeExpiresAt, const NewSession& session,
                                          long long now) {
  return Transact([&](pqxx::work& tx) {
    if (!SpendOnce(tx, "wechat", identity.codeId, codeExpiresAt)) return SignInOutcome::kCodeUsed;
    auto found = tx.exec_prepared("user_by_open_id", identity.openId);
    if (!found.empty() && found[0][0].as<long long>() != userId) {
      return SignInOutcome::kOpenIdTaken;
    }
    try {
      tx.exec_prepared("user_bind", identity.openId, identity.nickname, userId);
    } catch (const pqxx::unique_violation&) {
      // Another player bound that open id meanwhile; this transaction is rolled back.
      return SignInOutcome::kOpenIdTaken;
    }
    InstallSession(tx, userId, session, identity.issuedAt, now);
    tx.commit();
    return SignInOutcome::kOk;
  });
}

std::optional<Session> PostgresStorage::FindSession(const std::string& tokenHash) {
  {
    std::lock_guard lock(sessions_.mutex);
    auto known = sessions_.known.find(tokenHash);
    if (known != sessions_.known.end()) return known->second;
  }
  auto session = Read([&](pqxx::nontransaction& tx) -> std::optional<Session> {
    auto r = tx.exec_prepared("session_find", tokenHash);
    if (r.empty()) return std::nullopt;
    return Session{r[0][0].as<long long>(), r[0][1].as<std::string>()};
  });
  if (session) Remember(tokenHash, *session);
  return session;
}

void PostgresStorage::Remember(const std::string& tokenHash, const Session& session) {
  std::lock_guard lock(sessions_.mutex);
  // Bounded: when full, it starts over, and the sessions in use are read again.
  if (sessions_.known.size() >= kKnownSessions) sessions_.known.clear();
  sessions_.known.insert_or_assign(tokenHash, session);
}

std::optional<UserProfile> PostgresStorage::FindUser(long long userId) {
  return Read([&](pqxx::nontransaction& tx) -> std::optional<UserProfile> {
    auto r = tx.exec_prepared("user_find", userId);
    if (r.empty()) return std::nullopt;
    return UserProfile{userId, r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                       r[0][2].as<std::string>()};
  });
}

std::array<std::string, Storage::kContentSlots> PostgresStorage::Contents(long long userId) {
  return Read([&](pqxx::nontransaction& tx) {
    return Documents(tx.exec_prepared("contents_find", userId), 0);
  });
}

PlausibleLevel PostgresStorage::Level(long long userId) {
  return Read([&](pqxx::nontransaction& tx) {
    auto r = tx.exec_prepared("level_find", userId);
    if (r.empty()) return PlausibleLevel{};
    return PlausibleLevel{r[0][0].as<int>(), r[0][1].as<long long>()};
  });
}

PlausibleLevel PostgresStorage::SaveContents(
    long long userId, const std::vector<std::pair<int, std::string>>& documents,
    const LevelClaim& claimOf, long long msPerLevel, long long nowMs, bool& held) {
  std::vector<long long> slots;
  std::vector<std::string> bodies;
  for (const auto& [slot, body] : documents) {
    slots.push_back(slot);
    bodies.push_back(body);
  }
  // Two statements and no transaction: the level (and the stored documents the claim reads) as
  // it is, then the save, which takes place only while the level is still that one. A save of
  // the same player in between sends this one round again, so two saves take their claims one
  // after the other. Not sent again when the connection is cut under the save.
  return Retry(
      [&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        auto r = tx.exec_prepared(claimOf ? "level_documents" : "level_find", userId);
        if (r.empty()) throw PostgresError("no player " + std::to_string(userId));
        const PlausibleLevel before{r[0][0].as<int>(), r[0][1].as<long long>()};
        const int claimed = claimOf ? claimOf(Documents(r, 2)) : 0;
        PlausibleLevel level = before;
        level.Claim(claimed, msPerLevel, nowMs, held);
        if (tx.exec_prepared("contents_save", userId, ArrayText(slots), ArrayText(bodies),
                             level.level, level.sinceMs, before.level, before.sinceMs,
                             nowMs / 1000)[0][0]
                .as<long long>() != 1) {
          throw Conflict{};
        }
        return level;
      },
      false, pool_);
}

AccountBalance PostgresStorage::Account(long long userId, const std::string& today) {
  return Read([&](pqxx::nontransaction& tx) {
    auto r = tx.exec_prepared("account_find", userId);
    if (r.empty()) return AccountBalance{};
    return AccountBalance::Of(r[0][0].as<long long>(), r[0][1].as<std::string>() == today,
                              r[0][2].as<long long>(), r[0][3].as<long long>(),
                              r[0][4].as<long long>());
  });
}

void PostgresStorage::RollFreeze(pqxx::transaction_base& tx, long long userId,
                                 const std::string& today) {
  tx.exec_prepared("freeze_roll", today, userId);
}

void PostgresStorage::Ledger(pqxx::transaction_base& tx, long long userId, const char* kind,
                             long long coins, long long freeze, long long now) {
  tx.exec_prepared("ledger_add", userId, std::string(kind), coins, freeze, now);
}

GrantOutcome PostgresStorage::GrantFreePacket(long long userId, PacketGrant grant,
                                              const std::string& today, long long now) {
  return Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("free_grant", today, grant.coins, grant.freeze, userId, now)
                       .affected_rows() == 1
               ? GrantOutcome::kGranted
               : GrantOutcome::kAlreadyTaken;
  });
}

GrantOutcome PostgresStorage::GrantVerifiedPacket(long long userId, PacketGrant grant,
                                                  const std::string& verificationId,
                                                  long long verificationExpiresAt,
                                                  const std::string& today, long long now) {
  // A concurrent spender of the same id waits for this statement's commit, then finds it spent.
  return Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("video_grant", verificationId, verificationExpiresAt, today,
                            grant.coins, grant.freeze, userId, now)
                       .affected_rows() == 1
               ? GrantOutcome::kGranted
               : GrantOutcome::kVerificationUsed;
  });
}

long long PostgresStorage::TakeFrozenCoins(long long userId, const std::string& today,
                                           long long now) {
  return Transact([&](pqxx::work& tx) {
    // Locked first, so two takes never both read the same coupons.
    tx.exec_prepared("user_lock", userId);
    RollFreeze(tx, userId, today);
    auto r = tx.exec_prepared("frozen_find", userId);
    const long long taken = r.empty() ? 0 : r[0][0].as<long long>();
    if (taken <= 0) return 0LL;
    tx.exec_prepared("frozen_take", userId);
    Ledger(tx, userId, "piggy_bank", taken, -taken, now);
    tx.commit();
    return taken;
  });
}

void PostgresStorage::StartCaptcha(long long userId, double target, long long now) {
  Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("captcha_start", userId, target, now);
  });
}

bool PostgresStorage::PassCaptcha(long long userId, double answer, double tolerance,
                                  const std::string& passKey, long long notBefore, long long now) {
  // One answer per captcha: a wrong one spends it too.
  return Once([&](pqxx::nontransaction& tx) {
    auto r = tx.exec_prepared("captcha_answer", userId, notBefore, answer, tolerance, passKey, now);
    return !r.empty() && r[0][0].as<bool>();
  });
}

WithdrawOutcome PostgresStorage::Withdraw(const WithdrawOrder& order) {
  return Transact([&](pqxx::work& tx) {
    // The player's row lock orders this withdrawal after any other of the player's: the counts
    // and the captcha pass read after it cannot change before it commits. Taken by a statement
    // of its own: one that waits for the lock reads the other tables as they were before the
    // wait, and would miss what the withdrawal it waited for wrote.
    if (tx.exec_prepared("user_lock", order.userId).empty()) return WithdrawOutcome::kNotEnough;
    auto r = tx.exec_prepared("withdraw_check", order.userId, order.tierCode, order.today,
                              order.dayLimit > 0 || order.lifeLimit > 0);
    if (r.empty()) return WithdrawOutcome::kNotEnough;
    const auto& row = r[0];
    if (order.lifeLimit > 0 && row[1].as<long long>() >= order.lifeLimit) {
      return WithdrawOutcome::kLifeLimit;
    }
    if (order.dayLimit > 0 && row[2].as<long long>() >= order.dayLimit) {
      return WithdrawOutcome::kDayLimit;
    }
    if (row[0].as<long long>() < order.costCoins) return WithdrawOutcome::kNotEnough;
    if (order.captchaRequired &&
        (row[3].is_null() || row[3].as<std::string>() != order.captchaKey ||
         row[4].as<long long>() < order.captchaNotBefore)) {
      return WithdrawOutcome::kCaptchaMissing;
    }
    const auto state = order.underReview ? WithdrawalState::kUnderReview : WithdrawalState::kPaid;
    if (tx.exec_prepared("withdraw_make", order.userId, order.costCoins, order.tierCode,
                         order.amountYuan, order.today, order.now, static_cast<int>(state))
            .affected_rows() != 1) {
      return WithdrawOutcome::kNotEnough;
    }
    tx.commit();
    return WithdrawOutcome::kOk;
  });
}

std::pair<int, int> PostgresStorage::WithdrawCounts(long long userId, const std::string& tierCode,
                                                    const std::string& today) {
  return Read([&](pqxx::nontransaction& tx) {
    auto r = tx.exec_prepared("withdraw_counts", today, userId, tierCode);
    return std::pair{static_cast<int>(r[0][1].as<long long>()),
                     static_cast<int>(r[0][0].as<long long>())};
  });
}

WithdrawalPage PostgresStorage::Withdrawals(long long userId, int page, int size) {
  return Read([&](pqxx::nontransaction& tx) {
    WithdrawalPage out;
    out.total = tx.exec_prepared("withdraw_total", userId)[0][0].as<long long>();
    for (const auto& row : tx.exec_prepared("withdraw_page", userId, static_cast<long long>(size),
                                            static_cast<long long>(page - 1) * size)) {
      out.entries.push_back(ReadWithdrawal(row));
    }
    return out;
  });
}

std::vector<WithdrawalNotice> PostgresStorage::RecentWithdrawals(int limit) {
  return Read([&](pqxx::nontransaction& tx) {
    std::vector<WithdrawalNotice> out;
    for (const auto& row : tx.exec_prepared("withdraw_recent", static_cast<long long>(limit))) {
      out.push_back({row[0].as<std::string>(), row[1].as<double>()});
    }
    return out;
  });
}

void PostgresStorage::SaveEcpm(long long userId, std::optional<double> ecpm,
                               std::optional<double> firstEcpm, std::optional<long long> levels) {
  Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("ecpm_save", ecpm, firstEcpm, levels, userId);
  });
}

void PostgresStorage::SaveAttribution(long long userId, const std::optional<std::string>& attrCode,
                                      const std::optional<std::string>& adid,
                                      const std::optional<std::string>& attributionType) {
  Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("attribution_save", attrCode, adid, attributionType, userId);
  });
}

void PostgresStorage::RecordAdEvent(long long userId, const AdEventRecord& event) {
  Once([&](pqxx::nontransaction& tx) {
    return tx.exec_prepared("ad_event_add", userId, event.eventType, event.adSlotId, event.ecpm,
                            event.data, event.createdAt);
  });
}

LedgerAudit PostgresStorage::Audit(long long userId) {
  return Read([&](pqxx::nontransaction& tx) {
    LedgerAudit a;
    auto balance = tx.exec_prepared("audit_balance", userId);
    if (!balance.empty()) {
      a.balance = balance[0][0].as<long long>();
      a.frozen = balance[0][1].as<long long>();
    }
    auto ledger = tx.exec_prepared("audit_ledger", userId);
    a.ledgerCoins = ledger[0][0].as<long long>();
    a.ledgerFrozen = ledger[0][1].as<long long>();
    a.withdrawals = tx.exec_prepared("withdraw_total", userId)[0][0].as<long long>();
    return a;
  });
}

std::vector<UserProfile> PostgresStorage::FindUsers(const std::string& text, int limit) {
  const long long id = Storage::IdOf(text);
  return Read([&](pqxx::nontransaction& tx) {
    std::vector<UserProfile> out;
    for (const auto& row : tx.exec_prepared("users_find", id, text, Storage::ContainsPattern(text),
                                            static_cast<long long>(limit))) {
      out.push_back({row[0].as<long long>(), row[1].as<std::string>(), row[2].as<std::string>(),
                     row[3].as<std::string>()});
    }
    return out;
  });
}

std::vector<LedgerLine> PostgresStorage::LedgerLines(long long userId, int limit) {
  return Read([&](pqxx::nontransaction& tx) {
    std::vector<LedgerLine> out;
    for (const auto& row :
         tx.exec_prepared("ledger_lines", userId, static_cast<long long>(limit))) {
      out.push_back({row[0].as<std::string>(), row[1].as<long long>(), row[2].as<long long>(),
                     row[3].as<long long>()});
    }
    return out;
  });
}

LedgerTotals PostgresStorage::Totals() {
  // One snapshot for all four reads, so money moving meanwhile cannot show as a mismatch.
  return With<pqxx::read_transaction>(
      [&](pqxx::read_transaction& tx) {
        LedgerTotals t;
        auto users = tx.exec_prepared("totals_users")[0];
        t.players = users[0].as<long long>();
        t.balances = users[1].as<long long>();
        t.heldBack = users[2].as<long long>();
        auto ledger = tx.exec_prepared("totals_ledger")[0];
        t.grants = ledger[0].as<long long>();
        t.withdrawn = ledger[1].as<long long>();
        t.refunded = ledger[2].as<long long>();
        auto withdrawals = tx.exec_prepared("totals_withdrawals")[0];
        t.recordedWithdrawals = withdrawals[0].as<long long>();
        t.underReviewCoins = withdrawals[1].as<long long>();
        t.underReviewCount = withdrawals[2].as<long long>();
        t.mismatchedPlayers = tx.exec_prepared("totals_mismatched")[0][0].as<long long>();
        return t;
      },
      true, pool_);
}

std::vector<WithdrawalEntry> PostgresStorage::ReviewQueue(int limit) {
  return WithdrawalList("review_queue", limit);
}

std::vector<WithdrawalEntry> PostgresStorage::Decisions(int limit) {
  return WithdrawalList("decisions", limit);
}

std::vector<WithdrawalEntry> PostgresStorage::WithdrawalList(const char* statement, int limit) {
  return Read([&](pqxx::nontransaction& tx) {
    std::vector<WithdrawalEntry> out;
    for (const auto& row : tx.exec_prepared(statement, static_cast<long long>(limit)))
      out.push_back(ReadWithdrawal(row));
    return out;
  });
}

DecisionOutcome PostgresStorage::DecideWithdrawal(const WithdrawalDecision& d) {
  return Transact([&](pqxx::work& tx) {
    const auto changed =
        d.approve
            ? tx.exec_prepared("decide_approve", d.withdrawalId, d.operatorName, d.now)
            : tx.exec_prepared("decide_reject", d.withdrawalId, d.operatorName, d.now, d.reason);
    if (changed.affected_rows() == 1) {
      tx.commit();
      return DecisionOutcome::kDone;
    }
    return tx.exec_prepared("withdrawal_state", d.withdrawalId).empty()
               ? DecisionOutcome::kUnknown
               : DecisionOutcome::kAlreadyDecided;
  });
}

}  // namespace services
