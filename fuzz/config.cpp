// The configuration document from the CDN (or its cached copy): a document that reads is
// written back (every member under its key), and that text reads again to the same document.
#include "FuzzSupport.h"
#include "game/config/configJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  static auto app = fuzz_support::FreshApp();
  std::string error;
  auto record = configJson::Parse(fuzz_support::Text(data, size), &error);
  if (!record) {
    Check(!error.empty(), "a refused document says why");
    return 0;
  }
  const nlohmann::ordered_json written = record->ToJson();
  auto again = configJson::Parse(written.dump(), &error);
  Check(again != nullptr, "a document written back reads again");
  Check(again->ToJson() == written, "a document written back reads to the same document");
  return 0;
}
