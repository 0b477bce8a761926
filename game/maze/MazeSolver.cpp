#include "game/maze/MazeSolver.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <queue>

#include "game/maze/MazeGrid.h"

namespace {

constexpr int kNoWay = std::numeric_limits<int>::max();

// A set of floor tiles, one bit per tile.
template <int W>
struct Bits {
  std::array<uint64_t, W> w{};

  void Set(int i) { w[static_cast<size_t>(i) >> 6] |= uint64_t{1} << (i & 63); }
  bool Test(int i) const { return (w[static_cast<size_t>(i) >> 6] >> (i & 63)) & 1; }
  int Count() const {
    int n = 0;
    for (uint64_t v : w) n += std::popcount(v);
    return n;
  }
  bool Any() const {
    for (uint64_t v : w) {
      if (v) return true;
    }
    return false;
  }
  bool Intersects(const Bits& o) const {
    for (int i = 0; i < W; ++i) {
      if (w[i] & o.w[i]) return true;
    }
    return false;
  }
  Bits& operator|=(const Bits& o) {
    for (int i = 0; i < W; ++i) w[i] |= o.w[i];
    return *this;
  }
  friend Bits operator|(Bits a, const Bits& b) { return a |= b; }
  // this minus o
  Bits Minus(const Bits& o) const {
    Bits r;
    for (int i = 0; i < W; ++i) r.w[i] = w[i] & ~o.w[i];
    return r;
  }
  bool operator==(const Bits&) const = default;
  uint64_t Hash() const {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (uint64_t v : w) {
      h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
      h *= 0xFF51AFD7ED558CCDull;
    }
    return h ^ (h >> 29);
  }
  template <typename F>
  void ForEach(F&& f) const {
    for (int i = 0; i < W; ++i) {
      for (uint64_t v = w[i]; v; v &= v - 1) f(i * 64 + std::countr_zero(v));
    }
  }
};

// The level as a graph of resting cells ("stops") with the tiles each swipe paints, plus the
// tables the search heuristics read.
template <int W>
struct Model {
  struct Edge {
    int32_t to = -1;  // stop reached, -1 when the swipe does not move the ball
    Bits<W> mask;     // tiles passed, the resting cell excluded, the arrival cell included
  };
  int floorCount = 0;
  Bits<W> all;
  Bits<W> startPainted;
  std::vector<int> stopCell;
  std::vector<std::array<Edge, 4>> edges;
  // Per tile: every tile that some single swipe paints together with it (itself included).
  std::vector<Bits<W>> together;
  // Per stop: tiles some swipe sequence from there can still paint.
  std::vector<Bits<W>> canPaint;
  // Per stop: tiles grouped by the fewest swipes needed to paint them, farthest group first.
  std::vector<std::vector<std::pair<int, Bits<W>>>> distLayers;

