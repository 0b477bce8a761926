// rollpaint-levels: makes, checks and solves the game's level list.
#include <CLI/CLI.hpp>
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
  std::string temp = path + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) {
      *error = "cannot write " + temp;
      return false;
    }
    out << text;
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
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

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

int RunGenerate(uint64_t seed, int32_t count, const std::string& out, bool stats) {
  if (count < 1) {
    std::cerr << "--count must be at least 1\n";
    return 1;
  }
  LevelGenerator generator(seed);
  std::vector<LevelData> levels = generator.GenerateList(count, [&](int32_t done) {
    if (!out.empty() && (done % 10 == 0 || done == count)) {
      std::cerr << "\rgenerated " << done << " of " << count << std::flush;
    }
  });
  if (!out.empty()) std::cerr << "\n";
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

int RunVerify(const std::string& path) {
  std::optional<std::vector<LevelData>> levels = LoadList(path);
  if (!levels) return 1;
  int failing = 0;
  for (size_t i = 0; i < levels->size(); ++i) {
    const LevelData& level = (*levels)[i];
    std::string number = "level " + std::to_string(i + 1) + ": ";
    SolveReport report = MazeSolver::Analyse(level);
    switch (report.status) {
      case SolveStatus::BadData:
        std::cout << number << "bad data: " << report.reason << "\n";
        ++failing;
        break;
      case SolveStatus::Unsolvable:
        std::cout << number << "unsolvable: " << report.reason << "\n";
        ++failing;
        break;
      case SolveStatus::GaveUp:
        std::cout << number << "not solved: " << report.reason << "\n";
        ++failing;
        break;
      case SolveStatus::Solved:
        if (!MazeSolver::Simulate(level, report.moves).won) {
          std::cout << number << "the solver's swipes do not paint every tile\n";
          ++failing;
        }
        break;
    }
  }
  std::cout << levels->size() << " levels checked, " << failing << " failing\n";
  return failing == 0 ? 0 : 1;
}

int RunSolve(const std::string& path, int64_t number) {
  std::optional<std::vector<LevelData>> levels = LoadList(path);
  if (!levels) return 1;
  if (number < 1 || number > static_cast<int64_t>(levels->size())) {
    std::cerr << "level " << number << " is not in " << path << " (it has " << levels->size()
              << " levels)\n";
    return 1;
  }
  SolveReport report = MazeSolver::Analyse((*levels)[static_cast<size_t>(number - 1)]);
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
      holes += code != LevelData::kWall && !LevelData::IsFloorCode(code) ? 1 : 0;
    }
    std::cout << i + 1 << " " << level.x << " " << level.y << " " << s.floorCount << " "
              << s.solutionLength << " " << (s.optimal ? 1 : 0) << " " << s.topTwoPainted << " "
              << s.deadEnds << " " << s.openSquares << " " << holes << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"rollpaint level tools: generate, verify and solve level lists"};
  app.require_subcommand(1);

  uint64_t seed = 20240611;
  int32_t count = 320;
  std::string out;
  bool stats = false;
  CLI::App* generate = app.add_subcommand("generate", "make a level list from a seed");
  generate->add_option("--seed", seed, "seed of the generator")->capture_default_str();
  generate->add_option("--count", count, "number of levels")->capture_default_str();
  generate->add_option("--out", out, "file to write (default: standard output)");
  generate->add_flag("--stats", stats, "print the measures of every level to standard error");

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
      "stats", "one line per level: number x y tiles swipes optimal top-two dead-ends open holes");
  statsCmd->add_option("FILE", statsPath, "level list")->required();

  CLI11_PARSE(app, argc, argv);
  if (*generate) return RunGenerate(seed, count, out, stats);
  if (*verify) return RunVerify(verifyPath);
  if (*solve) return RunSolve(solvePath, number);
  if (*statsCmd) return RunStats(statsPath);
  return 1;
}
