// The red-packet panel: its size rule, opening, the free first packet, a packet paid by a watched
// video, accepting and closing, driven by taps on the shipped layout.
#include <gtest/gtest.h>

#include "PacketWorld.h"

namespace {

using packet_test::Format;
using packet_test::Json;
using packet_test::PacketServer;
using packet_test::PacketWorld;

// The eCPM picks a range from two parallel lists, and the ratio at the same position gives eCPM /
// 1000 x ratio x 6.5 x 10000 coupons. An eCPM above the last upper bound counts as that bound, and
// one that lies in no range pays nothing.
TEST(PacketSize, FollowsTheEcpmRangesOfTheConfiguration) {
  struct Case {
    const char* name;
    const char* ecpm;
    const char* mins;  // null: the configuration's default lists
    const char* maxs;
    const char* ratios;
    float coupons;
    // Whether the call empties the caller's string. An unusable eCPM or an empty list does; lists
    // of unequal length or a gap also pay 0 but leave the text as it was.
    bool ecpmCleared;
  };
  // With lower bounds 0,8 and upper bounds 5,20, an eCPM of 6 is past the first range and short of
  // the second, so it pays 0. An eCPM of 8 already belongs to the second: 8 / 1000 x 0.6 x 6.5 x
  // 10000 = 312.
  const Case cases[] = {
      // 10 / 1000 x 0.48 x 6.5 x 10000
      {"10 falls in the range from 9.99", "10", nullptr, nullptr, nullptr, 312.f, false},
      {"the first range", "1", nullptr, nullptr, nullptr, 32.5f, false},
      {"capped at the last bound", "12000", nullptr, nullptr, nullptr,
       9999.99f / 1000.f * 0.52f * 6.5f * 10000.f, false},
      {"exactly the last bound", "9999.99", nullptr, nullptr, nullptr,
       9999.99f / 1000.f * 0.52f * 6.5f * 10000.f, false},
      {"empty eCPM", "", nullptr, nullptr, nullptr, 0, true},
      {"zero eCPM", "0", nullptr, nullptr, nullptr, 0, true},
      {"negative eCPM", "-4", nullptr, nullptr, nullptr, 0, true},
      {"unreadable eCPM", "abc", nullptr, nullptr, nullptr, 0, true},
      {"an empty list", "10", "", "5,20", "0.5,0.6", 0, true},
      {"lists of different lengths", "10", "0,5", "5,20", "0.5", 0, false},
      {"in a gap between ranges", "6", "0,8", "5,20", "0.5,0.6", 0, false},
      {"on a lower bound", "8", "0,8", "5,20", "0.5,0.6", 8 / 1000.f * 0.6f * 6.5f * 10000.f,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // GetPacketNumByEcpm takes only the eCPM and finds the configuration by itself, so a world has
    // to be alive before the call, and the lists have to be set on its config.
    PacketWorld w;
    if (c.mins) {
      w.config->minEcpmRange = c.mins;
      w.config->maxEcpmRange = c.maxs;
      w.config->netEcpmRatio = c.ratios;
    }
    // A copy the call can write to: it takes the text by reference and may clear it.
    std::string ecpm = c.ecpm;
    EXPECT_FLOAT_EQ(RedEnvelopeUI::GetPacketNumByEcpm(ecpm), c.coupons);
    EXPECT_EQ(ecpm.empty(), c.ecpmCleared || std::string(c.ecpm).empty());
  }
  // The capped size is a little under 338 thousand.
  std::string big = "12000";
  // Another world, so the default lists apply here: 9999.99 / 1000 x 0.52 x 6.5 x 10000 is about
  // 337999.7.
  PacketWorld w;
  const float capped = RedEnvelopeUI::GetPacketNumByEcpm(big);
  EXPECT_GT(capped, 337000.f);
  EXPECT_LT(capped, 338000.f);
}

// A packet type decides the title, the reported place and whether an interstitial page is
// requested. PassLevel also depends on the free packet: its title differs until that one is taken.
TEST(RedEnvelope, OpeningShowsTheTitleRegistersAndAsksForItsAds) {
  struct Case {
    RedenvelopeType type;
    bool firstTaken;
    const char* title;
    // The position reported with packet_get, and the entry expected in endPos. An empty place is
    // still reported, but adds no entry.
    const char* place;
    const char* pageScene;  // "" = no interstitial page asked for
  };
  const Case cases[] = {
      {RedenvelopeType::PassLevel, false, "新人红包", "level_packet", ""},
      {RedenvelopeType::PassLevel, true, "通关红包", "level_packet", ""},
      {RedenvelopeType::Task, true, "任务红包", "daily_task_packet", "daily_task_packet"},
      {RedenvelopeType::Daily, true, "签到红包", "checkin_packet", "checkin_packet"},
      {RedenvelopeType::Achieve, true, "成就红包", "achievement_task_packet",
       "achievement_task_packet"},
      {RedenvelopeType::Turntable, true, "", "", ""},
  };
  PacketServer server;
  for (const Case& c : cases) {
    SCOPED_TRACE(RedenvelopeTypeName(c.type) + (c.firstTaken ? "" : " (first)"));
    PacketWorld w(server.Url());
    // Set before the panel opens, because opening reads it to choose between the two PassLevel
    // titles.
    w.record->hasFristShowAdFree = c.firstTaken;
    w.packet->InitRedEnvelopeUI(c.type);
    w.app.Step(packet_test::kDt);
    EXPECT_TRUE(w.Shown("unGet_obj"));
    EXPECT_FALSE(w.Shown("get_obj"));
    EXPECT_EQ(w.Label("title_text"), c.title);
    EXPECT_EQ(w.main->endPos,
              c.place[0] ? std::vector<std::string>{c.place} : std::vector<std::string>{});
    EXPECT_TRUE(w.Registered("packetUI"));
    EXPECT_EQ(w.Calls("packet_get"), (std::vector<Json>{{{"position", c.place}}}));
    const auto pages = w.Calls("newinterstitial_request");
    if (c.pageScene[0])
      EXPECT_EQ(pages, (std::vector<Json>{{{"position", c.pageScene}}}));
    else
      EXPECT_TRUE(pages.empty());
    // Logged once per opening, also for the types that request no interstitial page.
    EXPECT_EQ(w.EventCount("native_shouldshow_adjust"), 1u);
  }
}

TEST(RedEnvelope, TheCornerCloseButtonsAppearAfterTwoSeconds) {
  PacketServer server;
  PacketWorld w(server.Url());
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  EXPECT_FALSE(w.Shown("closeBtn"));
  EXPECT_TRUE(w.Shown("bottomCloseBtn"));
  // Together with the opening frame this is still short of two seconds; the 0.2 s that follow
  // cross the limit.
  w.app.StepSeconds(1.9f);
  EXPECT_FALSE(w.Shown("closeBtn"));
  w.app.StepSeconds(0.2f);
  EXPECT_TRUE(w.Shown("closeBtn"));
}

// The free packet goes from the tap straight to the server, without a video. The panel switches to
// its opened page, and the player record changes, only when the grant arrives.
TEST(RedEnvelope, ANewPlayersFirstPacketIsFreeAndBringsOutTheButtons) {
  PacketServer server;
  server.Answer(
      "/redPacket/drawAppoint", 6000,
      {{"coinAmount", 800}, {"coinFreeze", 200}, {"coinAmountRmb", 0.08}, {"coinFreezeRmb", 0.02}});
  PacketWorld w(server.Url());
  w.StartAds();
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  // Drops what opening the panel reported, so the checks below see only what the tap causes.
  w.ClearRecords();
  w.Tap("getBtn");
  EXPECT_EQ(w.Calls("packet_open"), (std::vector<Json>{{{"position", "level_packet"}}}));
  EXPECT_EQ(w.JavaCallCount("showRewardVideo"), 0u);
  ASSERT_TRUE(w.StepUntil([&] { return w.Shown("get_obj"); }));
  // Taken once the server granted it, and the buttons come out then.
  EXPECT_TRUE(w.record->hasFristShowAdFree);
  EXPECT_TRUE(w.select->taskBtn->GetObject().ActiveSelf());
  EXPECT_TRUE(w.select->dailyBtn->GetObject().ActiveSelf());
  const auto sent = server.Requests("/redPacket/drawAppoint");
  ASSERT_EQ(sent.size(), 1u);
  // The amount travels as text. The reply's 800 and 200 add up to the same 1000, which is also
  // what the label shows.
  EXPECT_EQ(sent[0].params.at("amount"), "1000");
  EXPECT_FALSE(w.Shown("unGet_obj"));
  EXPECT_EQ(w.Label("getNum_Text"), "红包券x1000");
  // The reported result is the coupon count times 10000: 1000 x 10000 = 10000000.
  EXPECT_EQ(w.Calls("packet_got"),
            (std::vector<Json>{{{"position", "level_packet"}, {"result", 10000000}}}));
  // Only the opened page's place is left here; after a packet paid by a video, level_packet still
  // stands before it.
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"level_packet_get"}));
  EXPECT_EQ(w.record->totalPacketGetSucceedNum, 1);
}

