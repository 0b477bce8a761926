// The configuration record: the remotely tunable values of the game, filled from the document
// the configuration loader fetches. Members the document lacks keep their defaults.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "game/player/ABData.h"
#include "game/player/tbl_db.h"

class configJson : public tbl_db {
 public:
  // The record in use: the loader's record once a document (or the cached copy) is taken;
  // null before. Set with Use.
  static configJson* inst;
  // Makes this record the one in use for the current run.
  static void Use(configJson* record);

  // Seconds between the periodic saves of the legacy store after the first one.
  static int32_t gAutoSaveTime;

  // AB tests by key name, in the document's order.
  nlohmann::ordered_map<std::string, ABData> ABTest;

  // Reads the members the document holds; others keep their values.
  void FromJson(const nlohmann::json& doc);
  nlohmann::ordered_json ToJson() const override;
};
