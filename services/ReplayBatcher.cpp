/*
 * Writer threads share one queue. Add appends under the mutex, and Run swaps the whole queue out,
 * decides it through write_ with the mutex released, then hands each entry its check through done.
 * Entries added meanwhile wait for the next swap.
 */
#include "services/ReplayBatcher.h"

#include <algorithm>
#include <exception>

namespace services {

ReplayBatcher::ReplayBatcher(int threads, Write write) : write_(std::move(write)) {
  for (int i = 0; i < std::max(1, threads); ++i) threads_.emplace_back([this] { Run(); });
}

ReplayBatcher::~ReplayBatcher() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex, so a writer can't miss it between testing the flag and going to sleep.
    stopping_ = true;
  }
  queued_.notify_all();
  for (auto& t : threads_) t.join();
}

void ReplayBatcher::Add(Entry entry) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(entry));
    // A writer already awake takes this entry with the rest when it comes round.
    wake = idle_ > 0 && queue_.size() == 1;
  }
  if (wake) queued_.notify_one();
}

void ReplayBatcher::Run() {
  std::vector<Entry> batch;
  std::vector<std::optional<RequestCheck>> checks;
  while (true) {
    {
      std::unique_lock lock(mutex_);
      while (queue_.empty() && !stopping_) {
        ++idle_;
        queued_.wait(lock);
        --idle_;
      }
      // Empty here means stopping; while entries remain they are written first, even during
      // shutdown.
      if (queue_.empty()) return;
      batch.swap(queue_);
    }
    checks.assign(batch.size(), std::nullopt);
    try {
      write_(batch, checks);
    } catch (const std::exception&) {
      // Drops checks filled in before the throw, so the whole batch is answered nullopt.
      checks.assign(batch.size(), std::nullopt);
    }
    for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(checks[i]);
    batch.clear();
  }
}

}  // namespace services
