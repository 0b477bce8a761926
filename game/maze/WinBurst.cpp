#include "game/maze/WinBurst.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/App.h"
#include "engine/Object.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/app/UIMain.h"

namespace {

constexpr float kGravity = -2600;  // interface units per second squared
// The board's paint colours and the packet's gold.
constexpr uint32_t kColours[] = {0xff8a3d, 0xf5532d, 0xffc94a, 0x4cc38a, 0x4aa8ff, 0xb07cff};

// A small fixed sequence of its own, so that a burst leaves the game's random source as it was.
float Spread(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

}  // namespace

WinBurst* WinBurst::Play(engine::Object* uiRoot) {
  if (!uiRoot && UIMain::inst) uiRoot = &UIMain::inst->GetObject();
  if (!uiRoot) return nullptr;
  engine::App& app = uiRoot->GetApp();
  engine::Object* burstObj = app.CreateObject("winBurst", uiRoot);
  auto& rt = burstObj->AddComponent<engine::ui::RectTransform>();
  rt.anchorMin = rt.anchorMax = {0.5f, 0.55f};
  rt.sizeDelta = {8, 8};
  burstObj->SetAsLastSibling();
  WinBurst& burst = burstObj->AddComponent<WinBurst>();
  uint32_t state = 20240611u;
  for (int i = 0; i < kPieces; ++i) {
    engine::Object* piece = app.CreateObject("confetti", burstObj);
    auto& prt = piece->AddComponent<engine::ui::RectTransform>();
    prt.sizeDelta = {40 + 24 * Spread(state), 22 + 14 * Spread(state)};
    auto& img = piece->AddComponent<engine::ui::Image>();
    img.raycastTarget = false;
    img.cornerRadius = 4;
    img.color = engine::Color::Rgb(kColours[i % std::size(kColours)]);
    // Up and out in a fan, faster in the middle.
    const float angle = 3.14159265f * (0.15f + 0.7f * Spread(state));
    const float speed = 1300 + 1100 * Spread(state);
    burst.pieces_.push_back(
        {piece, {std::cos(angle) * speed, std::sin(angle) * speed}, (Spread(state) - 0.5f) * 720});
  }
  return &burst;
}

void WinBurst::Update() {
  const float dt = GetApp().DeltaTime();
  age_ += dt;
  if (age_ >= kSeconds) {
    GetApp().Destroy(&GetObject());
    return;
  }
  const float fade = std::clamp(2.f * (1 - age_ / kSeconds), 0.f, 1.f);
  for (Piece& p : pieces_) {
    p.velocity.y += kGravity * dt;
    auto* rt = p.obj->GetComponent<engine::ui::RectTransform>();
    rt->anchoredPosition = {rt->anchoredPosition.x + p.velocity.x * dt,
                            rt->anchoredPosition.y + p.velocity.y * dt};
    // A turning piece shows narrower and wider in turn.
    p.obj->localScale.x = std::cos(age_ * p.spin * 0.0174533f);
    if (auto* img = p.obj->GetComponent<engine::ui::Image>()) img->color.a = fade;
  }
}