  // Builds the graph; false when the level has more tiles than W words hold.
  bool Build(const MazeGrid& grid) {
    // Resting cells reachable from the start, and the cells every swipe passes.
    const int startCell = grid.Index(*grid.Start());
    std::vector<int> stopOfCell(static_cast<size_t>(grid.CellCount()), -1);
    std::vector<std::array<std::vector<int>, 4>> paths;
    std::vector<std::array<int, 4>> targets;
    stopCell.push_back(startCell);
    stopOfCell[startCell] = 0;
    for (size_t s = 0; s < stopCell.size(); ++s) {
      paths.emplace_back();
      targets.push_back({-1, -1, -1, -1});
      for (Dir dir : kAllDirs) {
        int d = static_cast<int>(dir);
        std::vector<int> path;
        grid.Roll(grid.CellOf(stopCell[s]), dir,
                  [&](MazeGrid::Cell cell) { path.push_back(grid.Index(cell)); });
        if (path.empty()) continue;
        const int cell = path.back();
        if (stopOfCell[cell] < 0) {
          stopOfCell[cell] = static_cast<int>(stopCell.size());
          stopCell.push_back(cell);
        }
        targets[s][d] = stopOfCell[cell];
        paths[s][d] = std::move(path);
      }
    }

    // Tiles are numbered so that those painted by the fewest different swipes come first; the
    // greedy lower bound below picks them first, which keeps it tight.
    std::vector<int> tileCells;
    for (int cell = 0; cell < grid.CellCount(); ++cell) {
      if (grid.Walkable(cell)) tileCells.push_back(cell);
    }
    floorCount = static_cast<int>(tileCells.size());
    if (floorCount > W * 64) return false;
    std::vector<int> provisional(static_cast<size_t>(grid.CellCount()), -1);
    for (int i = 0; i < floorCount; ++i) provisional[tileCells[i]] = i;
    std::vector<Bits<W>> seenWith(floorCount);
    for (const auto& dirs : paths) {
      for (const auto& path : dirs) {
        Bits<W> m;
        for (int cell : path) m.Set(provisional[cell]);
        for (int cell : path) seenWith[provisional[cell]] |= m;
      }
    }
    std::vector<int> order(floorCount);
    for (int i = 0; i < floorCount; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      int ca = seenWith[a].Count();
      int cb = seenWith[b].Count();
      // Tiles no swipe passes sort last; they only matter for the reachability check.
      if ((ca == 0) != (cb == 0)) return cb == 0;
      return ca < cb;
    });
    std::vector<int> tileOfCell(static_cast<size_t>(grid.CellCount()), -1);
    for (int i = 0; i < floorCount; ++i) tileOfCell[tileCells[order[i]]] = i;

    for (int i = 0; i < floorCount; ++i) all.Set(i);
    startPainted.Set(tileOfCell[startCell]);
    int stops = static_cast<int>(stopCell.size());
    edges.assign(stops, {});
    together.assign(floorCount, {});
    std::vector<Bits<W>> cover(stops);
    for (int s = 0; s < stops; ++s) {
      for (int d = 0; d < 4; ++d) {
        if (targets[s][d] < 0) continue;
        Edge& e = edges[s][d];
        e.to = targets[s][d];
        for (int cell : paths[s][d]) e.mask.Set(tileOfCell[cell]);
        cover[s] |= e.mask;
      }
    }
    for (int s = 0; s < stops; ++s) {
      for (const Edge& e : edges[s]) {
        if (e.to >= 0) e.mask.ForEach([&](int t) { together[t] |= e.mask; });
      }
    }
    for (int t = 0; t < floorCount; ++t) together[t].Set(t);

    // Fewest swipes from each stop to paint each tile: breadth-first over stops, a tile counting
    // at the first stop whose swipes reach it.
    canPaint.assign(stops, {});
    distLayers.assign(stops, {});
    std::vector<int> dist(stops);
    std::vector<int> queue(stops);
    for (int s = 0; s < stops; ++s) {
      std::fill(dist.begin(), dist.end(), -1);
      int head = 0;
      int tail = 0;
      queue[tail++] = s;
      dist[s] = 0;
      Bits<W> seen;
      std::vector<std::pair<int, Bits<W>>> layers;
      while (head < tail) {
        int u = queue[head++];
        Bits<W> fresh = cover[u].Minus(seen);
        if (fresh.Any()) {
          int need = dist[u] + 1;
          if (layers.empty() || layers.back().first != need) layers.push_back({need, {}});
          layers.back().second |= fresh;
          seen |= fresh;
        }
        for (const Edge& e : edges[u]) {
          if (e.to >= 0 && dist[e.to] < 0) {
            dist[e.to] = dist[u] + 1;
            queue[tail++] = e.to;
          }
        }
      }
      std::reverse(layers.begin(), layers.end());
      canPaint[s] = seen;
      distLayers[s] = std::move(layers);
    }
    return true;
  }

