// Attribution and analytics calls of the maker's Android library (com.vemora.analytics.Analytics).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaObject.h"

namespace ORBSDK {

class Analytics {
 public:
  static constexpr const char* kJavaClass = "com.vemora.analytics.Analytics";

  // The Java object, asked of the class's static "instance" when first used in a run and kept.
  static bridge::java::JavaObjectPtr AnalyitcsInstance();

  // An Adjust event by its token; an empty token sends nothing.
  static void LogAdjustEvent(const std::string& eventToken);
  static void LogAdjustRevenueEvent(const std::string& eventToken, double prices,
                                    const std::string& currency);
  static void SaveAttribution(const std::string& att);

  // ReYun: start-up, the device's id and events by name (an empty name sends nothing).
  static void InitReYunSDK(const std::string& appKey, const std::string& channelId);
  static std::string GetReyunID();
  static void LogReYunEvent(const std::string& eventToken);

  // An analytics event with its properties (null: none, sent as the JSON literal "null").
  static void SetThinkTrackEvent(const std::string& eventName,
                                 const nlohmann::ordered_json& dict = nullptr);
  // The same with properties already written as JSON text, passed on unchanged.
  static void SetThinkTrackEvent(const std::string& eventName, const std::string& json);
  static void SetThinkTrackEvent(const std::string& eventName, const char* json);

  // User properties: set, and set once (kept when already set).
  static void SetThinkUser(const nlohmann::ordered_json& dict);
  static void SetThinkUser(const std::string& json);
  static void SetThinkUser(const char* json);
  static void SetThinkUserOnce(const nlohmann::ordered_json& dict);
  static void SetThinkUserOnce(const std::string& json);
  static void SetThinkUserOnce(const char* json);
  static std::string getThinkDataDistinctId();

  static void SetThinkVistorID(const std::string& vistorName);
  static void SetThinkLoginID(const std::string& loginID);
  static void SetThinkLogout();
  static void SetThinkSuperProperties(const nlohmann::ordered_json& dict);
  static void UnsetThinkProperties(const std::string& propertiesName);
  static void SetThinkTimeTrackEvent(const std::string& timeEventName);
  static void SetThinkUserAdd(const nlohmann::ordered_json& dict);
  static void DeleteThinkUser();

  // Not used by the game: ReYun value, revenue and registration events, the analytics client's
  // own start-up, and the upload of Adjust's user data.
  static void LogReYunEventLTV(const std::string& eventName, double value);
  static void LogReYunRevenueEvent(double revenue, const std::string& currency);
  static void LogReYunRegisterEvent(const std::string& userId);
  static void InitShuShuSDK(const std::string& appId, const std::string& serverUrl);
  static void UploadAdjustUserDataToServer();
};

}  // namespace ORBSDK
