/*
 * Gathers stateless conversions, date-time handling, encoding, file access and stored settings,
 * plus a few shared values set up at load. Date-times pass through two scales, UTC seconds for the
 * system clock and local 100-ns ticks for the wall clock, with the zone offset looked up for the
 * instant concerned. Loosely typed values are first turned into text and then parsed, and
 * unreadable input yields a fallback value instead of an exception. File helpers strip the link
 * prefix before they touch the disk, and text read from files or Base64 is repaired to valid
 * UTF-8. The current time and the stored settings come from the running app when there is one.
 */
#include "game/util/CFunc.h"

#include <openssl/evp.h>

#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/App.h"
#include "engine/Files.h"
#include "game/util/Fun.h"

namespace {

using DateTime = CFunc::DateTime;

// Seconds from 0001-01-01 00:00 to 1970-01-01 00:00 on the same clock.
constexpr int64_t kEpochOffsetSeconds = 62135596800LL;
constexpr int64_t kTicksPerSecond = 10'000'000LL;
// system_clock counts nanoseconds in 64 bits: about 292 years either side of 1970.
constexpr int64_t kMaxClockSeconds = 9'000'000'000LL;

// Rounds toward minus infinity, where plain division rounds toward zero. Instants before 1970 need
// this: -1 ns divided by 1,000,000,000 gives second -1, which leaves a remainder of 999,999,999 ns
// instead of a negative one.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

// Offset of local time from UTC, in seconds, at the instant utcSeconds.
int64_t LocalOffsetAt(int64_t utcSeconds) {
  time_t tt = static_cast<time_t>(utcSeconds);
  tm lt{};
  if (!localtime_r(&tt, &lt)) return 0;
  return lt.tm_gmtoff;
}

int64_t ToUnixNanos(DateTime t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

// Clamps before converting, since the seconds are multiplied by a billion in 64 bits. The limit of
// 9,000,000,000 s becomes 9.0e18 ns, which leaves room below about 9.22e18 for the added fraction.
DateTime FromUtc(int64_t seconds, int64_t nanos) {
  if (seconds > kMaxClockSeconds) seconds = kMaxClockSeconds;
  if (seconds < -kMaxClockSeconds) seconds = -kMaxClockSeconds;
  return DateTime(std::chrono::duration_cast<DateTime::duration>(std::chrono::seconds(seconds) +
                                                                 std::chrono::nanoseconds(nanos)));
}

// Local wall-clock seconds since 1970 -> the instant, keeping the offset of the moment itself
// (two passes cover a change of offset between the guess and the answer).
int64_t LocalToUtcSeconds(int64_t localSeconds) {
  // The first lookup treats local seconds as if they were UTC, so near a clock change it may pick
  // the offset of the wrong side; the second lookup uses the corrected guess.
  int64_t guess = localSeconds - LocalOffsetAt(localSeconds);
  int64_t offset = LocalOffsetAt(guess);
  return localSeconds - offset;
}

tm LocalFields(DateTime t) {
  // Floors so that a fraction of a second before 1970 belongs to the earlier second.
  int64_t seconds = FloorDiv(ToUnixNanos(t), 1'000'000'000LL);
  time_t tt = static_cast<time_t>(seconds);
  tm lt{};
  localtime_r(&tt, &lt);
  return lt;
}

// A result that does not fit the 64-byte buffer makes strftime return 0, and the text is then
// empty.
std::string FormatLocal(DateTime t, const char* pattern) {
  tm lt = LocalFields(t);
  char buf[64];
  size_t n = std::strftime(buf, sizeof buf, pattern, &lt);
  return std::string(buf, n);
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Returns a view into the caller's characters, so it must not outlive them.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Reads the date-time forms the game meets: its own "yyyy-MM-dd HH:mm:ss", ISO 8601 with an
// optional zone, "yyyy/MM/dd HH:mm:ss" and HTTP dates.
class DateScanner {
 public:
  explicit DateScanner(std::string_view s) : s_(s) {}

  // Works strictly from left to right: optional weekday, date, optional time, optional zone.
  // Whatever is left over makes the whole text unreadable, so "2026-12-22 abc" gives nothing
  // instead of a date with the tail ignored.
  std::optional<DateTime> Parse() {
    SkipBlanks();
    if (AtAlpha()) {
      // A weekday name leads an HTTP date ("Tue, 22 Dec 2026 ...").
      std::string day = Word();
      // The weekday only has to be a known name; it is not compared with the date that follows.
      if (!IsWeekday(day)) return std::nullopt;
      Accept(',');
      SkipBlanks();
    }
    if (!ParseDate()) return std::nullopt;
    size_t beforeTime = pos_;
    if (Accept('T') || Accept('t')) {
      if (!ParseTime()) return std::nullopt;
    } else {
      SkipBlanks();
      // Without a digit here there is no time of day, and the zero fields stand for midnight. A
      // zone may still follow the date directly.
      if (AtDigit()) {
        if (!ParseTime()) return std::nullopt;
      } else {
        pos_ = beforeTime;
      }
    }
    SkipBlanks();
    if (!AtEnd() && !ParseZone()) return std::nullopt;
    SkipBlanks();
    if (!AtEnd()) return std::nullopt;
    return Build();
  }

 private:
  bool AtEnd() const { return pos_ >= s_.size(); }
  bool AtDigit() const { return !AtEnd() && s_[pos_] >= '0' && s_[pos_] <= '9'; }
  bool AtAlpha() const {
    return !AtEnd() && std::isalpha(static_cast<unsigned char>(s_[pos_])) != 0;
  }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(s_[pos_])) ++pos_;
  }
  bool Accept(char c) {
    if (!AtEnd() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  std::string Word() {
    std::string w;
    while (AtAlpha()) w += static_cast<char>(std::tolower(static_cast<unsigned char>(s_[pos_++])));
    return w;
  }
  // Reads minDigits..maxDigits decimal digits.
  bool Number(int minDigits, int maxDigits, int& out) {
    int n = 0, v = 0;
    while (n < maxDigits && AtDigit()) {
      v = v * 10 + (s_[pos_++] - '0');
      ++n;
    }
    out = v;
    return n >= minDigits;
  }

  static bool IsWeekday(const std::string& w) {
    static const char* kNames[] = {"mon",      "tue",    "wed",      "thu",     "fri",
                                   "sat",      "sun",    "monday",   "tuesday", "wednesday",
                                   "thursday", "friday", "saturday", "sunday"};
    for (const char* n : kNames)
      if (w == n) return true;
    return false;
  }
  static int MonthOf(const std::string& w) {
    static const char* kShort[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    static const char* kLong[] = {"january",   "february", "march",    "april",
                                  "may",       "june",     "july",     "august",
                                  "september", "october",  "november", "december"};
    for (int i = 0; i < 12; ++i)
      if (w == kShort[i] || w == kLong[i]) return i + 1;
    return 0;
  }

  bool ParseDate() {
    size_t start = pos_;
    int first = 0;
    if (!Number(1, 4, first)) return false;
    // The count of leading digits picks the form: four mean the year comes first, as in
    // "2026-12-22", and one to three mean a day, as in "22 Dec 2026".
    if (pos_ - start == 4) {
      // yyyy-MM-dd, yyyy/MM/dd or yyyy.MM.dd
      year_ = first;
      char sep = AtEnd() ? '\0' : s_[pos_];
      if (sep != '-' && sep != '/' && sep != '.') return false;
      ++pos_;
      if (!Number(1, 2, month_)) return false;
      // The second separator must equal the first, so "2026-12/22" is refused.
      if (!Accept(sep)) return false;
      return Number(1, 2, day_);
    }
    // d MMM yyyy (HTTP date)
    day_ = first;
    SkipBlanks();
    month_ = MonthOf(Word());
    if (month_ == 0) return false;
    SkipBlanks();
    return Number(4, 4, year_);
  }

  bool ParseTime() {
    if (!Number(1, 2, hour_)) return false;
    if (!Accept(':')) return false;
    if (!Number(2, 2, minute_)) return false;
    if (Accept(':')) {
      if (!Number(2, 2, second_)) return false;
      if (Accept('.') || Accept(',')) {
        int digits = 0;
        if (!AtDigit()) return false;
        while (AtDigit()) {
          // Digits past the ninth are consumed but dropped, so a long fraction neither overflows
          // nor stops the parse.
          if (digits < 9) {
            nanos_ = nanos_ * 10 + (s_[pos_] - '0');
            ++digits;
          }
          ++pos_;
        }
        // Scales the fraction to nanoseconds: ".5" reads as 5 with one digit, and eight
        // multiplications by ten make it 500,000,000.
        for (; digits < 9; ++digits) nanos_ *= 10;
      }
    }
    return true;
  }

  bool ParseZone() {
    if (Accept('Z') || Accept('z')) {
      zoned_ = true;
      return true;
    }
    if (AtAlpha()) {
      std::string w = Word();
      if (w != "gmt" && w != "utc" && w != "ut") return false;
      zoned_ = true;
      SkipBlanks();
      if (AtEnd()) return true;  // "GMT" alone; "GMT+08:00" goes on below
    }
    char sign = AtEnd() ? '\0' : s_[pos_];
    if (sign != '+' && sign != '-') return false;
    ++pos_;
    int hh = 0, mm = 0;
    if (!Number(2, 2, hh)) return false;
    // The colon and the minutes are optional, so "+08:00", "+0800" and "+08" give the same 28,800
    // seconds.
    Accept(':');
    if (AtDigit() && !Number(2, 2, mm)) return false;
    if (hh > 14 || mm > 59) return false;
    offsetSeconds_ = (sign == '-' ? -1 : 1) * (hh * 3600 + mm * 60);
    zoned_ = true;
    return true;
  }

  // Ranges are checked only here, after all fields have been read. The calendar check refuses
  // dates such as 2026-02-30, and a leap second written as 60 is refused too.
  std::optional<DateTime> Build() const {
    using namespace std::chrono;
    if (year_ < 1 || year_ > 9999) return std::nullopt;
    year_month_day ymd{year{year_}, month{static_cast<unsigned>(month_)},
                       day{static_cast<unsigned>(day_)}};
    if (!ymd.ok()) return std::nullopt;
    if (hour_ > 23 || minute_ > 59 || second_ > 59) return std::nullopt;
    int64_t wallSeconds = static_cast<int64_t>(sys_days{ymd}.time_since_epoch().count()) * 86400 +
                          hour_ * 3600 + minute_ * 60 + second_;
    // A zone ahead of UTC has a positive offset, which is taken off: 08:00:00+08:00 on 1970-01-01
    // is 28,800 - 28,800 = 0, the epoch itself.
    if (zoned_) return FromUtc(wallSeconds - offsetSeconds_, nanos_);
    // Without a zone the fields are wall-clock time on this device. Ticks are 100 ns long, so the
    // last two of the nine fraction digits are lost.
    return CFunc::FromLocalTicks((wallSeconds + kEpochOffsetSeconds) * kTicksPerSecond +
                                 nanos_ / 100);
  }

  std::string_view s_;
  // The cursor and the fields below are filled once and not reset, so a scanner serves a single
  // Parse.
  size_t pos_ = 0;
  int year_ = 0, month_ = 0, day_ = 0, hour_ = 0, minute_ = 0, second_ = 0;
  int64_t nanos_ = 0;
  bool zoned_ = false;
  int offsetSeconds_ = 0;
};

}  // namespace

// Must stay ahead of the generator: statics of one source file are initialised in the order of
// their definitions, and the seed is built from this value.
int64_t CFunc::tick = CFunc::ToLocalTicks(std::chrono::system_clock::now());
// Folds both halves of the 64-bit tick into a 32-bit seed with a bitwise OR.
engine::Random CFunc::randomn(static_cast<uint32_t>(static_cast<uint64_t>(CFunc::tick)) |
                              static_cast<uint32_t>(static_cast<uint64_t>(CFunc::tick) >> 32));
int32_t CFunc::iRDID2 = 0;
const std::string CFunc::filelink = "file://";

// The app's clock takes precedence; the system clock serves when no app is running.
CFunc::DateTime CFunc::LocalNow() {
  if (auto* app = engine::App::Current()) return app->Now();
  return std::chrono::system_clock::now();
}

// Adds the zone offset valid at t itself. On a device set to UTC the epoch becomes 62,135,596,800
// s times 10,000,000, or 621,355,968,000,000,000 ticks.
int64_t CFunc::ToLocalTicks(DateTime t) {
  int64_t nanos = ToUnixNanos(t);
  int64_t seconds = FloorDiv(nanos, 1'000'000'000LL);
  int64_t sub = nanos - seconds * 1'000'000'000LL;
  int64_t localSeconds = seconds + LocalOffsetAt(seconds);
  return (localSeconds + kEpochOffsetSeconds) * kTicksPerSecond + sub / 100;
}

CFunc::DateTime CFunc::FromLocalTicks(int64_t ticks) {
  int64_t seconds = FloorDiv(ticks, kTicksPerSecond);
  int64_t rest = ticks - seconds * kTicksPerSecond;
  int64_t localSeconds = seconds - kEpochOffsetSeconds;
  // Clamps the local seconds before the zone lookup; FromUtc clamps once more, as the offset can
  // push the value over the limit again.
  if (localSeconds > kMaxClockSeconds) localSeconds = kMaxClockSeconds;
  if (localSeconds < -kMaxClockSeconds) localSeconds = -kMaxClockSeconds;
  return FromUtc(LocalToUtcSeconds(localSeconds), rest * 100);
}

std::string CFunc::ObjToStr(const nlohmann::json& value) {
  if (value.is_null()) return "";
  if (value.is_string()) return value.get<std::string>();
  // Writes compact JSON on one line. Malformed UTF-8 inside strings is replaced, where the default
  // handler would throw.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

int32_t CFunc::ObjToInt32(const nlohmann::json& value) {
  // Going through the text makes the number 7 and the string "7" equal, while 7.0 and true give 0
  // because their text holds more than digits.
  return ObjToInt32(ObjToStr(value));
}

int32_t CFunc::ObjToInt32(const std::string& value) {
  std::string_view s = Trim(value);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  if (s.empty()) return 0;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
    // One more than INT32_MAX passes for now because "-2147483648" needs it; the check after the
    // sign is applied refuses the positive case. Stopping here also keeps the 64-bit sum from
    // overflowing on long digit strings.
    if (v > static_cast<int64_t>(INT32_MAX) + 1) return 0;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return 0;
  return static_cast<int32_t>(v);
}

CFunc::DateTime CFunc::ObjToDateTime(const nlohmann::json& value) {
  if (value.is_null()) return Fun::GetServerDate();
  return ObjToDateTime(ObjToStr(value));
}

CFunc::DateTime CFunc::ObjToDateTime(const std::string& value) {
  if (auto t = DateScanner(value).Parse()) return *t;
  return Fun::GetServerDate();
}

std::string CFunc::DateTime2Str(DateTime t) {
  return FormatLocal(t, "%Y-%m-%d %H:%M:%S");
}

// The zone offset cancels when it is the same at t and in 1970; otherwise the result differs from
// UTC seconds by the difference between the two offsets.
int32_t CFunc::ConvertDateTimeInt(DateTime t) {
  // Both ends read on the local clock, as the game's date-times are local.
  int64_t epochLocal = ToLocalTicks(DateTime{});
  int64_t seconds = (ToLocalTicks(t) - epochLocal) / kTicksPerSecond;  // truncates toward zero
  if (seconds > INT32_MAX) return INT32_MAX;
  if (seconds < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(seconds);
}

std::string CFunc::GetRecordID() {
  // Wraps before counting: after 991 the counter restarts at 1. Ids made within one second differ
  // only by this counter.
  if (iRDID2 > 990) iRDID2 = 0;
  ++iRDID2;
  char counter[16];
  std::snprintf(counter, sizeof counter, "%03d", static_cast<int>(iRDID2));
  return FormatLocal(LocalNow(), "%Y%m%d%H%M%S") + counter;
}

// Rounds down, also below zero: a product of -0.5 gives -1.
int32_t CFunc::FloatToInt100(float value, int32_t factor) {
  // The product stays in single precision: 0.29f * 100 is 29 here, 28 in double.
  volatile float product = value * static_cast<float>(factor);
  float floored = std::floor(static_cast<float>(product));
  if (!std::isfinite(floored)) return 0;
  // Converting a float outside the integer's range is undefined, so it is ruled out first. The
  // upper bound is 2^31 because INT32_MAX has no exact float form.
  if (floored >= 2147483648.0f || floored < -2147483648.0f) return 0;
  return static_cast<int32_t>(floored);
}

int32_t CFunc::Get_EndNumber(const std::string& text, int32_t n) {
  int32_t wanted = n <= 1 ? 1 : n;
  for (auto it = text.rbegin(); it != text.rend(); ++it) {
    // The count drops only on digits, since the test short-circuits on other characters. For
    // "a1b2c3" and n = 2 the 3 is passed over and 2 is returned.
    if (*it >= '0' && *it <= '9' && --wanted == 0) return *it - '0';
  }
  return 0;
}

int32_t CFunc::myRandom(int32_t min, int32_t max) {
  return randomn.Range(min, max);
}

std::string CFunc::EncodeBase64(const std::string& text) {
  // Keeps the encoded length within the int that OpenSSL takes and returns; longer text comes back
  // unchanged.
  if (text.size() > static_cast<size_t>(INT_MAX / 4 * 3 - 3)) return text;
  // Every started group of three bytes takes four characters, and EVP_EncodeBlock also writes a
  // closing zero byte, hence the extra one. Four bytes of text need 8 + 1.
  std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()),
                          static_cast<int>(text.size()));
  if (n < 0) return text;
  out.resize(static_cast<size_t>(n));
  return out;
}

// Drops blanks and line breaks first, so wrapped Base64 is accepted. The checks run before
// decoding, and each refusal returns the original text with its blanks.
std::string CFunc::DecodeBase64(const std::string& text) {
  std::string clean;
  clean.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
  if (clean.size() % 4 != 0 || clean.size() > static_cast<size_t>(INT_MAX)) return text;
  size_t padding = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    char c = clean[i];
    bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '+' || c == '/';
    if (c == '=') {
      // Padding only closes the text: "x===" and "=" in the middle are not Base64.
      if (i + 2 < clean.size()) return text;
      ++padding;
    } else if (!alphabet || padding > 0) {
      return text;
    }
  }
  if (clean.empty()) return "";
  std::string out(clean.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(clean.data()),
                          static_cast<int>(clean.size()));
  if (n < 0 || static_cast<size_t>(n) < padding) return text;
  // EVP_DecodeBlock counts padding as decoded zero bytes. "TWE=" reports 3 bytes, and taking off
  // the one padding character leaves "Ma".
  out.resize(static_cast<size_t>(n) - padding);
  return ToValidUtf8(out);
}

std::string CFunc::CommonMD5(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  // Fetched once: an implicit fetch on every digest costs far more than the digest itself.
  static EVP_MD* const md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
  // A digest that cannot be computed gives an empty text, so callers can tell it from a real one
  // by its length.
  if (EVP_Digest(text.data(), text.size(), digest, &len, md5, nullptr) != 1) return "";
  static const char* kHex = "0123456789abcdef";
  std::string out;
  out.reserve(len * 2);
  for (unsigned int i = 0; i < len; ++i) {
    out += kHex[digest[i] >> 4];
    out += kHex[digest[i] & 0xf];
  }
  return out;
}

std::string CFunc::ToValidUtf8(std::string_view bytes) {
  static const char* kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  const size_t n = bytes.size();
  auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  while (i < n) {
    unsigned char c = at(i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t len = 0;
    // Bounds for the second byte only; later bytes use 0x80 to 0xBF. The narrower bounds shut out
    // overlong forms after 0xE0 and 0xF0, surrogates after 0xED and values beyond U+10FFFF after
    // 0xF4.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // Bytes that cannot start a sequence, such as a stray 0x80 or 0xC0, are replaced one by one.
    if (len == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // Check the continuation bytes; a broken sequence is replaced once and reading resumes
    // at the byte that broke it.
    size_t k = 1;
    for (; k < len; ++k) {
      if (i + k >= n) break;
      unsigned char b = at(i + k);
      unsigned char low = k == 1 ? lo : 0x80, high = k == 1 ? hi : 0xBF;
      if (b < low || b > high) break;
    }
    if (k == len) {
      out.append(bytes.substr(i, len));
      i += len;
    } else {
      out += kReplacement;
      // k counts the bytes accepted so far. For 0xE2 0x82 0x41 it is 2, so one replacement covers
      // the first two bytes and the 'A' is kept.
      i += k;
    }
  }
  return out;
}

std::string CFunc::StripLink(const std::string& path) {
  // Matches the prefix only at the start of the path; elsewhere it stays as it is.
  if (path.rfind(filelink, 0) == 0) return path.substr(filelink.size());
  return path;
}

// Without a running app only the bare prefix is returned.
std::string CFunc::GetLocalPath() {
  auto* app = engine::App::Current();
  return filelink + (app ? app->PersistentDataPath() : std::string());
}

std::string CFunc::GetFileDirectory(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return std::filesystem::path(StripLink(p)).parent_path().generic_string();
}

bool CFunc::FileExists(const std::string& path) {
  std::error_code ec;
  // Passing an error code keeps a failed lookup from throwing; it reads as false, and so does a
  // directory.
  return std::filesystem::is_regular_file(StripLink(path), ec);
}

void CFunc::WriteBytes(const std::string& path, std::string_view bytes) {
  std::string real = StripLink(path);
  std::string error;
  if (!engine::files::WriteAtomic(real, bytes, false, &error)) {
    Fun::Log("文件写入失败:" + real + " Error:" + error);
  }
}

void CFunc::StreamWriter(const std::string& path, const std::string& text) {
  WriteBytes(path, text);
}

void CFunc::StreamWriter(const std::string& path, const std::vector<uint8_t>& bytes) {
  WriteBytes(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string CFunc::StreamReader(const std::string& path) {
  std::string real = StripLink(path);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(real, ec)) return "";
  auto content = engine::files::ReadAll(real);
  if (!content) return "";
  std::string_view view = *content;
  // Drops a UTF-8 byte order mark, which would otherwise become the first character of the text.
  if (view.substr(0, 3) == "\xEF\xBB\xBF") view.remove_prefix(3);
  return ToValidUtf8(view);
}

void CFunc::FileDelete(const std::string& path) {
  std::string real = StripLink(path);
  std::error_code ec;
  // std::filesystem::remove also deletes empty directories, so directories are left out
  // explicitly.
  if (std::filesystem::is_directory(real, ec)) return;
  std::filesystem::remove(real, ec);
}

void CFunc::PPSetString(const std::string& key, const std::string& value) {
  // Without a running app the value is dropped silently, and reading gives an empty text.
  if (auto* app = engine::App::Current()) app->Prefs().SetString(key, value);
}

std::string CFunc::PPGetString(const std::string& key) {
  auto* app = engine::App::Current();
  return app ? app->Prefs().GetString(key, "") : "";
}

namespace {

template <class T>
std::string ShortestText(T value) {
  char buf[40];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc() ? std::string(buf, end) : "0";
}

}  // namespace

std::string CFunc::NumberText(float value) {
  return ShortestText(value);
}
std::string CFunc::NumberText(double value) {
  return ShortestText(value);
}