  // Lower bound on the swipes still needed, kNoWay when some tile can no longer be painted.
  int Heuristic(int stop, const Bits<W>& painted) const {
    Bits<W> left = all.Minus(painted);
    if (left.Minus(canPaint[stop]).Any()) return kNoWay;
    int far = 0;
    for (const auto& [need, tiles] : distLayers[stop]) {
      if (tiles.Intersects(left)) {
        far = need;
        break;
      }
    }
    // Tiles no single swipe paints together each need a swipe of their own.
    int apart = 0;
    Bits<W> blocked;
    for (int i = 0; i < W; ++i) {
      uint64_t open = left.w[i] & ~blocked.w[i];
      while (open) {
        int bit = std::countr_zero(open);
        ++apart;
        blocked |= together[i * 64 + bit];
        uint64_t above = bit == 63 ? 0 : ~uint64_t{0} << (bit + 1);
        open = left.w[i] & ~blocked.w[i] & above;
      }
    }
    return std::max(far, apart);
  }
};

template <int W>
class Search {
 public:
  explicit Search(const Model<W>& model) : model_(model) {}

  int64_t expanded = 0;
  bool exhausted = false;  // every state reachable from the start was looked at

  // Best-first search on g + weight * h; weight 1 gives a shortest solution.
  std::optional<std::vector<Dir>> BestFirst(int weight, int64_t budget) {
    Reset();
    struct Entry {
      int f;
      int g;
      uint32_t node;
      bool operator<(const Entry& o) const {
        if (f != o.f) return f > o.f;
        return g < o.g;  // deeper first among equals
      }
    };
    std::priority_queue<Entry> open;
    int h0 = model_.Heuristic(0, model_.startPainted);
    if (h0 == kNoWay) {
      exhausted = true;
      return std::nullopt;
    }
    AddNode(model_.startPainted, 0, 0, 0, kNoParent);
    open.push({weight * h0, 0, 0});
    while (!open.empty()) {
      Entry top = open.top();
      open.pop();
      const Node n = nodes_[top.node];
      if (n.stale) continue;
      if (expanded >= budget) return std::nullopt;
      ++expanded;
      for (int d = 0; d < 4; ++d) {
        const auto& e = model_.edges[n.stop][d];
        if (e.to < 0) continue;
        Bits<W> painted = n.painted | e.mask;
        int g = n.g + 1;
        if (painted == model_.all) return Path(top.node, d);
        if (g >= kMaxDepth) continue;
        // Known states are checked before the heuristic, which costs more than the lookup.
        uint32_t* slot = Find(e.to, painted);
        if (*slot != kEmpty && nodes_[*slot - 1].g <= g) continue;
        int h = model_.Heuristic(e.to, painted);
        if (h == kNoWay) continue;
        if (*slot != kEmpty) nodes_[*slot - 1].stale = true;
        uint32_t id = AddNode(painted, e.to, g, d, top.node, slot);
        open.push({g + weight * h, g, id});
      }
    }
    exhausted = true;
    return std::nullopt;
  }

  // Keeps the `width` most promising states at each depth; always ends quickly.
  std::optional<std::vector<Dir>> Beam(int width) {
    Reset();
    struct Scored {
      int h;
      int paintedCount;
      uint32_t node;
    };
    std::vector<uint32_t> layer{AddNode(model_.startPainted, 0, 0, 0, kNoParent)};
    std::vector<Scored> next;
    int maxDepth = std::min(kMaxDepth, 4 * model_.floorCount + 8);
    for (int depth = 1; depth <= maxDepth && !layer.empty(); ++depth) {
      next.clear();
      for (uint32_t id : layer) {
        const Node n = nodes_[id];
        ++expanded;
        for (int d = 0; d < 4; ++d) {
          const auto& e = model_.edges[n.stop][d];
          if (e.to < 0) continue;
          Bits<W> painted = n.painted | e.mask;
          if (painted == model_.all) return Path(id, d);
          uint32_t* slot = Find(e.to, painted);
          if (*slot != kEmpty) continue;  // met at this depth or earlier
          int h = model_.Heuristic(e.to, painted);
          if (h == kNoWay) continue;
          uint32_t child = AddNode(painted, e.to, depth, d, id, slot);
          next.push_back({h, painted.Count(), child});
        }
      }
      auto better = [](const Scored& a, const Scored& b) {
        if (a.h != b.h) return a.h < b.h;
        if (a.paintedCount != b.paintedCount) return a.paintedCount > b.paintedCount;
        return a.node < b.node;
      };
      if (static_cast<int>(next.size()) > width) {
        std::nth_element(next.begin(), next.begin() + width, next.end(), better);
        next.resize(width);
      }
      layer.clear();
      for (const Scored& s : next) layer.push_back(s.node);
    }
    return std::nullopt;
  }

