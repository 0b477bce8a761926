// The ad controller against the scripted ad network: when a rewarded video may be shown, what a
// watched one pays, the reward step's reports, interstitials, interstitial pages and the native
// ad's place.
#include <gtest/gtest.h>

#include <cmath>

#include "AdWorld.h"
#include "engine/ui/RectTransform.h"
#include "game/rewards/RedEnvelopeUI.h"

namespace {

using ad_world::AdWorld;
using ad_world::Format;

constexpr const char* kNoVideo = "无广告可观看，请稍后再试。";

TEST(Vemora, ARewardedVideoNeedsInventoryAndNoRestriction) {
  struct Case {
    const char* name;
    bool filled;
    int blockedSeconds;  // <= 0: the restriction ended that long ago
    bool shown;
    const char* hint;
  };
  // The last row has both obstacles at once, and the restriction's hint wins over the missing
  // video. The remaining time is split into hours, minutes and seconds: 3723 is 3600 + 120 + 3,
  // shown as 1, 2 and 3, while 59 keeps its zero hours and minutes.
  const Case cases[] = {
      {"ready, no restriction", true, -60, true, ""},
      {"ready, restricted 1h 2m 3s", true, 3723, false, "账户限制中，还剩1时2分3秒"},
      {"none ready", false, -60, false, kNoVideo},
      {"none ready and restricted", false, 59, false, "账户限制中，还剩0时0分59秒"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdWorld w;
    w.Network().SetFill(Format::Reward, c.filled);
    w.StartAds();
    // No step is taken between this line and the request, so the hint still shows the full number
    // of seconds.
    w.record->blockExpirationTime = w.ServerDatePlus(c.blockedSeconds);
    // Drops what starting the ads recorded, so the counts below belong to the request alone.
    w.ClearRecords();
    EXPECT_EQ(w.vemora->OnShowRewardVideo("PassLevel"), c.shown);
    EXPECT_EQ(w.Hint(), c.hint);
    // The type is stored even when the video is refused.
    EXPECT_EQ(w.vemora->adType, AdType::PassLevel);
    EXPECT_EQ(w.InPlaces("reward"), c.shown);
    const auto shows = w.JavaCalls("showRewardVideo");
    ASSERT_EQ(shows.size(), c.shown ? 1u : 0u);
    if (c.shown) {
      EXPECT_EQ(shows[0].args.at(1).AsString(), "sc_PassLevel");
      EXPECT_EQ(w.JavaCallCount("hideBanner"), 1u);
    }
  }
}

TEST(Vemora, AnUnknownTypeSendsTheRequestEventsButShowsNothing) {
  AdWorld w;
  w.StartAds();
  // A type set beforehand shows that an unknown name leaves the stored one as it was. The name is
  // turned down only after the general request event has gone out, and without a hint.
  w.vemora->adType = AdType::Task;
  w.ClearRecords();
  EXPECT_FALSE(w.vemora->OnShowRewardVideo("Batter"));
  EXPECT_EQ(w.EventCount("rewardshouldshow"), 1u);
  EXPECT_EQ(w.vemora->adType, AdType::Task);
  EXPECT_EQ(w.JavaCallCount("showRewardVideo"), 0u);
  EXPECT_EQ(w.Hint(), "");
}

// An attempt lasts from its first request until the video closes early, fails to play or pays its
// reward. The reward1 events go with the first request of an attempt, the plain reward events with
// each request. Two requests here therefore give one event_3, ahead of the first event_2, and a
// second event_2.
TEST(Vemora, FirstRequestEventsGoOncePerAttempt) {
  AdWorld w;
  w.Network().SetFill(Format::Reward, false);
  w.StartAds();
  w.ClearRecords();
  w.vemora->OnShowRewardVideo("PassLevel");
  w.vemora->OnShowRewardVideo("PassLevel");
  EXPECT_EQ(w.Calls("reward1_request"), (std::vector<ad_world::Json>{{{"position", "PassLevel"}}}));
  EXPECT_EQ(w.EventCount("reward1shouldshow"), 1u);
  EXPECT_EQ(w.EventCount("reward1shouldshow_adjust"), 1u);
  EXPECT_EQ(w.EventCount("rewardshouldshow"), 2u);
  EXPECT_EQ(w.EventCount("rewardshouldshow_adjust"), 2u);
  EXPECT_EQ(w.ReYun(), (std::vector<std::string>{"event_3", "event_2", "event_2"}));

  // A video closed early starts a new attempt, and so does one that cannot play.
  for (const char* end : {"REWARD_CLOSE", "REWARD_PLAY_ERROR"}) {
    SCOPED_TRACE(end);
    w.ClearRecords();
    // The ending is raised by hand, with no video on screen. The request after it opens a new
    // attempt, which the second pass of the loop then has to end in its turn.
    w.ads->Callback(end);
    w.vemora->OnShowRewardVideo("Task");
    EXPECT_EQ(w.EventCount("reward1shouldshow"), 1u);
    EXPECT_EQ(w.Calls("reward1_request"), (std::vector<ad_world::Json>{{{"position", "Task"}}}));
  }
}

TEST(Vemora, AWatchedVideoPaysOnlyForPacketTypes) {
  struct Case {
    const char* type;
    bool pays;
  };
  for (const Case& c :
       {Case{"PassLevel", true}, Case{"Task", true}, Case{"Daily", true}, Case{"Achieve", true},
        Case{"Lucky", false}, Case{"Buff", false}, Case{"SkipLevel", false}}) {
    SCOPED_TRACE(c.type);
    AdWorld w;
    w.StartAds();
    ASSERT_TRUE(w.vemora->OnShowRewardVideo(c.type));
    // Waits for the network to issue the id of the finished video; the 0.1 s after that lets the
    // game act on it before the packet request is read.
    ASSERT_TRUE(w.app.StepUntil([&] { return !w.Network().VerificationIds().empty(); },
                                ad_world::kFrames, ad_world::kDt));
    w.app.StepSeconds(0.1f);
    if (c.pays) {
      // eCPM 10 falls in the range from 9.99 with ratio 0.48.
      EXPECT_EQ(w.net->addPacketDic.value("stid", ""), w.Network().VerificationIds().back());
      EXPECT_EQ(w.net->addPacketDic.value("amount", ""), "312");
    } else {
      EXPECT_TRUE(w.net->addPacketDic.empty());
    }
    // A type that pays nothing is a normal outcome and not a failure, so the player sees no hint
    // for it either.
    EXPECT_EQ(w.Hint(), "");
  }
}

TEST(Vemora, AVideoWithoutAnEcpmPaysNothing) {
  AdWorld w;
  // PassLevel is a type that pays, so the empty eCPM alone stops the payment here. Unlike a type
  // that never pays, this case tells the player to try again.
  w.Network().GetScript().ecpm = "";
  w.StartAds();
  ASSERT_TRUE(w.vemora->OnShowRewardVideo("PassLevel"));
  ASSERT_TRUE(w.app.StepUntil([&] { return !w.Network().VerificationIds().empty(); },
                              ad_world::kFrames, ad_world::kDt));
  w.app.StepSeconds(0.1f);
  EXPECT_TRUE(w.net->addPacketDic.empty());
  EXPECT_EQ(w.Hint(), "网络异常，请重新尝试");
  EXPECT_EQ(w.vemora->rewardEcpm, "");
}

TEST(Vemora, AUserTheLibraryRejectsIsNotPaidWhileTheCheckIsOn) {
  struct Case {
    bool checkUser, validUser, pays;
  };
  for (const Case& c :
       {Case{true, false, false}, Case{false, false, true}, Case{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << "check " << c.checkUser << " valid " << c.validUser);
    AdWorld w;
    w.config->shouldCheckUser = c.checkUser;
    w.Network().GetScript().validUser = c.validUser;
    // The type and the eCPM are set by hand and the verification step is called directly, so
    // neither started ads nor a played video is needed.
    w.vemora->adType = AdType::PassLevel;
    w.vemora->rewardEcpm = "10";
    w.ClearRecords();
    w.vemora->RewardFinishWithVerification("rv1:unit:10:1:ab:cd");
    // Payment is refused only when the check is on and the user is invalid; that case also gives
    // the tip and one false_user event. With the check off, the same invalid user is paid and
    // nothing is reported.
    EXPECT_EQ(!w.net->addPacketDic.empty(), c.pays);
    EXPECT_EQ(w.Tip(), c.pays ? "" : "网络异常,请稍后重试!");
    EXPECT_EQ(w.EventCount("false_user"), c.pays ? 0u : 1u);
  }
}

TEST(Vemora, TheRewardStepReportsTheEcpmBandAndEndsTheAttempt) {
  struct Case {
    const char* ecpm;
    const char* reyun;
    const char* band;
  };
  // Each band includes its lower bound: 9.99 is still in the lowest, 10 and 29.99 are in the
  // middle one, and 30 opens the top one. An empty eCPM counts as the lowest band and does not
  // stop the report.
  const Case cases[] = {
      {"", "event_9", "ecpm＜10"},         {"9.99", "event_9", "ecpm＜10"},
      {"10", "event_10", "ecpm【10,30）"}, {"29.99", "event_10", "ecpm【10,30）"},
      {"30", "event_11", "ecpm≥30"},       {"412.5", "event_11", "ecpm≥30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ecpm);
    AdWorld w;
    RedEnvelopeUI& packet = w.app.CreateObject("packetUI")->AddComponent<RedEnvelopeUI>();
    // The mask is put up first so that the reward step can be seen to take it down.
    packet.SetLoadingMask(true);
    w.vemora->adType = AdType::PassLevel;
    w.vemora->rewardEcpm = c.ecpm;
    // The two counters start from different values, so a mix-up between today's and the total
    // count would show.
    w.record->todayWatchVideo = 2;
    w.record->totalWatchVideo = 7;
    w.ClearRecords();
    w.vemora->rewardFinish();
    EXPECT_EQ(w.ReYun(), (std::vector<std::string>{"event_1", c.reyun}));
    EXPECT_EQ(w.EventCount("reward"), 1u);
    EXPECT_EQ(w.EventCount(c.band), 1u);
    EXPECT_EQ(w.Calls("reward_show"),
              (std::vector<ad_world::Json>{{{"position", "level_packet"}, {"first_begin", 1}}}));
    EXPECT_FALSE(packet.loadingMaskShown);
    EXPECT_EQ(w.record->todayWatchVideo, 3);
    EXPECT_EQ(w.record->totalWatchVideo, 8);
    // Type and eCPM are cleared at the end of the step, so the next reward cannot be reported or
    // paid with this one's values.
    EXPECT_EQ(w.vemora->adType, AdType::None);
    EXPECT_EQ(w.vemora->rewardEcpm, "");
  }
}

TEST(Vemora, TaskAndAchievementRewardsCountTheirClaims) {
  // Daily is the control case: it is reported like the others but adds to neither claim counter.
  for (AdType type : {AdType::Task, AdType::Achieve, AdType::Daily}) {
    SCOPED_TRACE(AdTypeName(type));
    AdWorld w;
    w.vemora->adType = type;
    w.vemora->rewardEcpm = "12";
    w.vemora->rewardFinish();
    EXPECT_EQ(w.record->totalTaskGetNum, type == AdType::Task ? 1 : 0);
    EXPECT_EQ(w.record->totalAchieveGetNum, type == AdType::Achieve ? 1 : 0);
    EXPECT_EQ(w.Calls("reward_show").at(0).at("position"),
              CVemora::GetAdShowPosition(static_cast<int32_t>(type)));
  }
}

TEST(Vemora, ImpressionsKeepTheRecordAndTheRewardedEcpm) {
  AdWorld w;
  // The preset value shows that a banner impression replaces the stored impression text but leaves
  // the rewarded eCPM alone. Only an impression whose adtype is "reward" moves it, here from 8.5
  // to 21.75, and text that does not parse leaves it there.
  w.vemora->rewardEcpm = "8.5";
  const std::string banner = R"({"adtype":"banner","ecpm":"3.2","instanceID":"b1"})";
  w.ads->ImpressionCallback(banner);
  EXPECT_EQ(w.vemora->impressionData, banner);
  EXPECT_EQ(w.vemora->rewardEcpm, "8.5");
  const std::string reward = R"({"adtype":"reward","ecpm":"21.75","instanceID":"r1"})";
  w.ads->ImpressionCallback(reward);
  EXPECT_EQ(w.vemora->impressionData, reward);
  EXPECT_EQ(w.vemora->rewardEcpm, "21.75");
  w.ads->ImpressionCallback("not json");
  EXPECT_EQ(w.vemora->rewardEcpm, "21.75");
}

TEST(Vemora, ClicksOnTheVideoAreCountedPerAttempt) {
  AdWorld w;
  w.ads->Callback("REWARD_CLICK");
  w.ads->Callback("REWARD_CLICK");
  EXPECT_EQ(w.vemora->rewardClickNum, 2);
  // The request itself resets the count; no video has to play first.
  w.vemora->OnShowRewardVideo("PassLevel");
  EXPECT_EQ(w.vemora->rewardClickNum, 0);
}

TEST(Vemora, InterstitialsNeedAKnownTypeAndInventory) {
  AdWorld w;
  w.Network().SetFill(Format::Interstitial, false);
  w.StartAds();
  w.ClearRecords();
  // An unknown type stops before the request event, unlike for rewarded videos. A known type sends
  // the event first and only then fails for lack of inventory.
  EXPECT_FALSE(w.vemora->OnShowInterstitial("Lucky"));
  EXPECT_EQ(w.EventCount("intershouldshow_adjust"), 0u);
  EXPECT_FALSE(w.vemora->OnShowInterstitial("PassLevel"));
  EXPECT_EQ(w.EventCount("intershouldshow_adjust"), 1u);
  EXPECT_FALSE(w.InPlaces("interstitial"));

  w.Network().SetFill(Format::Interstitial, true);
  // Turning the fill on does not make an ad ready by itself; game time has to pass for a load to
  // come in.
  w.app.StepSeconds(0.5f);
  w.record->totalInterstitialNum = 4;
  ASSERT_TRUE(w.vemora->OnShowInterstitial("PassLevel"));
  const auto shows = w.JavaCalls("showInterstitial");
  ASSERT_EQ(shows.size(), 1u);
  // Labelled with the rewarded type of the moment, none here.
  EXPECT_EQ(shows[0].args.at(1).AsString(), "sc_None");
  EXPECT_TRUE(w.InPlaces("interstitial"));
  // The network closes it after its length: counted, reported and off the place list.
  ASSERT_TRUE(w.app.StepUntil([&] { return w.record->totalInterstitialNum == 5; },
                              ad_world::kFrames, ad_world::kDt));
  EXPECT_FALSE(w.InPlaces("interstitial"));
  EXPECT_EQ(w.Calls("interstitial_show").size(), 1u);
}

TEST(Vemora, AnInterstitialPageIsShownAtItsPosition) {
  AdWorld w;
  w.Network().SetFill(Format::IntersPage, false);
  w.StartAds();
  w.ClearRecords();
  // The request is reported although there is no page to show, and the bridge is not asked to show
  // one.
  EXPECT_FALSE(w.vemora->OnShowIntersPage("packet_got"));
  EXPECT_EQ(w.Calls("newinterstitial_request").size(), 1u);
  EXPECT_EQ(w.EventCount("newinterstitialshouldshow_adjust"), 1u);
  EXPECT_EQ(w.JavaCallCount("showIntersPage"), 0u);

  w.Network().SetFill(Format::IntersPage, true);
  w.app.StepSeconds(0.5f);
  w.ClearRecords();
  ASSERT_TRUE(w.vemora->OnShowIntersPage("checkin_packet"));
  // The position is kept after the call because a later click on the page is reported with it. The
  // same text goes unchanged to the bridge and into the show report, without the "sc_" prefix the
  // other formats use.
  EXPECT_EQ(w.vemora->intersPagePos, "checkin_packet");
  EXPECT_EQ(w.JavaCallCount("hideBanner"), 1u);
  EXPECT_EQ(w.ReYun(), (std::vector<std::string>{"event_7"}));
  EXPECT_EQ(w.EventCount("newinterstitial"), 1u);
  const auto shows = w.JavaCalls("showIntersPage");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].args.at(1).AsString(), "checkin_packet");
  EXPECT_EQ(w.Calls("newinterstitial_show"),
            (std::vector<ad_world::Json>{{{"position", "checkin_packet"}}}));
}

TEST(Vemora, TheNativeAdSitsAtTheBottomAtItsSize) {
  AdWorld w;
  engine::ui::RectTransform& rect = w.main->GetObject().AddComponent<engine::ui::RectTransform>();
  rect.sizeDelta = {1440, 2560};
  // The height is a fraction of this rectangle, so it must be in place before the fraction is
  // asked for.
  w.main->mainRect = &rect;
  w.StartAds();
  // Traced: 1440 * 0.94 is 1353.6 wide, divided by 1.78 is about 760.4 high, plus 50 is 810.4,
  // times 1.2 is about 972.5, and over 2560 that is 0.3799 of the screen height.
  const float h = ((1440 * 0.94f / 1.78f) + 50) * 1.2f / 2560;
  EXPECT_NEAR(w.vemora->NativeHeightFraction(), 0.3799f, 1e-3f);
  w.ClearRecords();
  w.vemora->ShowNativeAd();  // nothing loaded yet
  EXPECT_FALSE(w.vemora->nativeIsShowed);
  // The event counts the wish to show an ad, so it goes out even though nothing was loaded.
  EXPECT_EQ(w.EventCount("native_shouldshow_adjust"), 1u);

  w.vemora->LoadNativeAd();
  auto loads = w.JavaCalls("loadNativeAd");
  ASSERT_EQ(loads.size(), 1u);
  EXPECT_DOUBLE_EQ(loads[0].args.at(1).AsDouble(), 0.94);
  EXPECT_NEAR(loads[0].args.at(2).AsDouble(), h, 1e-6);
  w.app.StepSeconds(0.5f);
  w.vemora->ShowNativeAd();
  EXPECT_TRUE(w.vemora->nativeIsShowed);
  auto shows = w.JavaCalls("showNativeAd");
  ASSERT_EQ(shows.size(), 1u);
  // A width of 0.94 leaves 0.06 free, and half of it on the left centres the ad. The vertical
  // position of 1 - h, about 0.62, puts the ad's lower edge on the bottom of the screen.
  EXPECT_NEAR(shows[0].args.at(1).AsDouble(), 0.03, 1e-9);
  EXPECT_NEAR(shows[0].args.at(2).AsDouble(), 1 - h, 1e-6);
  EXPECT_TRUE(w.Network().IsShowing(Format::Native));
  w.vemora->HideNative();
  EXPECT_FALSE(w.Network().IsShowing(Format::Native));
  // The flag stays set after hiding, so it does not tell whether the ad is on screen now.
  EXPECT_TRUE(w.vemora->nativeIsShowed);
}

TEST(Vemora, BannerAndSplashRequests) {
  AdWorld w;
  w.StartAds();
  w.ClearRecords();
  w.vemora->OnShowBanner();
  auto banners = w.JavaCalls("showBanner");
  ASSERT_EQ(banners.size(), 1u);
  EXPECT_FALSE(banners[0].args.at(1).AsBool());
  EXPECT_TRUE(w.Network().IsShowing(Format::Banner));
  // Hiding is checked on the network's own state, so it must really take the banner down and not
  // just send the call.
  w.vemora->OnHideBanner();
  EXPECT_FALSE(w.Network().IsShowing(Format::Banner));
  w.vemora->LoadSplash();
  auto splash = w.JavaCalls("loadSplash");
  ASSERT_EQ(splash.size(), 1u);
  EXPECT_FALSE(splash[0].args.at(1).AsBool());
}

TEST(Vemora, AttributionTokensComeFromTheSettings) {
  AdWorld w;
  w.app.OverrideSetting("adjust", {{"eventTokens", {{"intershouldshow_adjust", "k3x9q1"}}}});
  w.ClearRecords();
  // The event name is looked up in eventTokens, and the token found there, not the name, is what
  // reaches the bridge. The second call, made with false, adds neither an Adjust call nor an event
  // to the lists below.
  CVemora::LogAttribution("intershouldshow_adjust");
  CVemora::LogAttribution("splash_request", false);
  const auto adjust = w.JavaCalls("logAdjustEvent");
  ASSERT_EQ(adjust.size(), 1u);
  EXPECT_EQ(adjust[0].args.at(0).AsString(), "k3x9q1");
  EXPECT_EQ(w.EventNames(), (std::vector<std::string>{"intershouldshow_adjust"}));
}

TEST(Vemora, ClicksOnInterstitialsAreReportedWithTheirPositions) {
  AdWorld w;
  int bannerShows = 0;
  w.vemora->onBannerShowCallback = [&] { ++bannerShows; };
  // The two kinds of click take their position from different places: the interstitial from the
  // rewarded type, where Daily gives "checkin_packet", and the page from intersPagePos. The values
  // differ on purpose, so that swapping the sources would fail the test.
  w.vemora->adType = AdType::Daily;
  w.vemora->intersPagePos = "packet_got";
  w.ads->Callback("BANNER_IMPRESSION");
  w.ads->Callback("INTERSTITIAL_CLICK");
  w.ads->Callback("INTERSPAGE_CLICK");
  EXPECT_EQ(bannerShows, 1);
  EXPECT_EQ(w.Calls("interstitial_click"),
            (std::vector<ad_world::Json>{{{"position", "checkin_packet"}}}));
  EXPECT_EQ(w.Calls("newinterstitial_click"),
            (std::vector<ad_world::Json>{{{"position", "packet_got"}}}));
}

}  // namespace
