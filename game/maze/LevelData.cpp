#include "game/maze/LevelData.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace {

// The value as an int32, or nothing when it is not a whole number in range.
std::optional<int32_t> AsInt32(const nlohmann::json& v) {
  if (!v.is_number_integer()) return std::nullopt;
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return std::nullopt;
    return static_cast<int32_t>(u);
  }
  int64_t i = v.get<int64_t>();
  if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(i);
}

// Reads an int32 member; a missing member or one of another type leaves `out` as it is.
void ReadInt(const nlohmann::json& j, const char* key, int32_t& out) {
  auto it = j.find(key);
  if (it == j.end()) return;
  if (std::optional<int32_t> v = AsInt32(*it)) out = *v;
}

}  // namespace

int32_t LevelData::CodeAt(int c, int r) const {
  if (c < 0 || r < 0 || c >= x || r >= y) return kWall;
  int64_t index = static_cast<int64_t>(c) + static_cast<int64_t>(x) * r;
  if (index >= static_cast<int64_t>(points.size())) return kWall;
  return points[static_cast<size_t>(index)];
}

bool LevelData::IsFloorAt(int c, int r) const {
  return IsFloorCode(CodeAt(c, r));
}

size_t LevelData::FieldCodeCount() const {
  if (x <= 0 || y <= 0) return 0;
  uint64_t cells = static_cast<uint64_t>(x) * static_cast<uint64_t>(y);
  return static_cast<size_t>(std::min<uint64_t>(cells, points.size()));
}

int32_t LevelData::FloorCount() const {
  int32_t count = 0;
  size_t n = FieldCodeCount();
  for (size_t i = 0; i < n; ++i) count += IsFloorCode(points[i]) ? 1 : 0;
  return count;
}

int32_t LevelData::StartCount() const {
  int32_t count = 0;
  size_t n = FieldCodeCount();
  for (size_t i = 0; i < n; ++i) count += points[i] == kStart ? 1 : 0;
  return count;
}

std::optional<std::pair<int, int>> LevelData::StartCell() const {
  size_t n = FieldCodeCount();
  for (size_t i = n; i-- > 0;) {
    if (points[i] == kStart) {
      return std::make_pair(static_cast<int>(i % static_cast<size_t>(x)),
                            static_cast<int>(i / static_cast<size_t>(x)));
    }
  }
  return std::nullopt;
}

std::vector<std::string> LevelData::Faults() const {
  std::vector<std::string> faults;
  std::string size = "x = " + std::to_string(x) + ", y = " + std::to_string(y);
  if (x < 0 || y < 0) {
    faults.push_back("negative size (" + size + ")");
    return faults;
  }
  if (x == 0 || y == 0) {
    faults.push_back("empty field (" + size + ")");
    return faults;
  }
  if (x > kMaxSide || y > kMaxSide) {
    faults.push_back("field " + std::to_string(x) + " x " + std::to_string(y) + " is larger than " +
                     std::to_string(kMaxSide) + " x " + std::to_string(kMaxSide));
    return faults;
  }
  size_t needed = static_cast<size_t>(x) * static_cast<size_t>(y);
  if (points.size() != needed) {
    faults.push_back("points has " + std::to_string(points.size()) +
                     (points.size() == 1 ? " code" : " codes") + ", needs " +
                     std::to_string(needed));
  }
  int32_t starts = StartCount();
  if (starts == 0) {
    faults.push_back("no start cell");
  } else if (starts > 1) {
    faults.push_back(std::to_string(starts) + " start cells");
  }
  return faults;
}

void from_json(const nlohmann::json& j, LevelData& data) {
  if (!j.is_object()) return;
  ReadInt(j, "level", data.level);
  ReadInt(j, "x", data.x);
  ReadInt(j, "y", data.y);
  auto it = j.find("points");
  if (it != j.end() && it->is_array()) {
    data.points.clear();
    data.points.reserve(it->size());
    // A code that is not a whole int32 number reads as a wall, like a missing cell.
    for (const auto& v : *it) data.points.push_back(AsInt32(v).value_or(LevelData::kWall));
  }
  auto solution = j.find("solution");
  if (solution != j.end() && solution->is_string()) data.solution = solution->get<std::string>();
}

void to_json(nlohmann::json& j, const LevelData& data) {
  j = nlohmann::json{{"level", data.level}, {"x", data.x}, {"y", data.y}, {"points", data.points}};
  if (!data.solution.empty()) j["solution"] = data.solution;
}

namespace {

// Reads a level list straight from the text, without building the document first: a list of a
// thousand levels is mostly numbers, and a document of them costs many times their size. The
// rules are from_json's: the last occurrence of a member wins, a member of the wrong kind
// leaves its default, a code that is not a whole int32 reads as a wall, an entry that is not an
// object is an empty level.
class ListReader : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<LevelData> levels;
  bool topIsArray = false;

