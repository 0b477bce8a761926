// What an SDK stand-in received, for a person to read: one JSON object a line in a file of the
// data folder, written as it goes (each line written and flushed whole, so a crash loses at
// most the line being written) and kept under a size cap: past it the file moves to
// NAME.1.jsonl, replacing the one before, and a new file starts.
#pragma once

#include <cstddef>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace bridge::standin {

class JsonLinesLog {
 public:
  static constexpr size_t kDefaultMaxBytes = size_t{8} << 20;

  // path: the file ("DATA/analytics.jsonl"); nothing is written while it is empty.
  explicit JsonLinesLog(std::string path, size_t maxBytes = kDefaultMaxBytes);

  void Append(const nlohmann::ordered_json& line);
  // The device's local date-time as the lines carry it ("yyyy-MM-dd HH:mm:ss").
  static std::string Now();

 private:
  void Open();
  std::string path_;
  size_t maxBytes_;
  size_t size_ = 0;
  std::ofstream out_;
};

}  // namespace bridge::standin
