#include "game/maze/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <tuple>

#include "game/maze/MazeSolver.h"

namespace {

// Our own draws on top of the engine's fixed algorithm, so a seed gives the same levels with
// every standard library (the library distributions are not specified bit for bit).
class Rng {
 public:
  explicit Rng(uint64_t seed) : engine_(seed) {}
  uint64_t Next() { return engine_(); }
  // Uniform in [0, n), n > 0.
  int Below(int n) {
    uint64_t range = static_cast<uint64_t>(n);
    uint64_t limit =
        std::numeric_limits<uint64_t>::max() - std::numeric_limits<uint64_t>::max() % range;
    uint64_t v = engine_();
    while (v >= limit) v = engine_();
    return static_cast<int>(v % range);
  }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
  double Unit() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }

 private:
  std::mt19937_64 engine_;
};

uint64_t Mix(uint64_t a, uint64_t b) {
  uint64_t z = a * 0x9E3779B97F4A7C15ull + b + 0x632BE59BD9B4E019ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The ball's walk carves floor out of unknown ground. A swipe may only stop in front of a cell
// that is not floor, and that cell is fixed as a wall; cells passed stay floor. So every swipe of
// the walk keeps doing on the finished board what it did while carving, and the walk is a
// solution.
class Carver {
 public:
  // kOutside lies beyond an irregular outline: never carved, built as a hole.
  enum Cell : uint8_t { kUnknown, kCarved, kBlocked, kOutside };

  Carver(int x, int y, Rng& rng) : x_(x), y_(y), rng_(rng), cells_(static_cast<size_t>(x) * y) {}

  // Cuts the field to one of a few shapes; false when too little of it would be left.
  bool Outline() {
    const int shape = rng_.Below(5);
    auto out = [&](int c, int r) { Set(c, r, kOutside); };
    switch (shape) {
      case 0: {  // corners cut off
        const int k = rng_.Between(1, std::max(1, std::min(x_, y_) / 3));
        for (int corner = 0; corner < 4; ++corner) {
          if (rng_.Unit() < 0.25) continue;
          for (int r = 0; r < k; ++r)
            for (int c = 0; c + r < k; ++c)
              out(corner & 1 ? x_ - 1 - c : c, corner & 2 ? y_ - 1 - r : r);
        }
        break;
      }
      case 1: {  // a cross: four corner blocks
        const int a = rng_.Between(std::max(1, x_ / 5), std::max(1, x_ / 3));
        const int b = rng_.Between(std::max(1, y_ / 5), std::max(1, y_ / 3));
        for (int r = 0; r < y_; ++r)
          for (int c = 0; c < x_; ++c)
            if ((c < a || c >= x_ - a) && (r < b || r >= y_ - b)) out(c, r);
        break;
      }
      case 2: {  // a diamond
        const double cx = (x_ - 1) / 2.0, cy = (y_ - 1) / 2.0;
        const double slack = 1.1 + 0.25 * rng_.Unit();
        for (int r = 0; r < y_; ++r)
          for (int c = 0; c < x_; ++c)
            if (std::abs(c - cx) / (cx + 0.5) + std::abs(r - cy) / (cy + 0.5) > slack) out(c, r);
        break;
      }
      case 3: {  // a ring around a hole in the middle
        const int w = rng_.Between(2, std::max(2, x_ / 3)),
                  h = rng_.Between(2, std::max(2, y_ / 3));
        const int c0 = (x_ - w) / 2 + rng_.Between(-1, 1), r0 = (y_ - h) / 2 + rng_.Between(-1, 1);
        for (int r = std::max(1, r0); r < std::min(y_ - 1, r0 + h); ++r)
          for (int c = std::max(1, c0); c < std::min(x_ - 1, c0 + w); ++c) out(c, r);
        break;
      }
      default: {  // bites out of the edges
        const int bites = rng_.Between(3, 6);
        for (int i = 0; i < bites; ++i) {
          const int w = rng_.Between(1, 3), h = rng_.Between(1, 3);
          const int side = rng_.Below(4);
          int c = side == 0 ? 0 : side == 1 ? x_ - w : rng_.Below(std::max(1, x_ - w));
          int r = side == 2 ? 0 : side == 3 ? y_ - h : rng_.Below(std::max(1, y_ - h));
          for (int rr = r; rr < r + h && rr < y_; ++rr)
            for (int cc = c; cc < c + w && cc < x_; ++cc) out(cc, rr);
        }
        break;
      }
    }
    return Inside() * 2 >= x_ * y_;
  }

  // Cells inside the outline.
  int Inside() const {
    int n = 0;
    for (uint8_t v : cells_) n += v != kOutside ? 1 : 0;
    return n;
  }

  // runMin..runMax is the range of the walk's favourite run length: short runs make winding
  // boards, long ones corridors.
  void Walk(int moves, double density, int runMin = 2, int runMax = 5) {
    runLength_ = rng_.Between(runMin, runMax);
    shortStop_ = runMin > 5 ? 0.3 * rng_.Unit() : 1.0 + 2.0 * rng_.Unit();
    int c = 0, r = 0;
    do {
      c = rng_.Below(x_);
      r = rng_.Below(y_);
    } while (At(c, r) == kOutside);
    startC_ = c;
    startR_ = r;
    Set(c, r, kCarved);
    int carved = 1;
    int wanted = std::max(2, static_cast<int>(density * Inside()));
    int idle = 0;
    int lastDir = -1;
    for (int m = 0; m < moves && carved < wanted && idle < 12; ++m) {
      struct Choice {
        double score;
        int dir;
        int length;
      };
      Choice best{-1e9, -1, 0};
      for (Dir dir : kAllDirs) {
        GridStep s = DirStep(dir);
        std::vector<std::pair<int, int>> ray;
        for (int k = 1;; ++k) {
          int cc = c + s.dc * k;
          int rr = r + s.dr * k;
          if (Blocked(cc, rr)) break;
          ray.push_back({cc, rr});
        }
        int fresh = 0;
        int opens = 0;
        int sides = 0;
        for (size_t k = 0; k < ray.size(); ++k) {
          auto [cc, rr] = ray[k];
          if (At(cc, rr) == kUnknown) {
            ++fresh;
            opens += OpenSquaresAround(cc, rr, ray, k);
            if (At(cc + s.dr, rr + s.dc) == kCarved) ++sides;
            if (At(cc - s.dr, rr - s.dc) == kCarved) ++sides;
          }
          bool lastCell = k + 1 == ray.size();
          if (!lastCell && At(ray[k + 1].first, ray[k + 1].second) != kUnknown) continue;
          // Fresh ground is worth carving up to the walk's favourite run length; beyond it,
          // long straight runs make dull boards.
          double gain = 3.0 * std::min(fresh, runLength_) - 0.5 * std::max(0, fresh - runLength_);
          double score = fresh > 0 ? gain - 7.0 * opens - 2.0 * sides
                                   : -3.0 - (static_cast<int>(dir) == (lastDir ^ 1) ? 2.0 : 0.0);
          // Stopping short leaves a wall in open ground: a branch or a dead end.
          if (!lastCell && fresh > 0) score += shortStop_;
          score += rng_.Unit() * 5.0;
          if (score > best.score) best = {score, static_cast<int>(dir), static_cast<int>(k + 1)};
        }
      }
      if (best.dir < 0) break;
      GridStep s = DirStep(static_cast<Dir>(best.dir));
      int before = carved;
      for (int k = 1; k <= best.length; ++k) {
        int cc = c + s.dc * k;
        int rr = r + s.dr * k;
        if (At(cc, rr) == kUnknown) {
          Set(cc, rr, kCarved);
          ++carved;
        }
      }
      c += s.dc * best.length;
      r += s.dr * best.length;
      if (At(c + s.dc, r + s.dr) == kUnknown) Set(c + s.dc, r + s.dr, kBlocked);
      idle = carved == before ? idle + 1 : 0;
      lastDir = best.dir;
    }
  }

  LevelData ToLevel(bool holes) const {
    LevelData level;
    level.x = x_;
    level.y = y_;
    level.points.resize(cells_.size());
    for (int r = 0; r < y_; ++r) {
      for (int c = 0; c < x_; ++c) {
        int32_t code = LevelData::kWall;
        Cell cell = At(c, r);
        if (cell == kCarved) code = LevelData::kFloor;
        if ((cell == kUnknown && holes) || cell == kOutside) code = LevelData::kHole;
        level.points[static_cast<size_t>(c + x_ * r)] = code;
      }
    }
    level.points[static_cast<size_t>(startC_ + x_ * startR_)] = LevelData::kStart;
    return level;
  }

 private:
  Cell At(int c, int r) const {
    if (c < 0 || r < 0 || c >= x_ || r >= y_) return kBlocked;
    return static_cast<Cell>(cells_[static_cast<size_t>(c + x_ * r)]);
  }
  bool Blocked(int c, int r) const {
    const Cell cell = At(c, r);
    return cell == kBlocked || cell == kOutside;
  }
  void Set(int c, int r, Cell v) { cells_[static_cast<size_t>(c + x_ * r)] = v; }

  // 2 x 2 floor squares that carving (c, r) would complete, counting the ray's earlier cells.
  int OpenSquaresAround(int c, int r, const std::vector<std::pair<int, int>>& ray,
                        size_t upTo) const {
    auto floorSoon = [&](int cc, int rr) {
      if (At(cc, rr) == kCarved) return true;
      for (size_t k = 0; k < upTo; ++k) {
        if (ray[k].first == cc && ray[k].second == rr) return true;
      }
      return false;
    };
    int n = 0;
    for (int dc = -1; dc <= 0; ++dc) {
      for (int dr = -1; dr <= 0; ++dr) {
        bool open = true;
        for (int i = 0; i < 2 && open; ++i) {
          for (int j = 0; j < 2 && open; ++j) {
            int cc = c + dc + i;
            int rr = r + dr + j;
            if (cc == c && rr == r) continue;
            open = floorSoon(cc, rr);
          }
        }
        n += open ? 1 : 0;
      }
    }
    return n;
  }

  int x_;
  int y_;
  Rng& rng_;
  std::vector<uint8_t> cells_;
  int startC_ = 0;
  int startR_ = 0;
  int runLength_ = 3;
  double shortStop_ = 1.0;
};

struct BandRow {
  int32_t lastLevel;
  LevelBand band;
};

// Broad steps of difficulty: each row holds up to its last level. Past level 210 the boards
// take one of the styles in turn (see BandFor).
constexpr std::array<BandRow, 16> kBands = {{
    {1, {3, 3, 3, 3, 2, 3}},
    {5, {3, 4, 3, 5, 3, 5}},
    {15, {4, 5, 5, 6, 4, 7}},
    {35, {5, 6, 6, 7, 6, 9}},
    {60, {6, 7, 7, 8, 8, 12}},
    {100, {7, 8, 8, 9, 10, 14}},
    {150, {8, 9, 9, 10, 12, 17}},
    {210, {9, 10, 10, 11, 14, 20}},
    {280, {10, 11, 11, 12, 16, 23}},
    {360, {11, 12, 12, 13, 18, 26}},
    {450, {12, 13, 12, 13, 20, 28}},
    {550, {12, 13, 13, 14, 22, 30}},
    {650, {13, 14, 13, 14, 24, 32}},
    {760, {13, 14, 14, 14, 26, 34}},
    {880, {14, 14, 14, 14, 28, 36}},
    {std::numeric_limits<int32_t>::max(), {14, 14, 14, 14, 30, 38}},
}};
constexpr int32_t kVarietyFrom = 211;

// Lower is better; a level out of its band's solution range, with open areas, or one the
// solver needs long for, scores worse.
double Penalty(int32_t number, const LevelBand& band, const LevelData& level,
               const LevelStats& stats, int insideCells) {
  double p = 0;
  int moves = stats.solutionLength;
  if (moves < band.minMoves) p += 10.0 * (band.minMoves - moves);
  if (moves > band.maxMoves) p += 10.0 * (moves - band.maxMoves);
  double share = stats.floorCount > 0 ? static_cast<double>(stats.topTwoPainted) /
                                            static_cast<double>(stats.floorCount)
                                      : 1.0;
  if (number > 3 && share > 0.45) p += 100.0 * (share - 0.45);
  const bool corridors = band.style == LevelStyle::Corridors;
  p += (corridors ? 4.0 : 1.5) * stats.openSquares;
  double density = static_cast<double>(stats.floorCount) / std::max(1, insideCells);
  const double wantedDensity = corridors ? 0.4 : 0.45;
  if (density < wantedDensity) p += 40.0 * (wantedDensity - density);
  if (number > 5 && stats.deadEnds == 0) p += 5.0;
  if (band.style == LevelStyle::Traps && stats.trapStops == 0) p += 12.0;
  // A row or column along the edge without floor wastes board space the camera still shows.
  auto rowEmpty = [&](int r) {
    for (int c = 0; c < level.x; ++c) {
      if (level.IsFloorAt(c, r)) return false;
    }
    return true;
  };
  auto columnEmpty = [&](int c) {
    for (int r = 0; r < level.y; ++r) {
      if (level.IsFloorAt(c, r)) return false;
    }
    return true;
  };
  for (int r = 0; r < level.y && rowEmpty(r); ++r) p += 3.0;
  for (int r = level.y - 1; r >= 0 && rowEmpty(r); --r) p += 3.0;
  for (int c = 0; c < level.x && columnEmpty(c); ++c) p += 3.0;
  for (int c = level.x - 1; c >= 0 && columnEmpty(c); --c) p += 3.0;
  if (!stats.optimal) p += 6.0;  // a proven shortest solution makes the difficulty real
  // The whole list is solved in well under a second: boards that make the solver search long
  // score worse.
  if (stats.searchNodes > 1500) p += static_cast<double>(stats.searchNodes - 1500) / 400.0;
  return p;
}

}  // namespace

