// One AB test as the remote configuration defines it, and the operations that assign the player
// a group from the customer id and keep it in the legacy user record.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "game/player/ABKeys.h"
#include "game/player/ABNums.h"
#include "game/util/JsonFields.h"

class UserData;

class ABData {
 public:
  // 0: the test is off.
  int32_t open = 0;
  // Comma-separated version names and channel names that take part; empty: all.
  std::string ver;
  std::string channel;
  // Comma-separated weights of the groups a, b, c ...; empty: no group.
  std::string arg;
  // Start and end of the test as date-time text; empty: unbounded on that side.
  std::string stime;
  std::string etime;
  // 1: only installations whose record was made while the test was configured.
  int32_t newuser = 0;
  // "<version>_<group>": forces that group on that exact app version.
  std::string ver_ab;

  template <class Self, class F>
  static void Fields(Self& self, F&& field) {
    field("open", self.open);
    field("ver", self.ver);
    field("channel", self.channel);
    field("arg", self.arg);
    field("stime", self.stime);
    field("etime", self.etime);
    field("newuser", self.newuser);
    field("ver_ab", self.ver_ab);
  }

  // Prefix of the analytics user property of a test ("ab_buff").
  static const std::string prefix;

  // The stored group of the test, -1 when none is stored.
  static int32_t getAB(ABKeys key);
  // Stores the group (added or replaced) and marks the record for saving.
  static void setAB(ABKeys key, int32_t value);
  // Whether the configured test takes this player on this app version now.
  static bool isOpen(ABKeys key, const std::string& appVer);
  // Computes the group; when it differs from the stored one, stores and reports it.
  static void init(ABKeys key, const std::string& appVer);

  // A new record: lists the configured new-user tests this installation may join.
  static void AddNewUserTests(UserData& user);

  // Where the distribution channel comes from: the ad logic's lookup (CVemora.GetChannelName),
  // which the ad controller lends to this floor while it exists.
  class ChannelSource {
   public:
    virtual ~ChannelSource() = default;
    virtual std::string GetChannelName() = 0;
  };
  static inline ChannelSource* channelSource = nullptr;
  // The distribution channel the channel lists are compared with (and analytics and the
  // configuration report): the ad logic's answer; "" while there is no ad logic.
  static std::string GetChannelName();

 private:
  static const ABData* Find(ABKeys key);
  static int32_t GroupOf(ABKeys key, const ABData& test, const std::string& appVer);
};
