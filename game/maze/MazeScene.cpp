/*
 * Sets up the camera and the board manager, then hands the manager its palette, materials and
 * three template functions. No wall, tile or ball is made here; each one appears when its template
 * is called with a parent. What the templates share is the material they captured, so objects of
 * one kind are all given the same one.
 */
#include "game/maze/MazeScene.h"

#include <memory>

#include "engine/App.h"
#include "engine/Camera.h"
#include "engine/Object.h"
#include "engine/Renderables.h"
#include "game/maze/BallAnimation.h"
#include "game/maze/BallContact.h"
#include "game/maze/Floor.h"
#include "game/maze/MazeGameManager.h"

namespace {
engine::MaterialPtr MakeMaterial(const char* name, engine::Color color) {
  return std::make_shared<engine::Material>(engine::Material{name, color});
}
}  // namespace

MazeGameManager& CreateMazeScene(engine::App& app) {
  // The camera looks straight down on the board from above its centre.
  engine::Object* cameraObj = app.CreateObject("Main Camera");
  cameraObj->localPosition = {0, 3.6f, 0};
  auto& camera = cameraObj->AddComponent<engine::Camera>();
  camera.fieldOfView = 30;
  app.SetMainCamera(&camera);

  engine::Object* mazeObj = app.CreateObject("MazeGame");
  // The manager's fields are filled in after it is added, so code running during AddComponent must
  // not count on the board roots, palette or templates.
  auto& maze = mazeObj->AddComponent<MazeGameManager>();
  maze.map1 = mazeObj->CreateChild("map1");
  maze.map2 = mazeObj->CreateChild("map2");

  // Cheerful colours that all stand out against the pale floor.
  maze.floorColors = {
      engine::Color::Rgb(0xff5a7a), engine::Color::Rgb(0xff9f1c), engine::Color::Rgb(0x2ec4b6),
      engine::Color::Rgb(0x3a86ff), engine::Color::Rgb(0x8f5bff), engine::Color::Rgb(0x06d6a0),
      engine::Color::Rgb(0xf15bb5), engine::Color::Rgb(0xffc233),
  };
  // The palette has to be filled before this point, since front() and back() need a non-empty
  // list.
  maze.floorMat1 = MakeMaterial("floorMat1", maze.floorColors.front());
  maze.floorMat2 = MakeMaterial("floorMat2", maze.floorColors.back());

  auto wallMat = MakeMaterial("wall", engine::Color::Rgb(0x7d8fb3));
  auto floorMat = MakeMaterial("floor", engine::Color::Rgb(0xf1ede6));
  auto ballMat = MakeMaterial("ball", engine::Color::Rgb(0xffffff));

  // Capturing by value lets the material outlive this function for as long as the template is
  // kept.
  maze.obstaclePrefab = [wallMat](engine::Object* parent) {
    engine::Object* o = parent->CreateChild("obstacle");
    o->localScale = {0.1f, 0.1f, 0.1f};
    o->AddComponent<engine::MeshRenderer>(engine::Shape::Box, wallMat);
    return o;
  };
  maze.floorPrefab = [floorMat](engine::Object* parent) {
    engine::Object* o = parent->CreateChild("floor");
    // Width and depth equal the manager's kCellPitch of 0.1, matching the spacing of the cells.
    o->localScale = {0.1f, 0.01f, 0.1f};
    auto& mesh = o->AddComponent<engine::MeshRenderer>(engine::Shape::Box, floorMat);
    auto& tile = o->AddComponent<Floor>();
    // The tile keeps the shared floor material as its normal one; editing that material instead of
    // swapping it would affect the other tiles too.
    tile.normalMat = floorMat;
    tile.mesh = &mesh;
    return o;
  };
  maze.runBallPrefab = [ballMat](engine::Object* parent) {
    engine::Object* o = parent->CreateChild("runBall");
    o->localScale = {0.08f, 0.08f, 0.08f};
    o->AddComponent<engine::MeshRenderer>(engine::Shape::Sphere, ballMat);
    auto& trail = o->AddComponent<engine::TrailRenderer>();
    trail.time = 0.25f;
    trail.width = 0.05f;
    trail.color = engine::Color::Rgb(0xffffff, 0.7f);
    o->AddComponent<BallContact>();
    o->AddComponent<BallAnimation>();
    return o;
  };
  return maze;
}
