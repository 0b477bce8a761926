// What the fuzz targets share: a check that stops the run with its reason (libFuzzer keeps the
// input as a crash), the input as text, a scratch data folder of the process, and a fresh engine
// world for the targets that need the App. Logging is silenced: the readers log every refusal.
#pragma once

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/App.h"

namespace fuzz_support {

// Stops the run when an invariant does not hold.
inline void Check(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
  std::abort();
}

inline std::string Text(const uint8_t* data, size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

// A folder of this process under the temporary folder, removed when the process ends.
inline const std::string& ScratchDir() {
  struct Dir {
    std::filesystem::path path;
    Dir()
        : path(std::filesystem::temp_directory_path() /
               ("rollpaint-fuzz-" + std::to_string(::getpid()))) {
      std::filesystem::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static Dir dir;
  static const std::string text = dir.path.string();
  return text;
}

// Removes whatever an earlier input left in the scratch folder.
inline void EmptyScratchDir() {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir(), ec))
    std::filesystem::remove_all(entry.path(), ec);
}

// A fresh App on the emptied scratch folder with the shipped settings (the scrambler's key, the
// signing-key part orders).
inline std::unique_ptr<engine::App> FreshApp() {
  EmptyScratchDir();
  return std::make_unique<engine::App>(engine::AppOptions{.persistentDir = ScratchDir()});
}

inline const bool kQuietLogs = [] {
  spdlog::set_level(spdlog::level::off);
  return true;
}();

}  // namespace fuzz_support
