/*
 * Checks the codec functions against fixed inputs and outputs: Base64 both ways, its URL-safe
 * form, hex, digests, HMAC and percent encoding.
 */
#include <gtest/gtest.h>

#include "engine/Codec.h"

namespace {

using namespace engine::codec;

TEST(Codec, KnownVectors) {
  // RFC 4648's test vectors, and bytes that need the URL-safe alphabet.
  struct Case {
    // In the last row the bits of fb ff bf split into the values 62, 63, 62, 63, the two places
    // where the alphabets differ.
    std::string bytes, base64, base64url;
  } cases[] = {{"", "", ""},
               {"f", "Zg==", "Zg"},
               {"fo", "Zm8=", "Zm8"},
               {"foobar", "Zm9vYmFy", "Zm9vYmFy"},
               {"\xfb\xff\xbf", "+/+/", "-_-_"}};
  for (const Case& c : cases) {
    EXPECT_EQ(Base64(c.bytes), c.base64) << c.bytes;
    EXPECT_EQ(Base64Url(c.bytes), c.base64url) << c.bytes;
    EXPECT_EQ(Base64Decode(c.base64), c.bytes) << c.base64;
  }
  // The explicit length keeps the leading zero byte, which would otherwise end the string at once.
  EXPECT_EQ(Hex(std::string("\x00\x7f\xff", 3)), "007fff");
  EXPECT_EQ(Hex(DigestOf(Digest::Md5, "")), "d41d8cd98f00b204e9800998ecf8427e");
  // RFC 4231, test case 2.
  EXPECT_EQ(Hex(HmacSha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Codec, Base64DecodeRefusesWhatIsNotBase64) {
  // In order: short padding, a lone symbol with only 6 bits, data after padding, a foreign
  // character, and a space.
  for (const char* text : {"Zg=", "Z===", "Zg=a", "Zm9v!mFy", "Zm 9"})
    EXPECT_EQ(Base64Decode(text), std::nullopt) << text;
}

TEST(Codec, PercentEncodingKeepsOnlyTheUnreservedCharacters) {
  EXPECT_EQ(PercentEncode("aZ09-._~"), "aZ09-._~");
  EXPECT_EQ(PercentEncode("a b&c=d%e+f/"), "a%20b%26c%3Dd%25e%2Bf%2F");
  // Encoding goes byte by byte: this one character is three bytes in UTF-8.
  EXPECT_EQ(PercentEncode("红"), "%E7%BA%A2");
  EXPECT_EQ(PercentEncode(""), "");
}

}  // namespace
