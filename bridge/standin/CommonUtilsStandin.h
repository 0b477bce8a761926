// Stand-in for the device tools com.vemora.tools.CommonUtils. Calls are recorded by the bridge;
// vibrations and package downloads are also kept here so the desktop can show them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bridge/java/JavaEnv.h"

namespace bridge::standin {

inline constexpr const char* kCommonUtilsClass = "com.vemora.tools.CommonUtils";

class CommonUtilsStandin : public java::JavaClassStandin {
 public:
  java::JavaValue InvokeStatic(const std::string& method, const java::JavaArgs& args) override;

  // The stand-in of the current run, or null.
  static CommonUtilsStandin* Current();

  // Lengths in milliseconds of the vibrations asked for, in order.
  const std::vector<int64_t>& Vibrations() const { return vibrations_; }
  // Addresses of the packages asked to be downloaded, in order.
  const std::vector<std::string>& Downloads() const { return downloads_; }
  // What fetches a package on this platform (the desktop opens the address in the browser);
  // none: the download is only kept.
  std::function<void(const std::string& url)> downloader;

 private:
  std::vector<int64_t> vibrations_;
  std::vector<std::string> downloads_;
};

}  // namespace bridge::standin
