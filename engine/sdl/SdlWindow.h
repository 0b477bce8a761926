// The desktop window: an SDL2 window with its renderer (accelerated, else software), the event
// pump that feeds mouse and touch into the App's input, and the window events the desktop hooks.
#pragma once

#include <SDL2/SDL_events.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/sdl/SdlInput.h"

struct SDL_Renderer;
struct SDL_Window;

namespace engine {
class App;
}

namespace engine::sdl {

class SdlWindow {
 public:
  // Opens a resizable window of width × height screen units; null with *error when there is no
  // display or the window cannot be made.
  static std::unique_ptr<SdlWindow> Create(const std::string& title, int width, int height,
                                           std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  SDL_Window* Window() const { return window_; }
  SDL_Renderer* Renderer() const { return renderer_; }
  // Drawable size in pixels (larger than the window size on high-density screens).
  int PixelWidth() const;
  int PixelHeight() const;
  bool Accelerated() const { return accelerated_; }

  // Handles every pending SDL event; keeps the App's screen size equal to the drawable size.
  void PollEvents(App& app);
  // Handles one event: pointer events go to the App's input, window events to the hooks below.
  void HandleEvent(App& app, const SDL_Event& event);

  // The close button, Escape or the back key. Unset: the App is asked to quit.
  std::function<void()> onQuitRequest;
  std::function<void()> onFocusGained;
  std::function<void()> onFocusLost;
  std::function<void()> onMinimised;
  std::function<void()> onRestored;
  std::function<void(int, int)> onResized;  // new drawable size in pixels

 private:
  SdlWindow(SDL_Window* window, SDL_Renderer* renderer, bool accelerated);
  void UpdateViewport(App& app);
  void RequestQuit(App& app);

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  bool accelerated_;
  SdlInput input_;
  bool minimised_ = false;
};

}  // namespace engine::sdl
