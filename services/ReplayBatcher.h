// Signed requests waiting to be remembered by the store, written by a few threads of its own in
// batches: whatever was queued while the last write ran goes into the next one, so the requests
// of many connections share a write. Each request is answered (on a writer thread) once its
// write is done.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "services/Storage.h"

namespace services {

class ReplayBatcher {
 public:
  struct Entry {
    std::string tokenHash;  // of the session the request was signed with
    long long userId = 0;
    long long timestamp = 0;
    long long nonce = 0;
    long long keepSeconds = 0;
    long long now = 0;
    std::function<void(std::optional<RequestCheck>)> done;
  };
  // Decides a batch: checks[i] is what entry i is, nullopt when the store failed. A write that
  // throws fails its whole batch.
  using Write = std::function<void(const std::vector<Entry>& batch,
                                   std::vector<std::optional<RequestCheck>>& checks)>;

  ReplayBatcher(int threads, Write write);
  ~ReplayBatcher();  // writes and answers what is queued, then stops
  ReplayBatcher(const ReplayBatcher&) = delete;
  ReplayBatcher& operator=(const ReplayBatcher&) = delete;

  void Add(Entry entry);

 private:
  void Run();

  Write write_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::vector<Entry> queue_;
  int idle_ = 0;  // writers waiting for work
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace services
