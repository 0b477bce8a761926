/*
 * Builds SDL events by hand and checks what the engine makes of them. The first fixture feeds the
 * input mapper directly: events queue up in engine::Input, BeginFrame turns them into one frame of
 * touches, and the tests compare finger number, phase and position. The second fixture sends
 * events through a real window object on the dummy video driver and watches the app's quit flag,
 * screen size and touches, and the window's hooks. In both, a touch change shows only after
 * BeginFrame, so that call has to stand between the events and the checks.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/App.h"
#include "engine/sdl/SdlInput.h"
#include "engine/sdl/SdlWindow.h"
#include "support/TempDir.h"

namespace {

using engine::TouchPhase;

// The default `which` of 0 stands for an ordinary mouse. Passing SDL_TOUCH_MOUSEID instead marks
// the event as one SDL made from a touch.
SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
// Finger positions are fractions of the window from 0 to 1 with y down, unlike the mouse events,
// which carry window units.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

struct Expected {
  int fingerId;
  TouchPhase phase;
  float x, y;
};

// Each step feeds some events, runs one frame of input, and lists the touches the game sees.
struct Step {
  const char* what;
  std::vector<SDL_Event> events;
  std::vector<Expected> touches;
};

// Mapper and input last for the whole test, so the steps given to Run build on each other: a
// finger pressed in one step is still held in the next.
class SdlInputTest : public ::testing::Test {
 protected:
  engine::sdl::SdlInput mapper;
  engine::Input input;
  // A window of 270 × 480 screen units drawing 540 × 960 pixels (a high-density screen).
  void SetUp() override { mapper.SetViewport(270, 480, 540, 960); }

  // Touches are compared by index, so the expected list must follow the order in which Input keeps
  // them, not the order of finger numbers.
  void Run(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      for (const SDL_Event& e : s.events) mapper.HandleEvent(e, input);
      input.BeginFrame();
      // The count has to stop Run on a mismatch, because the loop below uses the expected size to
      // index the real touches.
      ASSERT_EQ(input.TouchCount(), static_cast<int>(s.touches.size())) << s.what;
      for (size_t i = 0; i < s.touches.size(); ++i) {
        const engine::Touch& t = input.GetTouch(static_cast<int>(i));
        EXPECT_EQ(t.fingerId, s.touches[i].fingerId) << s.what;
        EXPECT_EQ(t.phase, s.touches[i].phase) << s.what;
        EXPECT_FLOAT_EQ(t.position.x, s.touches[i].x) << s.what;
        EXPECT_FLOAT_EQ(t.position.y, s.touches[i].y) << s.what;
      }
    }
  }
};

// Pixels are twice the window units here and y is flipped: a press at (10, 20) becomes x = 10 × 2
// = 20 and y = 960 − 20 × 2 = 920. Two motions in one frame give one Moved touch at the last
// position. The Ended touch takes the place of the release and lasts a single frame.
TEST_F(SdlInputTest, MouseDragIsFingerZeroInPixelsWithYUp) {
  Run({
      {"hovering is no touch", {MouseMotion(10, 10)}, {}},
      {"press", {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20)}, {{0, TouchPhase::Began, 20, 920}}},
      {"drag", {MouseMotion(60, 20), MouseMotion(110, 30)}, {{0, TouchPhase::Moved, 220, 900}}},
      {"hold", {}, {{0, TouchPhase::Stationary, 220, 900}}},
      {"release", {MouseButton(SDL_MOUSEBUTTONUP, 120, 30)}, {{0, TouchPhase::Ended, 240, 900}}},
      {"gone", {MouseMotion(0, 0)}, {}},
  });
}

// SDL can report a touch a second time as a mouse event. If the mapper took such an echo as a
// press, one finger would count as two touches. The real finger 77 still gets number 0, at 0.5 ×
// 540 = 270 and 960 − 0.25 × 960 = 720, which shows that the ignored events used up no number.
TEST_F(SdlInputTest, OtherButtonsAndMouseEventsMadeFromTouchesAreIgnored) {
  Run({
      {"right button", {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT)}, {}},
      {"touch echo",
       {MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
       {}},
      {"real touch",
       {Finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f), MouseMotion(5, 5, SDL_TOUCH_MOUSEID)},
       {{0, TouchPhase::Began, 270, 720}}},
  });
}

// SDL's finger ids can be large, so the mapper hands out small numbers of its own. A number is
// free again once its Ended frame has passed: 1003 gets 0 while 1002 keeps 1. The new touch still
// comes second in the list, because the order follows the start of each touch. Motion of an id
// that never went down adds nothing.
TEST_F(SdlInputTest, TouchesTakeTheLowestFreeFingerNumber) {
  Run({
      {"first", {Finger(SDL_FINGERDOWN, 1001, 0.f, 0.f)}, {{0, TouchPhase::Began, 0, 960}}},
      {"second",
       {Finger(SDL_FINGERDOWN, 1002, 1.f, 1.f)},
       {{0, TouchPhase::Stationary, 0, 960}, {1, TouchPhase::Began, 540, 0}}},
      {"first lifts",
       {Finger(SDL_FINGERUP, 1001, 0.1f, 0.f)},
       {{0, TouchPhase::Ended, 54, 960}, {1, TouchPhase::Stationary, 540, 0}}},
      {"third reuses 0",
       {Finger(SDL_FINGERDOWN, 1003, 0.5f, 0.5f)},
       {{1, TouchPhase::Stationary, 540, 0}, {0, TouchPhase::Began, 270, 480}}},
      {"unknown finger",
       {Finger(SDL_FINGERMOTION, 999, 0.2f, 0.2f)},
       {{1, TouchPhase::Stationary, 540, 0}, {0, TouchPhase::Stationary, 270, 480}}},
  });
}

TEST_F(SdlInputTest, CancelAllEndsHeldFingersAsCancelled) {
  mapper.HandleEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), input);
  // This frame turns the press into a held touch, so the cancel below meets a finger the game has
  // already seen.
  input.BeginFrame();
  mapper.CancelAll(input);
  input.BeginFrame();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Canceled);
  // The release that follows belongs to nobody.
  mapper.HandleEvent(MouseButton(SDL_MOUSEBUTTONUP, 10, 20), input);
  input.BeginFrame();
  EXPECT_EQ(input.TouchCount(), 0);
}

// The window's own events, on SDL's dummy video driver.
class SdlWindowTest : public ::testing::Test {
 protected:
  // Declared before the app, whose initialiser reads the path. Members are destroyed in reverse
  // order, so the folder also outlives the app.
  testing_support::TempDir dir;
  // The 1 × 1 screen is wrong on purpose: the first poll then has a size change to report.
  engine::App app{{.persistentDir = dir.Path(), .screenWidth = 1, .screenHeight = 1}};
  std::unique_ptr<engine::sdl::SdlWindow> window;

  void SetUp() override {
    // The final 0 keeps a driver that is already set in the environment. The variable must be set
    // before Create for the window to come up on it.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::string error;
    window = engine::sdl::SdlWindow::Create("test", 180, 320, &error);
    ASSERT_TRUE(window) << error;
  }
  SDL_Event WindowEvent(Uint8 which) const {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    e.window.windowID = SDL_GetWindowID(window->Window());
    return e;
  }
  static SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
  }
};

// A letter key leaves the app alone, while a close event sets the quit flag. With onQuitRequest
// set, Escape and SDL_QUIT each call the hook, and the flag stays clear.
TEST_F(SdlWindowTest, CloseAndEscapeAskTheAppToQuitUnlessHooked) {
  window->HandleEvent(app, Key(SDLK_a));
  EXPECT_FALSE(app.QuitRequested());
  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_CLOSE));
  EXPECT_TRUE(app.QuitRequested());

  // The first app's flag is already set by now, so the hooked half needs a fresh app to show that
  // the flag stays false.
  testing_support::TempDir dir2;
  engine::App guarded{{.persistentDir = dir2.Path()}};
  int requests = 0;
  window->onQuitRequest = [&] { ++requests; };
  window->HandleEvent(guarded, Key(SDLK_ESCAPE));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  window->HandleEvent(guarded, quit);
  EXPECT_EQ(requests, 2);
  EXPECT_FALSE(guarded.QuitRequested());
}

// Losing focus must end a held finger, since its release may never reach the window. MINIMIZED and
// HIDDEN arrive as a pair here and must call onMinimised once, or the game would handle going away
// twice.
TEST_F(SdlWindowTest, FocusAndMinimiseReachTheHooksAndCancelAHeldFinger) {
  std::vector<std::string> seen;
  window->onFocusGained = [&] { seen.push_back("gained"); };
  window->onFocusLost = [&] { seen.push_back("lost"); };
  window->onMinimised = [&] { seen.push_back("minimised"); };
  window->onRestored = [&] { seen.push_back("restored"); };

  window->HandleEvent(app, MouseButton(SDL_MOUSEBUTTONDOWN, 10, 10));
  app.GetInput().BeginFrame();
  ASSERT_EQ(app.GetInput().TouchCount(), 1);
  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  app.GetInput().BeginFrame();
  ASSERT_EQ(app.GetInput().TouchCount(), 1);
  EXPECT_EQ(app.GetInput().GetTouch(0).phase, TouchPhase::Canceled);

  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_HIDDEN));  // the same going-away
  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_RESTORED));
  window->HandleEvent(app, WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
  EXPECT_EQ(seen, (std::vector<std::string>{"lost", "minimised", "restored", "gained"}));
}

// The first poll moves the app from 1 × 1 to the drawable size and calls the hook once. The second
// finds the sizes equal and must stay quiet.
TEST_F(SdlWindowTest, PollingKeepsTheScreenSizeEqualToTheDrawableSize) {
  int resized = 0;
  window->onResized = [&](int, int) { ++resized; };
  window->PollEvents(app);
  EXPECT_EQ(app.ScreenWidth(), window->PixelWidth());
  EXPECT_EQ(app.ScreenHeight(), window->PixelHeight());
  EXPECT_EQ(resized, 1);
  window->PollEvents(app);
  EXPECT_EQ(resized, 1);
}

}  // namespace
