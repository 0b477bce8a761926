// The AB tests the game knows, named in the configuration and in the legacy user record by the
// enumerator's name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ABKeys : int32_t {
  kestrel = 0,
  buff = 1,
};

// The test's name ("kestrel", "buff").
std::string ABKeysName(ABKeys key);
// The test of that exact name, or none.
std::optional<ABKeys> ABKeysFromName(std::string_view name);
