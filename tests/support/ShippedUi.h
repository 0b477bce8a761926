// The shipped interface in tests: its two atlases registered with an App, and offscreen
// pictures of a frame written to test-output for a person to look at.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/App.h"
#include "engine/Files.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/ui/SpriteAtlas.h"
#include "engine/ui/UiContext.h"
#include "support/PngImage.h"

namespace testing_support {

// Registers data/ui's two atlases; a test failure names one that cannot be read.
inline bool RegisterShippedAtlases(engine::App& app) {
  bool all = true;
  for (const char* name : {"atlasmain_bilinear", "atlasmain_point"}) {
    auto manifest = engine::files::ReadAll(app.PackagedDataPath() + "/ui/" + name + ".sa");
    auto png = engine::files::ReadAll(app.PackagedDataPath() + "/ui/" + name + ".png");
    std::string error;
    auto atlas =
        manifest && png ? engine::ui::SpriteAtlas::Parse(*manifest, *png, &error) : nullptr;
    EXPECT_TRUE(atlas) << name << ": " << error;
    if (!atlas) {
      all = false;
      continue;
    }
    engine::ui::Atlases().Register(atlas);
  }
  return all;
}

// Draws the App's frame offscreen at width x height, writes test-output/<name> and reads it
// back; null (with a test failure) when any of it fails.
inline std::unique_ptr<PngImage> Shoot(engine::App& app, const std::string& name, int width,
                                       int height) {
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(width, height, &error);
  EXPECT_TRUE(renderer) << error;
  if (!renderer) return nullptr;
  renderer->Render(app);
  std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  const std::string path = std::string(RP_TEST_OUTPUT_DIR) + "/" + name;
  EXPECT_TRUE(renderer->SavePng(path, &error)) << error;
  auto png = std::make_unique<PngImage>(path);
  EXPECT_TRUE(png->Loaded()) << path;
  return png;
}

}  // namespace testing_support
