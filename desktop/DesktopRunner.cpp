#include "desktop/DesktopRunner.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "desktop/AdOverlay.h"
#include "desktop/AutoPlayer.h"
#include "desktop/WechatSheet.h"
#include "engine/App.h"
#include "engine/Files.h"
#include "engine/HeadlessPacer.h"
#include "engine/LinkOpener.h"
#include "engine/sdl/SdlAudio.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/sdl/SdlWindow.h"
#include "game/app/GameScenes.h"
#include "game/app/UIMain.h"
#include "game/app/gameRoot.h"
#include "services/ServicesServer.h"

namespace desktop {

namespace {
constexpr float kFixedStep = 1.f / 60;
constexpr float kMaxDelta = 0.1f;

}  // namespace

DesktopRunner::DesktopRunner(DesktopOptions options) : options_(std::move(options)) {}
DesktopRunner::~DesktopRunner() = default;

bool DesktopRunner::StartEmbeddedServices() {
  services::ServicesOptions so;
  so.dataDir = (std::filesystem::path(options_.dataDir) / "services").string();
  so.settingsFile = options_.servicesSettingsFile;
  so.clockOffsetSeconds = options_.serverClockOffset;
  if (options_.headless) {
    // Headless game time runs ahead of the wall clock, so the ad network waits for no video and
    // the level is not held to the wall clock; the demo of a seed meets the same eCPMs every run.
    so.adMinWatchSeconds = 0;
    so.secondsPerLevel = 0;
    so.seed = options_.seed.value_or(engine::AppOptions{}.seed);
  }
  std::error_code ec;
  std::filesystem::create_directories(so.dataDir, ec);
  services_ = std::make_unique<services::ServicesServer>(std::move(so));
  if (!services_->Start()) {
    std::fprintf(stderr, "rollpaint: the stand-in services did not start\n");
    services_.reset();
    return false;
  }
  const std::string url = services_->BaseUrl();
  app_->OverrideSetting("formalUrl", url);
  if (app_->SettingString("_resUrl").empty()) app_->OverrideSetting("_resUrl", url);
  if (app_->SettingString("antiAddictionUrl").empty())
    app_->OverrideSetting("antiAddictionUrl", url);
  std::printf("rollpaint: stand-in services on %s\n", url.c_str());
  std::fflush(stdout);
  return true;
}

bool DesktopRunner::MakeApp(int screenWidth, int screenHeight, bool windowed) {
  engine::AppOptions ao;
  ao.persistentDir = options_.dataDir;
  ao.settingsFile = options_.settingsFile;
  if (options_.seed) ao.seed = *options_.seed;
  ao.screenWidth = screenWidth;
  ao.screenHeight = screenHeight;
  app_ = std::make_unique<engine::App>(std::move(ao));
  // Text is measured with the font it is drawn with from the first frame on, so sizes fitted
  // to a text (the notice strip) are right before anything is drawn.
  engine::sdl::SdlTextMeasurer::Install(*app_);
  // Downloaded pictures (the avatar) are decoded with SDL2_image on the desktop.
  if (!engine::ImageDecoder::Current())
    engine::ImageDecoder::Install(std::make_shared<engine::sdl::SdlImageDecoder>());
  // Addresses given on the command line win over the settings file for this run.
  if (!options_.serverUrl.empty()) app_->OverrideSetting("formalUrl", options_.serverUrl);
  if (!options_.cdnUrl.empty()) app_->OverrideSetting("_resUrl", options_.cdnUrl);
  if (!options_.antiAddictionUrl.empty())
    app_->OverrideSetting("antiAddictionUrl", options_.antiAddictionUrl);
  if (!options_.channel.empty()) app_->OverrideSetting("channelName", options_.channel);
  if (app_->SettingString("formalUrl").empty()) {
    if (!StartEmbeddedServices()) return false;
  } else if (options_.serverClockOffset != 0) {
    std::fprintf(stderr,
                 "rollpaint: --server-clock-offset moves only the embedded services' clock\n");
  }
  // The WeChat service and the ad network are part of the stand-in services.
  for (const char* key : {"adNetworkUrl", "wechatServiceUrl"}) {
    if (app_->SettingString(key).empty())
      app_->OverrideSetting(key, app_->SettingString("formalUrl"));
  }

  // The Android side's stand-ins (WeChat, ads, the activity) answer from here on. A game runs
  // for hours: the journals of calls and of sounds that only tests read are not kept.
  bridge::java::JavaEnv::Get().SetRecording(false);
  app_->Audio().SetRecording(false);
  if (windowed) {
    // In a window the player answers WeChat and watches the stand-in's ads.
    WechatSheet::Install(*app_);
    adOverlay_ = &AdOverlay::Install(*app_);
    // A new package is fetched by the browser, given the address as it is (never a shell).
    if (auto* utils = bridge::standin::CommonUtilsStandin::Current())
      utils->downloader = [](const std::string& url) { engine::LinkOpener::Open(url); };
  }
  LaunchGame(*app_);
  if (options_.autoplay) {
    autoplay_ = &AutoPlayer::Install(*app_, *options_.autoplay);
    autoplay_->adOverlay = adOverlay_;
  }
  return true;
}

void DesktopRunner::LoseFocus() {
  if (gameRoot::inst) gameRoot::inst->OnApplicationFocus(false);
  // The save the focus loss forces is on disk before the app may be stopped; everyday saves
  // never wait for the disk.
  engine::files::FlushToDisk();
}

int DesktopRunner::ExitCode(int code) const {
  if (autoplay_ && autoplay_->failed) return 1;
  return code;
}

int DesktopRunner::Run() {
  if (options_.headless) return RunHeadless();
  return RunWindowed();
}

bool DesktopRunner::WriteScreenshot(int width, int height) {
  std::string error;
  auto renderer = engine::sdl::SdlRenderer::Offscreen(width, height, &error);
  if (!renderer) {
    std::fprintf(stderr, "rollpaint: no screenshot: %s\n", error.c_str());
    return false;
  }
  // The scene is laid out for the App's screen; draw it at that size.
  int oldW = app_->ScreenWidth(), oldH = app_->ScreenHeight();
  app_->SetScreenSize(width, height);
  renderer->Render(*app_);
  app_->SetScreenSize(oldW, oldH);
  std::error_code ec;
  auto parent = std::filesystem::path(options_.screenshot).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!renderer->SavePng(options_.screenshot, &error)) {
    std::fprintf(stderr, "rollpaint: %s\n", error.c_str());
    return false;
  }
  screenshotNote_ += fmt::format(", screenshot {} ({}x{})", options_.screenshot, width, height);
  return true;
}

