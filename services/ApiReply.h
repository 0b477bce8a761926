// One answer of the services: the envelope {code, msg, records} with its HTTP status and extra
// reply headers, and the result codes the services use.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace services {

struct ApiCode {
  static constexpr int kSuccess = 6000;
  static constexpr int kBadRequest = 4000;
  static constexpr int kNotSignedIn = 4001;
  static constexpr int kBadSignature = 4002;
  static constexpr int kStaleRequest = 4003;
  static constexpr int kReplayed = 4004;
  static constexpr int kWrongPackage = 4005;
  static constexpr int kNotFound = 4040;
  static constexpr int kWrongMethod = 4050;
  static constexpr int kTooLarge = 4130;
  static constexpr int kWechatCode = 4100;
  static constexpr int kWechatTaken = 4102;
  static constexpr int kWechatOtherInstall = 4103;
  static constexpr int kPacketRefused = 4200;
  static constexpr int kFirstPacketTaken = 4201;
  static constexpr int kCaptchaFailed = 4300;
  static constexpr int kNothingToTake = 4400;
  static constexpr int kImpressionUnknown = 4600;
  static constexpr int kVideoNotWatched = 4601;
  static constexpr int kImpressionCompleted = 4602;
  static constexpr int kWithdrawRefused = 7000;
  static constexpr int kWithdrawCondition = 8009;
  static constexpr int kServerError = 5000;
};

struct ApiReply {
  int httpStatus = 200;
  int code = ApiCode::kSuccess;
  std::string msg = "success";
  nlohmann::json records = nullptr;
  std::vector<std::pair<std::string, std::string>> headers;
  // A file served as it is (the CDN documents) instead of the envelope.
  std::optional<std::string> file;
  // No answer at all: the connection is closed (the fault mode's refusal).
  bool hangUp = false;

  static ApiReply Ok(nlohmann::json records);
  static ApiReply File(std::string text);
  static ApiReply Error(int code, std::string msg, int httpStatus = 200);
  // The envelope as JSON text, or the file.
  std::string Body() const;
};

}  // namespace services
