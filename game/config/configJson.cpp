#include "game/config/configJson.h"

#include "engine/App.h"

configJson* configJson::inst = nullptr;
int32_t configJson::gAutoSaveTime = 1;

void configJson::Use(configJson* record) {
  inst = record;
  if (auto* app = engine::App::Current()) app->ClearOnTeardown(inst);
}

void configJson::FromJson(const nlohmann::json& doc) {
  if (!doc.is_object()) return;
  auto ab = doc.find("ABTest");
  if (ab != doc.end() && ab->is_object()) {
    ABTest.clear();
    for (const auto& [name, value] : ab->items()) {
      ABData test;
      from_json(value, test);
      ABTest[name] = test;
    }
  }
}

nlohmann::ordered_json configJson::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  auto tests = nlohmann::ordered_json::object();
  for (const auto& [name, t] : ABTest) {
    tests[name] = {{"open", t.open},       {"ver", t.ver},      {"channel", t.channel},
                   {"arg", t.arg},         {"stime", t.stime},  {"etime", t.etime},
                   {"newuser", t.newuser}, {"ver_ab", t.ver_ab}};
  }
  out["ABTest"] = std::move(tests);
  return out;
}
