// The services' state in one SQLite database (WAL): one writer connection behind a mutex, so
// transactions never wait on each other inside SQLite, and a pool of reader connections.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "services/ReplayBatcher.h"
#include "services/ReplayMemory.h"
#include "services/SqliteConnection.h"
#include "services/Storage.h"

namespace services {

class SqliteStorage : public Storage {
 public:
  static constexpr int kSchemaVersion = 4;

  // Opens (creating when needed, owner-only) and migrates the database; throws SqliteError.
  explicit SqliteStorage(const std::string& path);
  ~SqliteStorage() override;

  void RememberRequest(const std::string& tokenHash, long long userId, long long timestamp,
                       long long nonce, long long keepSeconds, long long now,
                       std::function<void(std::optional<RequestCheck>)> done) override;
  long long RememberedRequests() override;
  std::unique_ptr<ReadGroup> GroupReads() override;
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
  static std::array<std::string, kContentSlots> ReadContents(SqliteConnection& db,
                                                             long long userId);
  // The console's withdrawals by a query of kWithdrawalSelect's columns whose one parameter is
  // the limit (a text that lives as long as the storage: statements are cached by address).
  std::vector<WithdrawalEntry> WithdrawalList(const char* sql, int limit);

  // A reader connection borrowed from the pool for one operation, or the one of this thread's
  // read group.
  class ReadLease {
   public:
    explicit ReadLease(SqliteStorage& owner);
    ~ReadLease();
    ReadLease(const ReadLease&) = delete;
    ReadLease& operator=(const ReadLease&) = delete;
    SqliteConnection& operator*() { return *connection_; }
    SqliteConnection* operator->() { return connection_; }

   private:
    SqliteStorage& owner_;
    std::unique_ptr<SqliteConnection> owned_;
    SqliteConnection* connection_ = nullptr;
  };
  class Group;
  std::unique_ptr<SqliteConnection> TakeReader();
  void GiveBack(std::unique_ptr<SqliteConnection> reader);

  void Migrate();
  // On a replay writer's thread: answers a batch from the memory and appends its new entries
  // to the log, in one transaction.
  void WriteReplayEntries(const std::vector<ReplayBatcher::Entry>& batch,
                          std::vector<std::optional<RequestCheck>>& checks);
  // Reads into the memory the log rows written since the last look (by this process or others).
  void CatchUpReplayLog(long long cutoff);
  // The checkpointer's thread: moves the write-ahead log into the database now and then.
  void Checkpoint();
  static constexpr std::chrono::milliseconds kCheckpointInterval{200};
  // Past this many frames in the write-ahead log, a checkpoint makes way for starting it over.
  static constexpr long long kLogRestartFrames = 4096;
  // Spends a once-only id of the given kind; false when it was spent before.
  bool SpendOnce(const char* kind, const std::string& id, long long expiresAt, long long now);
  // Moves held-back coupons of earlier days into the "yesterday" pot.
  void RollFreeze(long long userId, const std::string& today);
  void Ledger(long long userId, const char* kind, long long coins, long long freeze, long long now);
  // Installs the session unless the player holds one from a newer code; false then.
  bool InstallSession(long long userId, const NewSession& session, long long codeIssuedAt,
                      long long now);

  std::string path_;
  std::mutex writeMutex_;
  std::unique_ptr<SqliteConnection> writer_;
  std::mutex poolMutex_;
  std::vector<std::unique_ptr<SqliteConnection>> readers_;
  // Used by the replay writers under writeMutex_.
  ReplayMemory replayMemory_;
  long long replayCleanedAt_ = 0;
  long long replayLogSeen_ = 0;  // the last log row read into the memory
  std::unique_ptr<ReplayBatcher> replayWriter_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointDue_;
  bool stopping_ = false;
  std::thread checkpointer_;
};

}  // namespace services
