// A fresh world holding the player's records as the start-up makes them: the configuration
// record, the device's save file store and the player record on the root object. A target adds
// the services it drives before the save file is read.
#pragma once

#include <functional>
#include <memory>

#include "FuzzSupport.h"
#include "game/config/configJson.h"
#include "game/player/DB.h"
#include "game/player/UserDataStorage.h"

namespace fuzz_support {

struct PlayerWorld {
  // Before the App, so the App (which forgets it at teardown) goes first.
  configJson config;
  std::unique_ptr<engine::App> app = FreshApp();
  engine::Object* root = nullptr;
  DB* db = nullptr;
  UserDataStorage* record = nullptr;

  explicit PlayerWorld(const std::function<void(engine::Object& root)>& services = {}) {
    configJson::Use(&config);
    root = app->CreateObject("gameRoot");
    db = &root->AddComponent<DB>();
    if (services) services(*root);
    record = &root->AddComponent<UserDataStorage>();
    record->InitUserData();
    db->initDB();
  }
};

}  // namespace fuzz_support