void DesktopRunner::PrintSummary(const char* mode) const {
  std::printf("rollpaint %s: %llu frames, %.2f s game time, longest frame %.2f ms, %zu objects%s\n",
              mode, static_cast<unsigned long long>(app_->FrameCount()), app_->TimeExact(),
              std::chrono::duration<double, std::milli>(longestFrame_).count(),
              app_->Root().DescendantCount(), screenshotNote_.c_str());
  std::fflush(stdout);
}

int DesktopRunner::RunHeadless() {
  int w = options_.sizeGiven ? options_.width : options_.width * 2;
  int h = options_.sizeGiven ? options_.height : options_.height * 2;
  if (!MakeApp(w, h, false)) return 1;
  const int64_t frames = options_.frames > 0 ? options_.frames
                         : options_.autoplay ? DesktopOptions::AutoplayFrameCap(*options_.autoplay)
                                             : DesktopOptions::kHeadlessDefaultFrames;
  // As fast as the machine allows, but never ahead of real time while a request is out.
  engine::HeadlessPacer pacer(*app_);
  for (int64_t i = 0; i < frames && !app_->QuitRequested(); ++i) {
    pacer.Step(kFixedStep);
    longestFrame_ = std::max(longestFrame_, pacer.LastFrameWork());
  }
  // Leaving the app loses its focus, which saves, as on the phone.
  LoseFocus();
  int code = 0;
  if (autoplay_ && !app_->QuitRequested() && options_.frames == 0) {
    std::fprintf(stderr, "rollpaint: the demo did not finish within %lld frames\n",
                 static_cast<long long>(frames));
    code = 1;
  }
  if (!options_.screenshot.empty() && !WriteScreenshot(w, h)) code = 1;
  PrintSummary("headless");
  return ExitCode(code);
}

