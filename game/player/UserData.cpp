/*
 * Turns the user record into JSON and back, and brings it up to date at start-up. EachMember holds
 * the one list of names and members; ToJson and FromString walk it, and overload resolution picks
 * the Encode or Decode for each member's type. DB calls newUserData only for a record it could not
 * load, and then updateData for every record, which settles the AB groups before it counts the
 * login day.
 */
#include "game/player/UserData.h"

#include <limits>

#include "game/ads/CommonUtils.h"
#include "game/analytics/CAnalytics.h"
#include "game/config/configJson.h"
#include "game/player/ABData.h"
#include "game/player/ABKeys.h"
#include "game/player/DB.h"
#include "game/util/Fun.h"

UserData* UserData::inst = nullptr;

UserData::UserData() : regtime(this, Fun::GetServerDate()), logindate(this, Fun::GetServerDate()) {}

namespace {

int32_t Today() {
  return static_cast<int32_t>(Fun::TimeCycle(Fun::GetServerDate(), 86400));
}

// Members as the file writes them.
nlohmann::ordered_json Encode(int64_t v) {
  return v;
}
nlohmann::ordered_json Encode(int32_t v) {
  return v;
}
nlohmann::ordered_json Encode(const std::string& v) {
  return v;
}
nlohmann::ordered_json Encode(const UserData::DateTime& v) {
  return DB::DateTimeToText(v);
}
nlohmann::ordered_json Encode(const std::vector<OnlyOnceKey>& v) {
  auto out = nlohmann::ordered_json::array();
  for (OnlyOnceKey k : v) out.push_back(static_cast<int32_t>(k));
  return out;
}
nlohmann::ordered_json Encode(const std::map<std::string, int32_t>& v) {
  auto out = nlohmann::ordered_json::object();
  for (const auto& [name, group] : v) out[name] = group;
  return out;
}
nlohmann::ordered_json Encode(const std::vector<std::string>& v) {
  auto out = nlohmann::ordered_json::array();
  for (const auto& s : v) out.push_back(s);
  return out;
}

// Members as read back; false when the JSON value does not have the member's type.
bool Decode(const nlohmann::json& j, int64_t& out) {
  // The parser stores non-negative integers as unsigned, so this branch comes first and refuses
  // values above the int64_t maximum, which would otherwise turn negative. Fractions such as 1.5
  // fail the integer test below.
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      return false;
    }
    out = static_cast<int64_t>(j.get<uint64_t>());
    return true;
  }
  if (!j.is_number_integer()) return false;
  out = j.get<int64_t>();
  return true;
}
bool Decode(const nlohmann::json& j, int32_t& out) {
  int64_t wide = 0;
  // Reading through 64 bits lets an oversized number such as 3000000000 be refused instead of
  // wrapping.
  if (!Decode(j, wide) || wide < std::numeric_limits<int32_t>::min() ||
      wide > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  out = static_cast<int32_t>(wide);
  return true;
}
bool Decode(const nlohmann::json& j, std::string& out) {
  if (!j.is_string()) return false;
  out = j.get<std::string>();
  return true;
}
bool Decode(const nlohmann::json& j, UserData::DateTime& out) {
  return j.is_string() && DB::TextToDateTime(j.get<std::string>(), out);
}
bool Decode(const nlohmann::json& j, std::vector<OnlyOnceKey>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const auto& e : j) {
    int32_t v = 0;
    if (!Decode(e, v)) return false;
    // The number is not compared with the known keys, so an unknown one is kept and written back
    // at the next save.
    out.push_back(static_cast<OnlyOnceKey>(v));
  }
  return true;
}
bool Decode(const nlohmann::json& j, std::map<std::string, int32_t>& out) {
  if (!j.is_object()) return false;
  out.clear();
  for (const auto& [name, value] : j.items()) {
    int32_t v = 0;
    if (!Decode(value, v)) return false;
    out[name] = v;
  }
  return true;
}
bool Decode(const nlohmann::json& j, std::vector<std::string>& out) {
  if (!j.is_array()) return false;
  out.clear();
  for (const auto& e : j) {
    std::string s;
    if (!Decode(e, s)) return false;
    out.push_back(std::move(s));
  }
  return true;
}

}  // namespace

