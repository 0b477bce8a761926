// The switches are saved with the player's contents, as the game server receives them.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "game/app/MusicManager.h"
#include "game/app/gameRoot.h"
#include "support/ScriptedServer.h"
#include "support/World.h"

namespace audio_test {
namespace {

class SwitchSave : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Routes().Post(
        "/user/content/update", [this](const httplib::Request& req, httplib::Response& res) {
          std::lock_guard<std::mutex> lock(mutex_);
          if (req.has_param("content1")) saved_.push_back(req.get_param_value("content1"));
          res.set_content(R"({"code":6000,"msg":"success","records":null})", "application/json");
        });
    server.Start();
    world = std::make_unique<testing_support::World>(
        testing_support::WorldOptions()
            .CaptureLog()
            .ServerAt(server.Url())
            .Services(testing_support::kServerServices | testing_support::kMusicManager));
    world->root->splashIsClose = true;
    music = world->music;
    music->InitMusciLocal();
  }
  // The server stops first: a handler still running must not outlive what it writes.
  void TearDown() override {
    server.Stop();
    world.reset();
  }

  // The userSave member of the next saved document 1 (null when none came in time).
  nlohmann::json NextSave(size_t index) {
    auto saved = [&]() -> std::optional<std::string> {
      std::lock_guard<std::mutex> lock(mutex_);
      if (saved_.size() > index) return saved_[index];
      return std::nullopt;
    };
    if (!world->StepUntil([&] { return saved().has_value(); }, 4)) return nullptr;
    return nlohmann::json::parse(*saved())["userSave"];
  }

  testing_support::ScriptedServer server;
  std::unique_ptr<testing_support::World> world;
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
