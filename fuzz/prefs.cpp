// The stored settings file (prefs.json) as the App loads it at start. Every key it holds is read
// as text, whole number and number, then the store is written and loaded again: every key
// reads the same as before.
#include <cstring>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/Files.h"
#include "engine/PlayerPrefs.h"

namespace {

struct Reading {
  bool has;
  std::string text;
  int whole;
  float number;
  bool operator==(const Reading& o) const {
    // A NaN stored setting cannot be written; numbers compare by their bits.
    return has == o.has && text == o.text && whole == o.whole &&
           std::memcmp(&number, &o.number, sizeof number) == 0;
  }
};

Reading Read(const engine::PlayerPrefs& prefs, const std::string& key) {
  return {prefs.HasKey(key), prefs.GetString(key, "-"), prefs.GetInt(key, -7),
          prefs.GetFloat(key, -7.5f)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  const std::string text = fuzz_support::Text(data, size);
  const std::string path = fuzz_support::ScratchDir() + "/prefs.json";
  Check(engine::files::WriteAtomic(path, text, false, nullptr), "the file is written");
  engine::PlayerPrefs prefs(path);
  std::vector<std::string> keys = {"", "lan_sys"};
  const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_object())
    for (const auto& [key, value] : parsed.items()) keys.push_back(key);
  std::vector<Reading> before;
  for (const std::string& key : keys) before.push_back(Read(prefs, key));

  // A change makes the store write itself; it is then loaded as the next run would.
  prefs.SetString("fuzz.written", "1");
  Check(prefs.Save(), "the store is written");
  engine::PlayerPrefs reloaded(path);
  Check(reloaded.GetString("fuzz.written") == "1", "the change is kept");
  for (size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == "fuzz.written") continue;
    Check(Read(reloaded, keys[i]) == before[i], "every stored setting reads the same again");
  }
  return 0;
}
