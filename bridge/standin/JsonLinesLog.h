// What an SDK stand-in received, for a person to read: one JSON object a line in a file of the
// data folder, written as it goes — the lines of a frame together at its end, in one write (a
// crash loses at most that frame's lines), and at once outside a frame — and kept under a size
// cap: past it the file moves to NAME.1.jsonl, replacing the one before, and a new file starts.
#pragma once

#include <cstddef>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace bridge::standin {

class JsonLinesLog {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{8} << 20;

  // path: the file ("DATA/analytics.jsonl"); nothing is written while it is empty.
  explicit JsonLinesLog(std::string path, size_t maxBytes = kDefaultMaxBytes);
  ~JsonLinesLog();
  JsonLinesLog(const JsonLinesLog&) = delete;
  JsonLinesLog& operator=(const JsonLinesLog&) = delete;

  void Append(const nlohmann::ordered_json& line);
  // The device's local date-time as the lines carry it ("yyyy-MM-dd HH:mm:ss").
  static std::string Now();

 private:
  void Open();
  void WritePending();
  std::string path_;
  // Lines not yet written; shared with the frame's end, which writes them while this lives.
  std::shared_ptr<std::string> pending_ = std::make_shared<std::string>();
  size_t maxBytes_;
  size_t size_ = 0;
  std::ofstream out_;
};

}  // namespace bridge::standin
