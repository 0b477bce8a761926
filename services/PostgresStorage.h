// The services' state in a PostgreSQL database, shared by any number of service processes: the
// once-only ids, replay entries and WeChat codes are unique keys there, and every change of a
// player's money takes the player's row lock first. The SQL stays within what PostgreSQL-
// compatible distributed databases accept (no advisory locks, no stored code), and every
// transaction is tried again on a serialization failure (SQLSTATE 40001) or a deadlock.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <pqxx/transaction_base>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "services/ReplayBatcher.h"
#include "services/Storage.h"

namespace services {

class PostgresError : public std::runtime_error {
 public:
  explicit PostgresError(const std::string& what, std::string sqlState = "")
      : std::runtime_error(what), sqlState_(std::move(sqlState)) {}
  // The SQLSTATE of the failure, "" when none.
  const std::string& SqlState() const { return sqlState_; }

 private:
  std::string sqlState_;
};

class PostgresStorage : public Storage {
 public:
  static constexpr int kSchemaVersion = 4;
  // Writers of the replay entries: while one waits for its commit, the next batch gathers.
  static constexpr int kReplayWriters = 4;
  // Sessions FindSession keeps in memory at most (some 150 bytes each).
  static constexpr std::size_t kKnownSessions = 100000;

  // Connects and brings the schema up to date (several processes may start at once); throws
  // PostgresError. The address is a libpq one ("postgresql://user@host:port/db?...").
  explicit PostgresStorage(const std::string& address);
  ~PostgresStorage() override;

  bool ReadsWait() const override { return true; }
  void RememberRequest(const std::string& tokenHash, long long userId, long long timestamp,
                       long long nonce, long long keepSeconds, long long now,
                       std::function<void(std::optional<RequestCheck>)> done) override;
  long long RememberedRequests() override;
  WechatAuthorization AuthorizeWechat(const std::string& account, const std::string& secretHash,
                                      const std::string& newSecretHash, long long now) override;
  void ServeImpression(const AdImpression& impression) override;
  ImpressionOutcome CompleteImpression(const std::string& id, long long nowMs, long long minWatchMs,
                                       AdImpression& out) override;
  SignInOutcome SignIn(const WechatIdentity& identity, long long codeExpiresAt,
                       const std::string& deviceId, const NewSession& session, long long now,
                       long long& userId) override;
  SignInOutcome BindWechat(long long userId, const WechatIdentity& identity,
                           long long codeExpiresAt, const NewSession& session,
                           long long now) override;
  std::optional<Session> FindSession(const std::string& tokenHash) override;
  std::optional<UserProfile> FindUser(long long userId) override;
  std::array<std::string, kContentSlots> Contents(long long userId) override;
  PlausibleLevel SaveContents(long long userId,
                              const std::vector<std::pair<int, std::string>>& documents,
                              const LevelClaim& claimOf, long long msPerLevel, long long nowMs,
                              bool& held) override;
  PlausibleLevel Level(long long userId) override;
  AccountBalance Account(long long userId, const std::string& today) override;
  GrantOutcome GrantFreePacket(long long userId, PacketGrant grant, const std::string& today,
                               long long now) override;
  GrantOutcome GrantVerifiedPacket(long long userId, PacketGrant grant,
                                   const std::string& verificationId,
                                   long long verificationExpiresAt, const std::string& today,
                                   long long now) override;
  long long TakeFrozenCoins(long long userId, const std::string& today, long long now) override;
  void StartCaptcha(long long userId, double target, long long now) override;
  bool PassCaptcha(long long userId, double answer, double tolerance, const std::string& passKey,
                   long long notBefore, long long now) override;
  WithdrawOutcome Withdraw(const WithdrawOrder& order) override;
  std::pair<int, int> WithdrawCounts(long long userId, const std::string& tierCode,
                                     const std::string& today) override;
  WithdrawalPage Withdrawals(long long userId, int page, int size) override;
  std::vector<WithdrawalNotice> RecentWithdrawals(int limit) override;
  void SaveEcpm(long long userId, std::optional<double> ecpm, std::optional<double> firstEcpm,
                std::optional<long long> levels) override;
  void SaveAttribution(long long userId, const std::optional<std::string>& attrCode,
                       const std::optional<std::string>& adid,
                       const std::optional<std::string>& attributionType) override;
  void RecordAdEvent(long long userId, const AdEventRecord& event) override;
  LedgerAudit Audit(long long userId) override;

