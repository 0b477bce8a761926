#include "bridge/standin/CommonUtilsStandin.h"

namespace bridge::standin {

java::JavaValue CommonUtilsStandin::InvokeStatic(const std::string& method,
                                                 const java::JavaArgs& args) {
  if (method == "vibrator") {
    // (context, milliseconds)
    if (args.size() == 2) vibrations_.push_back(args[1].AsLong());
    return {};
  }
  return {};
}

}  // namespace bridge::standin
