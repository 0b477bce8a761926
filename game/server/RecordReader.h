// Reads reply records the one way the game reads records (game/util/JsonFields.h): a missing or
// null member keeps the field's value, a number may arrive as text, and a member of the wrong
// kind makes the whole record unreadable. A record may also arrive as the JSON text of one.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "game/util/JsonFields.h"

class RecordReader {
 public:
  // The value as a record: an object (or the JSON text of one) whose members fit.
  template <JsonFields::Record T>
  static std::optional<T> Read(const nlohmann::json& value) {
    try {
      T record;
      JsonFields::ReadValue(Unwrap(value), record);
      return record;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  // The value as a list of records: an array (or the JSON text of one).
  template <JsonFields::Record T>
  static std::optional<std::vector<T>> ReadList(const nlohmann::json& value) {
    try {
      std::vector<T> list;
      JsonFields::ReadValue(Unwrap(value), list);
      return list;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }

 private:
  // A record handed over as JSON text is read from that text.
  static nlohmann::json Unwrap(const nlohmann::json& value);
};
