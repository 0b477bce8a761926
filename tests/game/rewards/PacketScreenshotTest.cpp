// Both pages of the red-packet panel rendered offscreen (build/test-output/packet_*.png): the red
// envelope with its gold title and open button, and the opened letter with a gold amount.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "PacketWorld.h"
#include "support/PngImage.h"
#include "support/ShippedUi.h"

namespace {

using packet_test::PacketServer;
using packet_test::PacketWorld;
using testing_support::PngImage;
using testing_support::Rgba;

class PacketScreenshot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  }
  void TearDown() override { SDL_Quit(); }

  std::unique_ptr<PngImage> Shoot(PacketWorld& w, const std::string& name) {
    return testing_support::Shoot(*w.app, name, 720, 1280);
  }
  static std::array<int, 4> Box(PacketWorld& w, const std::string& name) {
    engine::Vec2 a = w.PixelsOf(name, {0, 0}), b = w.PixelsOf(name, {1, 1});
    return {static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(b.x),
            static_cast<int>(b.y)};
  }
  static int Count(const PngImage& png, std::array<int, 4> r, bool (*pred)(Rgba)) {
    return png.Count(r[0], r[1], r[2], r[3], pred);
  }
  static int Area(std::array<int, 4> r) { return (r[2] - r[0]) * (r[3] - r[1]); }
  static bool Red(Rgba c) { return c.r > 170 && c.g < 90 && c.b < 90; }
  static bool Gold(Rgba c) { return c.r > 200 && c.g > 150 && c.b < 140; }
  static bool PaleGold(Rgba c) { return c.r > 230 && c.g > 200 && c.b < c.r - 50; }
  static bool Amber(Rgba c) { return c.r > 190 && c.g > 90 && c.g < 180 && c.b < 80; }
};

TEST_F(PacketScreenshot, TheUnopenedPacketIsARedEnvelopeWithAGoldSeal) {
  PacketServer server;
  PacketWorld w(server);
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.Wait(2.2f);
  auto png = Shoot(w, "packet_unopened.png");
  ASSERT_TRUE(png);
  const auto card = Box(w, "unGet_obj/card");
  EXPECT_GT(Count(*png, card, Red), Area(card) / 3);
  EXPECT_GT(Count(*png, Box(w, "title_text"), PaleGold), 300);
  const auto seal = Box(w, "getBtn");
  EXPECT_GT(Count(*png, seal, Gold), Area(seal) / 3);
}

TEST_F(PacketScreenshot, TheOpenedPacketShowsAGoldAmountAndAnAcceptButton) {
  PacketServer server;
  PacketWorld w(server);
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.packet->ShowAcceptView(312, 0, RedenvelopeType::None);
  w.Wait(2.2f);
  auto png = Shoot(w, "packet_opened.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, Box(w, "getNum_Text"), Amber), 400);
  const auto accept = Box(w, "acceptBtn");
  EXPECT_GT(Count(*png, accept, Gold), Area(accept) / 2);
  EXPECT_GT(Count(*png, Box(w, "get_obj/card"), Red), 2000);
}

}  // namespace
