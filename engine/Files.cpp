#include "engine/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace engine::files {

std::optional<std::string> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return ss.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

namespace {

bool Fail(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + std::strerror(errno);
  return false;
}

// Flushes written files to disk on a thread of its own, in the order they were written, so that
// a save costs the frame no wait on the disk. Started with the first file; drained and joined
// when the process ends.
class DiskFlusher {
 public:
  static DiskFlusher& Get() {
    static DiskFlusher flusher;
    return flusher;
  }

  ~DiskFlusher() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Add(std::string path) {
    {
      std::lock_guard lock(mutex_);
      // A file already waiting is flushed once, with whatever it holds by then.
      for (const std::string& waiting : queue_)
        if (waiting == path) return;
      queue_.push_back(std::move(path));
      ++added_;
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

  bool WaitAll() {
    std::unique_lock lock(mutex_);
    const uint64_t target = added_;
    done_.wait(lock, [&] { return flushed_ >= target; });
    const bool ok = !failed_;
    failed_ = false;
    return ok;
  }

 private:
  // The error log is made first, so that it outlives the flusher at the end of the process.
  DiskFlusher() { spdlog::default_logger(); }

  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, nothing left
      std::string path = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      const bool ok = Flush(path);
      lock.lock();
      if (!ok) failed_ = true;
      ++flushed_;
      done_.notify_all();
    }
  }

  // The file's bytes, then the folder entry that names it. A file that has gone since (a
  // folder removed by its owner) has nothing left to flush.
  static bool Flush(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    for (const std::string& target : {path, folder.empty() ? std::string(".") : folder}) {
      int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) {
        if (errno == ENOENT) return true;
        spdlog::error("cannot open {} to flush it: {}", target, std::strerror(errno));
        return false;
      }
      const bool synced = ::fsync(fd) == 0 || errno == EINVAL;  // some folders cannot be synced
      const int why = errno;
      ::close(fd);
      if (!synced) {
        spdlog::error("cannot flush {} to disk: {}", target, std::strerror(why));
        return false;
      }
    }
    return true;
  }

  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::string> queue_;
  uint64_t added_ = 0, flushed_ = 0;
  bool failed_ = false;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

bool WriteAtomic(const std::string& path, std::string_view bytes, bool ownerOnly,
                 std::string* error) {
  namespace fs = std::filesystem;
  fs::path target(path);
  std::error_code ec;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
      if (error) *error = "cannot create " + target.parent_path().string() + ": " + ec.message();
      return false;
    }
  }
  std::string tmp = path + ".tmp" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, ownerOnly ? 0600 : 0644);
  if (fd < 0) return Fail(error, "cannot create " + tmp);
  if (ownerOnly) ::fchmod(fd, 0600);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail(error, "cannot write " + tmp);
      ::close(fd);
      ::unlink(tmp.c_str());
      return false;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) {
    Fail(error, "cannot write " + tmp);
    ::unlink(tmp.c_str());
    return false;
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    Fail(error, "cannot rename " + tmp + " to " + path);
    ::unlink(tmp.c_str());
    return false;
  }
  DiskFlusher::Get().Add(path);
  return true;
}

bool FlushToDisk() {
  return DiskFlusher::Get().WaitAll();
}

namespace {

// The writer's process id of a temporary file's name (what WriteAtomic appends), 0 for any other.
pid_t TemporaryOwner(const std::string& name) {
  static constexpr std::string_view kMark = ".tmp";
  const size_t mark = name.rfind(kMark);
  if (mark == std::string::npos || mark == 0) return 0;
  const std::string_view digits = std::string_view(name).substr(mark + kMark.size());
  if (digits.empty() || digits.size() > 9 || digits.front() == '0') return 0;
  pid_t pid = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

// Only a process that is known to be gone: one we may not signal is still alive.
bool IsGone(pid_t pid) {
  return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

int RemoveStaleTemporaries(const std::string& folder) {
  namespace fs = std::filesystem;
  int removed = 0;
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError) || it->is_symlink(typeError)) continue;
    const pid_t owner = TemporaryOwner(it->path().filename().string());
    if (owner <= 0 || !IsGone(owner)) continue;
    std::error_code removeError;
    if (fs::remove(it->path(), removeError)) {
      ++removed;
    } else if (removeError) {
      spdlog::warn("cannot remove the stale temporary file {}: {}", it->path().string(),
                   removeError.message());
    }
  }
  if (removed > 0) spdlog::info("removed {} stale temporary file(s) in {}", removed, folder);
  return removed;
}

}  // namespace engine::files
