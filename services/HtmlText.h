// Text put into the console's HTML: every outside text (nicknames, documents, reasons) goes
// through Escape, in element content and in quoted attribute values alike.
#pragma once

#include <string>

namespace services {

class HtmlText {
 public:
  static std::string Escape(const std::string& text);
  // Coupons as yuan with up to four decimals: 3000 -> "0.3".
  static std::string Yuan(long long coupons);
};

}  // namespace services
