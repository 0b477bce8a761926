/*
 * Assigns the player to a group of a configured AB test and keeps the result in the user record.
 * Definitions come from configJson::inst and stored groups from UserData::inst, both looked up by
 * the key's name, and either pointer may be null. isOpen decides whether a test applies; init does
 * not ask it, so the caller checks first. init then computes the group through GroupOf and stores
 * and reports it only when it changed.
 */
#include "game/player/ABData.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <vector>

#include "engine/App.h"
#include "game/analytics/CAnalytics.h"
#include "game/config/XMLRoot.h"
#include "game/config/configJson.h"
#include "game/player/UserData.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

const std::string ABData::prefix = "ab_";

namespace {

// Keeps empty parts and trims nothing: "a,,b" gives three parts, "a, b" gives "a" and " b", and an
// empty text gives one empty part.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> parts;
  size_t begin = 0;
  while (true) {
    size_t at = text.find(sep, begin);
    parts.push_back(text.substr(begin, at == std::string::npos ? std::string::npos : at - begin));
    if (at == std::string::npos) break;
    begin = at + 1;
  }
  return parts;
}

bool Listed(const std::string& list, const std::string& name) {
  const auto names = Split(list, ',');
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const ABData* ABData::Find(ABKeys key) {
  const configJson* config = configJson::inst;
  if (!config) return nullptr;
  auto it = config->ABTest.find(ABKeysName(key));
  return it == config->ABTest.end() ? nullptr : &it->second;
}

int32_t ABData::getAB(ABKeys key) {
  if (!UserData::inst) return static_cast<int32_t>(ABNums::noset);
  const auto& groups = UserData::inst->ABTestData.get();
  auto it = groups.find(ABKeysName(key));
  return it == groups.end() ? static_cast<int32_t>(ABNums::noset) : it->second;
}

void ABData::setAB(ABKeys key, int32_t value) {
  if (!UserData::inst) return;
  UserData::inst->ABTestData.Edit()[ABKeysName(key)] = value;
}

bool ABData::isOpen(ABKeys key, const std::string& appVer) {
  const ABData* test = Find(key);
  if (!test || test->open == 0) return false;
  if (test->newuser == 1) {
    if (!UserData::inst) return false;
    const auto& joinable = UserData::inst->ABTestNewUserData.get();
    if (std::find(joinable.begin(), joinable.end(), ABKeysName(key)) == joinable.end()) {
      return false;
    }
  }
  // An empty appVer passes the version list, but an empty channel name fails a channel list that
  // has no empty entry.
  if (!test->ver.empty() && !appVer.empty() && !Listed(test->ver, appVer)) return false;
  if (!test->channel.empty() && !Listed(test->channel, GetChannelName())) return false;
  if (test->stime.empty() && test->etime.empty()) return true;

  using Clock = std::chrono::system_clock;
  // The server time the configuration arrived with; unreadable bounds read as the server date.
  const Clock::time_point t = XMLRoot::inst ? XMLRoot::inst->serverTime : Fun::GetServerDate();
  // A missing bound becomes the earliest or latest time point, so that side excludes nobody; both
  // bounds are inclusive.
  const Clock::time_point start =
      test->stime.empty() ? Clock::time_point::min() : CFunc::ObjToDateTime(test->stime);
  const Clock::time_point end =
      test->etime.empty() ? Clock::time_point::max() : CFunc::ObjToDateTime(test->etime);
  return start <= t && t <= end;
}

int32_t ABData::GroupOf(ABKeys key, const ABData& test, const std::string& appVer) {
  if (!test.ver_ab.empty()) {
    const auto parts = Split(test.ver_ab, '_');
    // The version must match exactly, and one that itself contains "_" splits into more parts and
    // forces nothing. The group's case is ignored: "1.4_B" puts version 1.4 in group b whatever
    // the weights say.
    if (parts.size() == 2 && parts[0] == appVer) {
      std::string name = parts[1];
      std::transform(name.begin(), name.end(), name.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      if (auto forced = ABNumsFromName(name)) return static_cast<int32_t>(*forced);
    }
  }
  const int64_t cid = UserData::inst ? UserData::inst->cid.get() : 0;
  const int32_t d = CFunc::Get_EndNumber(std::to_string(cid), 1);
  // The key names are ASCII: each byte is one UTF-16 code unit.
  int32_t s = 0;
  for (unsigned char c : ABKeysName(key)) s += c;
  const int64_t b = (d + s) % 10;

  if (test.arg.empty()) return static_cast<int32_t>(ABNums::noset);
  int64_t sum = 0;
  int32_t index = 0;
  // Each weight claims that many of the slots 0 to 9. For buff, s = 98 + 117 + 102 + 102 = 419;
  // with d = 7, b = 426 % 10 = 6. Weights "5,5" give slots 0 to 4 to index 0 and 5 to 9 to index
  // 1, so the result is group b. With "3,3" slot 6 is unclaimed and the player gets noset.
  for (const auto& weight : Split(test.arg, ',')) {
    const int64_t next = sum + CFunc::ObjToInt32(weight);
    if (sum <= b && b < next) return index;
    sum = next;
    ++index;
  }
  return static_cast<int32_t>(ABNums::noset);
}

void ABData::init(ABKeys key, const std::string& appVer) {
  const ABData* test = Find(key);
  if (!test) return;
  const int32_t g = GroupOf(key, *test, appVer);
  if (g == getAB(key)) return;
  setAB(key, g);
  if (CAnalytics::inst)
    CAnalytics::inst->WriteSingleAttrib(prefix + ABKeysName(key), ABNumsName(g));
}

void ABData::AddNewUserTests(UserData& user) {
  const configJson* config = configJson::inst;
  if (!config) return;
  for (const auto& [name, test] : config->ABTest) {
    if (!ABKeysFromName(name) || test.newuser != 1) continue;
    const auto& listed = user.ABTestNewUserData.get();
    if (std::find(listed.begin(), listed.end(), name) != listed.end()) continue;
    user.ABTestNewUserData.Edit().push_back(name);
  }
}

std::string ABData::GetChannelName() {
  return channelSource ? channelSource->GetChannelName() : std::string();
}
