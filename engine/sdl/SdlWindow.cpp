/*
 * Opens an SDL window with its renderer and turns SDL's event queue into App input, screen sizes
 * and callbacks. Create either hands over a complete window or undoes what it had started and
 * returns null. PollEvents then first brings the viewport up to date, so that input is mapped with
 * current sizes, and drains the queue. The input translator sees each event before the window
 * handling does, and an event it takes goes no further.
 */
#include "engine/sdl/SdlWindow.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>

#include "engine/App.h"

namespace engine::sdl {

std::unique_ptr<SdlWindow> SdlWindow::Create(const std::string& title, int width, int height,
                                             std::string* error) {
  auto fail = [error](const std::string& what) -> std::unique_ptr<SdlWindow> {
    if (error) *error = what + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail("cannot start SDL video (is there a display?)");
  // Without a display SDL falls back to drivers that show nothing; only take those when asked.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // A variable that is set but empty counts as not asked.
  if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
      !(asked && *asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    if (error) *error = "no display found";
    return nullptr;
  }
  // SDL reads this hint when a texture is created, so it must be set before anything makes one;
  // "1" asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  SDL_Window* window =
      SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                       SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window) {
    // The message is built before the clean-up, whose own SDL calls could replace the text
    // SDL_GetError returns.
    auto result = fail("cannot open the window");
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
  }
  SDL_SetWindowMinimumSize(window, 180, 320);
  bool accelerated = true;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) {
    accelerated = false;
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer) {
    auto result = fail("cannot create a renderer for the window");
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
  }
  return std::unique_ptr<SdlWindow>(new SdlWindow(window, renderer, accelerated));
}

SdlWindow::SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool accelerated)
    : window_(window), renderer_(renderer), accelerated_(accelerated) {}

SdlWindow::~SdlWindow() {
  // The renderer draws into the window, so it goes first; the subsystems go last, balancing the
  // init in Create.
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::PixelWidth() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return w;
}

int SdlWindow::PixelHeight() const {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(renderer_, &w, &h);
  return h;
}

void SdlWindow::UpdateViewport(App& app) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  int pw = PixelWidth(), ph = PixelHeight();
  // Window units and pixels differ on a high-DPI display: a 720 × 1280 window may have 1440 × 2560
  // pixels.
  input_.SetViewport(ww, wh, pw, ph);
  // An empty output never reaches the App, and an unchanged size does nothing, so this may be
  // called freely. The App has its new size before onResized runs.
  if (pw > 0 && ph > 0 && (pw != app.ScreenWidth() || ph != app.ScreenHeight())) {
    app.SetScreenSize(pw, ph);
    if (onResized) onResized(pw, ph);
  }
}

void SdlWindow::RequestQuit(App& app) {
  // A callback replaces the quit: the App then runs on unless the callback ends it.
  if (onQuitRequest)
    onQuitRequest();
  else
    app.Quit();
}

void SdlWindow::PollEvents(App& app) {
  UpdateViewport(app);
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(app, event);
}

void SdlWindow::HandleEvent(App& app, const SDL_Event& event) {
  if (input_.HandleEvent(event, app.GetInput())) return;
  switch (event.type) {
    case SDL_QUIT:
      RequestQuit(app);
      break;
    case SDL_KEYDOWN:
      // Key repeats are skipped, so holding Escape asks to quit once.
      if (!event.key.repeat && (event.key.keysym.sym == SDLK_ESCAPE ||
                                event.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
        RequestQuit(app);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_)) break;
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          RequestQuit(app);
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          if (onFocusGained) onFocusGained();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // A finger held while the window loses focus will never be lifted here.
          input_.CancelAll(app.GetInput());
          if (onFocusLost) onFocusLost();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          // Minimising can send both events; the flag lets one onMinimised through, and onRestored
          // only after it. MINIMIZED, HIDDEN, SHOWN, RESTORED gives one call of each.
          if (!minimised_) {
            minimised_ = true;
            input_.CancelAll(app.GetInput());
            if (onMinimised) onMinimised();
          }
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
          if (minimised_) {
            minimised_ = false;
            if (onRestored) onRestored();
          }
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // Updated at once, so events later in the same queue are mapped with the new size.
          UpdateViewport(app);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
}

}  // namespace engine::sdl
