#include "desktop/DesktopRunner.h"

#include <SDL2/SDL.h>
#include <fmt/format.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "bridge/java/JavaEnv.h"
#include "bridge/standin/CommonUtilsStandin.h"
#include "desktop/AdOverlay.h"
#include "desktop/AutoPlayer.h"
#include "desktop/DataFolderCheck.h"
#include "desktop/QuitSignals.h"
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
#include "game/config/configJson.h"
#include "services/ServicesServer.h"

namespace desktop {

namespace {
constexpr float kFixedStep = 1.f / 60;
constexpr float kMaxDelta = 0.1f;

// Starts the services with what they log while starting held back: on a failure their error
// becomes part of the one line the run ends with; on success it is logged as usual.
bool StartCapturingErrors(services::ServicesServer& server, std::string& error) {
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(16);
  std::shared_ptr<spdlog::logger> usual = spdlog::default_logger();
  auto held = std::make_shared<spdlog::logger>("services-start", sink);
  held->set_level(usual->level());
  spdlog::set_default_logger(held);
  const bool started = server.Start();
  spdlog::set_default_logger(usual);
  for (const spdlog::details::log_msg_buffer& msg : sink->last_raw()) {
    if (started) {
      usual->log(msg.level, std::string_view(msg.payload.data(), msg.payload.size()));
    } else if (msg.level >= spdlog::level::err) {
      std::string text(msg.payload.data(), msg.payload.size());
      if (text.starts_with("services: ")) text.erase(0, 10);
      error = std::move(text);
    }
  }
  return started;
}

}  // namespace

DesktopRunner::DesktopRunner(DesktopOptions options) : options_(std::move(options)) {}
DesktopRunner::~DesktopRunner() = default;

bool DesktopRunner::StartEmbeddedServices() {
  services::ServicesOptions so;
  so.dataDir = (std::filesystem::path(options_.dataDir) / "services").string();
  so.settingsFile = options_.servicesSettingsFile;
  so.clockOffsetSeconds = options_.serverClockOffset;
  so.consolePort = options_.consolePort;
  // The console refuses a configuration document this game's reader would refuse.
  so.configCheck = [](const std::string& text) {
    std::string error;
    return configJson::Parse(text, &error) ? std::string() : error;
  };
  if (options_.headless) {
    // Headless game time runs ahead of the wall clock, so the ad network waits for no video and
    // the level is not held to the wall clock; the demo of a seed meets the same eCPMs every run.
    so.adMinWatchSeconds = 0;
    so.secondsPerLevel = 0;
    so.seed = options_.seed.value_or(engine::AppOptions{}.seed);
  }
  // Read-only looks first: a folder or database the services cannot use is named with what to
  // do, and a damaged database is never touched.
  const std::string database = so.dataDir + "/services.sqlite3";
  std::optional<std::string> problem = DataFolderCheck::WritableFolder(so.dataDir);
  if (!problem) problem = DataFolderCheck::ServicesDatabase(database);
  if (problem) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return false;
  }
  services_ = std::make_unique<services::ServicesServer>(std::move(so));
  std::string startError;
  if (!StartCapturingErrors(*services_, startError)) {
    std::fprintf(stderr,
                 "rollpaint: the stand-in services did not start (%s); their database is %s: if "
                 "it is damaged, move it away to start with a new one, or give --data-dir "
                 "another folder\n",
                 startError.empty() ? "no reason given" : startError.c_str(), database.c_str());
    services_.reset();
    return false;
  }
  const std::string url = services_->BaseUrl();
  app_->OverrideSetting("formalUrl", url);
  std::printf("rollpaint: stand-in services on %s\n", url.c_str());
  if (!services_->ConsoleUrl().empty())
    std::printf("rollpaint: operator console on %s\n", services_->ConsoleUrl().c_str());
  std::fflush(stdout);
  return true;
}

bool DesktopRunner::MakeApp(int screenWidth, int screenHeight, bool windowed) {
  // The save file, the analytics journals and the services' data go into the data folder.
  if (std::optional<std::string> problem = DataFolderCheck::WritableFolder(options_.dataDir)) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return false;
  }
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
  // The stand-in services serve the configuration documents, the anti-addiction check, WeChat
  // and the ad network at the game server's address: a game server given alone is asked for
  // whatever has no address of its own.
  for (const char* key : {"_resUrl", "antiAddictionUrl", "adNetworkUrl", "wechatServiceUrl"}) {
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
    autoplay_->showRecords = options_.showRecords;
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
  // Stopped by a signal: the shell's convention, 128 + the signal's number.
  if (const int signal = QuitSignals::Received()) return 128 + signal;
  if (autoplay_ && (autoplay_->failed || !autoplay_->finished)) return 1;
  return code;
}

bool DesktopRunner::KeepRunning() const {
  return !app_->QuitRequested() && !QuitSignals::Received();
}

void DesktopRunner::Stop(int64_t frames) {
  if (const int signal = QuitSignals::Received()) {
    std::fprintf(stderr, "rollpaint: %s: saving the game and quitting\n",
                 QuitSignals::NameOf(signal));
  }
  // Leaving the app loses its focus, which saves, as on the phone.
  LoseFocus();
  if (autoplay_ && !autoplay_->failed && !autoplay_->finished && !QuitSignals::Received()) {
    std::fprintf(
        stderr, "rollpaint: the demo stopped after %lld frames, before it was done%s%s\n",
        static_cast<long long>(frames),
        autoplay_->lastStage.empty() ? "" : "; its last stage: ", autoplay_->lastStage.c_str());
  }
}

int DesktopRunner::Run() {
  QuitSignals::Clear();
  QuitSignals signals;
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
  int64_t ran = 0;
  for (; ran < frames && KeepRunning(); ++ran) {
    pacer.Step(kFixedStep);
    longestFrame_ = std::max(longestFrame_, pacer.LastFrameWork());
    if (afterFrame) afterFrame(*app_);
  }
  Stop(ran);
  int code = 0;
  if (!options_.screenshot.empty() && !WriteScreenshot(w, h)) code = 1;
  PrintSummary("headless");
  return ExitCode(code);
}

int DesktopRunner::RunWindowed() {
  std::string error;
  // SIGTERM and SIGINT are ours (save and quit), not window close requests for the quit guard.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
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
  // Sound on the real device when there is one; otherwise the game plays on, silent, and says
  // so in one line.
  std::string audioError;
  if (auto audio = engine::sdl::SdlAudio::Open(&audioError)) {
    app_->SetAudioOutput(std::move(audio));
    app_->Audio().SetRecording(false);
  } else {
    std::fprintf(stderr, "rollpaint: playing without sound (%s)\n", audioError.c_str());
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
  while (KeepRunning() && (options_.frames == 0 || frame < options_.frames)) {
    window->PollEvents(*app_);
    if (!KeepRunning()) break;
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
  Stop(frame);
  int code = 0;
  if (!options_.screenshot.empty() && !WriteScreenshot(window->PixelWidth(), window->PixelHeight()))
    code = 1;
  PrintSummary("window");
  return ExitCode(code);
}

}  // namespace desktop
