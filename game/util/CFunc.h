// Common helpers every subsystem calls: conversions of loosely typed values, local date-times,
// record ids, Base64 and MD5, file access under the data folder and the stored settings.
#pragma once

#include <chrono>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Random.h"

class CFunc {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  // Local clock in 100-ns units since 0001-01-01 00:00 local, read when the game loads.
  static int64_t tick;
  // The one shared pseudo-random generator, seeded from tick.
  static engine::Random randomn;
  // Counter of the last three digits of GetRecordID.
  static int32_t iRDID2;
  // Prefix that paths handed to the file helpers may carry.
  static const std::string filelink;

  // Local date-times. The game's date-times are local: these convert an instant to and from
  // 100-ns ticks counted from 0001-01-01 00:00 on the device's wall clock.
  static DateTime LocalNow();
  static int64_t ToLocalTicks(DateTime t);
  // Out-of-range ticks are clamped to the instants the clock can hold.
  static DateTime FromLocalTicks(int64_t ticks);

  // "" for null, else the value's text (strings as they are, other values as JSON text).
  static std::string ObjToStr(const nlohmann::json& value);
  static std::string ObjToStr(const std::string& value) { return value; }
  static std::string ObjToStr(const char* value) { return value ? value : ""; }

  // The value's text as a signed 32-bit integer (sign and surrounding blanks allowed), else 0.
  static int32_t ObjToInt32(const nlohmann::json& value);
  static int32_t ObjToInt32(const std::string& value);
  static int32_t ObjToInt32(const char* value) {
    return ObjToInt32(std::string(value ? value : ""));
  }

  // The value's text read as a local date-time: "yyyy-MM-dd HH:mm:ss", the ISO forms (with "T",
  // fractions, "Z" or an offset), "yyyy/MM/dd ..." and HTTP dates ("Tue, 22 Dec 2026 23:06:33
  // GMT"). A zone designator converts to local time. Null or unreadable: Fun::GetServerDate().
  static DateTime ObjToDateTime(const nlohmann::json& value);
  static DateTime ObjToDateTime(const std::string& value);
  static DateTime ObjToDateTime(const char* value) {
    return ObjToDateTime(std::string(value ? value : ""));
  }

  // t as "yyyy-MM-dd HH:mm:ss" local.
  static std::string DateTime2Str(DateTime t);
  // Seconds from the 1970 epoch taken in local time to t, truncated toward zero (a Unix
  // timestamp). Beyond the 32-bit range the nearest limit.
  static int32_t ConvertDateTimeInt(DateTime t);
  // Local now as "yyyyMMddHHmmss" followed by a three-digit counter running 001..991.
  static std::string GetRecordID();

  // The general numeric form of a number: the shortest text that reads back to the same value
  // (0.1, not 0.100000001); "0" when it cannot be written.
  static std::string NumberText(float value);
  static std::string NumberText(double value);
  // floor(value * factor) with the product in single precision; out of range or NaN: 0.
  static int32_t FloatToInt100(float value, int32_t factor = 100);
  // The n-th decimal digit from the end of the text (n <= 1: the last), 0 when there is none.
  static int32_t Get_EndNumber(const std::string& text, int32_t n);
  // A pseudo-random integer in [min, max).
  static int32_t myRandom(int32_t min, int32_t max);

  // Base64 (standard alphabet, padded) of the text's bytes.
  static std::string EncodeBase64(const std::string& text);
  // The decoded bytes as UTF-8 text; input that is not valid Base64 comes back unchanged.
  static std::string DecodeBase64(const std::string& text);
  static std::string DecodeBase64_Comm(const std::string& text) { return DecodeBase64(text); }
  // MD5 of the text's bytes as 32 lower-case hexadecimal digits.
  static std::string CommonMD5(const std::string& text);
  // The bytes as valid UTF-8: every malformed sequence becomes U+FFFD.
  static std::string ToValidUtf8(std::string_view bytes);

  // Files. Every path may carry the "file://" prefix.
  static std::string GetLocalPath();
  static std::string GetFileDirectory(const std::string& path);
  static bool FileExists(const std::string& path);
  // Writes the whole file atomically, creating its folder; failures go to the debug log only.
  static void StreamWriter(const std::string& path, const std::string& text);
  static void StreamWriter(const std::string& path, const std::vector<uint8_t>& bytes);
  // The whole file as UTF-8 text; "" when missing or unreadable.
  static std::string StreamReader(const std::string& path);
  static void FileDelete(const std::string& path);

  // Stored settings; a missing key reads as "".
  static void PPSetString(const std::string& key, const std::string& value);
  static std::string PPGetString(const std::string& key);

  // A path without its "file://" prefix.
  static std::string StripLink(const std::string& path);

 private:
  static void WriteBytes(const std::string& path, std::string_view bytes);
};
