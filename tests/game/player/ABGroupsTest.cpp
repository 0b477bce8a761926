/*
 * Exercises the player's one-time flags and the assignment of AB test groups. Most tests load a
 * player record, replace the configured tests, give the player an id and stored groups, and run
 * the assignment; they then compare the stored group, the user properties reported and the flag
 * that asks for a save. The order matters for new-user tests, where the configuration has to be in
 * place before the record is created.
 */
#include <gtest/gtest.h>

#include <optional>

#include "PlayerFixture.h"
#include "game/player/ABData.h"
#include "game/player/OnlyOnce.h"

namespace {

using player_test::PlayerFixture;
using player_test::Shanghai;

class ABGroupsTest : public PlayerFixture {
 protected:
  // Replaces the configuration's AB tests with this document's.
  void Configure(const std::string& abTests) {
    // Emptied first so that no test from an earlier Configure call, such as the previous case of a
    // loop, can remain.
    config_.ABTest.clear();
    config_.FromJson(nlohmann::json::parse(R"({"ABTest":)" + abTests + "}"));
  }
  // Runs the assignment for a player with this customer id and these stored groups.
  void Assign(int64_t cid, std::map<std::string, int32_t> stored = {}) {
    User().cid = cid;
    User().ABTestData = std::move(stored);
    // Cleared after the player is set up and right before the assignment, so that reports and the
    // save flag can only come from the assignment itself.
    world_->ClearRecords();
    User().needsave = false;
    User().SetABTest();
  }
  // An empty result means there is no entry at all, which the tests keep apart from a stored -1.
  std::optional<int32_t> Stored(const std::string& name) {
    const auto& groups = User().ABTestData.get();
    auto it = groups.find(name);
    if (it == groups.end()) return std::nullopt;
    return it->second;
  }
};

TEST_F(ABGroupsTest, OneTimeFlagsAreSetOnceAndSavedAsNumbers) {
  EXPECT_FALSE(OnlyOnce::get(OnlyOnceKey::firstReach));  // no record yet
  // There is no record to hold the flag yet, so this call leaves no trace and the flag still reads
  // false after loading.
  OnlyOnce::set(OnlyOnceKey::firstReach);
  Load();
  EXPECT_FALSE(OnlyOnce::get(OnlyOnceKey::firstReach));

  User().needsave = false;
  OnlyOnce::set(OnlyOnceKey::firstReach);
  EXPECT_TRUE(OnlyOnce::get(OnlyOnceKey::firstReach));
  EXPECT_TRUE(User().needsave);
  User().needsave = false;
  // Setting a flag again must neither ask for another save nor add a second entry to the list.
  OnlyOnce::set(OnlyOnceKey::firstReach);
  EXPECT_FALSE(User().needsave);
  OnlyOnce::set(OnlyOnceKey::firstStartApp);
  EXPECT_FALSE(OnlyOnce::get(OnlyOnceKey::logTimeX));
  EXPECT_EQ(User().OnlyOnceData,
            (std::vector<OnlyOnceKey>{OnlyOnceKey::firstReach, OnlyOnceKey::firstStartApp}));

  game_->OnApplicationFocus(false);
  // Losing focus writes the record. The flags appear in the order they were set, firstReach as 9
  // and firstStartApp as 2.
  EXPECT_EQ(ReadRecord()["OnlyOnceData"], nlohmann::json::parse("[9,2]"));
}

TEST_F(ABGroupsTest, NoGroupIsAssignedWithoutARealCustomerId) {
  Load();
  Configure(R"({"buff":{"open":1,"arg":"10"},"kestrel":{"open":0}})");
  // Both 0 and 1 count as no real id. Even the closed test must leave no entry, so the whole
  // assignment is skipped.
  for (int64_t cid : {0, 1}) {
    SCOPED_TRACE(cid);
    Assign(cid);
    EXPECT_TRUE(User().ABTestData->empty());
    EXPECT_TRUE(UserProperties().empty());
    EXPECT_FALSE(User().needsave);
  }
}

TEST_F(ABGroupsTest, BucketsAndWeightsPickTheGroup) {
  Load();
  // b = (last digit of cid + sum of the name's code units) mod 10; "buff" sums to 419,
  // "kestrel" to 762.
  struct Case {
    const char* key;
    int64_t cid;
    const char* arg;
    std::optional<int32_t> before;
    int32_t group;
    const char* reported;  // null: nothing reported
  };
  // The weights cut the buckets 0 to 9 into consecutive ranges, one per group. With "5,5" buckets
  // 0 to 4 are group 0 and 5 to 9 group 1; for cid 18, 8 + 419 = 427 gives bucket 7 and so group
  // 1. "3,3" covers only 0 to 5, so bucket 6 gets no group.
  const Case cases[] = {
      {"buff", 18, "5,5", {}, 1, "b"},                  // b = 7
      {"kestrel", 25, "5,5", {}, 1, "b"},               // b = 7
      {"buff", 21, "3,3", {}, 0, "a"},                  // b = 0
      {"buff", 16, "3,3", {}, 1, "b"},                  // b = 5
      {"buff", 1017, "3,3", {}, -1, nullptr},           // b = 6: beyond the weights, as stored
      {"buff", 20, "3,3", 0, -1, "noset"},              // b = 9: leaves group a
      {"buff", 19, "1,1,1,1,1,1,1,1,1,1", {}, 8, "8"},  // b = 8: beyond g, by number
      {"buff", 18, "x,5,5", {}, 2, "c"},                // a weight that is no number counts 0
      {"buff", 18, "7,0,3", {}, 2, "c"},                // empty ranges are skipped
      {"buff", 18, "", 1, -1, "noset"},                 // no weights: no group
      {"buff", 18, "5,5", 1, 1, nullptr},               // unchanged: not reported again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.key << " cid " << c.cid << " arg " << c.arg);
    Configure(nlohmann::json{{c.key, {{"open", 1}, {"arg", c.arg}}}}.dump());
    std::map<std::string, int32_t> stored;
    if (c.before) stored[c.key] = *c.before;
    Assign(c.cid, stored);
    const auto key = *ABKeysFromName(c.key);
    // Reads -1 both for a stored -1 and for no entry, which is why the stored value is checked
    // separately.
    EXPECT_EQ(ABData::getAB(key), c.group);
    if (c.reported) {
      EXPECT_EQ(Stored(c.key), c.group);
      ASSERT_EQ(UserProperties().size(), 1u);
      EXPECT_EQ(UserProperties()[0].first, std::string("ab_") + c.key);
      EXPECT_EQ(UserProperties()[0].second, c.reported);
      EXPECT_TRUE(User().needsave);
    } else {
      // When nothing is reported the stored entry must be exactly as before, including its
      // absence.
      EXPECT_EQ(Stored(c.key), c.before);
      EXPECT_TRUE(UserProperties().empty());
    }
  }
}

TEST_F(ABGroupsTest, AVersionGroupPairForcesTheGroupOnThatVersion) {
  Load();
  struct Case {
    const char* ver_ab;
    const char* arg;
    int32_t group;
  };
  // The build's version name is 1.0.4; cid 18 puts "buff" in bucket 7, which "5,5" makes b.
  const Case cases[] = {
      {"1.0.4_C", "5,5", 2},      {"1.0.4_c", "5,5", 2}, {"1.0.4_C", "", 2},
      {"1.0.4_NoSet", "5,5", -1}, {"1.0.3_C", "5,5", 1}, {"1.0.4_Z", "5,5", 1},
      {"1.0.4_C_x", "5,5", 1},    {"1.0.4", "5,5", 1},   {"_C", "5,5", 1},
  };
  // A pair counts only as this version, one underscore and a known group name in either letter
  // case, and it then wins even over empty weights. Every other form falls back to the weights,
  // which give group 1. The stored 5 matches no expected result, so a group left untouched would
  // show.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver_ab);
    Configure(nlohmann::json{{"buff", {{"open", 1}, {"arg", c.arg}, {"ver_ab", c.ver_ab}}}}.dump());
    Assign(18, {{"buff", 5}});
    EXPECT_EQ(ABData::getAB(ABKeys::buff), c.group);
  }
}

