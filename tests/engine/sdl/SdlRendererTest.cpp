/*
 * Renders known scenes and shapes, saves them as PNG files and reads single pixels back to see
 * what was drawn where. The scene fixture builds a small board in an App and steps it to lay a
 * trail; its tests then draw it offscreen, or in a window as well, and use the camera's own
 * projection to find the pixels to look at. The remaining tests call the renderer's drawing
 * primitives and the font classes without a scene. Pixel positions count y upwards from the
 * bottom, both when drawing and when reading back.
 */
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Renderables.h"
#include "engine/sdl/FontCache.h"
#include "engine/sdl/FontFinder.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlWindow.h"
#include "support/PngImage.h"
#include "support/TempDir.h"

namespace {

using engine::Color;
using engine::Vec3;
using testing_support::PngImage;
using testing_support::Rgba;

constexpr int kW = 360, kH = 640;

// A small board: a pale ground, a red block, a blue ball, a green trail and a Chinese title.
class SceneFixture : public ::testing::Test {
 protected:
  testing_support::TempDir dir;
  engine::App app{{.persistentDir = dir.Path(), .screenWidth = kW, .screenHeight = kH}};
  engine::Camera* camera = nullptr;
  engine::Object* trailObj = nullptr;

  // A new material for each call, so changing the colour of one object cannot touch another.
  static engine::MaterialPtr Mat(uint32_t rgb) {
    return std::make_shared<engine::Material>(engine::Material{"m", Color::Rgb(rgb)});
  }
  engine::Object* Mesh(const char* name, engine::Shape shape, Vec3 pos, Vec3 scale, uint32_t rgb) {
    engine::Object* o = app.CreateObject(name);
    o->localPosition = pos;
    o->localScale = scale;
    o->AddComponent<engine::MeshRenderer>(shape, Mat(rgb));
    return o;
  }

  // The camera sits at height 2 above the board. The ground box is 0.01 thick around y = 0.005, so
  // its top lies at 0.01; block and ball are centred at y = 0.1 with size 0.2, so they reach from
  // 0 to 0.2. The probes in the tests rely on these numbers.
  void SetUp() override {
    engine::Object* cam = app.CreateObject("Main Camera");
    cam->localPosition = {0, 2, 0};
    camera = &cam->AddComponent<engine::Camera>();
    camera->fieldOfView = 40;
    Mesh("ground", engine::Shape::Box, {0, 0.005f, 0}, {0.6f, 0.01f, 1.0f}, 0xe8e4de);
    Mesh("block", engine::Shape::Box, {-0.15f, 0.1f, 0.3f}, {0.2f, 0.2f, 0.2f}, 0xe02020);
    Mesh("ball", engine::Shape::Sphere, {0.15f, 0.1f, -0.1f}, {0.2f, 0.2f, 0.2f}, 0x2050e0);
    trailObj = app.CreateObject("trail");
    trailObj->localPosition = {-0.25f, 0.05f, -0.4f};
    auto& trail = trailObj->AddComponent<engine::TrailRenderer>();
    // The 21 steps below add up to 0.35 seconds, far less than these 5.
    trail.time = 5;
    trail.width = 0.08f;
    trail.color = Color::Rgb(0x10c020);
    auto& title = app.CreateObject("title")->AddComponent<engine::Text>();
    title.text = "滚动涂色";
    title.fontSize = 200;
    title.color = Color::Rgb(0x202840);
    // Measured against a height of 2560, not in pixels: 2300 × 640 / 2560 puts the title at pixel
    // row 575.
    title.position = {720, 2300};
    title.bold = true;
    // The trail is laid by moving its object over a few frames.
    app.Step(1.f / 60);
    for (int i = 1; i <= 20; ++i) {
      // Moves x from −0.25 to 0.25 in steps of 0.025, with one frame for each step so that the
      // trail gets a point along the way. At i = 10 the object passes x = 0, where the trail is
      // probed.
      trailObj->localPosition = {-0.25f + 0.5f * static_cast<float>(i) / 20, 0.05f, -0.4f};
      app.Step(1.f / 60);
    }
  }

  // Where the engine's own camera puts a world point, in whole pixels (y up).
  std::pair<int, int> Screen(Vec3 world) const {
    Vec3 s = camera->WorldToScreenPoint(world);
    return {static_cast<int>(s.x), static_cast<int>(s.y)};
  }

