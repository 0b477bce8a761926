// Stand-in for the game's Android activity as the engine exposes it: the player class with its
// static `currentActivity`, and the activity object with its application context, WeChat
// sign-in (WechatLogin) and the WeChat install check (checkWXInstall).
#pragma once

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kPlayerClass = "com.harlow.engine.GamePlayer";
inline constexpr const char* kActivityClass = "com.harlow.rollpaint.GameActivity";
inline constexpr const char* kContextClass = "android.content.Context";

class ActivityObject : public java::JavaObject {
 public:
  ActivityObject() : JavaObject(kActivityClass) {}

 protected:
  java::JavaValue Invoke(const std::string& method, const java::JavaArgs& args) override;

 private:
  java::JavaObjectPtr context_;
};

class PlayerClassStandin : public java::JavaClassStandin {
 public:
  java::JavaValue GetStatic(const std::string& field) override;

 private:
  java::JavaObjectPtr activity_;
};

}  // namespace bridge::standin
