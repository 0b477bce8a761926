// Refusing an avatar whose header claims a huge picture (a few dozen bytes claiming 20000×20000
// pixels, about 1.6 GB decoded), next to decoding a real 256×256 avatar. peak_rss_MB is the
// process's peak resident memory after the runs: the refusals allocate no pixels, so it stays
// far below the claimed picture. Run each case alone to read its own peak:
//   build/bin/bench_avatar_decoder --benchmark_filter=Png20000
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <string>

#include "engine/sdl/SdlImageDecoder.h"
#include "support/PictureBytes.h"

namespace {

double PeakResidentMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

void Decode(benchmark::State& state, const std::string& bytes, bool expectPicture) {
  engine::sdl::SdlImageDecoder decoder;
  for (auto _ : state) {
    std::string error;
    auto image = decoder.Decode(bytes, &error);
    if (image.has_value() != expectPicture) {
      state.SkipWithError(("unexpected outcome: " + error).c_str());
      break;
    }
    benchmark::DoNotOptimize(image);
  }
  state.counters["bytes"] = static_cast<double>(bytes.size());
  state.counters["peak_rss_MB"] = PeakResidentMegabytes();
}

void BM_RefusePng20000x20000(benchmark::State& state) {
  Decode(state, testing_support::PngClaiming(20000, 20000), false);
}
BENCHMARK(BM_RefusePng20000x20000)->Unit(benchmark::kMicrosecond);

void BM_RefuseJpeg20000x20000(benchmark::State& state) {
  Decode(state, testing_support::JpegClaiming(20000, 20000), false);
}
BENCHMARK(BM_RefuseJpeg20000x20000)->Unit(benchmark::kMicrosecond);

void BM_DecodePng256x256(benchmark::State& state) {
  Decode(state, testing_support::PngOf(256, 256, 40, 160, 220), true);
}
BENCHMARK(BM_DecodePng256x256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
