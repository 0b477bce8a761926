// A finished download of the resource queue: the address, what came back and, for an atlas
// bundle, the atlas read from it. Cached by address for the whole run.
#pragma once

#include <memory>
#include <string>

#include "engine/HttpClient.h"

namespace engine::ui {
class SpriteAtlas;
}

class WWWRequest {
 public:
  std::string url;
  // Empty when the download succeeded; else what went wrong (network, HTTP status, a missing
  // file, a bundle that cannot be read).
  std::string error;
  long responseCode = 0;
  engine::HttpHeaders responseHeaders;
  // The reply's body, or the file's bytes.
  std::string bytes;
  // Received as a resource bundle (every type except xml, json and svg).
  bool isBundle = false;
  // The atlas of an atlas bundle (".sa"), read when it arrived.
  std::shared_ptr<engine::ui::SpriteAtlas> atlas;

  bool Failed() const { return !error.empty(); }
  const std::string& text() const { return bytes; }
};
