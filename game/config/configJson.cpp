#include "game/config/configJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

#include "engine/App.h"

configJson* configJson::inst = nullptr;
std::string configJson::lan_sys = "configJson";
int32_t configJson::gAutoSaveTime = 1;
std::string configJson::update = "updateJson";

void configJson::Use(configJson* record) {
  inst = record;
  if (auto* app = engine::App::Current()) app->ClearOnTeardown(inst);
}

void configJson::ResetClassValues() {
  lan_sys = "configJson";
  gAutoSaveTime = 1;
  update = "updateJson";
}

namespace {

using ojson = nlohmann::ordered_json;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// A decimal number written as text ("12", " -3.5 ", "1e3"); false for anything else.
bool TextToDouble(std::string_view text, double& out) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

std::string Found(const ojson& j) {
  return std::string(" (found ") + j.type_name() + ")";
}

// Lenient readers of one member: false and *why when the value cannot stand for the type.
bool Read(const ojson& j, int32_t& out, std::string& why) {
  double d = 0;
  if (j.is_boolean()) {
    out = j.get<bool>() ? 1 : 0;
    return true;
  }
  if (j.is_number_unsigned()) {
    if (j.get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
      why = "a whole number out of range";
      return false;
    }
    out = static_cast<int32_t>(j.get<uint64_t>());
    return true;
  }
  if (j.is_number_integer()) {
    const int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      why = "a whole number out of range";
      return false;
    }
    out = static_cast<int32_t>(v);
    return true;
  }
  if (j.is_number_float()) {
    d = j.get<double>();
  } else if (j.is_string()) {
    if (!TextToDouble(j.get<std::string>(), d)) {
      why = "expected a whole number, found text that is no number";
      return false;
    }
  } else {
    why = "expected a whole number" + Found(j);
    return false;
  }
  if (std::trunc(d) != d) {
    why = "expected a whole number, found a fraction";
    return false;
  }
  if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
    why = "a whole number out of range";
    return false;
  }
  out = static_cast<int32_t>(d);
  return true;
}

bool Read(const ojson& j, double& out, std::string& why) {
  if (j.is_number()) {
    out = j.get<double>();
    return true;
  }
  if (j.is_string() && TextToDouble(j.get<std::string>(), out)) return true;
  why = j.is_string() ? "expected a number, found text that is no number"
                      : "expected a number" + Found(j);
  return false;
}

bool Read(const ojson& j, float& out, std::string& why) {
  double d = 0;
  if (!Read(j, d, why)) return false;
  if (std::fabs(d) > std::numeric_limits<float>::max()) {
    why = "a number out of range";
    return false;
  }
  out = static_cast<float>(d);
  return true;
}

bool Read(const ojson& j, bool& out, std::string& why) {
  if (j.is_boolean()) {
    out = j.get<bool>();
    return true;
  }
  if (j.is_number()) {
    out = j.get<double>() != 0;
    return true;
  }
  if (j.is_string()) {
    std::string t(Trim(j.get<std::string>()));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "1") {
      out = true;
      return true;
    }
    if (t == "false" || t == "0") {
      out = false;
      return true;
    }
    why = "expected true or false, found other text";
    return false;
  }
  why = "expected true or false" + Found(j);
  return false;
}

bool Read(const ojson& j, std::string& out, std::string& why) {
  if (j.is_string()) {
    out = j.get<std::string>();
    return true;
  }
  // A number or a switch where text is expected stands for its own text.
  if (j.is_number() || j.is_boolean()) {
    out = j.dump();
    return true;
  }
  why = "expected text" + Found(j);
  return false;
}

template <class T>
bool ReadList(const ojson& j, std::vector<T>& out, std::string& why) {
  if (!j.is_array()) {
    why = "expected a list" + Found(j);
    return false;
  }
  std::vector<T> items;
  items.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    T item{};
    if (!Read(j[i], item, why)) {
      why = "element " + std::to_string(i) + ": " + why;
      return false;
    }
    items.push_back(std::move(item));
  }
  out = std::move(items);
  return true;
}

bool Read(const ojson& j, std::vector<std::string>& out, std::string& why) {
  return ReadList(j, out, why);
}

bool Read(const ojson& j, std::vector<double>& out, std::string& why) {
  return ReadList(j, out, why);
}

// A text member of an object; missing or null keeps the value.
bool ReadField(const ojson& obj, const char* key, std::string& out, std::string& why) {
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if (Read(*it, out, why)) return true;
  why = std::string(key) + ": " + why;
  return false;
}

