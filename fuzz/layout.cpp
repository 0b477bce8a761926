// Interface layouts (data/ui/uimain.ui and the panels of tools/ui/panels): an element or a whole
// layout file is built into objects, then a frame lays them out. Checks: a refused layout says
// why and leaves nothing in the scene; a built one is named as its element and survives the
// frame.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutBuilder.h"
#include "engine/ui/RectTransform.h"

using fuzz_support::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const nlohmann::json layout =
      nlohmann::json::parse(fuzz_support::Text(data, size), nullptr, false);
  if (layout.is_discarded()) return 0;
  auto app = fuzz_support::FreshApp();
  engine::Object* canvas = app->CreateObject("UIMain");
  canvas->AddComponent<engine::ui::RectTransform>();
  canvas->AddComponent<engine::ui::Canvas>();
  std::string error;
  engine::Object* built = engine::ui::BuildLayout(*app, layout, canvas, &error);
  app->Step(1.f / 60);
  if (!built) {
    Check(!error.empty(), "a refused layout says why");
    Check(canvas->ChildCount() == 0, "a refused layout leaves nothing in the scene");
    return 0;
  }
  const bool file = layout.is_object() && layout.contains("panels");
  if (!file)
    Check(built->Name() == layout.value("name", ""), "the element is built under its name");
  return 0;
}
