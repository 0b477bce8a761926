// The analytics client's instance table from several threads at once: readers look instances up
// while a writer adds light instances. ./test --tsan runs it under ThreadSanitizer, which fails
// the run on any unguarded access to the table.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/App.h"
#include "engine/Object.h"
#include "game/analytics/lumo/LumoAnalyticsAPI.h"
#include "support/TempDir.h"

namespace {

using LumoAnalytics::LumoAnalyticsAPI;

TEST(LumoInstanceTable, ReadersFindEveryInstanceWhileAWriterAddsLightOnes) {
  testing_support::TempDir dir;
  engine::App app(engine::AppOptions{.persistentDir = dir.Path()});
  app.OverrideSetting("analyticsAppKey", "rp4nlyt1cs0");
  app.OverrideSetting("lumoAnalytics", {{"tokens", {{{"appid", ""}}, {{"appid", "second0001"}}}}});
  app.CreateObject("LumoAnalytics")->AddComponent<LumoAnalyticsAPI>();
  ASSERT_TRUE(LumoAnalyticsAPI::getInstance("second0001"));

  constexpr int kLights = 300;
  constexpr int kReaders = 4;
  // The writer fills ids[i], then publishes i + 1; readers only read ids below what they saw.
  std::array<std::string, kLights> ids;
  std::atomic<int> published{0};
  std::atomic<bool> done{false};
  std::atomic<int> wrong{0};
  std::atomic<long> lookups{0};

  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      for (int k = r; !done.load(std::memory_order_acquire) || k % 64 != 0; ++k) {
        const int n = published.load(std::memory_order_acquire);
        // A light instance by its own id, a token's, and an id nobody has (the default).
        const std::string& light = n > 0 ? ids[static_cast<size_t>(k % n)] : ids[0];
        const std::pair<std::string, std::string> asks[] = {
            {n > 0 ? light : "rp4nlyt1cs0", n > 0 ? light : "rp4nlyt1cs0"},
            {"second0001", "second0001"},
            {"nobody", "rp4nlyt1cs0"}};
        for (const auto& [asked, expected] : asks) {
          auto w = LumoAnalyticsAPI::getInstance(asked);
          if (!w || w->GetAppId() != expected) wrong.fetch_add(1);
          lookups.fetch_add(1, std::memory_order_relaxed);
        }
      }
    });
  }
  std::thread writer([&] {
    for (int i = 0; i < kLights; ++i) {
      ids[static_cast<size_t>(i)] = LumoAnalyticsAPI::CreateLightInstance().value_or("");
      published.store(i + 1, std::memory_order_release);
    }
    done.store(true, std::memory_order_release);
  });
  writer.join();
  for (auto& t : readers) t.join();

  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(lookups.load(), 0);
  const std::set<std::string> distinct(ids.begin(), ids.end());
  EXPECT_FALSE(distinct.contains(""));
  std::shared_lock lock(LumoAnalyticsAPI::instance_lock);
  EXPECT_EQ(LumoAnalyticsAPI::sInstances.size(), 2 + distinct.size());
}

}  // namespace
