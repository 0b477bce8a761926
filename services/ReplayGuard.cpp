#include "services/ReplayGuard.h"

namespace services {

bool ReplayGuard::Remember(long long userId, long long timestamp, std::uint32_t nonce,
                           long long now) {
  Shard& shard = shards_[static_cast<std::size_t>(userId) % shards_.size()];
  std::lock_guard lock(shard.mutex);
  // Timestamps this old are refused by the window check, so their nonces can go.
  auto keep = shard.byTimestamp.lower_bound(now - windowSeconds_ - 1);
  shard.byTimestamp.erase(shard.byTimestamp.begin(), keep);
  std::uint64_t key = (static_cast<std::uint64_t>(userId) << 30) | (nonce & 0x3fffffffu);
  return shard.byTimestamp[timestamp].insert(key).second;
}

}  // namespace services