// A free packet whose request fails is not lost: it stays free for the next try.
TEST(RedEnvelope, AFailedFreePacketStaysFree) {
  PacketServer server;
  // Any other code than the 6000 of the granted replies would do as a refusal here; the body stays
  // empty.
  server.Answer("/redPacket/drawAppoint", 5001, nlohmann::json::object());
  PacketWorld w(server.Url());
  w.StartAds();
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  w.Tap("getBtn");
  // The refusal is in once the popup shows.
  ASSERT_TRUE(w.StepUntil([&] { return TipsUI::inst && !TipsUI::inst->contentText.empty(); }));
  EXPECT_EQ(server.Requests("/redPacket/drawAppoint").size(), 1u);
  // The flag is set by the grant and not by the tap, so the next tap takes the free path again.
  EXPECT_FALSE(w.record->hasFristShowAdFree);
  EXPECT_FALSE(w.Shown("get_obj"));
  EXPECT_TRUE(w.Shown("unGet_obj"));
  EXPECT_EQ(TipsUI::inst ? TipsUI::inst->contentText : "", "网络异常,请稍后再试!");
  // A refused free packet does not fall back to a video, although the ads are started.
  EXPECT_EQ(w.JavaCallCount("showRewardVideo"), 0u);
}

// Tapped twice before the server answers: one request, one packet.
TEST(RedEnvelope, ASecondTapOnTheFreePacketSendsNoSecondRequest) {
  PacketServer server;
  server.Answer("/redPacket/drawAppoint", 6000, {{"coinAmount", 800}, {"coinFreeze", 200}});
  PacketWorld w(server.Url());
  w.StartAds();
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  // Called directly instead of tapped, so that both calls come before the reply can be handled.
  w.packet->OnClickGet();
  w.packet->OnClickGet();  // the first request is still out: no frame has run since
  ASSERT_TRUE(w.StepUntil([&] { return w.Shown("get_obj"); }));
  // A further second gives a duplicate request or a second grant time to show up in the counts
  // below.
  w.app.StepSeconds(1, packet_test::kDt);
  EXPECT_EQ(server.Requests("/redPacket/drawAppoint").size(), 1u);
  EXPECT_EQ(w.record->totalPacketGetSucceedNum, 1);
  EXPECT_EQ(w.Label("getNum_Text"), "红包券x1000");
}

