/*
 * Replaces the five characters that can end or open HTML text and quoted attributes with entities,
 * and formats coupon amounts using integer arithmetic.
 */
#include "services/HtmlText.h"

#include <cstdlib>

namespace services {

std::string HtmlText::Escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

std::string HtmlText::Yuan(long long coupons) {
  // The sign is kept apart because -3000 / 10000 is 0, which would lose the minus.
  std::string out = coupons < 0 ? "-" : "";
  const long long abs = std::llabs(coupons);
  out += std::to_string(abs / 10000);
  // Adding 10000 keeps leading zeros: 50 gives "10050", then "0050", trimmed to "005", so "0.005".
  std::string fraction = std::to_string(10000 + abs % 10000).substr(1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) out += "." + fraction;
  return out;
}

}  // namespace services
