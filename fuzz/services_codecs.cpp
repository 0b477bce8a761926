// The services' text codecs, against the game's own where the two meet on the wire. Checks:
// Base64 (standard and URL-safe) of any bytes decodes back, on both sides; Base64 text that
// decodes encodes to text that decodes the same; the game's percent-encoding of any text
// decodes back on the services' side (addresses and form bodies), a query the game joins
// splits into the same fields; digests and HMACs have their lengths and agree with the game's.
#include "FuzzSupport.h"
#include "engine/Codec.h"
#include "services/Crypto.h"
#include "services/UrlCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  using services::Crypto;
  using services::UrlCodec;
  const std::string bytes = fuzz_support::Text(data, size);

  Check(Crypto::Base64Decode(Crypto::Base64Encode(bytes)) == bytes, "Base64 decodes back");
  Check(Crypto::Base64UrlDecode(Crypto::Base64UrlEncode(bytes)) == bytes,
        "URL-safe Base64 decodes back");
  Check(Crypto::Base64Encode(bytes) == engine::codec::Base64(bytes) &&
            Crypto::Base64UrlEncode(bytes) == engine::codec::Base64Url(bytes),
        "the game and the services write the same Base64");
  Check(engine::codec::Base64Decode(Crypto::Base64Encode(bytes)) == bytes,
        "the game reads the services' Base64");
  if (auto decoded = Crypto::Base64Decode(bytes)) {
    Check(Crypto::Base64Decode(Crypto::Base64Encode(*decoded)) == decoded,
          "decoded Base64 encodes to the same bytes");
    Check(engine::codec::Base64Decode(bytes) == decoded, "both sides read Base64 alike");
  }
  if (auto decoded = Crypto::Base64UrlDecode(bytes))
    Check(Crypto::Base64UrlDecode(Crypto::Base64UrlEncode(*decoded)) == decoded,
          "decoded URL-safe Base64 encodes to the same bytes");

  const std::string encoded = engine::codec::PercentEncode(bytes);
  Check(UrlCodec::Decode(encoded, false) == bytes && UrlCodec::Decode(encoded, true) == bytes,
        "the game's percent-encoding decodes back");
  if (auto decoded = UrlCodec::Decode(bytes, false))
    Check(UrlCodec::Decode(engine::codec::PercentEncode(*decoded), false) == decoded,
          "decoded text encodes to the same text");

  // The input cut into fields at every zero byte: key, value, key, value ...
  services::FormFields fields;
  std::string joined;
  for (size_t at = 0, n = 0; at <= bytes.size(); ++n) {
    const size_t cut = std::min(bytes.find('\0', at), bytes.size());
    const std::string piece = bytes.substr(at, cut - at);
    if (n % 2 == 0)
      fields.emplace_back(piece, "");
    else
      fields.back().second = piece;
    at = cut + 1;
  }
  std::erase_if(fields, [](const auto& f) { return f.first.empty(); });
  for (const auto& [k, v] : fields)
    joined += (joined.empty() ? "" : "&") + engine::codec::PercentEncode(k) + "=" +
              engine::codec::PercentEncode(v);
  Check(UrlCodec::ParseFields(joined, true) == fields, "a joined query splits into its fields");
  if (auto parsed = UrlCodec::ParseFields(bytes, true))
    for (const auto& [k, v] : *parsed) Check(!k.empty(), "every field has a name");

  Check(Crypto::Md5Hex(bytes).size() == 32 && Crypto::Sha256Hex(bytes).size() == 64,
        "digests have their lengths");
  Check(Crypto::Md5Hex(bytes) ==
            engine::codec::Hex(engine::codec::DigestOf(engine::codec::Digest::Md5, bytes)),
        "the game and the services agree on MD5");
  const std::string key = bytes.substr(0, bytes.size() / 2);
  Check(Crypto::HmacSha256Hex(key, bytes) ==
                engine::codec::Hex(engine::codec::HmacSha256(key, bytes)) &&
            engine::codec::Hex(Crypto::HmacSha256(key, bytes)) == Crypto::HmacSha256Hex(key, bytes),
        "the game and the services agree on HMAC-SHA256");
  Check(Crypto::ConstantTimeEquals(bytes, bytes) &&
            (bytes.empty() || !Crypto::ConstantTimeEquals(bytes, bytes + "x")),
        "equal texts compare equal");
  return 0;
}
