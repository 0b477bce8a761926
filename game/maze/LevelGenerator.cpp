#include "game/maze/LevelGenerator.h"

#include <algorithm>
#include <array>
#include <limits>
#include <random>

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
  enum Cell : uint8_t { kUnknown, kCarved, kBlocked };

  Carver(int x, int y, Rng& rng) : x_(x), y_(y), rng_(rng), cells_(static_cast<size_t>(x) * y) {}

  void Walk(int moves, double density) {
    runLength_ = rng_.Between(2, 5);
    shortStop_ = 1.0 + 2.0 * rng_.Unit();
    int c = rng_.Below(x_);
    int r = rng_.Below(y_);
    startC_ = c;
    startR_ = r;
    Set(c, r, kCarved);
    int carved = 1;
    int wanted = std::max(2, static_cast<int>(density * x_ * y_));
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
          if (At(cc, rr) == kBlocked) break;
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
        if (cell == kUnknown && holes) code = LevelData::kHole;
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

// Broad steps of difficulty: each row holds up to its last level.
constexpr std::array<BandRow, 12> kBands = {{
    {1, {3, 3, 3, 3, 2, 3, false}},
    {5, {3, 4, 3, 5, 3, 5, false}},
    {15, {4, 5, 5, 6, 4, 7, false}},
    {35, {5, 6, 6, 7, 6, 9, false}},
    {60, {6, 7, 7, 8, 8, 12, false}},
    {95, {7, 8, 8, 9, 10, 14, false}},
    {135, {8, 9, 9, 10, 12, 17, false}},
    {180, {9, 10, 10, 11, 14, 20, false}},
    {225, {10, 11, 11, 12, 17, 24, false}},
    {270, {11, 12, 12, 13, 20, 30, false}},
    {310, {12, 13, 13, 14, 24, 36, false}},
    {std::numeric_limits<int32_t>::max(), {13, 14, 14, 14, 28, 40, false}},
}};

size_t BandIndex(int32_t number) {
  for (size_t i = 0; i < kBands.size(); ++i) {
    if (number <= kBands[i].lastLevel) return i;
  }
  return kBands.size() - 1;
}

// Lower is better; a level out of its band's solution range or with open areas scores worse.
double Penalty(int32_t number, const LevelBand& band, const LevelData& level,
               const LevelStats& stats) {
  double p = 0;
  int moves = stats.solutionLength;
  if (moves < band.minMoves) p += 10.0 * (band.minMoves - moves);
  if (moves > band.maxMoves) p += 10.0 * (moves - band.maxMoves);
  double share = stats.floorCount > 0 ? static_cast<double>(stats.topTwoPainted) /
                                            static_cast<double>(stats.floorCount)
                                      : 1.0;
  if (number > 3 && share > 0.45) p += 100.0 * (share - 0.45);
  p += 1.5 * stats.openSquares;
  double density = static_cast<double>(stats.floorCount) / (level.x * level.y);
  if (density < 0.45) p += 40.0 * (0.45 - density);
  if (number > 5 && stats.deadEnds == 0) p += 5.0;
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
  return p;
}

}  // namespace

LevelBand LevelGenerator::BandFor(int32_t number, int32_t /*count*/) {
  LevelBand band = kBands[BandIndex(number)].band;
  // Every seventh level past the first few shows its untouched ground as holes.
  band.holes = number > 8 && number % 7 == 3;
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
    int moves = rng.Between(band.maxMoves * 2, band.maxMoves * 4);
    double density = 0.6 + 0.25 * rng.Unit();
    carver.Walk(moves, density);
    LevelData level = carver.ToLevel(band.holes);
    level.level = number;
    LevelStats measured = Measure(level);
    if (!measured.solved) continue;
    double penalty = Penalty(number, band, level, measured);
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
    int32_t count, const std::function<void(int32_t done)>& progress) {
  struct Made {
    LevelData level;
    LevelStats stats;
    size_t band;
  };
  std::vector<Made> made;
  made.reserve(static_cast<size_t>(std::max(count, 0)));
  for (int32_t n = 1; n <= count; ++n) {
    Made m;
    m.level = GenerateOne(n, BandFor(n, count), &m.stats);
    m.band = BandIndex(n);
    made.push_back(std::move(m));
    if (progress) progress(n);
  }
  // Inside each band the levels climb by solution length, then by size.
  std::stable_sort(made.begin(), made.end(), [](const Made& a, const Made& b) {
    if (a.band != b.band) return a.band < b.band;
    if (a.stats.solutionLength != b.stats.solutionLength) {
      return a.stats.solutionLength < b.stats.solutionLength;
    }
    return a.stats.floorCount < b.stats.floorCount;
  });
  std::vector<LevelData> levels;
  levels.reserve(made.size());
  for (size_t i = 0; i < made.size(); ++i) {
    made[i].level.level = static_cast<int32_t>(i + 1);
    levels.push_back(std::move(made[i].level));
  }
  return levels;
}
