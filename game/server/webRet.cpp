/*
 * Turns reply text into an envelope, and an envelope's `records` into a refusal reason. Both
 * parses switch exceptions off, so malformed text becomes a discarded value that fails the
 * is_object test and comes back as nullopt.
 */
#include "game/server/webRet.h"

#include "game/util/CFunc.h"

std::optional<webRet> webRet::Parse(const std::string& text) {
  nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) return std::nullopt;
  // An object without `code` keeps 0, which ok() rejects because it accepts only 6000.
  webRet r;
  // Lenient like the game's JSON reader: a missing or odd member keeps its default.
  if (auto it = j.find("code"); it != j.end()) r.code = CFunc::ObjToInt32(*it);
  if (auto it = j.find("msg"); it != j.end() && it->is_string()) r.msg = it->get<std::string>();
  if (auto it = j.find("records"); it != j.end()) r.records = *it;
  return r;
}

std::optional<WithdrawFailReason> WithdrawFailReason::From(const nlohmann::json& records) {
  nlohmann::json j = records;
  // The record may arrive as an object or as a string holding JSON; the string is parsed a second
  // time.
  if (j.is_string()) j = nlohmann::json::parse(j.get<std::string>(), nullptr, false);
  if (!j.is_object()) return std::nullopt;
  auto it = j.find("levelError");
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return WithdrawFailReason{it->get<std::string>()};
}
