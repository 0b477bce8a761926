/*
 * Keeps the rules that belong to the interface and not to one database engine. The configured
 * address decides which engine is opened, stored pots are turned into the balance shown for today,
 * and claimed levels are rationed by elapsed time. The text helpers prepare search input for
 * queries.
 */
#include "services/Storage.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "services/PostgresStorage.h"
#include "services/SqliteStorage.h"

namespace services {

AccountBalance AccountBalance::Of(long long coinTotal, bool sameDay, long long heldOnItsDay,
                                  long long heldBefore, long long withdrawnCoins) {
  AccountBalance b;
  b.coinTotal = coinTotal;
  // With 30 held on the last hold day and 50 before it, the same day gives 30 and 50, any other
  // day 0 and 80.
  b.freezeToday = sameDay ? heldOnItsDay : 0;
  b.freezeYesterday = heldBefore + (sameDay ? 0 : heldOnItsDay);
  b.withdrawnCoins = withdrawnCoins;
  return b;
}

bool PlausibleLevel::Claim(int claimedLevel, long long msPerLevel, long long nowMs, bool& held) {
  held = false;
  if (claimedLevel <= 0 || claimedLevel == level) return false;
  // A lower claim also restarts the clock, dropping any time saved up.
  if (claimedLevel < level) {
    *this = PlausibleLevel{claimedLevel, nowMs};
    return true;
  }
  // One level per msPerLevel since the last level was reached; time not used carries on.
  const long long earned = msPerLevel > 0 ? std::max(0LL, nowMs - sinceMs) / msPerLevel
                                          : static_cast<long long>(claimedLevel - level);
  // At level 3 with 1000 ms per level, 2500 ms elapsed and a claim of 7, two levels are earned:
  // the level becomes 5, held is set and 500 ms stay credited.
  const long long step = std::min<long long>(claimedLevel - level, earned);
  held = step < claimedLevel - level;
  level += static_cast<int>(step);
  sinceMs += step * msPerLevel;
  if (msPerLevel <= 0) sinceMs = nowMs;
  return true;
}

std::unique_ptr<Storage> Storage::Open(const std::string& database, const std::string& dataDir) {
  if (database.empty()) {
    if (dataDir.empty()) throw std::runtime_error("no data folder given");
    std::filesystem::create_directories(dataDir);
    return std::make_unique<SqliteStorage>(dataDir + "/services.sqlite3");
  }
  if (database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0) {
    return std::make_unique<PostgresStorage>(database);
  }
  // The address may hold a password: it is not repeated.
  throw std::runtime_error("the database must be a postgresql:// address");
}

std::string Storage::ContainsPattern(const std::string& text) {
  std::string out = "%";
  for (char c : text) {
    // The backslash is escaped too, as it is the escape character itself: 5%_ becomes %5\%\_%.
    if (c == '%' || c == '_' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('%');
  return out;
}

long long Storage::IdOf(const std::string& text) {
  // Eighteen digits always fit a long long, so stoll cannot overflow.
  if (text.empty() || text.size() > 18) return 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
  }
  return std::stoll(text);
}

}  // namespace services
