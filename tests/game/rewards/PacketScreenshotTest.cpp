// Both pages of the red-packet panel rendered offscreen (build/test-output/packet_*.png): the red
// envelope with its gold title and open button, and the opened letter with a gold amount.
#include <gtest/gtest.h>

#include "PacketWorld.h"
#include "support/ScreenshotTest.h"

namespace {

using packet_test::PacketServer;
using packet_test::PacketWorld;
using testing_support::Rgba;

// The colour classes overlap, for example (210, 160, 50) is both Gold and Amber, so a count means
// something only for the box it is taken in.
class PacketScreenshot : public testing_support::ScreenshotTest {
 protected:
  static bool Red(Rgba c) { return c.r > 170 && c.g < 90 && c.b < 90; }
  static bool Gold(Rgba c) { return c.r > 200 && c.g > 150 && c.b < 140; }
  // Blue must lie more than 50 below red, which keeps white out: (255, 255, 255) fails as 255 is
  // not below 205, while (250, 220, 150) passes.
  static bool PaleGold(Rgba c) { return c.r > 230 && c.g > 200 && c.b < c.r - 50; }
  static bool Amber(Rgba c) { return c.r > 190 && c.g > 90 && c.g < 180 && c.b < 80; }
};

TEST_F(PacketScreenshot, TheUnopenedPacketIsARedEnvelopeWithAGoldSeal) {
  // Declared before the world, so it is destroyed after it and outlives the client that uses its
  // address.
  PacketServer server;
  PacketWorld w(server.Url());
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.StepSeconds(2.2f);
  auto png = w.Shoot("packet_unopened.png");
  // Stops the test here on a failed shot, since the counts below dereference the picture.
  ASSERT_TRUE(png);
  const auto card = w.Box("unGet_obj/card");
  EXPECT_GT(Count(*png, card, Red), Area(card) / 3);
  EXPECT_GT(Count(*png, w.Box("title_text"), PaleGold), 300);
  const auto seal = w.Box("getBtn");
  EXPECT_GT(Count(*png, seal, Gold), Area(seal) / 3);
}

TEST_F(PacketScreenshot, TheOpenedPacketShowsAGoldAmountAndAnAcceptButton) {
  PacketServer server;
  PacketWorld w(server.Url());
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  // Switches to the opened page directly, with no tap or video, so the picture does not depend on
  // an ad or a grant.
  w.packet->ShowAcceptView(312, 0, RedenvelopeType::None);
  w.app.StepSeconds(2.2f);
  auto png = w.Shoot("packet_opened.png");
  ASSERT_TRUE(png);
  EXPECT_GT(Count(*png, w.Box("getNum_Text"), Amber), 400);
  const auto accept = w.Box("acceptBtn");
  EXPECT_GT(Count(*png, accept, Gold), Area(accept) / 2);
  EXPECT_GT(Count(*png, w.Box("get_obj/card"), Red), 2000);
}

}  // namespace
