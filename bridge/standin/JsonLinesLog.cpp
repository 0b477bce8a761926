/*
 * Gathers JSON lines in memory and appends them to a size-capped file. Append adds to pending_
 * and, for the first line only, arranges one WritePending at the end of the frame; without an app
 * it writes at once. WritePending opens the file when first needed, rotates it if the text would
 * not fit, then writes and empties pending_.
 */
#include "bridge/standin/JsonLinesLog.h"

#include <ctime>
#include <filesystem>

#include "engine/App.h"

namespace bridge::standin {

JsonLinesLog::JsonLinesLog(std::string path, size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

void JsonLinesLog::Open() {
  std::error_code ec;
  const auto existing = std::filesystem::file_size(path_, ec);
  size_ = ec ? 0 : static_cast<size_t>(existing);
  out_.open(path_, std::ios::app | std::ios::binary);
}

JsonLinesLog::~JsonLinesLog() {
  WritePending();
}

void JsonLinesLog::Append(const nlohmann::ordered_json& line) {
  if (path_.empty()) return;
  const bool first = pending_->empty();
  *pending_ += line.dump();
  *pending_ += '\n';
  if (!first) return;
  engine::App* app = engine::App::Current();
  if (!app) {
    WritePending();
    return;
  }
  // pending_ is owned by this object alone, so a failed lock means the log is gone and must not be
  // touched.
  app->AtEndOfFrame([this, alive = std::weak_ptr<std::string>(pending_)] {
    if (alive.lock()) WritePending();
  });
}

void JsonLinesLog::WritePending() {
  std::string& text = *pending_;
  if (text.empty()) return;
  if (!out_.is_open()) Open();
  // A file of 90 bytes with a cap of 100 rotates before 20 more; an empty one takes text of any
  // length.
  if (size_ > 0 && size_ + text.size() > maxBytes_) {
    out_.close();
    const std::filesystem::path file(path_);
    std::filesystem::path older = file;
    older.replace_extension(".1" + file.extension().string());
    std::error_code ec;
    std::filesystem::rename(file, older, ec);
    Open();
  }
  out_ << text;
  out_.flush();
  if (out_) size_ += text.size();
  text.clear();
}

std::string JsonLinesLog::Now() {
  engine::App* app = engine::App::Current();
  const std::time_t t =
      std::chrono::system_clock::to_time_t(app ? app->Now() : std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
  return buf;
}

}  // namespace bridge::standin
