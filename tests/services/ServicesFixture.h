// Starts the stand-in services on a free loopback port with a fresh database, a settable clock
// and (optionally edited) packaged settings, and hands out raw clients. The database is SQLite
// in the test's folder, or, when the run names a PostgreSQL cluster (RP_TEST_POSTGRESQL: the
// file holding its address), a fresh database of that cluster, dropped at the end.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ServiceClient.h"
#include "services/ServicesServer.h"
#include "services/Storage.h"

namespace servicestest {

class ServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Settings without the captcha and with one tier of 0.1 yuan (1000 coupons), no limits.
  static void OneUnlimitedTier(nlohmann::json& settings, const std::string& code);
  // Change the packaged settings, or the options, before the services start.
  virtual void EditSettings(nlohmann::json&) {}
  virtual void EditOptions(services::ServicesOptions&) {}
  // Stops the services and starts them again on the same port and database.
  void Restart();

  std::unique_ptr<ServiceClient> NewClient();
  // A client of the services at baseUrl (another process on the same database).
  std::unique_ptr<ServiceClient> NewClientOf(const std::string& baseUrl);
  // A client signed in with a fresh code of the account.
  std::unique_ptr<ServiceClient> SignedIn(const std::string& account,
                                          const std::string& nickname = "");
  std::string Code(const std::string& account, const std::string& nickname = "");
  std::string Stid(const std::string& ecpm);
  std::string Secret(const char* key) const { return settings_[key].get<std::string>(); }
  // Another store on the test's database, as a second process would open it.
  std::unique_ptr<services::Storage> OpenStorage() const;
  // Waits (at most bound) until done() holds; false when it never did.
  static bool WaitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds bound = std::chrono::seconds(10));

  nlohmann::json settings_;
  std::map<char, std::array<int, 6>> orders_;
  std::atomic<long long> now_{0};
  std::string dataDir_;
  std::string settingsFile_;
  std::string postgresDatabase_;  // the PostgreSQL database made for this test, if any
  // Set before SetUp: on PostgreSQL, every transaction runs SERIALIZABLE (as on the distributed
  // engines), so concurrent ones fail with serialization failures that must be tried again.
  bool serializable_ = false;
  services::ServicesOptions options_;
  std::unique_ptr<services::ServicesServer> server_;

 private:
  void CreatePostgresDatabase(const std::string& clusterFile);
};

}  // namespace servicestest
