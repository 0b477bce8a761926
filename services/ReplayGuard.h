// Remembers the (user, timestamp, nonce) triples of accepted requests for the time window, so a
// captured request cannot be sent again.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_set>

namespace services {

class ReplayGuard {
 public:
  explicit ReplayGuard(long long windowSeconds) : windowSeconds_(windowSeconds) {}

  // True when the triple is new (and now remembered); false for a replay. nonce < 2^30.
  bool Remember(long long userId, long long timestamp, std::uint32_t nonce, long long now);

 private:
  struct Shard {
    std::mutex mutex;
    std::map<long long, std::unordered_set<std::uint64_t>> byTimestamp;
  };
  long long windowSeconds_;
  std::array<Shard, 16> shards_;
};

}  // namespace services