  // EXPECT is used because the function returns a value, and GoogleTest's ASSERT macros work only
  // in void functions. After a failed save the path still comes back, so callers check Loaded()
  // before reading pixels.
  std::string Draw(engine::sdl::SdlRenderer& renderer, const std::string& name) {
    renderer.Render(app);
    std::string path = testing_support::OutputPath(name);
    std::string error;
    EXPECT_TRUE(renderer.SavePng(path, &error)) << error;
    return path;
  }
};

// The colour tests leave wide margins because shading shifts the material colours. The block's own
// 0xe02020 is (224, 32, 32), well inside these limits.
bool Reddish(Rgba p) {
  return p.r > 170 && p.g < 120 && p.b < 120;
}
bool Bluish(Rgba p) {
  return p.b > 150 && p.r < 140 && p.g < 160;
}
// Compares green with the other two channels instead of a fixed level, so a darker or lighter
// green still passes while greys and whites fail.
bool Greenish(Rgba p) {
  return p.g > p.r + 30 && p.g > p.b + 30;
}
bool Pale(Rgba p) {
  return p.r > 200 && p.g > 200 && p.b > 190;
}

TEST_F(SceneFixture, OffscreenFrameShowsEachObjectWhereTheCameraProjectsIt) {
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
  ASSERT_TRUE(renderer) << error;
  PngImage png(Draw(*renderer, "scene_offscreen.png"));
  ASSERT_TRUE(png.Loaded());
  ASSERT_EQ(png.Width(), kW);
  ASSERT_EQ(png.Height(), kH);

  struct Probe {
    const char* what;
    Vec3 world;
    // A plain function pointer is enough, since the colour tests capture nothing.
    bool (*expect)(Rgba);
  };
  // Each object is probed on its surface, next to a pale spot that shows where it ends. The block
  // covers x from −0.25 to −0.05, so x = 0.02 is clear of it; the trail is 0.08 wide around z =
  // −0.4 and ends at −0.44, so z = −0.47 is clear as well.
  const Probe probes[] = {
      {"top of the red block", {-0.15f, 0.2f, 0.3f}, Reddish},
      {"ground beside the block", {-0.15f + 0.17f, 0.01f, 0.3f}, Pale},
      {"middle of the blue ball", {0.15f, 0.2f, -0.1f}, Bluish},
      {"ground right of the ball", {0.15f + 0.16f, 0.01f, -0.1f}, Pale},
      {"middle of the trail", {0.f, 0.05f, -0.4f}, Greenish},
      {"ground below the trail", {0.f, 0.01f, -0.47f}, Pale},
  };
  for (const Probe& p : probes) {
    auto [x, y] = Screen(p.world);
    Rgba c = png.At(x, y);
    EXPECT_TRUE(p.expect(c)) << p.what << " at (" << x << "," << y << ") is " << c.r << "," << c.g
                             << "," << c.b;
  }

  // The ball is glossy: a near-white highlight inside its disc.
  auto [bx, by] = Screen({0.15f, 0.2f, -0.1f});
  // The ball's centre is at height 0.1, which is 1.9 below the camera, and its radius is 0.1 world
  // units.
  int radius = static_cast<int>(camera->PixelsPerUnit(1.9f) * 0.1f);
  // The square around the disc also takes in some ground at its corners. The ground's material has
  // a blue of 222, so asking for more than 230 keeps that plain colour out of the count.
  EXPECT_GT(png.Count(bx - radius, by - radius, bx + radius, by + radius,
                      [](Rgba p) { return p.r > 220 && p.g > 220 && p.b > 230; }),
            0);

  // The title band holds the dark strokes of the Chinese title; the band below it has none.
  int titleY = 2300 * kH / 2560;
  // The row is 575, so this band runs from 555 to 595, and the empty one below it from 515 to 535.
  // More than 300 dark pixels means real strokes, not a few stray dots.
  EXPECT_GT(png.Count(0, titleY - 20, kW, titleY + 20, [](Rgba p) { return p.Luma() < 90; }), 300);
  EXPECT_EQ(png.Count(0, titleY - 60, kW, titleY - 40, [](Rgba p) { return p.Luma() < 90; }), 0);

  // Off the ground, the camera's background gradient: its top colour at the very top.
  Rgba top = png.At(2, kH - 1);
  // Colour channels run from 0 to 1 here and from 0 to 255 in the picture, hence the factor; 4
  // levels are left for rounding and the gradient's first step.
  Color bg = camera->background;
  EXPECT_NEAR(top.r, bg.r * 255, 4);
  EXPECT_NEAR(top.g, bg.g * 255, 4);
  EXPECT_NEAR(top.b, bg.b * 255, 4);
}

// No app.Step lies between the two draws, so both renderers get the same state of the scene and
// any difference comes from the drawing.
TEST_F(SceneFixture, WindowAndOffscreenDrawTheSamePixels) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);  // no display needed
  std::string error;
  auto window = engine::sdl::SdlWindow::Create("test", kW, kH, &error);
  ASSERT_TRUE(window) << error;
  ASSERT_EQ(window->PixelWidth(), kW);
  auto onWindow = engine::sdl::SdlRenderer::ForWindow(window->Renderer(), &error);
  ASSERT_TRUE(onWindow) << error;
  auto offscreen = engine::sdl::SdlRenderer::Offscreen(kW, kH, &error);
  ASSERT_TRUE(offscreen) << error;
  PngImage a(Draw(*onWindow, "scene_window.png"));
  PngImage b(Draw(*offscreen, "scene_offscreen_again.png"));
  ASSERT_TRUE(a.Loaded() && b.Loaded());
  ASSERT_EQ(a.Width(), b.Width());
  ASSERT_EQ(a.Height(), b.Height());
  int differing = 0;
  // Every third pixel in both directions is compared, 120 × 214 samples in all. A difference of up
  // to 3 levels in a channel is accepted as rounding, but not one sample may go beyond it.
  for (int y = 0; y < kH; y += 3)
    for (int x = 0; x < kW; x += 3) {
      Rgba p = a.At(x, y), q = b.At(x, y);
      if (std::abs(p.r - q.r) > 3 || std::abs(p.g - q.g) > 3 || std::abs(p.b - q.b) > 3)
        ++differing;
    }
  EXPECT_EQ(differing, 0);
}

