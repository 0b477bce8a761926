// The cold start of the real main scene against the stand-in services on loopback: a new
// player through the login screen, a returning player through the loading view, the five-second
// fallback, focus loss, the play-time step and the screen fitting.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/WechatStandin.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Toggle.h"
#include "game/account/LoginUI.h"
#include "game/analytics/CAnalytics.h"
#include "game/app/LoadingUI.h"
#include "game/app/MainScene.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "game/maze/MazeGameManager.h"
#include "game/player/UserData.h"
#include "game/player/UserDataStorage.h"
#include "game/player/tbl_db.h"
#include "game/server/NetUrl.h"
#include "game/server/NetworkManager.h"
#include "services/ServicesServer.h"
#include "support/ScriptedServer.h"
#include "support/TempDir.h"
#include "support/World.h"

namespace {

using bridge::standin::WechatStandin;

// Accepts null, so callers can pass an object field before it is set. An object whose parent is
// switched off counts as not shown.
bool Shown(engine::Object* obj) {
  return obj && obj->ActiveInHierarchy();
}

// Runs the services and the game in one process. Every Launch uses the same deviceDir_, so a
// second one in a test behaves like a restart on the same device with its save. The folders are
// declared first and so are removed last, after the server and the world that use them.
class ColdStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services::ServicesOptions options;
    options.dataDir = servicesDir_.Path();
    server_ = std::make_unique<services::ServicesServer>(options);
    ASSERT_TRUE(server_->Start());
  }
  void TearDown() override {
    // The game goes first, while the server it talks to is still running.
    world_.reset();
    server_->Stop();
  }

  // A run of the game on the device's data folder, with the game server at serverUrl (the
  // services unless given).
  void Launch(const std::string& serverUrl = "", int width = 1080, int height = 1920) {
    // Ends the previous run before the next is built. The assignment below would otherwise
    // construct the new world while the old one is alive, and both would share the static inst
    // pointers.
    world_.reset();
    world_ = std::make_unique<testing_support::World>(
        testing_support::WorldOptions()
            .DataDir(deviceDir_.Path())
            .Screen(width, height)
            .ServerAt(serverUrl.empty() ? server_->BaseUrl() : serverUrl)
            .Setting("_resUrl", server_->BaseUrl())
            .Setting("antiAddictionUrl", server_->BaseUrl())
            .Setting("adNetworkUrl", server_->BaseUrl())
            .Setting("wechatServiceUrl", server_->BaseUrl())
            .MainScene());
    app_ = &world_->app;
  }

  bool StepUntil(const std::function<bool()>& pred, double realSeconds = 10, float dt = 1.f / 60) {
    return world_->StepUntil(pred, realSeconds, dt);
  }
  bool Registered(const std::string& panel) const { return world_->Registered(panel); }

  // The instance is tested first because the predicate is polled from the first frame, before the
  // interface exists.
  bool LoginViewShown() { return LoginUI::inst && Shown(LoginUI::inst->loginObj); }
  bool LoadingViewShown() { return LoginUI::inst && Shown(LoginUI::inst->loadingObj); }

  // The new player's way in: the agreement, the WeChat button, WeChat's allow.
  void SignInAsNewPlayer() {
    // A failed ASSERT leaves only this helper, not the calling test, so callers check for the next
    // screen themselves.
    ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); })) << "no login screen";
    LoginUI* login = LoginUI::inst;
    // The agreement has to be ticked before the button is pressed, in the order a player would do
    // it.
    login->userProtocol->SetIsOn(true);
    login->LoginBtn->onClick.Invoke();
    ASSERT_TRUE(StepUntil([&] { return LoadingViewShown(); })) << "WeChat's answer never came";
  }

  testing_support::TempDir servicesDir_, deviceDir_;
  std::unique_ptr<services::ServicesServer> server_;
  std::unique_ptr<testing_support::World> world_;
  engine::App* app_ = nullptr;
};

TEST_F(ColdStartTest, ANewPlayerComesUpThroughTheLoadingScreenToTheLoginScreen) {
  Launch();
  // The interface is built from the packaged resource and shows the loading screen first.
  ASSERT_TRUE(StepUntil([] { return UIMain::inst != nullptr; }));
  EXPECT_EQ(UIMain::inst->GetObject().Name(), "UIMain");
  ASSERT_TRUE(LoadingUI::inst);
  ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); }));
  // The loading screen closed with the configuration; the start steps came in order.
  EXPECT_FALSE(Shown(&LoadingUI::inst->GetObject()));
  const auto& steps = CAnalytics::inst->appStartSteps;
  // A step that was never recorded gives steps.size(). The strict comparisons, ending with the one
  // against the size, therefore prove that all four steps are present as well as in order.
  auto at = [&](const char* s) { return std::find(steps.begin(), steps.end(), s) - steps.begin(); };
  EXPECT_LT(at("load_main_scene"), at("load_game_json"));
  EXPECT_LT(at("load_game_json"), at("load_cdn_pkg"));
  EXPECT_LT(at("load_cdn_pkg"), at("show_uimain"));
  EXPECT_LT(at("show_uimain"), static_cast<long>(steps.size()));
  EXPECT_TRUE(UIMain::inst->inited);
  EXPECT_TRUE(gameRoot::inst->HeroPlayer);
  // No account yet: the id stays 0 until the player signs in.
  EXPECT_EQ(UserData::inst->cid.get(), 0);
}