size_t LevelGenerator::BandIndex(int32_t number) {
  for (size_t i = 0; i < kBands.size(); ++i) {
    if (number <= kBands[i].lastLevel) return i;
  }
  return kBands.size() - 1;
}

LevelBand LevelGenerator::BandFor(int32_t number) {
  LevelBand band = kBands[BandIndex(number)].band;
  if (number < kVarietyFrom) {
    // Every seventh level past the first few shows its untouched ground as holes.
    if (number > 8 && number % 7 == 3) band.style = LevelStyle::Holes;
    return band;
  }
  // Later levels take the styles in a fixed order that does not repeat in a short cycle.
  static constexpr LevelStyle kTurns[] = {
      LevelStyle::Plain,   LevelStyle::Outline,   LevelStyle::Traps,    LevelStyle::Holes,
      LevelStyle::Outline, LevelStyle::Corridors, LevelStyle::Traps,    LevelStyle::Plain,
      LevelStyle::Holes,   LevelStyle::Outline,   LevelStyle::Corridors};
  band.style =
      kTurns[static_cast<size_t>(Mix(0x5eed, static_cast<uint64_t>(number)) % std::size(kTurns))];
  return band;
}

LevelStats LevelGenerator::Measure(const LevelData& level) {
  LevelStats stats;
  stats.floorCount = level.FloorCount();
  for (int r = 0; r < level.y; ++r) {
    for (int c = 0; c < level.x; ++c) {
      if (!level.IsFloorAt(c, r)) continue;
      int around = 0;
      for (Dir dir : kAllDirs) {
        GridStep s = DirStep(dir);
        around += level.IsFloorAt(c + s.dc, r + s.dr) ? 1 : 0;
      }
      if (around == 1) ++stats.deadEnds;
      if (level.IsFloorAt(c + 1, r) && level.IsFloorAt(c, r + 1) && level.IsFloorAt(c + 1, r + 1)) {
        ++stats.openSquares;
      }
    }
  }
  SolveReport report = MazeSolver::Analyse(level);
  stats.searchNodes = report.expandedNodes;
  stats.trapStops = report.trapStops;
  if (report.status != SolveStatus::Solved) return stats;
  stats.solved = true;
  stats.optimal = report.optimal;
  stats.solutionLength = static_cast<int32_t>(report.moves.size());
  // Tiles each swipe newly paints, replaying one more swipe at a time.
  std::vector<int32_t> gains;
  int32_t before = MazeSolver::Simulate(level, {}).painted;
  std::vector<Dir> prefix;
  for (Dir dir : report.moves) {
    prefix.push_back(dir);
    int32_t now = MazeSolver::Simulate(level, prefix).painted;
    gains.push_back(now - before);
    before = now;
  }
  std::sort(gains.begin(), gains.end(), std::greater<>());
  for (size_t i = 0; i < gains.size() && i < 2; ++i) stats.topTwoPainted += gains[i];
  return stats;
}

