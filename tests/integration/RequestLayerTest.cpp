// The request layer against the real stand-in services over loopback HTTP.
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "game/player/UserData.h"
#include "game/server/CWebRequest.h"
#include "services/ServicesServer.h"
#include "support/TempDir.h"
#include "support/WechatCodeMaker.h"
#include "support/World.h"

namespace {

using testing_support::Reply;

// The request layer and the legacy record it reads and writes, against the stand-in services.
class RequestLayerIntegration : public ::testing::Test {
 protected:
  void SetUp() override {
    services_ = std::make_unique<services::ServicesServer>(
        services::ServicesOptions{.dataDir = servicesDir.Path()});
    ASSERT_TRUE(services_->Start());
    world_ = std::make_unique<testing_support::World>(
        testing_support::WorldOptions()
            .CaptureLog()
            .ServerAt(services_->BaseUrl())
            .Services(testing_support::kDB | testing_support::kCAnalytics |
                      testing_support::kCWebRequest | testing_support::kXMLRoot |
                      testing_support::kNetworkManager));
    web = world_->web;
    ASSERT_NE(UserData::inst, nullptr);
  }
  void TearDown() override {
    world_.reset();
    services_.reset();
  }

  template <class MakeRoutine>
  std::optional<Reply> Run(MakeRoutine make) {
    return world_->Request(make);
  }
  std::optional<Reply> Login() {
    const std::string code =
        testing_support::WechatCodeFor(world_->app, services_->BaseUrl(), "tester", "小明");
    return Run([&](WebSaveQueBack cb) { return web->PostQueue({{"code", code}}, "/login", cb); });
  }
  bool Logged(const std::string& text) const { return world_->log->Contains(text); }

  testing_support::TempDir servicesDir;
  std::unique_ptr<services::ServicesServer> services_;
  std::unique_ptr<testing_support::World> world_;
  CWebRequest* web = nullptr;
};

TEST_F(RequestLayerIntegration, ALoginGivesCredentialsThatSignTheNextGet) {
  auto login = Login();
  ASSERT_TRUE(login);
  ASSERT_EQ(login->state, 6000) << login->msg;
  EXPECT_FALSE(UserData::inst->authorizationToken.get().empty());
  EXPECT_FALSE(CWebRequest::ttttk.empty());
  EXPECT_FALSE(UserData::inst->tttk.get().empty());

  auto account =
      Run([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(account);
  EXPECT_EQ(account->state, 6000) << account->msg;
  EXPECT_TRUE(account->data.is_object());
  EXPECT_TRUE(account->data.contains("coinTotal"));
  // Neither credential reaches the log.
  EXPECT_FALSE(Logged(UserData::inst->authorizationToken.get()));
  EXPECT_FALSE(Logged(CWebRequest::ttttk));
}

TEST_F(RequestLayerIntegration, ADocumentWithAmpersandsPercentsAndPlusesArrivesUnchanged) {
  ASSERT_EQ(Login()->state, 6000);
  const std::string doc = R"({"userSave":{"note":"a&b=c 100%+1 ?#"}})";
  auto saved = Run([&](WebSaveQueBack cb) {
    return web->PostQueue({{"content1", doc}}, "/user/content/update", cb);
  });
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->state, 6000) << saved->msg;
  auto read =
      Run([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/user/content/info", cb); });
  ASSERT_TRUE(read);
  ASSERT_EQ(read->state, 6000);
  EXPECT_EQ(read->data.value("content1", ""), doc);
}

TEST_F(RequestLayerIntegration, AQueryValueNeedingEscapesIsSignedOverItsPlainText) {
  ASSERT_EQ(Login()->state, 6000);
  // An event type with characters that mean something in a query string.
  auto r = Run([&](WebSaveQueBack cb) {
    return web->GetQueue({{"eventType", "click&x=1+2%"}, {"adSlotId", "slot 1"}},
                         "/event/record/save", cb);
  });
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 6000) << r->msg;
}

TEST_F(RequestLayerIntegration, ARequestWithoutCredentialsIsRefusedWithAnErrorEnvelope) {
  auto r = Run([&](WebSaveQueBack cb) { return web->GetQueue(nullptr, "/account/info", cb); });
  ASSERT_TRUE(r);
  EXPECT_NE(r->state, 6000);
  EXPECT_NE(r->state, 404);  // an envelope, not a transport failure
  EXPECT_EQ(web->retryTimes, 2);
}

// Every signed request of one second carries a nonce of its own, so the services' replay memory
// never refuses an honest one (drawn at random, 3000 nonces of one second would repeat).
TEST_F(RequestLayerIntegration, ThousandsOfSignedRequestsInOneSecondAreAllServed) {
  ASSERT_EQ(Login()->state, 6000);
  constexpr int kRequests = 3000;
  std::map<int32_t, int> states;
  int done = 0;
  for (int i = 0; i < kRequests; ++i) {
    web->StartRoutine(web->GetQueue(
        nullptr, "/account/info",
        [&](int32_t state, const std::string&, const nlohmann::json&, const nlohmann::json&) {
          ++states[state];
          ++done;
        }));
  }
  // Game time stands still, so every request is signed in the same second.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (done < kRequests && std::chrono::steady_clock::now() < deadline) world_->app.Step(0);
  EXPECT_EQ(states, (std::map<int32_t, int>{{6000, kRequests}}));
}

}  // namespace
