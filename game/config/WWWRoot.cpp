/*
 * Loads resources one at a time through a queue and keeps the successful ones in dictRes under
 * their full address. Load completes the address and LoadAsset either answers from the cache or
 * appends an item, starting QueueRoutine when it is not running. That routine has Download fetch
 * the bytes and check bundles, caches the result and calls back. A failed item gets one more try
 * at the end of the queue before its callback receives the failure. Get reads the cache and starts
 * nothing.
 */
#include "game/config/WWWRoot.h"

#include <cxxabi.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/HttpFetch.h"
#include "game/config/AtlasLoader.h"
#include "game/util/CFunc.h"

WWWRoot* WWWRoot::inst = nullptr;

namespace {

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// The callback's owner and name for the log, from the type of what it wraps.
std::pair<std::string, std::string> CallbackName(const WWWCallBack& cb) {
  if (!cb) return {"null", "null"};
  int status = 0;
  const char* mangled = cb.target_type().name();
  char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = status == 0 && plain ? plain : mangled;
  // __cxa_demangle allocates its result with malloc, so it is freed here, once name holds a copy;
  // after a failed call the pointer is null and free does nothing.
  std::free(plain);
  const size_t cut = name.rfind("::");
  if (cut == std::string::npos) return {name, "operator()"};
  return {name.substr(0, cut), name.substr(cut + 2)};
}

}  // namespace

void WWWRoot::Awake() {
  RegisterInstance(inst, InstanceRule::KeepFirst);
}

std::string WWWRoot::FullAddress(const std::string& url, bool isLocal) {
  if (StartsWith(url, "http")) return url;
  engine::App* app = engine::App::Current();
  if (isLocal) return CFunc::GetLocalPath() + "/" + url;
  // Packaged resources live in the data folder; on the desktop it is a plain folder.
  return CFunc::filelink + (app ? app->PackagedDataPath() : std::string("data")) + "/" + url;
}

std::string WWWRoot::TypeOf(const std::string& url) {
  std::string segment =
      url.substr(url.find_last_of('/') == std::string::npos ? 0 : url.find_last_of('/') + 1);
  // The type begins at the first dot of the last segment, not at the last one. "ui/Main.SA?v=3"
  // gives "sa", "ui/main" gives "", and "ui/main.2.sa" gives "2.sa", which Download does not treat
  // as an atlas bundle.
  const size_t dot = segment.find('.');
  std::string type = dot == std::string::npos ? "" : segment.substr(dot + 1);
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t q = type.find('?');
  if (q != std::string::npos) type.resize(q);
  return type;
}

void WWWRoot::Load(const std::string& url, WWWCallBack callBackFun, std::any customParam,
                   bool isLocal) {
  LoadAsset(FullAddress(url, isLocal), std::move(callBackFun), std::move(customParam));
}

void WWWRoot::LoadAsset(const std::string& url, WWWCallBack callBackFun, std::any customParam,
                        std::string skey) {
  // Such an address is only logged, with the callback's name to find the caller by; the load still
  // goes on.
  if (url.find("/0.") != std::string::npos || url.find("/.") != std::string::npos) {
    const auto [owner, name] = CallbackName(callBackFun);
    spdlog::error("请不要加载名字是0或者空字符的资源,函数是:{}->{},url:{}", owner, name, url);
  }
  if (callBackFun) {
    auto cached = dictRes.find(url);
    if (cached != dictRes.end()) {
      // The callback runs inside this call, so the caller must have its own state ready before
      // asking for a resource.
      callBackFun(cached->second, customParam);
      return;
    }
  }
  wwwList.push_back(WWWDict{.url = url,
                            .callback = std::move(callBackFun),
                            .parm = std::move(customParam),
                            .retrycount = 0,
                            .skey = std::move(skey)});
  if (!loading) {
    // The flag keeps a second QueueRoutine from starting, which would take items from the same
    // front while the first is waiting for a download.
    loading = true;
    StartRoutine(QueueRoutine());
  }
}

std::shared_ptr<const WWWRequest> WWWRoot::Get(const std::string& url) const {
  // Builds the same key as Load does for a packaged resource, so both accept the same relative
  // name.
  auto it = dictRes.find(FullAddress(url, false));
  return it == dictRes.end() ? nullptr : it->second;
}

