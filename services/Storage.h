// The services' state behind one small interface: players, sessions, documents, coupons,
// withdrawals. Every money change is one atomic operation here, so another store can replace
// SQLite without touching the protocol code.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "services/WechatCode.h"

namespace services {

struct UserProfile {
  long long id = 0;
  std::string openId;
  std::string nickname;
  std::string headImgUrl;
};

struct Session {
  long long userId = 0;
  std::string signingKey;
};

// A session to install: the token is kept only as its SHA-256 hash.
struct NewSession {
  std::string tokenHash;
  std::string signingKey;
};

struct AccountBalance {
  long long coinTotal = 0;        // coupons that can be withdrawn
  long long freezeToday = 0;      // held back today
  long long freezeYesterday = 0;  // held back on earlier days, ready to take
  long long withdrawnCoins = 0;   // coupons paid out so far

  // From a player's stored pots: what was held back on the day of the last hold (sameDay when
  // that day is today) and before it.
  static AccountBalance Of(long long coinTotal, bool sameDay, long long heldOnItsDay,
                           long long heldBefore, long long withdrawnCoins);
};

struct PacketGrant {
  long long coins = 0;   // paid at once
  long long freeze = 0;  // held back for the piggy bank
};

enum class SignInOutcome { kOk, kCodeUsed, kOpenIdTaken, kSuperseded };
// What the replay memory says of a signed request: new, accepted before, or signed with a session
// that is no longer the player's (only a store whose FindSession answers from memory finds it).
enum class RequestCheck { kFresh, kReplayed, kSignedOut };
enum class WechatAuthorization { kNewAccount, kKnownAccount, kWrongSecret };
enum class ImpressionOutcome { kCompleted, kUnknown, kTooEarly, kAlreadyCompleted };

// A rewarded-video impression the ad network served.
struct AdImpression {
  std::string id;  // random, handed to the SDK
  std::string adUnitId;
  std::string ecpm;  // plain decimal text, as the network priced it
  long long servedAtMs = 0;
};

// The level the services believe a player has reached, whatever the documents say.
struct PlausibleLevel {
  int level = 1;
  long long sinceMs = 0;  // the server time that level was reached by

  // Takes the level the documents claim (0: none): a lower one as it is, a higher one as far as
  // one level per msPerLevel since the last level allows, time not used carrying over. True
  // when the level changed; held when the claim was cut short.
  bool Claim(int claimedLevel, long long msPerLevel, long long nowMs, bool& held);
};
enum class GrantOutcome { kGranted, kAlreadyTaken, kVerificationUsed };
enum class WithdrawOutcome { kOk, kNotEnough, kDayLimit, kLifeLimit, kCaptchaMissing };

struct WithdrawOrder {
  long long userId = 0;
  std::string tierCode;
  long long costCoins = 0;
  double amountYuan = 0;
  int dayLimit = 0;   // 0 = none
  int lifeLimit = 0;  // 0 = none
  std::string today;
  long long now = 0;
  bool captchaRequired = true;
  std::string captchaKey;          // the passed answer the client sends along
  long long captchaNotBefore = 0;  // passes older than this no longer count
  // Debited at once but held for an operator's decision instead of paid.
  bool underReview = false;
};

// Where a withdrawal stands: paid (at once, or approved by an operator), waiting for an
// operator, or rejected and refunded. Stored as these numbers.
enum class WithdrawalState { kPaid = 0, kUnderReview = 1, kRejected = 2 };

struct WithdrawalEntry {
  long long coins = 0;
  double amountYuan = 0;
  long long createdAt = 0;
  long long id = 0;
  long long userId = 0;
  std::string tierCode;
  WithdrawalState state = WithdrawalState::kPaid;
  std::string decidedBy;  // the operator who decided; "" when paid at once or not decided yet
  long long decidedAt = 0;
  std::string reason;  // the operator's reason of a rejection
};

// An operator's decision on a withdrawal under review.
struct WithdrawalDecision {
  long long withdrawalId = 0;
  bool approve = false;
  std::string operatorName;
  std::string reason;  // told to the player on a rejection
  long long now = 0;
};
enum class DecisionOutcome { kDone, kUnknown, kAlreadyDecided };

// A line of the ledger: one change of a player's balance (kind: "first_packet", "video_packet",
// "piggy_bank", "withdrawal", "withdrawal_refund").
struct LedgerLine {
  std::string kind;
  long long coins = 0;
  long long freeze = 0;
  long long createdAt = 0;
};

// The whole ledger against every balance: what was granted minus what was withdrawn (net of
// refunds) must be what the players hold, paid out and held back.
struct LedgerTotals {
  long long players = 0;
  long long grants = 0;               // coupons of every packet, paid and held back
  long long withdrawn = 0;            // coupons debited for withdrawals
  long long refunded = 0;             // coupons given back on rejections
  long long balances = 0;             // what the players hold
  long long heldBack = 0;             // what the piggy banks hold
  long long recordedWithdrawals = 0;  // coupons of the withdrawals not rejected
  long long underReviewCoins = 0;
  long long underReviewCount = 0;
  long long mismatchedPlayers = 0;  // players whose balances differ from their ledger lines

