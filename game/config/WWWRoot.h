// The resource download queue: loads packaged, device-stored and web resources one at a time,
// caches every finished download by address, retries a failed one once at the end of the queue
// and calls back in queue order. One instance, reached through inst.
#pragma once

#include <any>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "game/config/WWWDict.h"
#include "game/config/WWWRequest.h"

class WWWRoot : public engine::Component {
 public:
  static WWWRoot* inst;

  void Awake() override;

  // Finished downloads by address; never released during a run.
  std::map<std::string, std::shared_ptr<const WWWRequest>> dictRes;
  // Items waiting, the first one being worked on.
  std::deque<WWWDict> wwwList;
  // The queue routine runs.
  bool loading = false;

  // Queues a packaged resource (isLocal false), a resource stored on the device (isLocal true)
  // or, for an address starting with "http", a web resource.
  void Load(const std::string& url, WWWCallBack callBackFun, std::any customParam,
            bool isLocal = false);
  // Queues a full address. A cached one calls back at once (unless skey asks for a new download).
  void LoadAsset(const std::string& url, WWWCallBack callBackFun, std::any customParam,
                 std::string skey = "");
  // The cached finished download of the packaged resource url, or null.
  std::shared_ptr<const WWWRequest> Get(const std::string& url) const;

  // The full address Load uses.
  static std::string FullAddress(const std::string& url, bool isLocal);
  // The type of an address: its last path segment's text after the first ".", lower-cased and
  // cut at the first "?" ("ui/a.b.SA?x" -> "b.sa").
  static std::string TypeOf(const std::string& url);

  // Web downloads give up after this long (a stuck download would hold the whole queue).
  static constexpr double kWebTimeout = 60;
  static constexpr double kConnectTimeout = 10;

 private:
  engine::Routine QueueRoutine();
  // Downloads one address into *out (error set on failure), reading it as a bundle when its
  // type is one.
  engine::Routine Download(std::string url, std::shared_ptr<WWWRequest> out);
  // The bytes of one address: a file ("file://") or a web download.
  engine::Routine Fetch(std::string url, WWWRequest* out);
  static void ReadFile(const std::string& url, WWWRequest& out);
};
