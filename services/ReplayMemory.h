// The signed requests accepted within the replay window, held in memory: (timestamp, player,
// nonce) grouped by the timestamp's second, so a second's entries are forgotten together once
// it is past the window. Not thread-safe: one thread owns it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace services {

class ReplayMemory {
 public:
  // Remembers the request; false when it was remembered already.
  bool Insert(long long timestamp, long long userId, long long nonce);
  // Forgets every request whose timestamp lies before cutoff.
  void ForgetBefore(long long cutoff);
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  // The keys of one second: an open-addressing table of (player, nonce) packed in 64 bits, with
  // 0 as the free slot (player ids start above 0).
  struct Second {
    std::vector<std::uint64_t> slots;
    std::size_t used = 0;
  };

  static std::uint64_t Key(long long userId, long long nonce);
  static std::size_t Slot(const Second& second, std::uint64_t key);
  static void Grow(Second& second);

  std::map<long long, Second> seconds_;
  std::size_t size_ = 0;
};

}  // namespace services