TEST(RedEnvelope, AFreePacketOfNoCouponsAsksNothing) {
  PacketServer server;
  PacketWorld w(server.Url());
  // The size of the free packet comes from the configuration. At 0 the tap ends in the popup
  // before a request is made, and the free packet is not used up.
  w.config->newUserPacketNum = 0;
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  w.Tap("getBtn");
  w.app.StepSeconds(0.5f);
  EXPECT_EQ(w.Tip(), "网络异常,请稍后再试!");
  EXPECT_FALSE(w.record->hasFristShowAdFree);
  EXPECT_TRUE(server.Requests("/redPacket/drawAppoint").empty());
  EXPECT_TRUE(w.Shown("unGet_obj"));
}

// Once the free packet is gone, a tap shows a video first. The grant is requested from the v2 path
// after the video, with an amount worked out from its eCPM.
TEST(RedEnvelope, ALaterPacketIsPaidByAWatchedVideo) {
  PacketServer server;
  server.Answer("/redPacket/drawAppoint/v2", 6000,
                {{"coinAmount", 250}, {"coinFreeze", 62}, {"awardFlag", true}});
  server.Answer("/account/info", 6000, {{"coinTotal", 1312}, {"cashWithdrawAvailable", 0.13}});
  PacketWorld w(server.Url());
  // Without this the tap would take the free path and show no video.
  w.record->hasFristShowAdFree = true;
  w.StartAds();
  w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
  w.app.Step(packet_test::kDt);
  w.ClearRecords();
  w.Tap("getBtn");
  EXPECT_EQ(w.Calls("reward_request"), (std::vector<Json>{{{"position", "level_packet"}}}));
  const auto shows = w.JavaCalls("showRewardVideo");
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].args.at(1).AsString(), "sc_PassLevel");
  // Showing the video alone must not request a grant on the free packet's path.
  EXPECT_TRUE(server.Requests("/redPacket/drawAppoint").empty());

  // The video plays to its end; the server grants what its eCPM of 10 pays.
  ASSERT_TRUE(w.StepUntil([&] { return w.Shown("get_obj"); }));
  const auto sent = server.Requests("/redPacket/drawAppoint/v2");
  ASSERT_EQ(sent.size(), 1u);
  const Json body = Json::parse(sent[0].body);
  // An eCPM of 10 gives 10 / 1000 x 0.48 x 6.5 x 10000 = 312, sent as text; the reply's 250 and 62
  // add up to it.
  EXPECT_EQ(body.at("amount"), "312");
  // The grant carries the id the ad network gave out last, which ties it to the video just
  // watched.
  EXPECT_EQ(body.at("stid"), w.Network().VerificationIds().back());
  EXPECT_EQ(w.Label("getNum_Text"), "红包券x312");
  EXPECT_FALSE(w.Shown("loadingMask"));
  EXPECT_EQ(w.record->totalWatchVideo, 1);
  EXPECT_EQ(w.vemora->adType, AdType::None);
  EXPECT_FALSE(w.vemora->hasLogFirstRewardShouldShow);
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"level_packet", "level_packet_get"}));

  // Accepting closes the panel and reads the balance again.
  w.app.StepSeconds(2.1f);
  // The account may have been read before, so the wait below looks for a count above this one, not
  // for a first request.
  const size_t accountReads = server.Requests("/account/info").size();
  w.Tap("acceptBtn");
  EXPECT_FALSE(w.packet->GetObject().ActiveSelf());
  EXPECT_FALSE(w.Registered("packetUI"));
  EXPECT_EQ(w.EventCount("level_packet_adjust"), 1u);
  // Accepting removes only the opened page's entry from the list.
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"level_packet"}));
  EXPECT_TRUE(w.StepUntil([&] { return server.Requests("/account/info").size() > accountReads; }));
  EXPECT_TRUE(w.StepUntil([&] { return w.record->userCoinsNum == 1312; }));
}

