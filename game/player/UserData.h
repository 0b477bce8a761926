// The legacy user record, the device's own record: customer id, sign-in token and signing key,
// one-time flags and AB groups, audio switches and login-day counters. Table type "userdata".
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/player/OnlyOnceKey.h"
#include "game/player/tbl_db.h"

class UserData : public tbl_db {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static UserData* inst;
  static constexpr const char* kType = "userdata";

  // A record with the initial values; regtime and logindate are the server date now.
  UserData();

  // 0: no account on this device; 1: an account whose server id has not arrived; else the id.
  Stored<int64_t> cid{this, 0};
  Stored<std::string> authorizationToken{this, ""};
  // Request-signing key, Base64 text.
  Stored<std::string> tttk{this, ""};
  Stored<std::string> adID{this, ""};
  Stored<std::string> userOpenID{this, ""};
  Stored<int32_t> musicState{this, 1};
  Stored<int32_t> soundState{this, 1};
  Stored<std::vector<OnlyOnceKey>> OnlyOnceData{this, {}};
  // AB test name -> group.
  Stored<std::map<std::string, int32_t>> ABTestData{this, {}};
  // Names of the new-user tests this installation may join.
  Stored<std::vector<std::string>> ABTestNewUserData{this, {}};
  Stored<DateTime> regtime;
  Stored<DateTime> logindate;
  Stored<int32_t> app_release_no{this, 0};
  // Day number of the last start.
  Stored<int32_t> lastDay{this, 0};
  Stored<int32_t> logindaycount{this, 1};
  Stored<int32_t> logindaylink{this, 1};
  Stored<std::string> adsid{this, ""};
  Stored<int32_t> isDyInstall{this, 0};
  Stored<int32_t> setupMusic{this, 1};
  Stored<int32_t> setupSound{this, 0};
  Stored<std::string> userNetworkChannel{this, ""};

  // Where the record reports the player's return on the second login day: the ad logic's
  // second-day retention (CVemora.Day2Retention), which the ad controller lends to this floor
  // while it exists.
  class Retention {
   public:
    virtual ~Retention() = default;
    virtual void Day2Retention(int32_t days) = 0;
  };
  static inline Retention* retention = nullptr;

  // Set while the record was made on this device in this run and the new player has not
  // been reported yet (not stored).
  bool isnew = false;

  // A record made on this device for the first time: today's day, the version code and the
  // new-user AB tests; marked for saving.
  void newUserData();
  // Every start: mark, assign the AB groups, count the day.
  void updateData();
  // The login-day counters against today's server date; the second login day is reported as
  // the second-day retention.
  void checkPassDay();
  // Assigns the group of every configured AB test (nothing while cid is 0 or 1).
  void SetABTest();

  nlohmann::ordered_json ToJson() const override;
  // Reads the members the JSON text holds over this record; members it lacks keep their
  // values. False, with a message that names no value, when the text is not such a record.
  bool FromString(const std::string& text, std::string* error);

 private:
  template <class Self, class F>
  static void EachMember(Self& self, F&& f);
};
