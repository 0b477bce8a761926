// The load programs' reading of a login's "st" header: the signing key the services issued, in
// the Base64 form the client signs with (as the game does; kept apart from the services' code).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "services/Crypto.h"

struct ServicesBenchKey {
  // orders: the settings' signingKeyPartOrders; nullopt for a header that does not decode.
  static std::optional<std::string> FromSt(const std::string& st, const nlohmann::json& orders) {
    const std::string text = services::Crypto::Base64Decode(st).value_or("");
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find('_', start)) != std::string::npos; start = at + 1)
      parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    if (parts.size() != 7 || !orders.contains(parts[2])) return std::nullopt;
    std::string key;
    for (int slot : orders[parts[2]]) key += parts[static_cast<std::size_t>(slot)];
    return services::Crypto::Base64Encode(key);
  }
};
