#include "ServicesFixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace servicestest {

void ServicesFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rp-services-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dataDir_ = pattern;
  std::ifstream in(std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json");
  settings_ = nlohmann::json::parse(in);
  EditSettings(settings_);
  for (char selector : {'a', 'b', 'c'}) {
    auto list = settings_["signingKeyPartOrders"][std::string(1, selector)].get<std::vector<int>>();
    std::copy(list.begin(), list.end(), orders_[selector].begin());
  }
  std::string settingsFile = dataDir_ + "/settings.json";
  std::ofstream(settingsFile) << settings_.dump(2);

  now_ = std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
             .count();
  options_.dataDir = dataDir_ + "/db";
  options_.settingsFile = settingsFile;
  options_.clock = [this] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(now_.load()));
  };
  EditOptions(options_);
  server_ = std::make_unique<services::ServicesServer>(options_);
  ASSERT_TRUE(server_->Start());
}

void ServicesFixture::Restart() {
  options_.port = server_->Port();
  server_->Stop();
  server_ = std::make_unique<services::ServicesServer>(options_);
  ASSERT_TRUE(server_->Start());
}

void ServicesFixture::TearDown() {
  if (server_) server_->Stop();
  std::error_code ignored;
  std::filesystem::remove_all(dataDir_, ignored);
}

std::unique_ptr<ServiceClient> ServicesFixture::NewClient() {
  return std::make_unique<ServiceClient>(server_->BaseUrl(),
                                         settings_["packageId"].get<std::string>(), orders_,
                                         [this] { return now_.load(); });
}

std::string ServicesFixture::Code(const std::string& account, const std::string& nickname) {
  return Protocol::WechatCode(Secret("wechatCodeSecret"), account, nickname, now_.load());
}

std::string ServicesFixture::Stid(const std::string& ecpm) {
  return Protocol::Stid(Secret("adVerificationSecret"), "reward_unit_1", ecpm, now_.load());
}

std::unique_ptr<ServiceClient> ServicesFixture::SignedIn(const std::string& account,
                                                         const std::string& nickname) {
  auto client = NewClient();
  HttpResult login = client->Login(Code(account, nickname));
  EXPECT_EQ(login.Code(), 6000) << login.body;
  EXPECT_FALSE(client->Token().empty());
  return client;
}

}  // namespace servicestest
