// Starts the stand-in services on a free loopback port with a fresh database, a settable clock
// and (optionally edited) packaged settings, and hands out raw clients.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ServiceClient.h"
#include "services/ServicesServer.h"

namespace servicestest {

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Change the packaged settings, or the options, before the services start.
  virtual void EditSettings(nlohmann::json&) {}
  virtual void EditOptions(services::ServicesOptions&) {}
  // Stops the services and starts them again on the same port and database.
  void Restart();

  std::unique_ptr<ServiceClient> NewClient();
  // A client signed in with a fresh code of the account.
  std::unique_ptr<ServiceClient> SignedIn(const std::string& account,
                                          const std::string& nickname = "");
  std::string Code(const std::string& account, const std::string& nickname = "");
  std::string Stid(const std::string& ecpm);
  std::string Secret(const char* key) const { return settings_[key].get<std::string>(); }
  std::string DatabasePath() const { return dataDir_ + "/db/services.sqlite3"; }

  nlohmann::json settings_;
  std::map<char, std::array<int, 6>> orders_;
  std::atomic<long long> now_{0};
  std::string dataDir_;
  services::ServicesOptions options_;
  std::unique_ptr<services::ServicesServer> server_;
};

}  // namespace servicestest
