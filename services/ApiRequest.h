// One HTTP request as the services' endpoints see it, independent of the server that read it:
// method, target (path and query as sent), path, headers and body; and the exchange that
// carries its answer back.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "services/ApiReply.h"

namespace services {

struct ApiRequest {
  std::string method;  // "GET", "POST", ...
  std::string target;  // "/account/info?pn=..." as sent
  std::string path;    // target up to the '?'
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name, compared without case; "" when absent.
  const std::string& Header(std::string_view name) const;
};

// Where a request's answer goes and where its work may run; each may be called from any thread.
struct ApiExchange {
  using Task = std::function<void()>;
  std::function<void(ApiReply)> respond;  // once
  std::function<void(Task)> offload;      // to the worker pool, for work that may block
  std::function<void(Task)> resume;       // back to the request's I/O thread
};

}  // namespace services
