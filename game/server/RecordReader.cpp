/*
 * Text parses to a record; malformed text throws, becoming nullopt in the callers.
 */
#include "game/server/RecordReader.h"

nlohmann::json RecordReader::Unwrap(const nlohmann::json& value) {
  if (value.is_string()) return nlohmann::json::parse(value.get<std::string>());
  return value;
}
