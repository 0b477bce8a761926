#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "PlayerFixture.h"
#include "bridge/java/JavaEnv.h"
#include "engine/PlayerPrefs.h"
#include "game/ads/CommonUtils.h"
#include "game/player/NetLiving.h"
#include "game/player/OnlyOnce.h"
#include "game/util/CChangeStr.h"
#include "game/util/CFunc.h"

namespace {

using player_test::PlayerFixture;
using player_test::Shanghai;

class SaveFileTest : public PlayerFixture {
 protected:
  // How a saving run ended: killed during its saves, or killed after it never got to say it had
  // saved (a child forked from a process with threads may wait for good on a lock one of them
  // held: then nothing of its is checked), or not started at all.
  enum class Killed { kWhileSaving, kStuck, kNotStarted };
  // Forks a run that saves changed records (and, when asked, the stored settings after each)
  // through the game's save path as fast as it can, waits until it has saved readyAfter + 1
  // times (a few seconds at most), lets it go on for `spin` yields and kills it.
  Killed KillWhileSaving(int readyAfter, int spin, bool settingsToo) {
    int ready[2];
    if (::pipe(ready) != 0) return Killed::kNotStarted;
    const pid_t child = ::fork();
    if (child < 0) return Killed::kNotStarted;
    if (child == 0) {
      ::close(ready[0]);
      for (int64_t i = 0;; ++i) {
        User().cid = 1000 + i;
        User().tttk = std::string(static_cast<size_t>(200 + i % 4000), 'k');
        game_->saveData(false);
        if (settingsToo) {
          App().Prefs().SetInt("crashRound", static_cast<int>(i));
          App().Prefs().Save();
        }
        if (i == readyAfter) {
          char c = 1;
          if (::write(ready[1], &c, 1) != 1) ::_exit(1);
        }
      }
    }
    ::close(ready[1]);
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    const bool saved = ::poll(&wait, 1, 3000) == 1 && ::read(ready[0], &c, 1) == 1;
    // The kill lands somewhere in the saves that follow.
    for (int i = 0; saved && i < spin; ++i) ::sched_yield();
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    return saved ? Killed::kWhileSaving : Killed::kStuck;
  }
};

TEST_F(SaveFileTest, FirstStartMakesANewRecordAndWritesItAboutASecondLater) {
  App().StepSeconds(0.5f);  // the configuration arrives half a second in
  ASSERT_FALSE(RecordExists());
  Load();
  EXPECT_EQ(User().cid, 0);
  EXPECT_EQ(User().app_release_no, 104);  // the version code of the build settings
  EXPECT_EQ(User().lastDay, DayOf(now_));
  EXPECT_EQ(User().logindaycount, 1);
  EXPECT_EQ(User().logindaylink, 1);
  EXPECT_TRUE(User().needsave);
  EXPECT_FALSE(net_->needLoadOk);
  EXPECT_EQ(RequestsUnderWay(), 0u);

  // Not at once: the periodic step writes it once a second of game time has passed.
  App().StepSeconds(0.4f);
  EXPECT_FALSE(RecordExists());
  ASSERT_TRUE(StepUntilWritten(0.2f));
  EXPECT_GT(App().Time(), 1.f);
  EXPECT_LT(App().Time(), 1.1f);
  EXPECT_FALSE(User().needsave);
  EXPECT_EQ(ReadRecord()["cid"], 0);
  EXPECT_EQ(ReadRecord()["app_release_no"], 104);
  EXPECT_TRUE(ServerPaths().empty());
}

TEST_F(SaveFileTest, AChangeIsWrittenWithinASecond) {
  Load();
  ASSERT_TRUE(StepUntilWritten(1.1f));
  App().StepSeconds(0.1f);
  ASSERT_FALSE(User().needsave);

  User().authorizationToken = "token-2";  // the setter marks the record
  EXPECT_TRUE(User().needsave);
  EXPECT_EQ(ReadRecord()["authorizationToken"], "");
  ASSERT_TRUE(App().StepUntil([&] { return ReadRecord()["authorizationToken"] == "token-2"; }, 61));
  EXPECT_FALSE(User().needsave);
}

TEST_F(SaveFileTest, ARecordWithACustomerIdStartsTheSignInLoadAtOnce) {
  PlantRecord(R"({"cid":7,"authorizationToken":"t","tttk":"k"})");
  net_->loadOkNum = 3;  // left over from an earlier load
  net_->errorNum = 2;
  Load();
  EXPECT_EQ(User().cid, 7);
  EXPECT_TRUE(net_->needLoadOk);
  EXPECT_EQ(net_->loadOkNum, 0);
  EXPECT_EQ(net_->errorNum, 0);
  // The four sign-in reads are on their way at once and reach the game server.
  EXPECT_EQ(RequestsUnderWay(), 4u);
  const std::vector<std::string> expected{"/account/info", "/account/withdraw/dictionary",
                                          "/user/content/info", "/user/info"};
  std::vector<std::string> paths;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (paths.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    App().Step(1.f / 60);
    paths = ServerPaths();
  }
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, expected);
}

