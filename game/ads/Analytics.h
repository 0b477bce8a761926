// Attribution and analytics calls of the maker's Android library (com.vemora.analytics.Analytics).
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "bridge/java/JavaObject.h"

namespace ORBSDK {

class Analytics {
 public:
  static constexpr const char* kJavaClass = "com.vemora.analytics.Analytics";

  // The Java object, asked of the class's static "instance" when first used in a run.
  static bridge::java::JavaObjectPtr AnalyitcsInstance();

  // An Adjust event by its token; an empty token sends nothing.
  static void LogAdjustEvent(const std::string& eventToken);
  // A ReYun event by its name; an empty name sends nothing.
  static void LogReYunEvent(const std::string& eventToken);
  // An analytics event with its properties (null: none, sent as the JSON literal "null").
  static void SetThinkTrackEvent(const std::string& eventName,
                                 const nlohmann::ordered_json& dict = nullptr);
};

}  // namespace ORBSDK
