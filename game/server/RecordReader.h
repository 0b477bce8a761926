// Reads reply records member by member, the way the game's JSON reader maps members to fields by
// name: a missing or null member keeps the field's value, a number may arrive as text, and a
// member of the wrong kind makes the whole record unreadable.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class RecordReader {
 public:
  // The record could not be read; caught by ReadRecord.
  struct Unreadable : std::runtime_error {
    using std::runtime_error::runtime_error;
  };

  static void Member(const nlohmann::json& obj, const char* name, std::string& out);
  static void Member(const nlohmann::json& obj, const char* name, int32_t& out);
  static void Member(const nlohmann::json& obj, const char* name, int64_t& out);
  static void Member(const nlohmann::json& obj, const char* name, float& out);
  static void Member(const nlohmann::json& obj, const char* name, double& out);
  static void Member(const nlohmann::json& obj, const char* name, bool& out);
  template <class T>
  static void Member(const nlohmann::json& obj, const char* name, std::vector<T>& out) {
    auto it = obj.find(name);
    if (it == obj.end() || it->is_null()) return;
    out = List<T>(*it);
  }

  // The value as a record: an object (or the JSON text of one) whose members fit.
  template <class T>
  static std::optional<T> Read(const nlohmann::json& value) {
    try {
      const nlohmann::json j = Unwrap(value);
      if (!j.is_object()) return std::nullopt;
      T record;
      record.Read(j);
      return record;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // The value as a list of records: an array (or the JSON text of one).
  template <class T>
  static std::optional<std::vector<T>> ReadList(const nlohmann::json& value) {
    try {
      return List<T>(Unwrap(value));
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

 private:
  // A record handed over as JSON text is read from that text.
  static nlohmann::json Unwrap(const nlohmann::json& value);
  template <class T>
  static std::vector<T> List(const nlohmann::json& j) {
    if (!j.is_array()) throw Unreadable("not a list");
    std::vector<T> out;
    for (const auto& e : j) {
      if (!e.is_object()) throw Unreadable("not a record");
      T record;
      record.Read(e);
      out.push_back(std::move(record));
    }
    return out;
  }
};
