// The game server's reply envelope, and the reason record of a refused withdrawal.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct webRet {
  int32_t code = 0;
  std::string msg;
  nlohmann::json records;

  static bool ok(int32_t code) { return code == 6000; }
  // The code the request layer gives an answer that is no envelope at all.
  static constexpr int32_t kNoEnvelope = 0;
  // Reads an envelope; nullopt when the text is not a JSON object.
  static std::optional<webRet> Parse(const std::string& text);
};

struct WithdrawFailReason {
  std::string levelError;
  // Reads the record; nullopt when it is not an object with a text `levelError`.
  static std::optional<WithdrawFailReason> From(const nlohmann::json& records);
};
