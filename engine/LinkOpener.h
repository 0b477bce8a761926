// Opens a web address with the system's opener (xdg-open on desktop). Tests put a recorder in
// its place, so nothing is launched while they run.
#pragma once

#include <functional>
#include <string>

namespace engine {

class LinkOpener {
 public:
  using Handler = std::function<bool(const std::string& url)>;

  // Opens an http or https address; false (and nothing opened) for any other text.
  static bool Open(const std::string& url);
  // Replaces what opens the addresses (null restores the system's opener); returns the one
  // it replaces.
  static Handler SetHandler(Handler handler);
  // Whether url is an http(s) address without spaces or control characters.
  static bool IsWebAddress(const std::string& url);
};

}  // namespace engine
