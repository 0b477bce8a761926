// rollpaint-levels: makes, checks and solves the game's level list.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>

#include "game/maze/LevelData.h"
#include "game/maze/LevelGenerator.h"
#include "game/maze/MazeSolver.h"

namespace {

// Binary mode keeps the bytes as they are on disk, with no line-ending conversion. An empty file
// still counts as read: inserting nothing sets the fail bit on `buffer`, not on `in`, so the
// result is true with empty text. If the file cannot be opened, `*text` is left untouched.
bool ReadFile(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  *text = buffer.str();
  return !in.bad();
}

// Written next to the target and renamed over it, so a failed run leaves the old file whole.
bool WriteFileAtomically(const std::string& path, const std::string& text, std::string* error) {
  // The temporary file sits in the target's own directory, because a rename cannot move a file
  // across file systems.
  std::string temp = path + ".tmp";
  {
    // The enclosing block closes the stream before the rename, which some platforms refuse for a
    // file that is still open.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot write " + temp;
      return false;
    }
    out << text;
    // Pushes out the buffered bytes now, so a full disk shows up in the check below. Left to the
    // destructor, that error would go unnoticed and a short file would replace the good one.
    out.flush();
    if (!out) {
      *error = "cannot write " + temp;
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    *error = "cannot replace " + path + ": " + ec.message();
    // This call overwrites `ec`, so the message above has to be built first.
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// Prints the reason for a failure itself, so callers only have to return 1 on an empty result.
std::optional<std::vector<LevelData>> LoadList(const std::string& path) {
  std::string text;
  if (!ReadFile(path, &text)) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  std::string error;
  std::optional<std::vector<LevelData>> levels = LevelData::ParseList(text, &error);
  if (!levels) std::cerr << path << ": " << error << "\n";
  return levels;
}

// Filled in by the command line in main. The defaults here are what a run without flags uses, so
// two such runs share the same seed. An empty `out` means standard output and also turns the
// progress line off.
struct GenerateOptions {
  uint64_t seed = 20240611;
  int32_t count = 1000;
  std::string out;
  bool stats = false;
  std::string keepFrom;  // a list whose first `keep` levels are taken as they are
  int32_t keep = 0;
  int32_t jobs = 1;
};

int RunGenerate(const GenerateOptions& o) {
  const int32_t count = o.count;
  const std::string& out = o.out;
  // The command line sets no range for --count, so zero and negative values are stopped here,
  // before any generating.
  if (count < 1) {
    std::cerr << "--count must be at least 1\n";
    return 1;
  }
  std::vector<LevelData> keep;
  // `keepFrom` is read only when something is to be kept; on its own it has no effect.
  if (o.keep > 0) {
    std::optional<std::vector<LevelData>> from = LoadList(o.keepFrom);
    if (!from) return 1;
    // Must come before the assign below: with 5 levels in the file and `keep` at 8, `begin() + 8`
    // would run past the end.
    if (static_cast<int32_t>(from->size()) < o.keep) {
      std::cerr << o.keepFrom << " has only " << from->size() << " levels, " << o.keep
                << " are to be kept\n";
      return 1;
    }
    keep.assign(from->begin(), from->begin() + o.keep);
  }
  LevelGenerator generator(o.seed);
  std::vector<LevelData> levels = generator.GenerateList(
      count,
      [&](int32_t done) {
        // The carriage return rewrites one line in place, so no newline is written until
        // generation has ended.
        if (!out.empty()) std::cerr << "\rgenerated " << done << " of " << count << std::flush;
      },
      std::max(1, o.jobs), keep);
  const bool stats = o.stats;
  if (!out.empty()) std::cerr << "\n";
  // The measures go to standard error, so that a list sent to standard output can be redirected
  // without them mixed in.
  if (stats) {
    for (const LevelData& level : levels) {
      LevelStats s = LevelGenerator::Measure(level);
      std::cerr << "level " << level.level << ": " << level.x << "x" << level.y << ", "
                << s.floorCount << " tiles, " << s.solutionLength << " swipes"
                << (s.optimal ? "" : " (best found)") << ", top two swipes paint "
                << s.topTwoPainted << ", " << s.deadEnds << " dead ends, " << s.openSquares
                << " open squares\n";
    }
  }
  std::string text = LevelData::FormatList(levels);
  if (out.empty()) {
    std::cout << text;
    return 0;
  }
  std::string error;
  if (!WriteFileAtomically(out, text, &error)) {
    std::cerr << error << "\n";
    return 1;
  }
  std::cout << "wrote " << levels.size() << " levels to " << out << "\n";
  return 0;
}

// Carries on after a failing level, so one run reports the problems of the whole list.
int RunVerify(const std::string& path) {
  std::optional<std::vector<LevelData>> levels = LoadList(path);
  if (!levels) return 1;
  int failing = 0;
  int shipped = 0;
  for (size_t i = 0; i < levels->size(); ++i) {
    const LevelData& level = (*levels)[i];
    // The number is the place in the list, counted from 1 as in RunSolve, and not the level's own
    // `level` field.
    std::string number = "level " + std::to_string(i + 1) + ": ";
    SolveReport report = MazeSolver::Analyse(level);
    // Each `break` leaves only the switch, so a level the solver gave up on still has its shipped
    // solution replayed below.
    switch (report.status) {
      case SolveStatus::BadData:
        std::cout << number << "bad data: " << report.reason << "\n";
        ++failing;
        break;
      case SolveStatus::Unsolvable:
        std::cout << number << "unsolvable: " << report.reason << "\n";
        ++failing;
        break;
      // Running out of search is a failure too: a level passes only when the solver has found a
      // solution.
      case SolveStatus::GaveUp:
        std::cout << number << "not solved: " << report.reason << "\n";
        ++failing;
        break;
      case SolveStatus::Solved:
        // Replays the solver's answer through Simulate instead of taking its word, so a mistake in
        // the search is caught here.
        if (!MazeSolver::Simulate(level, report.moves).won) {
          std::cout << number << "the solver's swipes do not paint every tile\n";
          ++failing;
        }
        break;
    }
    // A solution shipped with the level must win it, with its last swipe.
    if (level.solution.empty()) continue;
    // Counted before the letters are parsed, so malformed solutions are in the total as well.
    ++shipped;
    std::optional<std::vector<Dir>> moves = DirsFromLetters(level.solution);
    if (!moves) {
      std::cout << number << "the shipped solution is not made of L R U D\n";
      ++failing;
      continue;
    }
    // Winning is not enough. If a solution has 12 swipes and the level is won after 10, then 10
    // differs from 12 and the two spare swipes make it fail.
    SimulationResult sim = MazeSolver::Simulate(level, *moves);
    if (!sim.won) {
      std::cout << number << "the shipped solution paints " << sim.painted << " of "
                << sim.floorCount << " tiles\n";
      ++failing;
    } else if (sim.wonAfterMoves != static_cast<int32_t>(moves->size())) {
      std::cout << number << "the shipped solution wins after " << sim.wonAfterMoves << " of its "
                << moves->size() << " swipes\n";
      ++failing;
    }
  }
  std::cout << levels->size() << " levels checked (" << shipped << " shipped solutions), "
            << failing << " failing\n";
  // The exit code lets a script or build step stop on a bad list.
  return failing == 0 ? 0 : 1;
}

int RunSolve(const std::string& path, int64_t number) {
  std::optional<std::vector<LevelData>> levels = LoadList(path);
  if (!levels) return 1;
  // Tested while still signed: 0 would become -1 below and turn into a huge index once cast to
  // `size_t`. Level 1 maps to index 0.
  if (number < 1 || number > static_cast<int64_t>(levels->size())) {
    std::cerr << "level " << number << " is not in " << path << " (it has " << levels->size()
              << " levels)\n";
    return 1;
  }
  SolveReport report = MazeSolver::Analyse((*levels)[static_cast<size_t>(number - 1)]);
  // Errors go to standard error, so standard output carries nothing but the swipe letters.
  if (report.status != SolveStatus::Solved) {
    std::cerr << "level " << number << ": " << report.reason << "\n";
    return 1;
  }
  std::cout << DirsToLetters(report.moves) << "\n";
  return 0;
}

int RunStats(const std::string& path) {
  std::optional<std::vector<LevelData>> levels = LoadList(path);
  if (!levels) return 1;
  for (size_t i = 0; i < levels->size(); ++i) {
    const LevelData& level = (*levels)[i];
    LevelStats s = LevelGenerator::Measure(level);
    int holes = 0;
    for (int32_t code : level.points) {
      // The conditional takes the whole `&&` expression, so a cell adds 1 when it is neither wall
      // nor floor. One wall, one floor and one other code give 1.
      holes += code != LevelData::kWall && !LevelData::IsFloorCode(code) ? 1 : 0;
    }
    // Twelve columns separated by spaces. Their order is spelled out in the help text of the stats
    // subcommand in main, so change both together.
    std::cout << i + 1 << " " << level.x << " " << level.y << " " << s.floorCount << " "
              << s.solutionLength << " " << (s.optimal ? 1 : 0) << " " << s.topTwoPainted << " "
              << s.deadEnds << " " << s.openSquares << " " << holes << " " << s.trapStops << " "
              << s.searchNodes << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"rollpaint level tools: generate, verify and solve level lists"};
  // Exactly one subcommand has to be given, otherwise parsing fails and none of the Run functions
  // is called.
  app.require_subcommand(1);

  // The options below are bound to these fields by reference and written during parsing, so the
  // variables must outlive the parse.
  GenerateOptions gen;
  CLI::App* generate = app.add_subcommand("generate", "make a level list from a seed");
  generate->add_option("--seed", gen.seed, "seed of the generator")->capture_default_str();
  generate->add_option("--count", gen.count, "number of levels")->capture_default_str();
  generate->add_option("--out", gen.out, "file to write (default: standard output)");
  generate->add_flag("--stats", gen.stats, "print the measures of every level to standard error");
  generate
      ->add_option("--keep", gen.keep,
                   "take the first N levels of --keep-from as they are (the teaching levels)")
      ->check(CLI::NonNegativeNumber);
  generate->add_option("--keep-from", gen.keepFrom, "level list of the kept levels");
  generate->add_option("--jobs", gen.jobs, "threads that make levels (the list is the same)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();

  std::string verifyPath;
  CLI::App* verify = app.add_subcommand("verify", "check that every level is sound and solvable");
  verify->add_option("FILE", verifyPath, "level list")->required();

  std::string solvePath;
  int64_t number = 0;
  CLI::App* solve = app.add_subcommand("solve", "print the swipes (L R U D) that win a level");
  solve->add_option("FILE", solvePath, "level list")->required();
  solve->add_option("N", number, "level number, from 1")->required();

  std::string statsPath;
  CLI::App* statsCmd = app.add_subcommand(
      "stats",
      "one line per level: number x y tiles swipes optimal top-two dead-ends open holes traps "
      "nodes");
  statsCmd->add_option("FILE", statsPath, "level list")->required();

  // The macro returns from main by itself on a parse error or a help request, with the exit code
  // CLI11 chooses.
  CLI11_PARSE(app, argc, argv);
  // A subcommand converts to true when it was the one given on the command line.
  if (*generate) {
    // This rule spans two options, so it is tested after parsing. RunGenerate relies on it when it
    // opens `keepFrom`.
    if (gen.keep > 0 && gen.keepFrom.empty()) {
      std::cerr << "--keep needs --keep-from\n";
      return 1;
    }
    return RunGenerate(gen);
  }
  if (*verify) return RunVerify(verifyPath);
  if (*solve) return RunSolve(solvePath, number);
  if (*statsCmd) return RunStats(statsPath);
  return 1;
}
