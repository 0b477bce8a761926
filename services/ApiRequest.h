// One HTTP request as the services' endpoints see it, independent of the server that read it:
// method, target (path and query as sent), path, headers and body.
#pragma once

#include <string>
#include <utility>
#include <vector>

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

}  // namespace services