 private:
  static constexpr uint32_t kNoParent = std::numeric_limits<uint32_t>::max();
  static constexpr uint32_t kEmpty = 0;
  static constexpr int kMaxDepth = 60000;

  struct Node {
    Bits<W> painted;
    uint32_t parent;
    uint16_t stop;
    uint16_t g;
    uint8_t dir;
    bool stale;
  };

  void Reset() {
    nodes_.clear();
    table_.assign(1 << 12, kEmpty);
    expanded = 0;
    exhausted = false;
  }

  static uint64_t KeyHash(int stop, const Bits<W>& painted) {
    return painted.Hash() ^ (static_cast<uint64_t>(stop) * 0x9E3779B97F4A7C15ull);
  }

  // Slot of the state in the table: the node index + 1, or kEmpty where it would go.
  uint32_t* Find(int stop, const Bits<W>& painted) {
    size_t mask = table_.size() - 1;
    size_t i = KeyHash(stop, painted) & mask;
    while (table_[i] != kEmpty) {
      const Node& n = nodes_[table_[i] - 1];
      if (n.stop == stop && n.painted == painted) return &table_[i];
      i = (i + 1) & mask;
    }
    return &table_[i];
  }

  uint32_t AddNode(const Bits<W>& painted, int stop, int g, int dir, uint32_t parent,
                   uint32_t* slot = nullptr) {
    uint32_t id = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back({painted, parent, static_cast<uint16_t>(stop), static_cast<uint16_t>(g),
                      static_cast<uint8_t>(dir), false});
    if (!slot) slot = Find(stop, painted);
    *slot = id + 1;
    if (nodes_.size() * 2 > table_.size()) Grow();
    return id;
  }

  void Grow() {
    std::vector<uint32_t> old(table_.size() * 2, kEmpty);
    table_.swap(old);
    // Re-insert the live node of every state; a stale node's state is held by its successor.
    for (uint32_t v : old) {
      if (v == kEmpty) continue;
      const Node& n = nodes_[v - 1];
      *Find(n.stop, n.painted) = v;
    }
  }

  std::vector<Dir> Path(uint32_t node, int lastDir) const {
    std::vector<Dir> moves{static_cast<Dir>(lastDir)};
    for (uint32_t id = node; nodes_[id].parent != kNoParent; id = nodes_[id].parent) {
      moves.push_back(static_cast<Dir>(nodes_[id].dir));
    }
    std::reverse(moves.begin(), moves.end());
    return moves;
  }

  const Model<W>& model_;
  std::vector<Node> nodes_;
  std::vector<uint32_t> table_;
};

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

