// The configuration loader against the real stand-in services: the shipped CDN document over
// loopback HTTP, then a start with the services gone that falls back to the cached copy.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "game/config/XMLRoot.h"
#include "services/ServicesServer.h"
#include "support/ConfigFixture.h"

namespace {

class ConfigLoadIntegration : public testing_support::ConfigFixture {
 protected:
  void SetUp() override {
    ConfigFixture::SetUp();
    services_ = std::make_unique<services::ServicesServer>(
        services::ServicesOptions{.dataDir = servicesDir.Path(), .faults = faults});
    ASSERT_TRUE(services_->Start());
    baseUrl_ = services_->BaseUrl();
    PointCdnAt(baseUrl_);
  }
  void TearDown() override {
    ConfigFixture::TearDown();
    services_.reset();
  }

  testing_support::TempDir servicesDir;
  // The services' fault mode; no fault unless a test sets one. A late answer comes after the
  // loader's time-out.
  std::shared_ptr<services::FaultInjector> faults = std::make_shared<services::FaultInjector>(
      std::chrono::milliseconds(static_cast<int>((XMLRoot::kCdnTimeout + 2) * 1000)));
  std::unique_ptr<services::ServicesServer> services_;
  std::string baseUrl_;
};

TEST_F(ConfigLoadIntegration, TheShippedDocumentIsTakenThenTheCachedCopyWhenTheCdnIsGone) {
  RunLoad();
  ASSERT_TRUE(HandedOver()) << log.Text();
  ASSERT_TRUE(loader->config);
  const configJson& served = *loader->config;
  EXPECT_EQ(served.state, "suc");
  EXPECT_EQ(served.pkg.pkgdatas.size(), loader->pkgDict.size());
  EXPECT_EQ(loader->pkgDict.count("uimain"), 1u);
  EXPECT_EQ(served.ABTest.count("buff"), 1u);
  // The build's channel has no entry of its own: entry "0" applies.
  EXPECT_EQ(served.apkver, "1.0.4");
  EXPECT_EQ(served.apkvercode, 104);
  // The services date their replies: the server clock comes from there, not from the device.
  EXPECT_EQ(clock->TimeType(), 1);
  const auto skew = loader->serverTime - std::chrono::system_clock::now();
  EXPECT_LT(std::chrono::abs(skew), std::chrono::minutes(5));
  EXPECT_FALSE(CFunc::PPGetString("CN_LoginTime").empty());
  const nlohmann::ordered_json first = served.ToJson();

  services_->Stop();
  StartApp();
  PointCdnAt(baseUrl_);
  RunLoad();
  ASSERT_TRUE(HandedOver());
  EXPECT_FALSE(Refused());
  ASSERT_TRUE(loader->config);
  EXPECT_EQ(loader->config->ToJson(), first);
  // Without a reply the game's clock stays on the device's.
  EXPECT_EQ(loader->serverTime, now);
}

TEST_F(ConfigLoadIntegration, AFirstStartWithTheCdnDownShowsTheDialogAndItsRetryLoads) {
  services_->Stop();
  RunLoad();
  ASSERT_TRUE(Refused());
  EXPECT_EQ(netErr->errorType, 1);
  EXPECT_FALSE(HandedOver());

  // The CDN is back (on a new port, as a restarted server picks one).
  services_ = std::make_unique<services::ServicesServer>(
      services::ServicesOptions{.dataDir = servicesDir.Path()});
  ASSERT_TRUE(services_->Start());
  PointCdnAt(services_->BaseUrl());
  netErr->onbtnRetry(&netErr->GetObject());
  ASSERT_TRUE(StepUntil([&] { return HandedOver(); }));
  EXPECT_EQ(loader->errornum, 1);
  EXPECT_EQ(clock->TimeType(), 1);
  EXPECT_TRUE(engine::files::Exists(CachePath()));
}

TEST_F(ConfigLoadIntegration, AnUnknownLanguageFolderIsAServedMiss) {
  // A stored key of another platform names a folder the CDN does not have.
  CFunc::PPSetString("lan_sys", "zh_ios");
  RunLoad();
  EXPECT_TRUE(Refused());
  EXPECT_TRUE(log.Contains("Http获取远程参数请求失败"));
  EXPECT_EQ(configJson::lan_sys, "zh_ios");
}

// The CDN document under each fault of the services on a first start (no cached copy): the
// error dialog, never a configuration made of a faulty answer, and the retry loads once the
// fault is lifted.
class ConfigLoadUnderFault : public ConfigLoadIntegration,
                             public ::testing::WithParamInterface<services::FaultInjector::Fault> {
};

TEST_P(ConfigLoadUnderFault, AFirstStartShowsTheDialogAndLoadsOnceTheFaultIsLifted) {
  faults->Set("/zh_android/game.json", GetParam());
  RunLoad(XMLRoot::kCdnTimeout + 10);
  ASSERT_TRUE(Refused());
  EXPECT_FALSE(HandedOver());
  EXPECT_EQ(netErr->errorType, 1);
  EXPECT_FALSE(engine::files::Exists(CachePath()));

  faults->LiftAll();
  netErr->onbtnRetry(&netErr->GetObject());
  ASSERT_TRUE(StepUntil([&] { return HandedOver(); }));
  ASSERT_TRUE(loader->config);
  EXPECT_EQ(loader->config->state, "suc");
  EXPECT_TRUE(engine::files::Exists(CachePath()));
}

INSTANTIATE_TEST_SUITE_P(EveryFault, ConfigLoadUnderFault,
                         ::testing::Values(services::FaultInjector::Fault::kRefuse,
                                           services::FaultInjector::Fault::kDelay,
                                           services::FaultInjector::Fault::kServerError,
                                           services::FaultInjector::Fault::kGarbage,
                                           services::FaultInjector::Fault::kWrongShape),
                         [](const auto& info) {
                           return services::FaultInjector::NameOf(info.param);
                         });

}  // namespace
