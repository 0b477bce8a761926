// The names of the value types an event property accepts (each AnalyticKey carries one).
#pragma once

class AnalyticDes {
 public:
  static constexpr const char* Int32 = "Int32";
  static constexpr const char* Int64 = "Int64";
  static constexpr const char* Double = "Double";
  static constexpr const char* String = "String";
  static constexpr const char* Bool = "Boolean";
  static constexpr const char* DateTime = "DateTime";
};