// The strings are the names in the saved file: after renaming one, the old value is no longer
// found and the member keeps its default. A new member needs one line here, plus Encode and Decode
// overloads if its type is new.
template <class Self, class F>
void UserData::EachMember(Self& self, F&& f) {
  f("cid", self.cid);
  f("authorizationToken", self.authorizationToken);
  f("tttk", self.tttk);
  f("adID", self.adID);
  f("userOpenID", self.userOpenID);
  f("musicState", self.musicState);
  f("soundState", self.soundState);
  f("OnlyOnceData", self.OnlyOnceData);
  f("ABTestData", self.ABTestData);
  f("ABTestNewUserData", self.ABTestNewUserData);
  f("regtime", self.regtime);
  f("logindate", self.logindate);
  f("app_release_no", self.app_release_no);
  f("lastDay", self.lastDay);
  f("logindaycount", self.logindaycount);
  f("logindaylink", self.logindaylink);
  f("adsid", self.adsid);
  f("isDyInstall", self.isDyInstall);
  f("setupMusic", self.setupMusic);
  f("setupSound", self.setupSound);
  f("userNetworkChannel", self.userNetworkChannel);
}

nlohmann::ordered_json UserData::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  EachMember(*this,
             [&](const char* name, const auto& member) { out[name] = Encode(member.get()); });
  return out;
}

// A member absent from the text keeps its current value, so records lacking newer members still
// load. On a type error the members before the bad one are already loaded, so the caller must
// discard the object, as DB does.
bool UserData::FromString(const std::string& text, std::string* error) {
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    // The library's own message quotes the text it stopped at, which may be part of a secret.
    if (error)
      *error = "parse error " + std::to_string(e.id) + " at byte " + std::to_string(e.byte);
    return false;
  }
  if (!j.is_object()) {
    if (error) *error = std::string("the record is a JSON ") + j.type_name() + ", not an object";
    return false;
  }
  std::string bad;
  EachMember(*this, [&](const char* name, auto& member) {
    // EachMember cannot be stopped halfway, so after the first failure the remaining calls return
    // at once and the error names the first bad member.
    if (!bad.empty()) return;
    auto it = j.find(name);
    if (it == j.end()) return;
    // Decoding goes into a temporary, so a list that fails halfway never reaches the member.
    std::decay_t<decltype(member.get())> value{};
    if (!Decode(*it, value)) {
      bad =
          std::string("member ") + name + " does not hold its type (found " + it->type_name() + ")";
      return;
    }
    member.Load(std::move(value));
  });
  if (!bad.empty()) {
    if (error) *error = bad;
    return false;
  }
  return true;
}

void UserData::newUserData() {
  // With lastDay set to today, the updateData that follows on the same day finds no day change and
  // counts nothing.
  lastDay = Today();
  app_release_no = ORBSDK::CommonUtils::GetVerCode();
  // Must run before SetABTest, because isOpen turns away a new-user test that is not listed in the
  // record.
  ABData::AddNewUserTests(*this);
  needsave = true;
}

void UserData::updateData() {
  needsave = true;
  SetABTest();
  checkPassDay();
}

void UserData::checkPassDay() {
  const int32_t d = Today();
  // Also covers a date that moved backwards: nothing is counted until it passes lastDay again.
  if (lastDay >= d) return;
  // The streak grows only from one day to the next. With lastDay 100 and a streak of 4, day 101
  // makes it 5, while day 103 resets it to 0; logindaycount rises by one in both cases.
  logindaylink = (d - lastDay == 1) ? logindaylink + 1 : 0;
  lastDay = d;
  logindaycount += 1;
  if (CAnalytics::inst) CAnalytics::inst->OnLoadingDays();
  if (logindaycount == 2 && retention) retention->Day2Retention(1);
}

void UserData::SetABTest() {
  // The group depends on the last digit of cid, so nothing is assigned or cleared for these two
  // values; DB treats 0 as a device without an account.
  if (cid == 0 || cid == 1) return;
  const configJson* config = configJson::inst;
  if (!config) return;
  const std::string appVer = ORBSDK::CommonUtils::GetVerName();
  for (const auto& [name, test] : config->ABTest) {
    auto key = ABKeysFromName(name);
    if (!key) continue;
    if (ABData::isOpen(*key, appVer)) {
      ABData::init(*key, appVer);
    } else {
      // Overwrites the group of a test that closed or no longer takes this player, so getAB stops
      // returning it. Going through setAB rather than init means analytics is not told.
      ABData::setAB(*key, static_cast<int32_t>(ABNums::noset));
    }
  }
}
