// The switches are saved with the player's contents, as the game server receives them.
#include <chrono>
#include <mutex>
#include <vector>

#include "game/app/MusicManager.h"
#include "game/app/gameRoot.h"
#include "game/player/UserDataStorage.h"
#include "game/server/ServerFixture.h"

namespace audio_test {
namespace {

class SwitchSave : public server_test::ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    engine::Object* rootObj = app->Find("gameRoot");
    rootObj->AddComponent<gameRoot>().splashIsClose = true;
    rootObj->AddComponent<UserDataStorage>();
    music = &rootObj->AddComponent<MusicManager>();
    server.Routes().Post(
        "/user/content/update", [this](const httplib::Request& req, httplib::Response& res) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (req.has_param("content1")) saved_.push_back(req.get_param_value("content1"));
          res.set_content(R"({"code":6000,"msg":"success","records":null})", "application/json");
        });
    server.Start();
    PointAt(server.Url());
    music->InitMusciLocal();
  }

  // The userSave member of the next saved document 1 (null when none came in time).
  nlohmann::json NextSave(size_t index) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
    while (std::chrono::steady_clock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (saved_.size() > index) return nlohmann::json::parse(saved_[index])["userSave"];
      }
      app->Step(1.f / 60);
    }
    return nullptr;
  }

  MusicManager* music = nullptr;
  std::mutex mutex_;
  std::vector<std::string> saved_;
};

TEST_F(SwitchSave, EachToggleSendsThePlayersContentsWithTheNewSwitch) {
  music->SetBGMSwitch();
  auto first = NextSave(0);
  ASSERT_TRUE(first.is_object());
  EXPECT_EQ(first["musicState"], 0);
  EXPECT_EQ(first["soundState"], 1);

  music->SetEffectSwitch();
  auto second = NextSave(1);
  ASSERT_TRUE(second.is_object());
  EXPECT_EQ(second["musicState"], 0);
  EXPECT_EQ(second["soundState"], 0);
}

}  // namespace
}  // namespace audio_test