  std::vector<UserProfile> FindUsers(const std::string& text, int limit) override;
  std::vector<LedgerLine> LedgerLines(long long userId, int limit) override;
  LedgerTotals Totals() override;
  std::vector<WithdrawalEntry> ReviewQueue(int limit) override;
  std::vector<WithdrawalEntry> Decisions(int limit) override;
  DecisionOutcome DecideWithdrawal(const WithdrawalDecision& decision) override;

 private:
  // The console's withdrawals by a prepared statement of kWithdrawalColumns taking the limit.
  std::vector<WithdrawalEntry> WithdrawalList(const char* statement, int limit);

  // Idle connections; those of the replay pool commit without waiting for the disk (see
  // WriteReplayEntries).
  struct Pool {
    std::mutex mutex;
    std::vector<std::unique_ptr<pqxx::connection>> idle;
    bool flushLater = false;
  };
  // A connection borrowed from a pool for one operation; one that broke is not given back.
  class Lease {
   public:
    Lease(PostgresStorage& owner, Pool& pool);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    pqxx::connection& operator*() { return *connection_; }
    void Discard() { broken_ = true; }

   private:
    PostgresStorage& owner_;
    Pool& pool_;
    std::unique_ptr<pqxx::connection> connection_;
    bool broken_ = false;
  };

  std::unique_ptr<pqxx::connection> Connect(const Pool& pool);
  void Migrate();
  // Runs attempt(connection) until it meets neither a serialization failure nor a deadlock (nor,
  // when againWhenCut, a broken connection), a few times at most; other failures go to the
  // caller as PostgresError.
  template <typename Attempt>
  auto Retry(Attempt attempt, bool againWhenCut, Pool& pool);
  // body(tx) in a Tx of its own, through Retry.
  template <typename Tx, typename Body>
  auto With(Body body, bool againWhenCut, Pool& pool);
  // Statements that commit each by itself: reads or deletes, which may be sent again...
  template <typename Body>
  auto Read(Body body);
  // ...and one write, which is not sent again once the connection was cut under it.
  template <typename Body>
  auto Once(Body body);
  // A transaction: body(tx) commits it, or it is rolled back.
  template <typename Body>
  auto Transact(Body body);
  void WriteReplayEntries(const std::vector<ReplayBatcher::Entry>& batch,
                          std::vector<std::optional<RequestCheck>>& checks);
  // Deletes the replay entries past the window, once a second, and what else expired, once a
  // minute.
  void Clean(long long now, long long replayCutoff);

  static bool SpendOnce(pqxx::transaction_base& tx, const char* kind, const std::string& id,
                        long long expiresAt);
  static void RollFreeze(pqxx::transaction_base& tx, long long userId, const std::string& today);
  static void Ledger(pqxx::transaction_base& tx, long long userId, const char* kind,
                     long long coins, long long freeze, long long now);
  static bool InstallSession(pqxx::transaction_base& tx, long long userId,
                             const NewSession& session, long long codeIssuedAt, long long now);

  // The sessions found so far, by token hash. Each request's replay entry is written only while
  // its token is still the player's session (WriteReplayEntries), so a session replaced on
  // another process ends there; one found replaced is forgotten.
  struct KnownSessions {
    std::mutex mutex;
    std::unordered_map<std::string, Session> known;
  };
  void Remember(const std::string& tokenHash, const Session& session);

  std::string address_;
  KnownSessions sessions_;
  Pool pool_;
  Pool replayPool_;
  std::atomic<long long> cleanedAt_{0};  // the server second of the last cleaning
  std::atomic<long long> sweptAt_{0};
  std::unique_ptr<ReplayBatcher> replayWriter_;
};

}  // namespace services