TEST_F(SaveFileTest, LoginDayCountersFollowTheServerDays) {
  struct Start {
    unsigned day;
    int hour;
    int32_t count, link;
    bool reported;
  };
  // Consecutive days raise the link, a gap of two or more days sets it to 0, a second start on
  // the same day changes nothing.
  const Start starts[] = {
      {1, 9, 1, 1, false}, {2, 8, 2, 2, true},  {3, 23, 3, 3, true}, {3, 23, 3, 3, false},
      {4, 0, 4, 4, true},  {6, 12, 5, 0, true}, {7, 12, 6, 1, true}, {17, 12, 7, 0, true},
  };
  for (const Start& s : starts) {
    SCOPED_TRACE(testing::Message() << "day " << s.day << " " << s.hour << "h");
    StartApp(Shanghai(2027, 3, s.day, s.hour, 0, 0));
    Load();
    EXPECT_EQ(User().logindaycount, s.count);
    EXPECT_EQ(User().logindaylink, s.link);
    EXPECT_EQ(User().lastDay, DayOf(now_));
    EXPECT_EQ(User().logindate.get(), now_);
    const auto days = Reported("loading_days");
    if (s.reported) {
      ASSERT_EQ(days.size(), 1u);
      EXPECT_EQ(days[0], s.count);
    } else {
      EXPECT_TRUE(days.empty());
    }
    game_->OnApplicationFocus(false);
  }
}

TEST_F(SaveFileTest, LosingFocusWritesTheRecordEvenWhenNothingChanged) {
  // Before the player object exists nothing is written.
  db_->initDB();
  game_->OnApplicationFocus(false);
  EXPECT_FALSE(RecordExists());

  game_->initPlayerData();
  ASSERT_TRUE(StepUntilWritten(1.1f));
  ASSERT_FALSE(User().needsave);
  std::filesystem::remove(RecordPath());

  game_->OnApplicationFocus(true);  // regaining focus does nothing
  EXPECT_FALSE(RecordExists());
  game_->OnApplicationFocus(false);
  ASSERT_TRUE(RecordExists());
  EXPECT_FALSE(User().needsave);
  EXPECT_EQ(ReadRecord()["lastDay"], DayOf(now_));
}

