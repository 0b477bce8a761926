// The request layer of the game server: common fields, signature, the sign-in token and signing
// key from the reply headers, the server clock from "Date", the shared transport retry, and the
// reply envelope turned into one callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/HttpClient.h"

// Reply callback: state (6000 success, 404 no usable reply, 0 not an envelope, else the server's
// code), the message, the records (null unless success or a withdrawal's 8009), and the caller's
// parameter, untouched.
using WebSaveQueBack =
    std::function<void(int32_t state, const std::string& msg, const nlohmann::json& data,
                       const nlohmann::json& customParam)>;

class CWebRequest : public engine::Component {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static CWebRequest* inst;

  // What the request layer shows: the reason a withdrawal was refused, in the tip popup. The
  // screens floor puts the popup behind it; without it nothing is shown.
  class Screens {
   public:
    virtual ~Screens() = default;
    virtual void ShowTips(const std::string& /*text*/) {}
  };
  // Kept by the caller; null: none.
  Screens* screens = nullptr;

  // Remaining transport attempts, shared by every request.
  int32_t retryTimes = 2;
  DateTime serverTime{};
  float recordGameTime = 0;
  bool hasAssignServerTime = false;

  // The last signing key assembled from an "st" header (plain), the last "tk" and "Date".
  static std::string ttttk;
  static std::string ResponseHeaderTK;
  static std::string ResponseHeaderTime;

  void Awake() override;

  // The signing key an "st" reply header carries: Base64 of seven parts joined by "_", part 2
  // naming which of the part orders (the build setting signingKeyPartOrders) joins the other
  // six into the key. Nothing when the header does not fit the orders.
  static std::optional<std::string> SigningKeyOf(const std::string& st,
                                                 const nlohmann::json& orders);

  // GET of a game server path with query fields (a JSON object in insertion order, or null).
  engine::Routine GetQueue(nlohmann::ordered_json getquery, std::string apiUrl,
                           WebSaveQueBack callback, nlohmann::json customParam = nullptr);
  // POST of a game server path with body fields (a JSON object in insertion order, or null).
  engine::Routine PostQueue(nlohmann::ordered_json postdata, std::string apiUrl,
                            WebSaveQueBack callback, nlohmann::json customParam = nullptr);
  // A JSON request to a full address, without common fields or signature.
  engine::Routine GetAuthentication(std::string jsonStr, std::string apiurl,
                                    WebSaveQueBack callback, std::string method,
                                    nlohmann::json customParam = nullptr);

  // The path whose POST body is JSON and which gives up after its own time-out.
  static constexpr const char* kDrawAppointV2 = "/redPacket/drawAppoint/v2";
  static constexpr double kDrawAppointV2Timeout = 5.0;
  static constexpr double kRetryWait = 0.3;
  static constexpr double kAuthRetryWait = 1.0;

 private:
  struct Signed {
    std::string nonce, ts, sg;
  };
  // Common fields, then (for a GET) the query fields; keys already present are skipped.
  nlohmann::ordered_json CommonFields(const nlohmann::ordered_json& extra) const;
  Signed Sign(const nlohmann::ordered_json& fields);
  DateTime Timestamp() const;
  // The reply steps of a GET or POST; returns the state and fills msg and data.
  int32_t HandleReply(const engine::HttpResponse& res, bool isPost, const std::string& apiUrl,
                      std::string& msg, nlohmann::json& data);
  void ReadSigningKey(const engine::HttpResponse& res);
  // Spends one attempt of the shared budget; true when the request is to be sent again.
  bool SpendRetry();
  // No usable reply after the retries: 404 to the callback, or the error line without one.
  void GiveUp(const WebSaveQueBack& callback, const nlohmann::json& customParam,
              const std::string& apiUrl);
};
