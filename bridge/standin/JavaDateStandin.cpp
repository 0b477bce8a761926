/*
 * Builds date objects around a fixed millisecond count, which getTime reads back; with no argument
 * the count comes from the running app's clock, or from the system clock when no app runs.
 */
#include "bridge/standin/JavaDateStandin.h"

#include <chrono>

#include "engine/App.h"

namespace bridge::standin {

java::JavaValue JavaDate::Invoke(const std::string& method, const java::JavaArgs&) {
  if (method == "getTime") return java::JavaValue(millis_);
  return {};
}

java::JavaObjectPtr JavaDateStandin::Construct(const java::JavaArgs& args) {
  if (args.empty()) {
    engine::App* app = engine::App::Current();
    const auto now = app ? app->Now() : std::chrono::system_clock::now();
    return std::make_shared<JavaDate>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
  }
  // Other argument counts are not modelled and give null.
  if (args.size() != 1) return nullptr;
  return std::make_shared<JavaDate>(args.front().AsLong());
}

}  // namespace bridge::standin
