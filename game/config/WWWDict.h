// One pending item of the resource queue: the address, who to tell when it is done, the value
// handed back, the retries so far and the key that forces a new download.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/config/WWWRequest.h"

// Download-finished callback: the finished request (failed ones included) and the parameter
// given when the item was queued.
using WWWCallBack =
    std::function<void(const std::shared_ptr<const WWWRequest>& www, const std::any& parm)>;

struct WWWDict {
  std::string url;
  WWWCallBack callback;
  std::any parm;
  int32_t retrycount = 0;
  // Not empty: download again even when the address is cached.
  std::string skey;
};
