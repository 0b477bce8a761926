// The ad network's eCPM script: a demo or a person at the desktop can make the network serve the
// eCPMs they choose, in turn.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ServicesFixture.h"
#include "services/ServicesSettings.h"

namespace servicestest {
namespace {

// Drives the ad network's eCPM script from both ends: through the service over HTTP, where
// impressions walk the configured list, and through the settings parser, which takes or refuses
// the list. The first test depends on the settings edited before the service starts, while the
// second needs no service and parses the shipped document with that one field replaced.
class AdNetworkScriptTest : public ServicesFixture {
 protected:
  void EditSettings(nlohmann::json& s) override {
    // One entry is a JSON number on purpose: 30 has to be served as the string "30", like its
    // quoted neighbours.
    s["adNetwork"]["ecpmSequence"] = {"12.5", 30, "0.75"};
  }
};

TEST_F(AdNetworkScriptTest, ServesTheScriptedEcpmsInTurnAndStartsOver) {
  std::vector<std::string> served;
  for (int i = 0; i < 4; ++i) {
    HttpResult r =
        NewClient()->Raw("POST", "/adnetwork/impression", {"Content-Type: application/json"},
                         nlohmann::json{{"adUnitId", "unit_a"}}.dump());
    ASSERT_EQ(r.Code(), 6000) << r.body;
    served.push_back(r.Records()["ecpm"]);
  }
  EXPECT_EQ(served, (std::vector<std::string>{"12.5", "30", "0.75", "12.5"}));
}

TEST(AdNetworkScriptSettings, AnEcpmThatIsNoPlainDecimalIsRefused) {
  std::ifstream in(std::string(RP_SERVICES_SOURCE_DATA_DIR) + "/services/settings.json");
  const nlohmann::json shipped = nlohmann::json::parse(in);
  auto parse = [&](const nlohmann::json& sequence, std::string& error) {
    nlohmann::json doc = shipped;
    doc["adNetwork"]["ecpmSequence"] = sequence;
    return services::ServicesSettings::Parse(doc.dump(), error);
  };
  // "2000000" is made of plain digits, so there it is the size that is refused and not the form.
  for (const char* bad : {R"(["-3"])", R"(["1e3"])", R"([""])", R"([true])", R"(["2000000"])"}) {
    SCOPED_TRACE(bad);
    std::string error;
    EXPECT_FALSE(parse(nlohmann::json::parse(bad), error));
    EXPECT_NE(error.find("ecpmSequence"), std::string::npos) << error;
  }
  std::string error;
  auto ok = parse(nlohmann::json::parse(R"(["9", 15.5])"), error);
  ASSERT_TRUE(ok) << error;
  EXPECT_EQ(ok->adEcpmSequence, (std::vector<std::string>{"9", "15.5"}));
}

}  // namespace
}  // namespace servicestest