TEST_F(ColdStartTest, SignedInPlayerReachesTheGameScreenAndAReturningOneSkipsTheLoginScreen) {
  Launch();
  SignInAsNewPlayer();
  ASSERT_TRUE(StepUntil([&] { return Registered("gameUI"); })) << "no game screen";
  EXPECT_FALSE(LoginViewShown());
  EXPECT_TRUE(UIMain::inst->isGameStarted);
  const int64_t cid = UserData::inst->cid.get();
  EXPECT_GT(cid, 1);
  // The player leaves the app, which saves.
  gameRoot::inst->OnApplicationFocus(false);

  // The next start on the same device: the loading view at once, never the login view, and at
  // least two seconds of it even though the four replies are in long before.
  Launch();
  ASSERT_TRUE(StepUntil([&] { return LoadingViewShown(); }));
  const float loadingFrom = app_->Time();
  float allInAt = -1;
  bool loginSeen = false;
  // The predicate also observes. On each poll it notes the first moment when all replies are in
  // and whether the login view ever appeared, which a check after the wait could not tell.
  ASSERT_TRUE(StepUntil([&] {
    NetworkManager* net = NetworkManager::inst;
    if (allInAt < 0 && net && net->loadOkNum >= net->maxNum) allInAt = app_->Time();
    loginSeen = loginSeen || LoginViewShown();
    return Registered("gameUI");
  }));
  EXPECT_FALSE(loginSeen);
  ASSERT_GE(allInAt, 0);
  // Replies in by 1.5 seconds mean that the minimum display time, not the network, is what holds
  // the loading view.
  EXPECT_LT(allInAt - loadingFrom, 1.5f) << "the replies should be in well before 2 s";
  // The tolerance of 0.05 is three frames of 1/60 second, since the view is only noticed between
  // steps.
  EXPECT_GE(app_->Time() - loadingFrom, LoginUI::kLoadingMinSeconds - 0.05f);
  EXPECT_EQ(UserData::inst->cid.get(), cid);
}

TEST_F(ColdStartTest, AReturningPlayerMissingOneOfTheFourRepliesIsBackOnTheLoginScreenAfter5s) {
  Launch();
  SignInAsNewPlayer();
  ASSERT_TRUE(StepUntil([&] { return Registered("gameUI"); }));
  // Writes the save that makes the next launch a returning player's.
  gameRoot::inst->OnApplicationFocus(false);

  // A game server that answers everything but the withdrawal dictionary.
  testing_support::ScriptedServer proxy;
  const int upstreamPort = server_->Port();
  // The port is captured by value and no test state is touched, because this runs on the proxy's
  // threads while the test steps the game.
  auto forward = [upstreamPort](const httplib::Request& req, httplib::Response& res) {
    if (req.path == NetUrl::getWithdrawDicUrl) {
      res.status = 503;
      return;
    }
    // One client per request: the proxy's handlers run on several threads.
    httplib::Client upstream("127.0.0.1", upstreamPort);
    httplib::Headers headers = req.headers;
    // Both headers describe the incoming connection and body; the upstream client sets its own.
    headers.erase("Host");
    headers.erase("Content-Length");
    auto r = req.method == "POST" ? upstream.Post(req.target.c_str(), headers, req.body,
                                                  req.get_header_value("Content-Type").c_str())
                                  : upstream.Get(req.target.c_str(), headers);
    // An empty result means that no response came at all, which is passed on as a bad gateway.
    if (!r) {
      res.status = 502;
      return;
    }
    res.status = r->status;
    res.set_content(r->body, r->get_header_value("Content-Type").c_str());
  };
  proxy.Routes().Get(".*", forward);
  proxy.Routes().Post(".*", forward);
  proxy.Start();

  // Only the game server address goes through the proxy; the other services are still reached
  // directly.
  Launch(proxy.Url());
  ASSERT_TRUE(StepUntil([&] { return LoadingViewShown(); }));
  const float loadingFrom = app_->Time();
  ASSERT_TRUE(StepUntil([&] { return LoginUI::inst && Shown(LoginUI::inst->oneCheckObj); }));
  EXPECT_GE(app_->Time() - loadingFrom, LoginUI::kLoadingGiveUpSeconds - 0.05f);
  // Three of the four replies counted, so the fallback came from the one withheld and not from a
  // server that was down altogether.
  EXPECT_EQ(NetworkManager::inst->loadOkNum, 3);
  EXPECT_FALSE(LoadingViewShown());
  EXPECT_FALSE(Registered("gameUI"));
  proxy.Stop();
}