  bool null() override { return Scalar(std::nullopt); }
  bool boolean(bool) override { return Scalar(std::nullopt); }
  bool number_integer(number_integer_t v) override { return Scalar(Int32(v)); }
  bool number_unsigned(number_unsigned_t v) override {
    return Scalar(v <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                      ? std::optional<int32_t>(static_cast<int32_t>(v))
                      : std::nullopt);
  }
  bool number_float(number_float_t, const string_t&) override { return Scalar(std::nullopt); }
  bool binary(binary_t&) override { return Scalar(std::nullopt); }
  bool string(string_t& v) override {
    if (skip_ == 0 && depth_ == 2 && key_ == Key::Solution) {
      levels.back().solution = std::move(v);
      return true;
    }
    return Scalar(std::nullopt);
  }
  bool start_object(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool start_array(std::size_t) override { return Open(false); }
  bool end_array() override { return Close(); }
  bool key(string_t& k) override {
    if (skip_ > 0 || depth_ != 2) return true;
    key_ = k == "level"      ? Key::Level
           : k == "x"        ? Key::X
           : k == "y"        ? Key::Y
           : k == "points"   ? Key::Points
           : k == "solution" ? Key::Solution
                             : Key::Other;
    // A later occurrence replaces an earlier one, whatever it holds.
    LevelData& level = levels.back();
    if (key_ == Key::Level) level.level = 0;
    if (key_ == Key::X) level.x = 0;
    if (key_ == Key::Y) level.y = 0;
    if (key_ == Key::Points) level.points.clear();
    if (key_ == Key::Solution) level.solution.clear();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class Key { Other, Level, X, Y, Points, Solution };

  static std::optional<int32_t> Int32(int64_t v) {
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      return std::nullopt;
    return static_cast<int32_t>(v);
  }

  // A value that is no object or array: where it lands decides what it means.
  bool Scalar(std::optional<int32_t> v) {
    if (skip_ > 0) return true;
    if (depth_ == 1) {
      levels.emplace_back();  // an entry that is not an object
    } else if (depth_ == 2) {
      LevelData& level = levels.back();
      if (v && key_ == Key::Level) level.level = *v;
      if (v && key_ == Key::X) level.x = *v;
      if (v && key_ == Key::Y) level.y = *v;
    } else if (depth_ == 3 && inPoints_) {
      levels.back().points.push_back(v.value_or(LevelData::kWall));
    }
    return true;
  }

  bool Open(bool object) {
    if (skip_ > 0) {
      ++skip_;
      return true;
    }
    if (depth_ == 0) {
      topIsArray = !object;
      if (!topIsArray) skip_ = 1;
      depth_ = 1;
      return true;
    }
    if (depth_ == 1) {
      levels.emplace_back();
      if (!object) {
        skip_ = 1;  // an array entry: an empty level
        return true;
      }
      depth_ = 2;
      return true;
    }
    if (depth_ == 2 && key_ == Key::Points && !object) {
      inPoints_ = true;
      depth_ = 3;
      return true;
    }
    if (depth_ == 3 && inPoints_) levels.back().points.push_back(LevelData::kWall);
    skip_ = 1;  // a value nobody reads, with all it holds
    return true;
  }

  bool Close() {
    if (skip_ > 0) {
      --skip_;
      return true;
    }
    if (depth_ == 3) inPoints_ = false;
    --depth_;
    return true;
  }

  int depth_ = 0;  // 1 in the list, 2 in an entry, 3 in its points
  int skip_ = 0;   // nesting inside a value that is skipped
  bool inPoints_ = false;
  Key key_ = Key::Other;
};

}  // namespace

std::optional<std::vector<LevelData>> LevelData::ParseList(const std::string& jsonText,
                                                           std::string* error) {
  ListReader reader;
  if (!nlohmann::json::sax_parse(jsonText, &reader)) {
    if (error) *error = "the level list is not valid JSON";
    return std::nullopt;
  }
  if (!reader.topIsArray) {
    if (error) *error = "the level list is not a JSON array";
    return std::nullopt;
  }
  return std::move(reader.levels);
}

std::string LevelData::FormatList(const std::vector<LevelData>& levels) {
  std::string text = "[\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    // Members in the order a person reads them: number, size, then the codes.
    nlohmann::ordered_json j;
    j["level"] = levels[i].level;
    j["x"] = levels[i].x;
    j["y"] = levels[i].y;
    j["points"] = levels[i].points;
    if (!levels[i].solution.empty()) j["solution"] = levels[i].solution;
    text += j.dump();
    text += i + 1 < levels.size() ? ",\n" : "\n";
  }
  text += "]\n";
  return text;
}
