// Stand-in for the game's Android activity as the engine exposes it: the player class with its
// static `currentActivity`, and the activity object with its application context, WeChat
// sign-in (WechatLogin), the WeChat install check (checkWXInstall) and the app stores: which of
// the named stores is on the device (checkStore) and opening one on the app's page (startShop).
#pragma once

#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kPlayerClass = "com.harlow.engine.GamePlayer";
inline constexpr const char* kActivityClass = "com.harlow.rollpaint.GameActivity";
inline constexpr const char* kContextClass = "android.content.Context";

class ActivityObject : public java::JavaObject {
 public:
  ActivityObject() : JavaObject(kActivityClass) {}

  // The activity of the current run, or null.
  static ActivityObject* Current();

  // Store packages installed on the device (none on a desktop), and the stores opened so far
  // ("" is the device's default store).
  std::vector<std::string> installedStores;
  std::vector<std::string> storesOpened;

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  java::JavaObjectPtr context_;
};

class PlayerClassStandin : public java::JavaClassStandin {
 public:
  java::JavaValue GetStatic(const std::string& field) override;
  ActivityObject& Activity();

 private:
  java::JavaObjectPtr activity_;
};

}  // namespace bridge::standin
