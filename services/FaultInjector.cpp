/*
 * Holds a map from endpoint path to fault and builds the replies that stand in for real answers.
 * Set, Lift and LiftAll change the map under the mutex and then wake the threads waiting in
 * WaitOutDelay, which look at their own path again. Of reports the fault of a path, and Answer
 * turns a fault into a reply without touching the map.
 */
#include "services/FaultInjector.h"

namespace services {

FaultInjector::FaultInjector(std::chrono::milliseconds delay) : delay_(delay) {}

void FaultInjector::Set(const std::string& path, Fault fault) {
  // The map holds no kNone entries: setting that fault erases the path, and a missing path reads
  // as kNone.
  if (fault == Fault::kNone) return Lift(path);
  {
    std::lock_guard lock(mutex_);
    faults_[path] = fault;
  }
  // Replacing kDelay by another fault also has to wake the waiters, not just lifting it.
  lifted_.notify_all();
}

void FaultInjector::Lift(const std::string& path) {
  {
    std::lock_guard lock(mutex_);
    faults_.erase(path);
  }
  lifted_.notify_all();
}

void FaultInjector::LiftAll() {
  {
    std::lock_guard lock(mutex_);
    faults_.clear();
  }
  lifted_.notify_all();
}

FaultInjector::Fault FaultInjector::Of(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = faults_.find(path);
  return it == faults_.end() ? Fault::kNone : it->second;
}

void FaultInjector::WaitOutDelay(const std::string& path) {
  std::unique_lock lock(mutex_);
  // The condition is tested before the first wait, so a path without a delay returns at once; it
  // looks the path up afresh because the map may change while the lock is released.
  lifted_.wait_for(lock, delay_, [&] {
    auto it = faults_.find(path);
    return it == faults_.end() || it->second != Fault::kDelay;
  });
}

const char* FaultInjector::NameOf(Fault fault) {
  switch (fault) {
    case Fault::kNone:
      return "None";
    case Fault::kRefuse:
      return "Refused";
    case Fault::kDelay:
      return "Delayed";
    case Fault::kServerError:
      return "ServerError";
    case Fault::kGarbage:
      return "Garbage";
    case Fault::kWrongShape:
      return "WrongShape";
  }
  return "Unknown";
}

ApiReply FaultInjector::Answer(Fault fault) {
  switch (fault) {
    case Fault::kRefuse: {
      ApiReply reply;
      reply.hangUp = true;
      return reply;
    }
    case Fault::kServerError:
      return ApiReply::Error(ApiCode::kServerError, "服务器内部错误", 500);
    case Fault::kGarbage:
      // The length of 48 keeps the bytes after the embedded zero, where a plain literal would end
      // at 41.
      return ApiReply::File(
          std::string("<html><body>502 Bad Gateway</body></html>\0\xff\xfe{\"co", 48));
    case Fault::kWrongShape:
      // Neither an object of fields nor a list of them: every record's reader refuses it.
      return ApiReply::Ok(nlohmann::json::array({7, "七", nlohmann::json::array({nullptr})}));
    case Fault::kNone:
    case Fault::kDelay:
      break;
  }
  return ApiReply::Error(ApiCode::kServerError, "服务器内部错误", 500);
}

}  // namespace services