TEST(RedEnvelope, WithoutAVideoThePacketStaysClosed) {
  PacketServer server;
  PacketWorld w(server.Url());
  w.record->hasFristShowAdFree = true;
  // Set before the ads start, so their first loads already find no reward video.
  w.Network().SetFill(Format::Reward, false);
  w.StartAds();
  w.packet->InitRedEnvelopeUI(RedenvelopeType::Task);
  w.app.Step(packet_test::kDt);
  w.Tap("getBtn");
  EXPECT_EQ(w.Hint(), "无广告可观看，请稍后再试。");
  // The panel stays open and registered with the packet unopened, so the player can tap again
  // later.
  EXPECT_TRUE(w.Shown("unGet_obj"));
  EXPECT_TRUE(w.Registered("packetUI"));
}

TEST(RedEnvelope, ClosingFromTheFourthLevelOnAsksForAnInterstitial) {
  struct Case {
    int32_t curLevel;  // already the next level
    bool interstitial;
  };
  PacketServer server;
  // The values 3 and 4 sit on either side of the limit; 2 and 9 lie further out.
  for (const Case& c : {Case{2, false}, Case{3, false}, Case{4, true}, Case{9, true}}) {
    SCOPED_TRACE(c.curLevel);
    PacketWorld w(server.Url());
    w.record->hasFristShowAdFree = true;
    w.record->curLevel = c.curLevel;
    w.StartAds();
    w.packet->InitRedEnvelopeUI(RedenvelopeType::PassLevel);
    // Set by hand after opening, so the check below shows that closing clears it.
    w.vemora->hasLogFirstRewardShouldShow = true;
    w.app.Step(packet_test::kDt);
    w.ClearRecords();
    w.Tap("bottomCloseBtn");
    EXPECT_FALSE(w.packet->GetObject().ActiveSelf());
    EXPECT_FALSE(w.Registered("packetUI"));
    EXPECT_FALSE(w.vemora->hasLogFirstRewardShouldShow);
    EXPECT_EQ(w.Calls("packet_close"), (std::vector<Json>{{{"position", "level_packet"}}}));
    EXPECT_EQ(w.Calls("interstitial_request").size(), c.interstitial ? 1u : 0u);
    EXPECT_EQ(w.JavaCallCount("showInterstitial"), c.interstitial ? 1u : 0u);
    // The packet's own place is popped; the interstitial adds its own while it shows.
    EXPECT_EQ(w.main->endPos, c.interstitial ? std::vector<std::string>{"interstitial"}
                                             : std::vector<std::string>{});
  }
}

// ShowAcceptView takes a type of None as "keep the one the panel was opened with"; another type
// replaces it. The place it adds to endPos follows the resulting type.
TEST(RedEnvelope, TheOpenedPageKeepsTheTypeUnlessGivenOne) {
  PacketServer server;
  PacketWorld w(server.Url());
  w.packet->InitRedEnvelopeUI(RedenvelopeType::Achieve);
  w.packet->ShowAcceptView(120, 0, RedenvelopeType::None);
  EXPECT_EQ(w.packet->type, RedenvelopeType::Achieve);
  EXPECT_EQ(w.packet->getNum_Text, "红包券x120");
  // The place added by opening the panel has given way to that of the opened page.
  EXPECT_EQ(w.main->endPos, (std::vector<std::string>{"achievement_task_packet_get"}));
  EXPECT_FALSE(w.Shown("buffTips"));

  // A second call on the opened page switches the type and appends its place; the earlier entry
  // stays.
  w.packet->ShowAcceptView(60, 0, RedenvelopeType::Turntable);
  EXPECT_EQ(w.packet->type, RedenvelopeType::Turntable);
  EXPECT_EQ(w.main->endPos,
            (std::vector<std::string>{"achievement_task_packet_get", "turntable_packet_get"}));
}

}  // namespace