bool Read(const ojson& j, PkgList& out, std::string& why) {
  if (!j.is_object()) {
    why = "expected an object" + Found(j);
    return false;
  }
  PkgList list;
  if (auto it = j.find("pkgver"); it != j.end() && !it->is_null()) {
    if (!Read(*it, list.pkgver, why)) {
      why = "pkgver: " + why;
      return false;
    }
  }
  // Without entries the list is empty.
  if (auto it = j.find("pkgdatas"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) {
      why = "pkgdatas: expected a list" + Found(*it);
      return false;
    }
    for (size_t i = 0; i < it->size(); ++i) {
      const ojson& e = (*it)[i];
      PkgData d;
      const bool ok = e.is_object() && ReadField(e, "n", d.n, why) &&
                      ReadField(e, "dir", d.dir, why) && ReadField(e, "v", d.v, why) &&
                      ReadField(e, "file", d.file, why);
      if (!ok) {
        if (!e.is_object()) why = "expected an object" + Found(e);
        why = "pkgdatas element " + std::to_string(i) + ": " + why;
        return false;
      }
      list.pkgdatas.push_back(std::move(d));
    }
  }
  out = std::move(list);
  return true;
}

// Channel name -> object; the entries are read when the loader applies them.
bool Read(const ojson& j, ojson& out, std::string& why) {
  if (!j.is_object()) {
    why = "expected an object" + Found(j);
    return false;
  }
  for (const auto& [name, entry] : j.items()) {
    if (!entry.is_object()) {
      why = "entry \"" + name + "\": expected an object" + Found(entry);
      return false;
    }
  }
  out = j;
  return true;
}

bool Read(const ojson& j, nlohmann::ordered_map<std::string, ABData>& out, std::string& why) {
  if (!j.is_object()) {
    why = "expected an object" + Found(j);
    return false;
  }
  nlohmann::ordered_map<std::string, ABData> tests;
  for (const auto& [name, value] : j.items()) {
    if (!value.is_object()) {
      why = "test \"" + name + "\": expected an object" + Found(value);
      return false;
    }
    ABData test;
    from_json(nlohmann::json(value), test);
    tests[name] = test;
  }
  out = std::move(tests);
  return true;
}

// Members as the cached copy writes them.
ojson Encode(int32_t v) {
  return v;
}
ojson Encode(float v) {
  return static_cast<double>(v);
}
ojson Encode(bool v) {
  return v;
}
ojson Encode(const std::string& v) {
  return v;
}
ojson Encode(const std::vector<std::string>& v) {
  ojson out = ojson::array();
  for (const auto& s : v) out.push_back(s);
  return out;
}
ojson Encode(const std::vector<double>& v) {
  ojson out = ojson::array();
  for (double d : v) out.push_back(d);
  return out;
}
ojson Encode(const PkgList& v) {
  ojson list = ojson::array();
  for (const auto& d : v.pkgdatas)
    list.push_back({{"n", d.n}, {"dir", d.dir}, {"v", d.v}, {"file", d.file}});
  return {{"pkgver", v.pkgver}, {"pkgdatas", std::move(list)}};
}
ojson Encode(const ojson& v) {
  return v;
}
ojson Encode(const nlohmann::ordered_map<std::string, ABData>& v) {
  ojson tests = ojson::object();
  for (const auto& [name, t] : v) {
    tests[name] = {{"open", t.open},       {"ver", t.ver},      {"channel", t.channel},
                   {"arg", t.arg},         {"stime", t.stime},  {"etime", t.etime},
                   {"newuser", t.newuser}, {"ver_ab", t.ver_ab}};
  }
  return tests;
}

}  // namespace