LevelData LevelGenerator::GenerateOne(int32_t number, const LevelBand& band,
                                      LevelStats* stats) const {
  Rng rng(Mix(seed_, static_cast<uint64_t>(number)));
  constexpr int kTries = 40;
  LevelData best;
  LevelStats bestStats;
  double bestPenalty = std::numeric_limits<double>::max();
  for (int attempt = 0; attempt < kTries || bestPenalty == std::numeric_limits<double>::max();
       ++attempt) {
    int x = rng.Between(band.minX, band.maxX);
    int y = rng.Between(band.minY, band.maxY);
    Carver carver(x, y, rng);
    if (band.style == LevelStyle::Outline && !carver.Outline()) continue;
    int moves = rng.Between(band.maxMoves * 2, band.maxMoves * 4);
    double density = 0.6 + 0.25 * rng.Unit();
    if (band.style == LevelStyle::Corridors)
      carver.Walk(moves, density - 0.15, 6, std::max(6, std::max(x, y) - 2));
    else
      carver.Walk(moves, density);
    LevelData level = carver.ToLevel(band.style == LevelStyle::Holes);
    level.level = number;
    LevelStats measured = Measure(level);
    if (!measured.solved) continue;
    double penalty = Penalty(number, band, level, measured, carver.Inside());
    if (penalty < bestPenalty) {
      bestPenalty = penalty;
      best = std::move(level);
      bestStats = measured;
    }
    if (attempt > 2000) break;  // cannot happen for sane bands; keeps the loop finite
  }
  if (stats) *stats = bestStats;
  return best;
}