  bool Balanced() const {
    return grants - (withdrawn - refunded) == balances + heldBack &&
           recordedWithdrawals == withdrawn - refunded && mismatchedPlayers == 0;
  }
};

struct WithdrawalPage {
  std::vector<WithdrawalEntry> entries;
  long long total = 0;
};

struct WithdrawalNotice {
  std::string nickname;
  double amountYuan = 0;
};

struct AdEventRecord {
  std::string eventType;
  std::string adSlotId;
  std::string ecpm;
  std::string data;
  long long createdAt = 0;
};

// Compares a player's balances with the ledger of every change made to them.
struct LedgerAudit {
  long long balance = 0;
  long long ledgerCoins = 0;
  long long frozen = 0;
  long long ledgerFrozen = 0;
  long long withdrawals = 0;
};

class Storage {
 public:
  static constexpr int kContentSlots = 8;

  // The store the services' settings name: database "" for SQLite in dataDir
  // (services.sqlite3), "postgresql://..." (or "postgres://...") for a PostgreSQL database
  // that several service processes may share. Throws std::runtime_error when it cannot open.
  static std::unique_ptr<Storage> Open(const std::string& database, const std::string& dataDir);

  virtual ~Storage() = default;

  // A LIKE pattern (ESCAPE '\\') that matches the text anywhere, its wildcards taken literally.
  static std::string ContainsPattern(const std::string& text);
  // The player id a search text names, 0 when it is no id.
  static long long IdOf(const std::string& text);

  // True when even a read may wait (a database server across the network): then no store call
  // is made on an I/O thread.
  virtual bool ReadsWait() const { return false; }

  // While the object returned lives, the reads this thread makes share one read transaction (one
  // snapshot of the database) where the store gains from it; nullptr where it does not.
  class ReadGroup {
   public:
    virtual ~ReadGroup() = default;
  };
  virtual std::unique_ptr<ReadGroup> GroupReads() { return nullptr; }

  // Remembers an accepted signed request (made with the session of tokenHash) while its
  // timestamp is less than keepSeconds old, and calls done (on a thread of the store's own) with
  // kFresh when it is new, kReplayed when it was accepted before; a store whose FindSession may
  // answer from memory remembers it only while tokenHash is still the player's session, and
  // answers kSignedOut otherwise. A failing store answers nullopt. Older entries are cleaned as
  // it goes. Requests from many connections share one write, so the store keeps up with the
  // front.
  virtual void RememberRequest(const std::string& tokenHash, long long userId, long long timestamp,
                               long long nonce, long long keepSeconds, long long now,
                               std::function<void(std::optional<RequestCheck>)> done) = 0;
  // How many accepted requests the replay memory keeps in the database (tests, monitoring).
  virtual long long RememberedRequests() = 0;

  // The WeChat service: creates the account bound to newSecretHash, or checks that a known
  // account is asked for with the secret it was bound to (secretHash; "" when none was given).
  virtual WechatAuthorization AuthorizeWechat(const std::string& account,
                                              const std::string& secretHash,
                                              const std::string& newSecretHash, long long now) = 0;

  // The ad network: records a served impression, then completes it once, when at least
  // minWatchMs passed since it was served.
  virtual void ServeImpression(const AdImpression& impression) = 0;
  virtual ImpressionOutcome CompleteImpression(const std::string& id, long long nowMs,
                                               long long minWatchMs, AdImpression& out) = 0;