TEST_F(SaveFileTest, ARecordWithTextOutsideAsciiReadsBackMemberForMember) {
  Load();
  UserData& u = User();
  u.cid = 4'000'000'123LL;
  u.authorizationToken = "Bearer 令牌.éü+/=";
  u.tttk = "c2lnbmluZw==密钥";
  u.adID = "adid-🎉";
  u.userOpenID = "o微信_id";
  u.musicState = 0;
  u.soundState = 0;
  OnlyOnce::set(OnlyOnceKey::firstStartApp);
  OnlyOnce::set(OnlyOnceKey::rewardEcpm_AB10);
  u.ABTestData = std::map<std::string, int32_t>{{"buff", 2}, {"kestrel", -1}};
  u.ABTestNewUserData = std::vector<std::string>{"buff", "测试"};
  u.regtime = Shanghai(2026, 1, 2, 3, 4, 5);
  u.app_release_no = 99;
  u.logindaycount = 12;
  u.logindaylink = 3;
  u.adsid = "广告-id";
  u.isDyInstall = 1;
  u.setupMusic = 0;
  u.setupSound = 1;
  u.userNetworkChannel = "华为";
  const player_test::DateTime logindate = u.logindate;
  const int32_t lastDay = u.lastDay;
  game_->OnApplicationFocus(false);

  StartApp(now_ + std::chrono::hours(1));  // the same day: the counters stay
  Load();
  const UserData& r = User();
  EXPECT_EQ(r.cid, 4'000'000'123LL);
  EXPECT_EQ(r.authorizationToken, "Bearer 令牌.éü+/=");
  EXPECT_EQ(r.tttk, "c2lnbmluZw==密钥");
  EXPECT_EQ(r.adID, "adid-🎉");
  EXPECT_EQ(r.userOpenID, "o微信_id");
  EXPECT_EQ(r.musicState, 0);
  EXPECT_EQ(r.soundState, 0);
  EXPECT_EQ(r.OnlyOnceData,
            (std::vector<OnlyOnceKey>{OnlyOnceKey::firstStartApp, OnlyOnceKey::rewardEcpm_AB10}));
  EXPECT_EQ(r.ABTestData, (std::map<std::string, int32_t>{{"buff", 2}, {"kestrel", -1}}));
  EXPECT_EQ(r.ABTestNewUserData, (std::vector<std::string>{"buff", "测试"}));
  EXPECT_EQ(r.regtime.get(), Shanghai(2026, 1, 2, 3, 4, 5));
  EXPECT_EQ(r.app_release_no, 104);  // a new version code is stored at the player setup
  EXPECT_EQ(Reported("app_release_no"), (std::vector<nlohmann::json>{104}));
  EXPECT_EQ(r.lastDay, lastDay);
  EXPECT_EQ(r.logindaycount, 12);
  EXPECT_EQ(r.logindaylink, 3);
  EXPECT_EQ(r.adsid, "广告-id");
  EXPECT_EQ(r.isDyInstall, 1);
  EXPECT_EQ(r.setupMusic, 0);
  EXPECT_EQ(r.setupSound, 1);
  EXPECT_EQ(r.userNetworkChannel, "华为");
  // logindate was written as the first run's start and is now this run's.
  EXPECT_EQ(ReadRecord()["logindate"], CFunc::DateTime2Str(logindate));
  EXPECT_EQ(r.logindate.get(), now_);
  EXPECT_EQ(Log(), "");
}

TEST_F(SaveFileTest, TheFileIsScrambledCompactJsonAsUtf8ReadableByTheOwnerOnly) {
  // An older file readable by everyone is replaced by an owner-only one.
  PlantRaw("old");
  ::chmod(RecordPath().c_str(), 0644);
  Load();
  User().tttk = "密钥KEY";
  User().regtime = Shanghai(2026, 12, 1, 8, 5, 9);
  game_->OnApplicationFocus(false);

  const std::string json = User().ToString();
  EXPECT_EQ(RawFile(), CChangeStr::jja(json, CChangeStr::Key()));
  EXPECT_EQ(CFunc::ToValidUtf8(RawFile()), RawFile());
  EXPECT_EQ(RawFile().find("KEY"), std::string::npos);
  // Compact, the members in their order, without the save mark, dates in the store's form.
  EXPECT_EQ(json, nlohmann::ordered_json::parse(json).dump());
  EXPECT_EQ(json.rfind(R"({"cid":0,"authorizationToken":"","tttk":"密钥KEY",)", 0), 0u) << json;
  EXPECT_NE(json.find(R"("regtime":"2026-12-01 08:05:09")"), std::string::npos) << json;
  EXPECT_EQ(json.find("needsave"), std::string::npos);
  EXPECT_EQ(json.find("SAVEDIC"), std::string::npos);

  struct stat st {};
  ASSERT_EQ(::stat(RecordPath().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(SaveFileTest, MembersMissingFromTheFileKeepTheInitialValues) {
  PlantRecord(R"({"cid":7,"logindaycount":9,"lastDay":)" + std::to_string(DayOf(now_)) +
              R"(,"futureMember":[1,2]})");
  Load();
  EXPECT_EQ(User().cid, 7);
  EXPECT_EQ(User().logindaycount, 9);
  EXPECT_EQ(User().musicState, 1);
  EXPECT_EQ(User().soundState, 1);
  EXPECT_EQ(User().setupMusic, 1);
  EXPECT_EQ(User().setupSound, 0);
  EXPECT_EQ(User().logindaylink, 1);
  EXPECT_EQ(User().regtime.get(), now_);
  EXPECT_TRUE(User().OnlyOnceData->empty());
  EXPECT_EQ(Log(), "");
}

TEST_F(SaveFileTest, BadInputGivesTheErrorLineAndANewRecordThatReplacesTheFile) {
  // A record worth keeping, to cut and twist.
  const std::string good =
      R"({"cid":7,"authorizationToken":"SECRET-TOKEN-0123456789","tttk":"SECRET-KEY-abcdef",)"
      R"("OnlyOnceData":[2],"ABTestData":{"buff":1},"regtime":"2026-01-02 03:04:05"})";
  std::string randomBytes;
  for (int i = 0; i < 300; ++i) randomBytes += static_cast<char>((i * 7919 + 13) % 256);

  struct Case {
    const char* name;
    std::string file;  // the bytes on disk
  };
  const int k = CChangeStr::Key();
  const Case cases[] = {
      {"truncated inside the token", CChangeStr::jja(good.substr(0, 40), k)},
      {"truncated mid-character", CChangeStr::jja(good, k).substr(0, 61)},
      {"random bytes", randomBytes},
      {"plain JSON, not scrambled", good},
      {"a JSON array", CChangeStr::jja("[1,2,3]", k)},
      {"a JSON text", CChangeStr::jja(R"("cid")", k)},
      {"a JSON number", CChangeStr::jja("7", k)},
      {"null", CChangeStr::jja("null", k)},
      {"cid as text", CChangeStr::jja(R"({"cid":"7","tttk":"SECRET-KEY"})", k)},
      {"cid fractional", CChangeStr::jja(R"({"cid":7.5})", k)},
      {"token as a number", CChangeStr::jja(R"({"cid":7,"authorizationToken":5})", k)},
      {"musicState beyond 32 bits", CChangeStr::jja(R"({"musicState":4294967296})", k)},
      {"flags as an object", CChangeStr::jja(R"({"OnlyOnceData":{"a":1}})", k)},
      {"a flag as text", CChangeStr::jja(R"({"OnlyOnceData":["firstReach"]})", k)},
      {"group as text", CChangeStr::jja(R"({"ABTestData":{"buff":"b"}})", k)},
      {"new-user list of numbers", CChangeStr::jja(R"({"ABTestNewUserData":[1]})", k)},
      {"date in another form", CChangeStr::jja(R"({"regtime":"02/01/2026 03:04"})", k)},
      {"date that does not exist", CChangeStr::jja(R"({"logindate":"2026-02-30 10:00:00"})", k)},
      {"date as a number", CChangeStr::jja(R"({"regtime":1700000000})", k)},
      {"token null", CChangeStr::jja(R"({"cid":7,"tttk":null})", k)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartApp(now_);
    log_.Clear();
    PlantRaw(c.file);
    ASSERT_NO_FATAL_FAILURE(Load());
    const std::string log = Log();
    EXPECT_NE(log.find("initUser Error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET"), std::string::npos) << log;
    // A new record: no account, no sign-in load, the version code set.
    EXPECT_EQ(User().cid, 0);
    EXPECT_EQ(User().tttk, "");
    EXPECT_EQ(User().app_release_no, 104);
    EXPECT_EQ(RequestsUnderWay(), 0u);
    // The next save writes it over the bad file.
    ASSERT_TRUE(App().StepUntil([&] { return RawFile() != c.file; }, 70));
    EXPECT_EQ(ReadRecord()["cid"], 0);
    EXPECT_EQ(ReadRecord()["app_release_no"], 104);
  }
}

TEST_F(SaveFileTest, AFailedWriteKeepsTheOldFileAndTheNextChangeWritesAgain) {
  PlantRecord(R"({"cid":7})");
  const std::string before = RawFile();
  Load();
  // Nothing can be created where the store puts its temporary file.
  const std::string blocker = RecordPath() + ".tmp" + std::to_string(::getpid());
  std::filesystem::create_directory(blocker);
  User().cid = 8;
  App().StepSeconds(1.2f);
  EXPECT_EQ(RawFile(), before);
  EXPECT_FALSE(User().needsave);  // the failure only goes to the debug log
  EXPECT_EQ(ReadRecord()["cid"], 7);

  std::filesystem::remove(blocker);
  User().cid = 9;
  App().StepSeconds(1.2f);
  EXPECT_EQ(ReadRecord()["cid"], 9);
}

TEST_F(SaveFileTest, ATemporaryFileLeftByACrashDoesNotSpoilTheRecord) {
  PlantRecord(R"({"cid":7,"tttk":"k7"})");
  // A run that died between writing its temporary file and renaming it left half a record.
  const std::string stray = RecordPath() + ".tmp" + std::to_string(::getpid());
  {
    std::ofstream out(stray, std::ios::binary);
    out << CChangeStr::jja(R"({"cid":8,"tt)", CChangeStr::Key());
  }
  const std::string strayOther = RecordPath() + ".tmp1";
  std::filesystem::copy_file(stray, strayOther);
  Load();
  EXPECT_EQ(User().cid, 7);
  EXPECT_EQ(User().tttk, "k7");
  EXPECT_EQ(Log(), "");
  User().cid = 9;
  game_->OnApplicationFocus(false);
  EXPECT_EQ(ReadRecord()["cid"], 9);
  EXPECT_FALSE(std::filesystem::exists(stray));
}

TEST_F(SaveFileTest, ARunKilledWhileSavingLeavesARecordThatReads) {
  PlantRecord(R"({"cid":7})");
  Load();
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    const Killed killed = KillWhileSaving(round * 3, 0, /*settingsToo=*/false);
    ASSERT_NE(killed, Killed::kNotStarted);
    if (killed == Killed::kStuck) continue;

    // Whatever moment the kill hit, the file is a whole record of one of the saves.
    const nlohmann::json record = ReadRecord();
    ASSERT_TRUE(record.is_object()) << RawFile().size() << " bytes";
    EXPECT_GE(record["cid"].get<int64_t>(), 1000);
    EXPECT_EQ(record["tttk"].get<std::string>().size(),
              static_cast<size_t>(200 + (record["cid"].get<int64_t>() - 1000) % 4000));
  }
  StartApp(now_);
  log_.Clear();
  Load();
  EXPECT_GE(User().cid, 1000);
  EXPECT_EQ(Log(), "");
}

// Temporary files (name.tmp<pid>) in the data folder and the folders inside it.
int TemporariesIn(const std::string& folder) {
  int count = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    const size_t mark = name.rfind(".tmp");
    if (mark != std::string::npos && mark + 4 < name.size() &&
        name.find_first_not_of("0123456789", mark + 4) == std::string::npos)
      ++count;
  }
  return count;
}

TEST_F(SaveFileTest, HundredsOfKillsWhileSavingLeaveEveryFileWholeAndTheNextStartTidies) {
  PlantRecord(R"({"cid":7})");
  Load();
  const std::string prefsFile = dir_.Path() + "/prefs.json";
  std::mt19937 random(20261224);
  const auto started = std::chrono::steady_clock::now();
  constexpr int kRounds = 300;
  constexpr auto kTimeBound = std::chrono::seconds(15);
  int kills = 0, stuck = 0;
  for (int round = 0; round < kRounds && std::chrono::steady_clock::now() - started < kTimeBound;
       ++round) {
    SCOPED_TRACE(round);
    const int readyAfter = static_cast<int>(random() % 6);
    const int spin = static_cast<int>(random() % 500);
    const Killed killed = KillWhileSaving(readyAfter, spin, /*settingsToo=*/true);
    ASSERT_NE(killed, Killed::kNotStarted);
    if (killed == Killed::kStuck) {
      ++stuck;
      continue;
    }
    ++kills;

    // Both files are whole, each of one save of the run, and one save apart at most.
    const nlohmann::json record = ReadRecord();
    ASSERT_TRUE(record.is_object()) << RawFile().size() << " bytes";
    const int64_t saved = record["cid"].get<int64_t>() - 1000;
    ASSERT_GE(saved, readyAfter);
    EXPECT_EQ(record["tttk"].get<std::string>().size(), static_cast<size_t>(200 + saved % 4000));
    const int settings = engine::PlayerPrefs(prefsFile).GetInt("crashRound", -1);
    ASSERT_GE(settings, readyAfter) << engine::files::ReadAll(prefsFile).value_or("(none)");
    EXPECT_LE(std::abs(settings - saved), 1);
  }
  EXPECT_GE(kills, 20);
  RecordProperty("kills", kills);
  RecordProperty("stuck", stuck);
  RecordProperty("temporariesLeft", TemporariesIn(dir_.Path()));

  // The next start removes what the killed runs left half-written, and reads the last save.
  StartApp(now_);
  EXPECT_EQ(TemporariesIn(dir_.Path()), 0);
  log_.Clear();
  Load();
  EXPECT_GE(User().cid, 1000);
  EXPECT_EQ(Log(), "");
}

TEST_F(SaveFileTest, TheAdvertisingIdIsStoredAndReportedWhenItArrives) {
  game_->googleId = "gid-early";
  Load();
  EXPECT_EQ(User().adsid, "gid-early");
  game_->GetGoogleId("gid-later");
  EXPECT_EQ(User().adsid, "gid-later");
  EXPECT_EQ(Reported("adsid"), (std::vector<nlohmann::json>{"gid-early", "gid-later"}));
  EXPECT_NE(App().Find("player"), nullptr);
  EXPECT_NE(App().Find("player")->FindChild("npcPos"), nullptr);
}

TEST_F(SaveFileTest, TheVersionIsAskedOfTheDeviceToolsWithTheContext) {
  App().OverrideSetting("versionName", "2.3.1");
  App().OverrideSetting("versionCode", 231);
  EXPECT_EQ(ORBSDK::CommonUtils::GetVerName(), "2.3.1");
  Load();
  EXPECT_EQ(User().app_release_no, 231);
  for (const char* method : {"getVerName", "getVersionCode"}) {
    SCOPED_TRACE(method);
    const auto calls = bridge::java::JavaEnv::Get().CallsOf(method);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].className, "com.vemora.tools.CommonUtils");
    EXPECT_TRUE(calls[0].isStatic);
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].args[0].Describe(), "<android.content.Context>");
  }
}

}  // namespace
