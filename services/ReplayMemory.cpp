/*
 * Keeps one hash table of packed keys per timestamp in an ordered map. Insert finds the table,
 * grows it if needed, then probes for the key; ForgetBefore drops whole tables from the old end of
 * the map. size_ follows both, so the total needs no walk over the tables.
 */
#include "services/ReplayMemory.h"

namespace services {
namespace {

// Nonces have at most 9 decimal digits.
constexpr std::uint64_t kNonceRange = 1'000'000'000ULL;
constexpr std::size_t kFirstSlots = 64;

}  // namespace

// User 7 with nonce 42 gives 7000000042; nonces below kNonceRange can't run into the next user's
// keys.
std::uint64_t ReplayMemory::Key(long long userId, long long nonce) {
  return static_cast<std::uint64_t>(userId) * kNonceRange + static_cast<std::uint64_t>(nonce);
}

std::size_t ReplayMemory::Slot(const Second& second, std::uint64_t key) {
  // Fibonacci hashing spreads the sequential player ids and nonces over the table.
  const std::size_t mask = second.slots.size() - 1;
  // The mask works only for a power of two, which kFirstSlots and doubling keep. Probing ends
  // because Insert leaves free slots.
  std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ULL) >> 20) & mask;
  while (second.slots[at] != 0 && second.slots[at] != key) at = (at + 1) & mask;
  return at;
}

// Every key is placed anew, since its slot depends on the table size. With 64 slots, the 33rd key
// brings growth to 128.
void ReplayMemory::Grow(Second& second) {
  std::vector<std::uint64_t> old(second.slots.empty() ? kFirstSlots : second.slots.size() * 2, 0);
  old.swap(second.slots);
  for (std::uint64_t key : old) {
    if (key != 0) second.slots[Slot(second, key)] = key;
  }
}

bool ReplayMemory::Insert(long long timestamp, long long userId, long long nonce) {
  Second& second = seconds_[timestamp];
  // At most half full, so probes stay short.
  if ((second.used + 1) * 2 > second.slots.size()) Grow(second);
  const std::uint64_t key = Key(userId, nonce);
  // Looked up only after Grow, which replaces the slots this reference points into.
  std::uint64_t& slot = second.slots[Slot(second, key)];
  if (slot == key) return false;
  slot = key;
  ++second.used;
  ++size_;
  return true;
}

void ReplayMemory::ForgetBefore(long long cutoff) {
  // Entries stamped exactly cutoff stay.
  auto end = seconds_.lower_bound(cutoff);
  for (auto it = seconds_.begin(); it != end; ++it) size_ -= it->second.used;
  seconds_.erase(seconds_.begin(), end);
}

void ReplayMemory::Clear() {
  seconds_.clear();
  size_ = 0;
}

}  // namespace services