  // Spends the code and finds or creates the player of its open id; installs the session unless
  // a session from a newer code is in place (kSuperseded: a late login the client gave up on).
  virtual SignInOutcome SignIn(const WechatIdentity& identity, long long codeExpiresAt,
                               const std::string& deviceId, const NewSession& session,
                               long long now, long long& userId) = 0;
  // Spends the code and ties its open id to this player; installs a new session.
  virtual SignInOutcome BindWechat(long long userId, const WechatIdentity& identity,
                                   long long codeExpiresAt, const NewSession& session,
                                   long long now) = 0;
  // The session of a token (by its hash). It may come from the store's memory and be one that was
  // replaced since: RememberRequest then tells.
  virtual std::optional<Session> FindSession(const std::string& tokenHash) = 0;
  virtual std::optional<UserProfile> FindUser(long long userId) = 0;

  virtual std::array<std::string, kContentSlots> Contents(long long userId) = 0;
  // The level that documents claim once saved, from the stored ones (read with the player's
  // level, in the same step of the save); 0 claims nothing.
  using LevelClaim = std::function<int(const std::array<std::string, kContentSlots>& stored)>;
  // Slots are 1-based; all given documents are written together, exactly as sent. The level
  // claimOf finds (none when it is empty) is held to what the time since the previous document
  // allows: a level per msPerLevel; returns the plausible level kept (and whether the claim was
  // held back).
  virtual PlausibleLevel SaveContents(long long userId,
                                      const std::vector<std::pair<int, std::string>>& documents,
                                      const LevelClaim& claimOf, long long msPerLevel,
                                      long long nowMs, bool& held) = 0;
  virtual PlausibleLevel Level(long long userId) = 0;

  virtual AccountBalance Account(long long userId, const std::string& today) = 0;
  virtual GrantOutcome GrantFreePacket(long long userId, PacketGrant grant,
                                       const std::string& today, long long now) = 0;
  // Spends the verification id (unique) and grants the packet, or neither.
  virtual GrantOutcome GrantVerifiedPacket(long long userId, PacketGrant grant,
                                           const std::string& verificationId,
                                           long long verificationExpiresAt,
                                           const std::string& today, long long now) = 0;
  // Moves every coupon held back before today to the balance; returns how many.
  virtual long long TakeFrozenCoins(long long userId, const std::string& today, long long now) = 0;

  virtual void StartCaptcha(long long userId, double target, long long now) = 0;
  // Spends the player's open captcha (issued at notBefore or later); true and remembers passKey
  // when the answer lies within tolerance of its target.
  virtual bool PassCaptcha(long long userId, double answer, double tolerance,
                           const std::string& passKey, long long notBefore, long long now) = 0;

  virtual WithdrawOutcome Withdraw(const WithdrawOrder& order) = 0;
  // Withdrawals of the tier today and in the player's lifetime.
  virtual std::pair<int, int> WithdrawCounts(long long userId, const std::string& tierCode,
                                             const std::string& today) = 0;
  // Newest first; page is 1-based.
  virtual WithdrawalPage Withdrawals(long long userId, int page, int size) = 0;
  virtual std::vector<WithdrawalNotice> RecentWithdrawals(int limit) = 0;

  virtual void SaveEcpm(long long userId, std::optional<double> ecpm,
                        std::optional<double> firstEcpm, std::optional<long long> levels) = 0;
  virtual void SaveAttribution(long long userId, const std::optional<std::string>& attrCode,
                               const std::optional<std::string>& adid,
                               const std::optional<std::string>& attributionType) = 0;
  virtual void RecordAdEvent(long long userId, const AdEventRecord& event) = 0;

  virtual LedgerAudit Audit(long long userId) = 0;

  // The operator console.
  // Players whose id or open id is the text, or whose nickname holds it; at most limit.
  virtual std::vector<UserProfile> FindUsers(const std::string& text, int limit) = 0;
  // The player's ledger lines, newest first.
  virtual std::vector<LedgerLine> LedgerLines(long long userId, int limit) = 0;
  virtual LedgerTotals Totals() = 0;
  // Withdrawals under review, oldest first.
  virtual std::vector<WithdrawalEntry> ReviewQueue(int limit) = 0;
  // Withdrawals an operator decided, the latest decision first.
  virtual std::vector<WithdrawalEntry> Decisions(int limit) = 0;
  // Approves (paid) or rejects (refunded, in the same transaction) a withdrawal under review.
  virtual DecisionOutcome DecideWithdrawal(const WithdrawalDecision& decision) = 0;
};

}  // namespace services
