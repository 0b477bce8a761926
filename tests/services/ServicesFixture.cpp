/*
 * Each test gets its own services: SetUp makes a folder, edits the settings, writes them out and
 * starts the server on them, and TearDown undoes this in reverse. The server and the clients made
 * here read the same now_, so a test moves time for both by changing that one number. The clients
 * also take their package id and key part orders from the edited settings_, which keeps them in
 * step with the server. The environment variable RP_TEST_POSTGRESQL decides whether a PostgreSQL
 * database is made first.
 */
#include "ServicesFixture.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <pqxx/pqxx>
#include <thread>

namespace servicestest {
namespace {

// The address with its database replaced:
// postgresql://user@host:port/db?passfile=... -> postgresql://user@host:port/<name>?passfile=...
std::string WithDatabase(const std::string& address, const std::string& name) {
  // With no '?', find gives npos, the largest size_t, so min turns it into the length and the last
  // substr yields "". Searching back from the query keeps a '/' inside passfile=/a/b from being
  // taken for the one before the database name.
  const std::size_t query = std::min(address.find('?'), address.size());
  const std::size_t slash = address.rfind('/', query);
  return address.substr(0, slash + 1) + name + address.substr(query);
}

std::string ClusterAddress(const std::string& clusterFile) {
  std::ifstream in(clusterFile);
  std::string address;
  std::getline(in, address);
  return address;
}

}  // namespace

// Replaces the whole tier list, so the packaged codes are gone. A dayLimit of 0 shows up as 99
// times left.
void ServicesFixture::OneUnlimitedTier(nlohmann::json& settings, const std::string& code) {
  settings["withdrawCaptchaRequired"] = false;
  settings["withdrawTiers"] = nlohmann::json::array({{{"withdrawCode", code},
                                                      {"withdrawName", "0.1元"},
                                                      {"withdrawAmount", 0.1},
                                                      {"withdrawConditionName", ""},
                                                      {"dayLimit", 0},
                                                      {"lifeLimit", 0}}});
}

void ServicesFixture::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rp-services-XXXXXX").string();
  // mkdtemp writes the real name over the X's in place, so pattern is the folder's path only after
  // this call.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  dataDir_ = pattern;
  std::ifstream in(std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json");
  settings_ = nlohmann::json::parse(in);
  // Must come before the orders are copied and the file is written, or clients and server would
  // miss the edits.
  EditSettings(settings_);
  for (char selector : {'a', 'b', 'c'}) {
    auto list = settings_["signingKeyPartOrders"][std::string(1, selector)].get<std::vector<int>>();
    std::copy(list.begin(), list.end(), orders_[selector].begin());
  }
  settingsFile_ = dataDir_ + "/settings.json";
  std::ofstream(settingsFile_) << settings_.dump(2);

  now_ = std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
             .count();
  options_.dataDir = dataDir_ + "/db";
  if (const char* cluster = std::getenv("RP_TEST_POSTGRESQL")) {
    // An ASSERT inside the helper only leaves the helper; this wrapper makes SetUp stop too.
    ASSERT_NO_FATAL_FAILURE(CreatePostgresDatabase(cluster));
  }
  options_.settingsFile = settingsFile_;
  options_.clock = [this] {
    return std::chrono::system_clock::time_point(std::chrono::seconds(now_.load()));
  };
  // Runs last, so an override can replace anything set above, the database included.
  EditOptions(options_);
  server_ = std::make_unique<services::ServicesServer>(options_);
  ASSERT_TRUE(server_->Start());
}

void ServicesFixture::CreatePostgresDatabase(const std::string& clusterFile) {
  // Never a silent fall-back to SQLite: a run that names a cluster tests on it or fails.
  const std::string address = ClusterAddress(clusterFile);
  ASSERT_FALSE(address.empty())
      << "RP_TEST_POSTGRESQL names " << clusterFile
      << ", which holds no cluster address: the PostgresqlCluster.Start test sets it up";
  // The process id separates test programs running side by side, the counter the tests within one:
  // rp_test_4242_0, then rp_test_4242_1.
  static std::atomic<int> made{0};
  const std::string name = "rp_test_" + std::to_string(::getpid()) + "_" + std::to_string(made++);
  try {
    pqxx::connection admin(address);
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, hence nontransaction.
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    if (serializable_) {
      // Applies to sessions opened afterwards, so it has to precede the server's start.
      pqxx::nontransaction(admin).exec("ALTER DATABASE " + name +
                                       " SET default_transaction_isolation TO 'serializable'");
    }
  } catch (const std::exception& e) {
    FAIL() << "cannot make a database on the test cluster: " << e.what();
  }
  // A non-empty name is what makes TearDown drop the database.
  postgresDatabase_ = name;
  options_.database = WithDatabase(address, name);
}

void ServicesFixture::Restart() {
  // Pins the port the first start picked, so clients made earlier still reach the new server.
  options_.port = server_->Port();
  // The assignment below builds the new server before destroying the old one, so the old one must
  // be stopped by then.
  server_->Stop();
  server_ = std::make_unique<services::ServicesServer>(options_);
  ASSERT_TRUE(server_->Start());
}

void ServicesFixture::TearDown() {
  // GoogleTest calls TearDown even when SetUp failed, so there may be no server yet.
  if (server_) server_->Stop();
  server_.reset();
  if (!postgresDatabase_.empty()) {
    try {
      pqxx::connection admin(ClusterAddress(std::getenv("RP_TEST_POSTGRESQL")));
      // FORCE ends sessions still connected, which would otherwise make the drop fail.
      pqxx::nontransaction(admin).exec("DROP DATABASE IF EXISTS " + postgresDatabase_ +
                                       " WITH (FORCE)");
    } catch (const std::exception& e) {
      // Not fatal, so the folder is still removed.
      ADD_FAILURE() << "cannot drop the test database: " << e.what();
    }
  }
  std::error_code ignored;
  std::filesystem::remove_all(dataDir_, ignored);
}

std::unique_ptr<services::Storage> ServicesFixture::OpenStorage() const {
  return services::Storage::Open(options_.database, options_.dataDir);
}

bool ServicesFixture::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  // Checked before the deadline, so done() runs at least once. The bound is real time, not now_.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::unique_ptr<ServiceClient> ServicesFixture::NewClient() {
  return NewClientOf(server_->BaseUrl());
}

std::unique_ptr<ServiceClient> ServicesFixture::NewClientOf(const std::string& baseUrl) {
  // The client's clock refers to this fixture, so it must not outlive the test.
  return std::make_unique<ServiceClient>(baseUrl, settings_["packageId"].get<std::string>(),
                                         orders_, [this] { return now_.load(); });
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
  // EXPECT, since ASSERT cannot be used in a function returning a value; the client is returned
  // even if the login failed.
  EXPECT_EQ(login.Code(), 6000) << login.body;
  EXPECT_FALSE(client->Token().empty());
  return client;
}

}  // namespace servicestest
