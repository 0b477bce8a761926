#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "game/app/MusicManager.h"

namespace audio_test {
namespace {

int Peak(const engine::AudioClip& c) {
  int peak = 0;
  for (int16_t s : c.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return peak;
}

int LargestStep(const engine::AudioClip& c) {
  int step = 0;
  for (size_t i = 1; i < c.samples.size(); ++i)
    step = std::max(step, std::abs(c.samples[i] - c.samples[i - 1]));
  return step;
}

// Keeps a clip as a WAV file among the test artifacts, for a person to listen to.
void KeepForListening(const engine::AudioClip& c) {
  std::filesystem::create_directories(RP_TEST_OUTPUT_DIR);
  std::ofstream f(std::string(RP_TEST_OUTPUT_DIR) + "/" + c.name + ".wav", std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  const auto bytes = static_cast<uint32_t>(c.samples.size() * 2);
  f.write("RIFF", 4);
  u32(36 + bytes);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(static_cast<uint32_t>(c.sampleRate));
  u32(static_cast<uint32_t>(c.sampleRate) * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(bytes);
  f.write(reinterpret_cast<const char*>(c.samples.data()), bytes);
}

TEST(GeneratedClips, BlipsAreShortAudibleAndStartAndEndWithoutAClick) {
  const engine::AudioClipPtr blips[] = {MusicManager::MakeUiClick(), MusicManager::MakeItemClick(),
                                        MusicManager::MakePacketFly()};
  for (const auto& clip : blips) {
    SCOPED_TRACE(clip->name);
    EXPECT_GT(clip->Length(), 0.03f);
    EXPECT_LT(clip->Length(), 0.6f);
    EXPECT_GT(Peak(*clip), 32767 / 5);
    EXPECT_LT(Peak(*clip), 32767 / 2);
    EXPECT_LT(std::abs(clip->samples.front()), 300);
    EXPECT_LT(std::abs(clip->samples.back()), 300);
    KeepForListening(*clip);
  }
}

TEST(GeneratedClips, TheBackgroundLoopIsQuietAFewSecondsLongAndHasNoSeam) {
  const auto bg = MusicManager::MakeBackgroundLoop();
  EXPECT_EQ(bg->name, "bg");
  EXPECT_GE(bg->Length(), 3.f);
  EXPECT_LE(bg->Length(), 12.f);
  EXPECT_GT(Peak(*bg), 32767 / 20);
  EXPECT_LE(Peak(*bg), 32767 / 4);
  // Going from the last sample back to the first is no bigger a step than any inside.
  const int wrap = std::abs(bg->samples.front() - bg->samples.back());
  EXPECT_LE(wrap, LargestStep(*bg));
  // And the first and last tenth of a second are as loud as the middle (no fade at the seam).
  auto rms = [&](size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += double(bg->samples[i]) * bg->samples[i];
    return std::sqrt(sum / double(count));
  };
  const size_t tenth = static_cast<size_t>(bg->sampleRate / 10);
  const double middle = rms(bg->samples.size() / 2, tenth);
  EXPECT_GT(rms(0, tenth), middle / 4);
  EXPECT_GT(rms(bg->samples.size() - tenth, tenth), middle / 4);
  KeepForListening(*bg);
}

}  // namespace
}  // namespace audio_test
