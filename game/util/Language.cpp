/*
 * Looks up a message by id in the lent table and fills its numbered places. Format scans the text
 * once from left to right, copying plain characters and replacing places. Inserted arguments are
 * not scanned again, so braces inside them stay literal.
 */
#include "game/util/Language.h"

namespace {

// Number of characters (code points) of a UTF-8 text, for the padding of "{0,5}".
size_t CodePoints(const std::string& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

const std::map<int32_t, std::string>* Language::table = nullptr;

std::string Language::GetLang(int32_t id, const std::vector<std::string>& args) {
  if (!table) return "";
  auto it = table->find(id);
  if (it == table->end()) return "";
  return Format(it->second, args);
}

std::string Language::Format(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size());
  size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '}') {
      // A pair of closing braces gives one; a single one outside a place is kept.
      out += '}';
      i += (i + 1 < format.size() && format[i + 1] == '}') ? 2 : 1;
      continue;
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // {index[,alignment][:format]}
    size_t close = format.find('}', i);
    size_t j = i + 1;
    size_t index = 0;
    bool ok = close != std::string::npos && j < close && format[j] >= '0' && format[j] <= '9';
    while (ok && j < close && format[j] >= '0' && format[j] <= '9') {
      index = index * 10 + static_cast<size_t>(format[j] - '0');
      // Ends the loop before a long run of digits could overflow; the place is then kept as
      // written.
      if (index > 1000000) ok = false;
      ++j;
    }
    while (ok && j < close && format[j] == ' ') ++j;
    long width = 0;
    if (ok && j < close && format[j] == ',') {
      ++j;
      while (j < close && format[j] == ' ') ++j;
      bool left = j < close && format[j] == '-';
      if (left) ++j;
      bool digits = false;
      while (j < close && format[j] >= '0' && format[j] <= '9') {
        width = width * 10 + (format[j] - '0');
        if (width > 100000) ok = false;
        digits = true;
        ++j;
      }
      ok = ok && digits;
      if (left) width = -width;
      while (ok && j < close && format[j] == ' ') ++j;
    }
    // Text after the colon is accepted but not applied: "{0:D2}" with "7" gives "7".
    if (ok && j < close && format[j] != ':') ok = false;
    if (!ok || index >= args.size()) {
      // Not a place we can fill: keep it as written.
      size_t end = close == std::string::npos ? format.size() : close + 1;
      // Without a closing brace, the whole rest of the text is copied and the scan ends.
      out.append(format, i, end - i);
      i = end;
      continue;
    }
    const std::string& value = args[index];
    size_t len = CodePoints(value);
    // Positive widths pad in front and negative ones behind: "42" gets three leading spaces from
    // "{0,5}" and three trailing ones from "{0,-5}". Longer values are not cut.
    size_t pad = static_cast<size_t>(width < 0 ? -width : width);
    if (width > 0 && len < pad) out.append(pad - len, ' ');
    out += value;
    if (width < 0 && len < pad) out.append(pad - len, ' ');
    i = close + 1;
  }
  return out;
}
