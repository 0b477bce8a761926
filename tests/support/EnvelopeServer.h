// A scripted game server on loopback: each path answers a set envelope ({"code", "msg",
// "records"}; success without records when unset) or a set raw reply (a picture, say), and every
// request is noted with its method, body and parameters. The replies to one path can be held
// back until the test lets them go.
#pragma once

#include <httplib.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ScriptedServer.h"

namespace testing_support {

class EnvelopeServer {
 public:
  struct Seen {
    std::string method, path, body;
    std::map<std::string, std::string> params;
  };

  EnvelopeServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      Seen s{req.method, req.path, req.body, {}};
      for (const auto& [k, v] : req.params) s.params[k] = v;
      seen_.push_back(std::move(s));
      if (holding_ && req.path == holdPath_) {
        held_ += 1;
        released_.wait(lock, [this] { return !holding_; });
      }
      if (auto raw = raw_.find(req.path); raw != raw_.end()) {
        res.status = raw->second.status;
        res.set_content(raw->second.body, raw->second.contentType.c_str());
        return;
      }
      auto it = answers_.find(req.path);
      res.set_content(it != answers_.end() ? it->second : Envelope(6000, nullptr),
                      "application/json;charset=utf-8");
    };
    server_.Routes().Get(".*", handle);
    server_.Routes().Post(".*", handle);
    server_.Start();
  }
  // Lets held replies go and stops serving before the answers and the request log the handler
  // reads go away.
  ~EnvelopeServer() {
    Release();
    server_.Stop();
  }
  EnvelopeServer(const EnvelopeServer&) = delete;
  EnvelopeServer& operator=(const EnvelopeServer&) = delete;

  // msg: "success" for 6000 and "fail" otherwise unless given (an empty one given with 6000
  // still says "success").
  static std::string Envelope(int32_t code, const nlohmann::json& records,
                              const std::optional<std::string>& msg = std::nullopt) {
    const std::string text = msg && !(code == 6000 && msg->empty()) ? *msg
                             : code == 6000                         ? "success"
                                                                    : "fail";
    return nlohmann::json{{"code", code}, {"msg", text}, {"records", records}}.dump();
  }
  void Answer(const std::string& path, int32_t code, const nlohmann::json& records,
              const std::optional<std::string>& msg = std::nullopt) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = Envelope(code, records, msg);
  }
  // Replies to this path wait until Release; HeldCount tells how many have come in meanwhile.
  void Hold(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdPath_ = path;
    holding_ = true;
  }
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      holding_ = false;
    }
    released_.notify_all();
  }
  int HeldCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return held_;
  }
  // A reply that is not an envelope, with its own status.
  void Raw(const std::string& path, int status, std::string body,
           std::string contentType = "image/png") {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_[path] = {status, std::move(body), std::move(contentType)};
  }
  // The requests to a path (every request when empty), in order, and just their bodies.
  std::vector<Seen> Requests(const std::string& path = "") {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (path.empty() || s.path == path) out.push_back(s);
    return out;
  }
  std::vector<std::string> Bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const Seen& s : Requests(path)) out.push_back(s.body);
    return out;
  }
  // One query or form field holding JSON text, read from the requests to a path that carry it,
  // in order (a player document of "/user/content/update", say).
  std::vector<nlohmann::json> JsonFields(const std::string& path, const std::string& name) {
    std::vector<nlohmann::json> out;
    for (const Seen& s : Requests(path))
      if (auto it = s.params.find(name); it != s.params.end())
        out.push_back(nlohmann::json::parse(it->second, nullptr, false));
    return out;
  }
  std::string Url(const std::string& path = "") const { return server_.Url(path); }

 private:
  struct RawReply {
    int status;
    std::string body, contentType;
  };
  ScriptedServer server_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, RawReply> raw_;
  std::vector<Seen> seen_;
  std::condition_variable released_;
  std::string holdPath_;
  bool holding_ = false;
  int held_ = 0;
};

}  // namespace testing_support