TEST(SdlRendererOutput, SavePngToAMissingFolderFailsWithAMessage) {
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(32, 32, &error);
  ASSERT_TRUE(renderer) << error;
  // A failed save has to name the path, so the message alone tells which file could not be
  // written.
  EXPECT_FALSE(renderer->SavePng("/nonexistent-folder/x/out.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/x/out.png"), std::string::npos);
}

TEST(SdlRendererOutput, RectanglesAndImagesLandWhereAsked) {
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(100, 100, &error);
  ASSERT_TRUE(renderer) << error;
  // A 4 × 4 image of solid green, written and drawn back through the image loader.
  testing_support::TempDir dir;
  SDL_Surface* img = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_TRUE(img);
  SDL_FillRect(img, nullptr, SDL_MapRGBA(img->format, 0, 200, 0, 255));
  ASSERT_EQ(IMG_SavePNG(img, dir.File("green.png").c_str()), 0);
  SDL_FreeSurface(img);

  renderer->FillRect({0, 0, 100, 100}, Color::Rgb(0xffffff));
  // The rectangle is x, y, width, height, so it covers x from 10 to 40 and y from 10 to 30.
  // Counted from the top it would miss the probe at (20, 20).
  renderer->FillRect({10, 10, 30, 20}, Color::Rgb(0xff0000));  // bottom left, y up
  EXPECT_TRUE(renderer->DrawImage(dir.File("green.png"), {60, 60, 20, 20}));
  // A missing file makes the call return false and leaves its name in LastError. The frame stays
  // usable: it is saved and checked afterwards.
  EXPECT_FALSE(renderer->DrawImage(dir.File("missing.png"), {0, 0, 10, 10}));
  EXPECT_NE(renderer->LastError().find("missing.png"), std::string::npos);
  std::string path = testing_support::OutputPath("primitives.png");
  ASSERT_TRUE(renderer->SavePng(path, &error)) << error;

  PngImage png(path);
  ASSERT_TRUE(png.Loaded());
  EXPECT_TRUE(Reddish(png.At(20, 20)));
  EXPECT_TRUE(Pale(png.At(20, 35)));  // above the red rectangle
  // The 4 × 4 image is stretched over x and y from 60 to 80. This is its middle, and the next
  // probe lies 10 pixels below its lower edge.
  EXPECT_TRUE(Greenish(png.At(70, 70)));
  EXPECT_TRUE(Pale(png.At(70, 50)));
}

TEST(FontFinderTest, FindsAFontThatDrawsChinese) {
  std::string error;
  auto file =
      engine::sdl::FontFinder::FindCjkFont(engine::sdl::FontFinder::kPreferredFamily, &error);
  ASSERT_TRUE(file) << error;
  // Ties the test to one exact family, so it passes only where that font is installed.
  EXPECT_EQ(file->family, "WenQuanYi Micro Hei");
  engine::sdl::FontCache fonts(*file);
  TTF_Font* font = fonts.Get(40, false);
  ASSERT_TRUE(font) << fonts.LastError();
  // Asks the font itself for these glyphs, because a font can open without error and still lack
  // Chinese characters.
  for (Uint32 c : {0x6EDAu /* 滚 */, 0x7EA2u /* 红 */, 0x5238u /* 券 */})
    EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << std::hex << c;
  // One open font per size and weight.
  EXPECT_EQ(fonts.Get(40, false), font);
  EXPECT_NE(fonts.Get(40, true), font);
  // Three calls to Get have opened two fonts: the repeated (40, false) returned the first pointer,
  // and bold opened its own.
  EXPECT_EQ(fonts.OpenCount(), 2u);
}

}  // namespace