TEST_F(ABGroupsTest, ATestThatDoesNotTakeThePlayerStoresNosetSilently) {
  Load();
  // The configuration arrived 2026-12-23 09:30 (the loader's server time).
  struct Case {
    const char* name;
    nlohmann::json test;
    bool open;
  };
  // Both ends of the time window are inclusive: the case that starts and ends at 09:30:00 is open,
  // while an end one second earlier is closed.
  const Case cases[] = {
      {"switched off", {{"open", 0}}, false},
      {"open", {{"open", 1}}, true},
      {"not started", {{"open", 1}, {"stime", "2026-12-24 00:00:00"}}, false},
      {"ended", {{"open", 1}, {"etime", "2026-12-23 09:29:59"}}, false},
      {"inside the window",
       {{"open", 1}, {"stime", "2026-12-23 09:30:00"}, {"etime", "2026-12-23 09:30:00"}},
       true},
      {"ended, ISO form", {{"open", 1}, {"etime", "2026-12-01T00:00:00"}}, false},
      {"another version", {{"open", 1}, {"ver", "1.0.3,1.0.5"}}, false},
      {"listed version", {{"open", 1}, {"ver", "1.0.3,1.0.4"}}, true},
      {"another channel", {{"open", 1}, {"channel", "huawei,oppo"}}, false},
      {"listed channel", {{"open", 1}, {"channel", "huawei,official"}}, true},
      {"new-user test not joined", {{"open", 1}, {"newuser", 1}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nlohmann::json test = c.test;
    test["arg"] = "10";  // everyone in group a when open
    Configure(nlohmann::json{{"buff", test}}.dump());
    // Starts from group 3, so a closed test has to overwrite it with -1 and an open one with 0.
    // Only the open one reports a property.
    Assign(18, {{"buff", 3}});
    EXPECT_EQ(ABData::isOpen(ABKeys::buff, "1.0.4"), c.open);
    EXPECT_EQ(Stored("buff"), c.open ? 0 : -1);
    if (c.open) {
      EXPECT_EQ(UserProperties().size(), 1u);
    } else {
      EXPECT_TRUE(UserProperties().empty());
    }
  }
}

TEST_F(ABGroupsTest, EntriesWithoutAKnownKeyNameAreIgnored) {
  Load();
  // "Buff" differs in letter case and "1" is a number in text form; neither is accepted as a key
  // name.
  Configure(R"({"Buff":{"open":1,"arg":"10"},"1":{"open":1,"arg":"10"},)"
            R"("unknown":{"open":1,"arg":"10"},"kestrel":{"open":1,"arg":"10"}})");
  Assign(18);
  EXPECT_EQ(User().ABTestData, (std::map<std::string, int32_t>{{"kestrel", 0}}));
  ASSERT_EQ(UserProperties().size(), 1u);
  EXPECT_EQ(UserProperties()[0].first, "ab_kestrel");
}

TEST_F(ABGroupsTest, ANewUserTestAddedLaterNeverOpensForThisInstallation) {
  Configure(R"({"buff":{"open":1,"newuser":1,"arg":"10"},"Buff":{"open":1,"newuser":1}})");
  Load();  // a new record, made while "buff" is configured
  // The names of the new-user tests are noted when the record is created, and only those with a
  // known key.
  EXPECT_EQ(User().ABTestNewUserData, (std::vector<std::string>{"buff"}));
  User().cid = 18;
  User().SetABTest();
  EXPECT_EQ(Stored("buff"), 0);
  // Writes the record, so that the next start loads this player and does not create a new one.
  game_->OnApplicationFocus(false);

  StartApp(Shanghai(2026, 12, 24, 9, 0, 0));
  Configure(R"({"buff":{"open":1,"newuser":1,"arg":"10"},)"
            R"("kestrel":{"open":1,"newuser":1,"arg":"10"}})");
  Load();  // the assignment runs as the record is loaded
  EXPECT_EQ(User().ABTestNewUserData, (std::vector<std::string>{"buff"}));
  EXPECT_EQ(Stored("buff"), 0);
  // The record already existed when "kestrel" was added, so the player is not taken in and nothing
  // is reported. "buff" keeps its group and is not reported again.
  EXPECT_EQ(Stored("kestrel"), -1);
  EXPECT_TRUE(Reported("ab_kestrel").empty());
  EXPECT_TRUE(Reported("ab_buff").empty());
}

TEST_F(ABGroupsTest, AChangedConfigurationMovesThePlayerAndReportsOnce) {
  Load();
  Configure(R"({"buff":{"open":1,"arg":"5,5"}})");
  Assign(18);
  EXPECT_EQ(Reported("ab_buff"), (std::vector<nlohmann::json>{"b"}));
  User().SetABTest();
  EXPECT_EQ(Reported("ab_buff"), (std::vector<nlohmann::json>{"b"}));
  // Bucket 7 now falls within the first 8 buckets, so the player moves from b to a. The second
  // call finds the group unchanged and adds no report.
  Configure(R"({"buff":{"open":1,"arg":"8,2"}})");
  User().SetABTest();
  User().SetABTest();
  EXPECT_EQ(Reported("ab_buff"), (std::vector<nlohmann::json>{"b", "a"}));
  EXPECT_EQ(Stored("buff"), 0);
}

}  // namespace
