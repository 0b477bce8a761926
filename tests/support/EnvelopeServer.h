// A scripted game server on loopback: each path answers a set envelope ({"code", "msg",
// "records"}; success without records when unset) or a set raw reply (a picture, say), and every
// request is noted with its method, body and parameters.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "ScriptedServer.h"

namespace testing_support {

class EnvelopeServer {
 public:
  struct Seen {
    std::string method, path, body;
    std::map<std::string, std::string> params;
  };

  EnvelopeServer() {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      Seen s{req.method, req.path, req.body, {}};
      for (const auto& [k, v] : req.params) s.params[k] = v;
      seen_.push_back(std::move(s));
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
  // Stops serving before the answers and the request log the handler reads go away.
  ~EnvelopeServer() { server_.Stop(); }
  EnvelopeServer(const EnvelopeServer&) = delete;
  EnvelopeServer& operator=(const EnvelopeServer&) = delete;

  static std::string Envelope(int32_t code, const nlohmann::json& records) {
    return nlohmann::json{
        {"code", code}, {"msg", code == 6000 ? "success" : "fail"}, {"records", records}}
        .dump();
  }
  void Answer(const std::string& path, int32_t code, const nlohmann::json& records) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[path] = Envelope(code, records);
  }
  // A reply that is not an envelope, with its own status.
  void Raw(const std::string& path, int status, std::string body,
           std::string contentType = "image/png") {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_[path] = {status, std::move(body), std::move(contentType)};
  }
  // The requests to a path, in order, and just their bodies.
  std::vector<Seen> Requests(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Seen> out;
    for (const Seen& s : seen_)
      if (s.path == path) out.push_back(s);
    return out;
  }
  std::vector<std::string> Bodies(const std::string& path) {
    std::vector<std::string> out;
    for (const Seen& s : Requests(path)) out.push_back(s.body);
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
};

}  // namespace testing_support