TEST_F(ColdStartTest, LosingFocusWritesTheSaveFile) {
  Launch();
  ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); }));
  app_->StepSeconds(1.5f);
  // Change the record without marking it, so only the focus loss's own mark writes it.
  UserData::inst->adsid = "focus-check";
  UserData::inst->needsave = false;
  // Looks for the marker in the stored record itself, so a change that exists only in memory does
  // not count.
  auto saved = [] {
    return tbl_db::read(UserData::kType).find("focus-check") != std::string::npos;
  };
  // Regaining focus has to be tried first: once the loss has written the marker, its absence could
  // no longer be checked.
  gameRoot::inst->OnApplicationFocus(true);
  EXPECT_FALSE(saved()) << "regaining focus saves nothing";
  gameRoot::inst->OnApplicationFocus(false);
  EXPECT_TRUE(saved());
}

TEST_F(ColdStartTest, PlayTimeCountsOnlyOnceTheGameScreenIsUp) {
  Launch();
  ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); }));
  // More than two of the five-second periods pass, yet nothing is added while the game has not
  // started.
  app_->StepSeconds(12);
  EXPECT_FALSE(UIMain::inst->isGameStarted);
  EXPECT_EQ(UserDataStorage::inst->userGrendTotalLoginTime, 0.f);

  UIMain::inst->isGameStarted = true;
  // Starts the period at this moment. Without it the twelve seconds already spent would count
  // towards the first step.
  UIMain::inst->preSaveTime = app_->Time();
  app_->StepSeconds(4.9f);
  EXPECT_EQ(UserDataStorage::inst->userGrendTotalLoginTime, 0.f);
  // Brings the total to about 5.1 seconds, just past the period. Play time is added in one step of
  // about 5 at that point, not frame by frame, which is why it was still 0 at 4.9.
  app_->StepSeconds(0.2f);
  EXPECT_NEAR(UserDataStorage::inst->userGrendTotalLoginTime, 5.f, 0.05f);
}

TEST_F(ColdStartTest, GoingToTheBackgroundReportsTheLastPlace) {
  Launch();
  ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); }));
  // Counts the reports sent so far in this run; the checks below rely on none having gone out
  // before the first pause.
  auto ends = [&] { return static_cast<int>(world_->Calls("app_end").size()); };
  UIMain::inst->endPos.clear();
  UIMain::inst->OnApplicationPause(true);
  EXPECT_EQ(ends(), 0);
  // The last entry is the one reported. Coming back to the foreground sends nothing even with
  // places recorded, so the single report belongs to the pause that follows.
  UIMain::inst->endPos = {"level_select", "setting"};
  UIMain::inst->OnApplicationPause(false);
  EXPECT_EQ(ends(), 0);
  UIMain::inst->OnApplicationPause(true);
  ASSERT_EQ(ends(), 1);
  EXPECT_EQ(world_->Calls("app_end").back()["end_position"], "setting");
}

// One screen size with the canvas reference size and tablet flag expected for it.
struct FitCase {
  int width, height;
  bool isPad;
  float referenceWidth, referenceHeight;
};

// Inherits the cold start fixture, so each case goes through a full launch at its own screen size.
class ScreenFitTest : public ColdStartTest, public ::testing::WithParamInterface<FitCase> {};

TEST_P(ScreenFitTest, TheInterfaceIsFittedToTheScreen) {
  const FitCase c = GetParam();
  Launch("", c.width, c.height);
  ASSERT_TRUE(StepUntil([&] { return LoginViewShown(); }));
  UIMain& ui = *UIMain::inst;
  EXPECT_EQ(ui.isPad, c.isPad);
  EXPECT_FLOAT_EQ(ui.curSize, static_cast<float>(c.width) / static_cast<float>(c.height));
  EXPECT_FLOAT_EQ(ui.w_h_rate, ui.curSize);
  ASSERT_TRUE(ui.cScaler);
  EXPECT_EQ(ui.cScaler->referenceResolution.x, c.referenceWidth);
  EXPECT_EQ(ui.cScaler->referenceResolution.y, c.referenceHeight);
  // The camera fit's factor is 1 at the reference ratio.
  if (!c.isPad) EXPECT_FLOAT_EQ(UIMain::standardSize / ui.curSize, 1.f);
}

INSTANTIATE_TEST_SUITE_P(Screens, ScreenFitTest,
                         ::testing::Values(FitCase{1080, 1920, false, 1440, 2560},
                                           FitCase{1536, 2048, true, 1600, 2844}));

TEST_F(ColdStartTest, TheLoadingScreenIsDrawnOffscreen) {
  Launch();
  // The picture has to be taken while this screen is up, because it closes once the configuration
  // is loaded.
  ASSERT_TRUE(StepUntil([] { return LoadingUI::inst && Shown(&LoadingUI::inst->GetObject()); }));
  auto png = world_->Shoot("startup_loading.png", 1080, 1920);
  ASSERT_TRUE(png);
  // The size stands in for looking at the picture: a single flat colour compresses to far less
  // than a drawn screen.
  EXPECT_GT(std::filesystem::file_size(std::string(RP_TEST_OUTPUT_DIR) + "/startup_loading.png"),
            10000u);
}

}  // namespace