int DesktopRunner::RunWindowed() {
  std::string error;
  auto window =
      engine::sdl::SdlWindow::Create("滚动涂色 rollpaint", options_.width, options_.height, &error);
  if (!window) {
    std::fprintf(stderr, "rollpaint: %s (--headless runs without a window)\n", error.c_str());
    return 1;
  }
  auto renderer = engine::sdl::SdlRenderer::ForWindow(window->Renderer(), &error);
  if (!renderer) {
    std::fprintf(stderr, "rollpaint: %s\n", error.c_str());
    return 1;
  }
  if (!MakeApp(window->PixelWidth(), window->PixelHeight(), true)) return 1;
  // Sound on the real device when there is one; otherwise the game plays on, silent.
  if (auto audio = engine::sdl::SdlAudio::Open(nullptr)) {
    app_->SetAudioOutput(std::move(audio));
    app_->Audio().SetRecording(false);
  }
  // The window has set the App's screen size already.
  window->onResized = [](int w, int h) {
    if (UIMain::inst) UIMain::inst->curSize = static_cast<float>(w) / static_cast<float>(h);
  };
  // Focus and minimising are the app's focus changes and going to the background.
  window->onFocusLost = [this] { LoseFocus(); };
  window->onFocusGained = [] {
    if (gameRoot::inst) gameRoot::inst->OnApplicationFocus(true);
  };
  window->onMinimised = [] {
    if (UIMain::inst) UIMain::inst->OnApplicationPause(true);
  };
  window->onRestored = [] {
    if (UIMain::inst) UIMain::inst->OnApplicationPause(false);
  };
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(window->Renderer(), &info) == 0 && info.name)
    screenshotNote_ = fmt::format(", renderer {}", info.name);

  const Uint64 frequency = SDL_GetPerformanceFrequency();
  const Uint64 targetTicks = frequency / 60;
  Uint64 last = SDL_GetPerformanceCounter();
  int frame = 0;
  while (!app_->QuitRequested() && (options_.frames == 0 || frame < options_.frames)) {
    window->PollEvents(*app_);
    if (app_->QuitRequested()) break;
    Uint64 now = SDL_GetPerformanceCounter();
    float dt = static_cast<float>(static_cast<double>(now - last) / static_cast<double>(frequency));
    last = now;
    const auto workStart = std::chrono::steady_clock::now();
    app_->Step(std::clamp(dt, 0.f, kMaxDelta));
    renderer->Render(*app_);
    longestFrame_ = std::max(longestFrame_, std::chrono::steady_clock::now() - workStart);
    renderer->Present();
    ++frame;
    // Without vertical sync, keep to about 60 frames a second instead of spinning.
    Uint64 spent = SDL_GetPerformanceCounter() - now;
    if (spent < targetTicks)
      SDL_Delay(static_cast<Uint32>((targetTicks - spent) * 1000 / frequency));
  }
  LoseFocus();
  int code = 0;
  if (!options_.screenshot.empty() && !WriteScreenshot(window->PixelWidth(), window->PixelHeight()))
    code = 1;
  PrintSummary("window");
  return ExitCode(code);
}

}  // namespace desktop