template <int W>
SolveReport AnalyseWith(const MazeGrid& grid, const SolverOptions& options, bool* fits) {
  SolveReport report;
  Model<W> model;
  *fits = model.Build(grid);
  if (!*fits) return report;
  Bits<W> unreachable = model.all.Minus(model.startPainted).Minus(model.canPaint[0]);
  if (unreachable.Any()) {
    report.status = SolveStatus::Unsolvable;
    report.reason =
        Plural(unreachable.Count(), "floor tile", "floor tiles") + " can never be reached";
    return report;
  }
  for (size_t stop = 1; stop < model.canPaint.size(); ++stop)
    if (model.all.Minus(model.startPainted).Minus(model.canPaint[stop]).Any()) ++report.trapStops;
  if (model.startPainted == model.all) {
    report.status = SolveStatus::Solved;
    report.optimal = true;
    return report;
  }
  Search<W> search(model);
  auto trapped = [&](SolveReport& r) {
    r.status = SolveStatus::Unsolvable;
    r.reason =
        "no order of swipes paints every tile: the ball gets shut in before the rest "
        "is painted";
  };
  std::optional<std::vector<Dir>> best = search.BestFirst(1, options.exactBudget);
  report.expandedNodes += search.expanded;
  if (best) {
    report.status = SolveStatus::Solved;
    report.optimal = true;
    report.moves = std::move(*best);
    return report;
  }
  if (search.exhausted) {
    trapped(report);
    return report;
  }
  best = search.BestFirst(2, options.weightedBudget);
  report.expandedNodes += search.expanded;
  if (!best && search.exhausted) {
    trapped(report);
    return report;
  }
  std::optional<std::vector<Dir>> beam = search.Beam(options.beamWidth);
  report.expandedNodes += search.expanded;
  if (beam && (!best || beam->size() < best->size())) best = std::move(beam);
  if (!best) {
    report.status = SolveStatus::GaveUp;
    report.reason = "no solution found within the search budget";
    return report;
  }
  report.status = SolveStatus::Solved;
  report.moves = std::move(*best);
  return report;
}

}  // namespace

SolveReport MazeSolver::Analyse(const LevelData& level, const SolverOptions& options) {
  std::vector<std::string> faults = level.Faults();
  if (!faults.empty()) {
    SolveReport report;
    report.status = SolveStatus::BadData;
    for (const std::string& fault : faults) {
      if (!report.reason.empty()) report.reason += "; ";
      report.reason += fault;
    }
    return report;
  }
  MazeGrid grid(level);
  bool fits = false;
  SolveReport report = AnalyseWith<4>(grid, options, &fits);
  if (!fits) report = AnalyseWith<16>(grid, options, &fits);
  if (!fits) report = AnalyseWith<64>(grid, options, &fits);
  return report;
}

std::optional<std::vector<Dir>> MazeSolver::Solve(const LevelData& level) {
  SolveReport report = Analyse(level);
  if (report.status != SolveStatus::Solved) return std::nullopt;
  return std::move(report.moves);
}

SimulationResult MazeSolver::Simulate(const LevelData& level, const std::vector<Dir>& moves) {
  SimulationResult result;
  result.floorCount = level.FloorCount();
  const MazeGrid grid(level);
  std::optional<MazeGrid::Cell> start = grid.Start();
  if (!start) return result;
  // Every start tile has a ball resting on it when the board is built, so each is painted; the
  // ball that moves is the last one.
  std::vector<uint8_t> painted(static_cast<size_t>(grid.CellCount()), 0);
  auto paint = [&](MazeGrid::Cell cell) {
    uint8_t& tile = painted[static_cast<size_t>(grid.Index(cell))];
    if (!tile) {
      tile = 1;
      ++result.painted;
    }
  };
  auto checkWin = [&](int given) {
    if (!result.won && result.painted == result.floorCount) {
      result.won = true;
      result.wonAfterMoves = given;
    }
  };
  for (int r = 0; r < grid.Rows() - 2; ++r) {
    for (int c = 0; c < grid.Columns() - 2; ++c) {
      if (level.CodeAt(c, r) == LevelData::kStart) paint({c + 1, r + 1});
    }
  }
  checkWin(0);
  MazeGrid::Cell at = *start;
  for (size_t k = 0; k < moves.size(); ++k) {
    const int given = static_cast<int>(k + 1);
    const int steps = grid.Roll(at, moves[k], [&](MazeGrid::Cell cell) {
      at = cell;
      paint(cell);
      checkWin(given);
    });
    if (steps > 0) ++result.effectiveMoves;
  }
  result.column = at.i - 1;
  result.row = at.j - 1;
  return result;
}