template <class Self, class F>
void configJson::EachMember(Self& self, F&& f) {
  f("state", self.state);
  f("ver", self.ver);
  f("NetStatus", self.NetStatus);
  f("cdnUrl", self.cdnUrl);
  f("webUrl", self.webUrl);
  f("pkg", self.pkg);
  f("apk_channel", self.apk_channel);
  f("apkautoupdate", self.apkautoupdate);
  f("apkvercode", self.apkvercode);
  f("apkurl", self.apkurl);
  f("apkver", self.apkver);
  f("apkaddr", self.apkaddr);
  f("ad_version", self.ad_version);
  f("upgradeShop", self.upgradeShop);
  f("ABTest", self.ABTest);
  f("minEcpmRange", self.minEcpmRange);
  f("maxEcpmRange", self.maxEcpmRange);
  f("netEcpmRatio", self.netEcpmRatio);
  f("newUserPacketNum", self.newUserPacketNum);
  f("freeChannel", self.freeChannel);
  f("organicUsersEcpmImpairment", self.organicUsersEcpmImpairment);
  f("ecpmComparedValues", self.ecpmComparedValues);
  f("attributionCode", self.attributionCode);
  f("levelX", self.levelX);
  f("timeX", self.timeX);
  f("ltvXX", self.ltvXX);
  f("ltvYY", self.ltvYY);
  f("ecpmXX", self.ecpmXX);
  f("ecpmYY", self.ecpmYY);
  f("IpuEcpmTimes", self.IpuEcpmTimes);
  f("IpuM_EcpmN_TimesL", self.IpuM_EcpmN_TimesL);
  f("IpuA_EcpmB_Times", self.IpuA_EcpmB_Times);
  f("rewardEcpm_AB1", self.rewardEcpm_AB1);
  f("rewardEcpm_AB2", self.rewardEcpm_AB2);
  f("rewardEcpm_AB3", self.rewardEcpm_AB3);
  f("rewardEcpm_AB4", self.rewardEcpm_AB4);
  f("rewardEcpm_AB5", self.rewardEcpm_AB5);
  f("rewardEcpm_AB6", self.rewardEcpm_AB6);
  f("rewardEcpm_AB7", self.rewardEcpm_AB7);
  f("rewardEcpm_AB8", self.rewardEcpm_AB8);
  f("rewardEcpm_AB9", self.rewardEcpm_AB9);
  f("rewardEcpm_AB10", self.rewardEcpm_AB10);
  f("activationEcpm", self.activationEcpm);
  f("activationNeedTimes", self.activationNeedTimes);
  f("activationThinkEvents", self.activationThinkEvents);
  f("keyBehavoirRewardNum", self.keyBehavoirRewardNum);
  f("keyBehavoirEcpmvalues", self.keyBehavoirEcpmvalues);
  f("keyBehavoirNeedTimes", self.keyBehavoirNeedTimes);
  f("keyBehavoirThinkEvents", self.keyBehavoirThinkEvents);
  f("shouldCheckClick", self.shouldCheckClick);
  f("ecpmAboutClick_throughRate", self.ecpmAboutClick_throughRate);
  f("checkClickNum", self.checkClickNum);
  f("click_throughRate", self.click_throughRate);
  f("clickThinkEvents", self.clickThinkEvents);
  f("shouldCheckEcpm", self.shouldCheckEcpm);
  f("riskAboutEcpm", self.riskAboutEcpm);
  f("continuousNum", self.continuousNum);
  f("ecpmThinkEvents", self.ecpmThinkEvents);
  f("shouldCheckUser", self.shouldCheckUser);
  f("saveTime", self.saveTime);
  f("ad_cd", self.ad_cd);
  f("tj_default", self.tj_default);
  f("nSoftbootsec", self.nSoftbootsec);
  f("showRewardTime", self.showRewardTime);
  f("showInsertTime", self.showInsertTime);
  f("ttUpdateHour", self.ttUpdateHour);
  f("svgshow", self.svgshow);
  f("startShowPacketLevel", self.startShowPacketLevel);
  f("showWithdrawChanceLevelX", self.showWithdrawChanceLevelX);
  f("showPacketmultipleLevel", self.showPacketmultipleLevel);
  f("IpuC_EcpmD_Times", self.IpuC_EcpmD_Times);
  f("channelList", self.channelList);
}

bool configJson::FromJson(const nlohmann::ordered_json& doc, std::string* error) {
  if (!doc.is_object()) {
    if (error)
      *error = std::string("the document is not an object (found ") + doc.type_name() + ")";
    return false;
  }
  bool ok = true;
  EachMember(*this, [&](const char* key, auto& member) {
    if (!ok) return;
    auto it = doc.find(key);
    if (it == doc.end() || it->is_null()) return;
    std::string why;
    if (!Read(*it, member, why)) {
      ok = false;
      if (error) *error = std::string(key) + ": " + why;
    }
  });
  return ok;
}

bool configJson::FromJson(const nlohmann::json& doc, std::string* error) {
  return FromJson(nlohmann::ordered_json(doc), error);
}

std::unique_ptr<configJson> configJson::Parse(const std::string& text, std::string* error) {
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    if (error) *error = e.what();
    return nullptr;
  }
  auto record = std::make_unique<configJson>();
  if (!record->FromJson(doc, error)) return nullptr;
  return record;
}

nlohmann::ordered_json configJson::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  EachMember(*this, [&](const char* key, const auto& member) { out[key] = Encode(member); });
  return out;
}
