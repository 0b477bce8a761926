// The "st" header of the sign-in replies, as the request layer assembles the signing key from it
// with the build's part orders. Checks: any header gives a key no longer than what it carries;
// a key (any printable text without "_") that the services wrap with any selector comes out of
// the header unchanged.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "game/server/CWebRequest.h"
#include "game/util/CFunc.h"
#include "services/ServicesSettings.h"
#include "services/SigningKeyCodec.h"

namespace {

const services::ServicesSettings& Services(const engine::App& app) {
  static const services::ServicesSettings settings = [&] {
    std::string error;
    auto loaded =
        services::ServicesSettings::Load(app.PackagedDataPath() + "/services/settings.json", error);
    fuzz_support::Check(loaded.has_value(), "the services' settings load");
    return *loaded;
  }();
  return settings;
}

}  // namespace

// The first byte picks the selector; the rest is a key the services wrap, and also a header.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  static auto app = fuzz_support::FreshApp();
  static const nlohmann::json orders =
      app->Settings().value("signingKeyPartOrders", nlohmann::json());
  if (size < 1) return 0;
  const std::string text = fuzz_support::Text(data + 1, size - 1);

  if (auto key = CWebRequest::SigningKeyOf(text, orders))
    Check(key->size() <= CFunc::DecodeBase64(text).size(), "the key is made of the header's parts");

  // A key is text (the services issue hex digits); its parts are joined with "_", so it holds
  // none.
  for (char c : text)
    if (c <= ' ' || c > '~' || c == '_') return 0;
  const int which = data[0] % 3;
  const char selector = static_cast<char>('a' + which);
  const std::string st = services::SigningKeyCodec::Assemble(
      text, selector, Services(*app).signingKeyPartOrders[static_cast<size_t>(which)]);
  auto key = CWebRequest::SigningKeyOf(st, orders);
  Check(key.has_value(), "the services' header gives a key");
  Check(*key == text, "the services' header gives the key they issued");
  return 0;
}
