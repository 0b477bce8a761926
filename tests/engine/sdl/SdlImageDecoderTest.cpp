/*
 * Feeds encoded bytes to a decoder and checks both outcomes: PNG and JPEG input must come back as
 * a PNG of the same size, and other input must be refused with a given message. The bytes come
 * from helper calls or from strings built in the tests. Both tests walk a table of cases with one
 * decoder, so a case also runs on a decoder that has handled the ones before it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/sdl/SdlImageDecoder.h"
#include "support/PictureBytes.h"

namespace {

using testing_support::JpegClaiming;
using testing_support::JpegOf;
using testing_support::PngClaiming;
using testing_support::PngOf;

TEST(SdlImageDecoder, ReadsPngAndJpegAndGivesThemBackAsPng) {
  struct Case {
    const char* name;
    std::string bytes;
    int w, h;
  };
  // The last case sits exactly on kMaxSide, the longest side that must still decode; the refusal
  // table tries kMaxSide + 1.
  const Case cases[] = {{"png", PngOf(64, 48, 40, 160, 220), 64, 48},
                        {"jpeg", JpegOf(33, 17, 200, 30, 30), 33, 17},
                        {"largest png", PngOf(engine::ImageDecoder::kMaxSide, 1, 1, 2, 3),
                         engine::ImageDecoder::kMaxSide, 1}};
  engine::sdl::SdlImageDecoder decoder;
  for (const Case& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.name;
    std::string error;
    auto image = decoder.Decode(c.bytes, &error);
    ASSERT_TRUE(image) << c.name << ": " << error;
    EXPECT_EQ(image->width, c.w) << c.name;
    EXPECT_EQ(image->height, c.h) << c.name;
    // What comes out reads again as the same picture.
    auto again = decoder.Decode(image->png, &error);
    ASSERT_TRUE(again) << c.name << ": " << error;
    // Byte equality works only while encoding the same pixels twice gives the same bytes.
    EXPECT_EQ(again->png, image->png) << c.name;
  }
}

// The size is read from the header before any decoder runs, and only the decoder of the format
// the header names reads the bytes.
TEST(SdlImageDecoder, RefusesWhatItShouldNotDecode) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;
  };
  const std::string png = PngOf(8, 8, 1, 2, 3);
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
      "height=\"8\"/></svg>";
  // A PNG signature takes 8 bytes and the header chunk 25, so a cut at 20 loses the height, while
  // a cut at 40 keeps the size and loses the pixels.
  const Case cases[] = {
      {"png claiming 20000x20000", PngClaiming(20000, 20000), "picture too large"},
      {"png claiming 100000 wide", PngClaiming(100000, 1), "picture too large"},
      {"png one beyond the limit", PngClaiming(engine::ImageDecoder::kMaxSide + 1, 1),
       "picture too large"},
      {"jpeg claiming 20000x20000", JpegClaiming(20000, 20000), "picture too large"},
      {"jpeg of no height", JpegClaiming(16, 0), "unreadable picture: no size"},
      {"svg behind a jpeg start", "\xff\xd8\xff" + svg, "not a PNG or JPEG picture"},
      {"svg behind a jpeg frame header", JpegClaiming(8, 8).substr(0, 39) + svg,
       "unreadable picture"},
      {"svg", svg, "not a PNG or JPEG picture"},
      {"png cut inside its header", png.substr(0, 20), "not a PNG or JPEG picture"},
      {"png cut after its header", png.substr(0, 40), "unreadable picture"},
      {"jpeg without a frame header", "\xff\xd8\xff\xd9", "not a PNG or JPEG picture"},
      {"nothing", "", "no picture"},
  };
  engine::sdl::SdlImageDecoder decoder;
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(decoder.Decode(c.bytes, &error)) << c.name;
    // rfind limited to position 0 is a prefix test, so the decoder may add detail after the
    // expected words.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.name << ": " << error;
  }
}

}  // namespace