std::vector<LevelData> LevelGenerator::GenerateList(
    int32_t count, const std::function<void(int32_t done)>& progress, int32_t threads,
    const std::vector<LevelData>& keep) {
  struct Made {
    LevelData level;
    LevelStats stats;
    size_t band = 0;
    bool kept = false;
  };
  const size_t total = static_cast<size_t>(std::max(count, 0));
  std::vector<Made> made(total);
  auto makeOne = [&](size_t i) {
    const int32_t n = static_cast<int32_t>(i + 1);
    Made& m = made[i];
    m.band = BandIndex(n);
    if (i < keep.size()) {
      m.level = keep[i];
      m.stats = Measure(m.level);
      m.kept = true;
    } else {
      m.level = GenerateOne(n, BandFor(n), &m.stats);
    }
  };
  // Each level has its own random source, so the threads share nothing but the next index.
  std::atomic<size_t> next{0};
  std::atomic<int32_t> done{0};
  std::vector<std::thread> pool;
  for (int32_t t = 1; t < threads; ++t) {
    pool.emplace_back([&] {
      for (size_t i = next++; i < total; i = next++) {
        makeOne(i);
        ++done;
      }
    });
  }
  for (size_t i = next++; i < total; i = next++) {
    makeOne(i);
    ++done;
    if (progress) progress(done);
  }
  for (std::thread& t : pool) t.join();
  if (progress) progress(done);
  // Inside each band the levels climb by solution length, then by size; kept levels stay first,
  // in their order.
  auto rank = [&](size_t i) {
    const Made& m = made[i];
    return m.kept
               ? std::make_tuple(0, i, size_t{0}, 0, 0)
               : std::make_tuple(1, size_t{0}, m.band, m.stats.solutionLength, m.stats.floorCount);
  };
  std::vector<size_t> order(total);
  for (size_t i = 0; i < total; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return rank(a) < rank(b); });
  std::vector<LevelData> levels;
  levels.reserve(total);
  for (size_t i : order) levels.push_back(std::move(made[i].level));
  for (size_t i = 0; i < levels.size(); ++i) {
    levels[i].level = static_cast<int32_t>(i + 1);
    if (levels[i].solution.empty()) {
      SolveReport report = MazeSolver::Analyse(levels[i]);
      if (report.status == SolveStatus::Solved) levels[i].solution = DirsToLetters(report.moves);
    }
  }
  return levels;
}