engine::Routine WWWRoot::QueueRoutine() {
  while (!wwwList.empty()) {
    WWWDict& first = wwwList.front();
    // Copied, because the address is still needed as the cache key after the item has been moved
    // out and popped.
    const std::string url = first.url;
    auto cached = dictRes.find(url);
    // Reached when the same address was queued twice before the first copy arrived: the second is
    // answered without another download.
    if (first.skey.empty() && cached != dictRes.end()) {
      WWWDict item = std::move(first);
      // Popped before the callback, which may itself queue more loads.
      wwwList.pop_front();
      if (item.callback) item.callback(cached->second, item.parm);
    } else {
      auto www = std::make_shared<WWWRequest>();
      co_await Download(url, www);
      // The item is still the first: new items only ever join at the end.
      WWWDict item = std::move(wwwList.front());
      wwwList.pop_front();
      if (!www->Failed()) {
        // Cached before the callback, so that Get already finds the resource from inside it.
        // Failures are not cached, and a later load tries the network or file again.
        dictRes[url] = www;
        if (item.callback) item.callback(www, item.parm);
      } else {
        item.retrycount += 1;
        // The first failure makes the count 1 and queues the item again; the second makes it 2 and
        // ends in the callback, which has to check Failed().
        if (item.retrycount <= 1) {
          wwwList.push_back(std::move(item));  // one more try, after the others
        } else if (item.callback) {
          item.callback(www, item.parm);
        }
      }
    }
    // No wait lies between finding the queue empty and clearing loading, so an item cannot join in
    // between and be left without a routine.
    if (wwwList.empty()) break;
    co_await engine::NextFrame();
  }
  loading = false;
}

// The address is taken by value: a coroutine outlives the call that made it, and a reference could
// dangle after the first wait.
engine::Routine WWWRoot::Download(std::string url, std::shared_ptr<WWWRequest> out) {
  out->url = url;
  const std::string type = TypeOf(url);
  out->isBundle = type != "xml" && type != "json" && type != "svg";
  co_await Fetch(url, out.get());
  if (out->Failed() || !out->isBundle) co_return;
  if (type == "sa") {
    // An atlas bundle: the manifest, and the picture it names beside it.
    const std::string image = AtlasLoader::ImageName(out->bytes);
    if (image.empty()) {
      out->error = "not a readable atlas bundle: the manifest names no picture";
      co_return;
    }
    const size_t cut = url.find_last_of('/');
    // "res/ui/main.sa" naming "main.png" leads to "res/ui/main.png"; a query on the manifest's
    // address is not carried over.
    const std::string imageUrl = (cut == std::string::npos ? "" : url.substr(0, cut + 1)) + image;
    WWWRequest picture;
    co_await Fetch(imageUrl, &picture);
    if (picture.Failed()) {
      // A missing picture fails the whole bundle, so the retry in QueueRoutine fetches manifest
      // and picture again.
      out->error = "atlas picture " + image + ": " + picture.error;
      co_return;
    }
    std::string why;
    out->atlas = AtlasLoader::ReadBundle(out->bytes, std::move(picture.bytes), &why);
    if (!out->atlas) out->error = "not a readable atlas bundle: " + why;
  } else if (type == "ui") {
    // The interface layout is JSON; the start-up builds the interface from it.
    if (!nlohmann::json::accept(out->bytes)) out->error = "not a readable interface bundle";
  }
}

engine::Routine WWWRoot::Fetch(std::string url, WWWRequest* out) {
  if (StartsWith(url, CFunc::filelink)) {
    ReadFile(url, *out);
    // A file arrives by the next frame, as a download would.
    co_await engine::NextFrame();
    co_return;
  }
  engine::HttpRequest request;
  request.url = url;
  request.timeoutSeconds = kWebTimeout;
  request.connectTimeoutSeconds = kConnectTimeout;
  engine::HttpResponse res;
  co_await engine::HttpFetch(std::move(request), &res);
  out->responseCode = res.status;
  out->responseHeaders = std::move(res.headers);
  if (!res.ok) {
    // The fallback text matters: Failed() only looks at whether error is empty, so a failure
    // without a message would be cached as a success.
    out->error = res.error.empty() ? "download failed" : res.error;
  } else if (res.status >= 400) {
    out->error = "HTTP " + std::to_string(res.status);
  } else {
    out->bytes = std::move(res.body);
  }
}

void WWWRoot::ReadFile(const std::string& url, WWWRequest& out) {
  std::string path = CFunc::StripLink(url);
  // A resource address never leaves its folder.
  const std::string p = "/" + path + "/";
  if (p.find("/../") != std::string::npos || path.find('\\') != std::string::npos) {
    out.error = "refused: the address leaves its folder";
    return;
  }
  auto bytes = engine::files::ReadAll(path);
  if (!bytes) {
    out.error = "no such file";
    return;
  }
  // A file that was read reports 200, as a successful HTTP download would.
  out.responseCode = 200;
  out.bytes = std::move(*bytes);
}
