/*
 * Runs the network manager against scripted replies and checks what each reply leaves in the
 * player record, the screens and the load counters. A test usually scripts an answer for a path,
 * makes the call, lets frames pass until it has settled, and then compares the requests received
 * with the changed state. The answer has to be in place before the call goes out, and results are
 * read after waiting because replies are handled over later frames. Tests that compare loadOkNum
 * or errorNum call Counting first, since the sign-in replies share those counters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "ApiFixture.h"
#include "bridge/java/JavaEnv.h"
#include "game/server/NetUrl.h"
#include "game/util/CFunc.h"

namespace {

using server_test::ApiFixture;
using Json = nlohmann::json;

// An empty subclass that gives these tests their own suite name on the shared fixture.
class NetworkManagerTest : public ApiFixture {};

// Every handler given a success reply whose records have the wrong shape fails the way it
// should, without a crash.
TEST_F(NetworkManagerTest, ARecordOfTheWrongShapeFailsEachHandlerItsOwnWay) {
  // One row per handler: the request to make, the records it gets under the success code 6000, and
  // what must hold once the reply has been handled. The code itself is good, so only the reading
  // of the records can fail.
  struct Case {
    const char* name;
    const char* path;
    Json records;
    std::function<void()> request;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"login", "/login", Json::array(), [&] { net->WxLogin("code"); },
       [&] {
         EXPECT_FALSE(net->back.has_value());
         EXPECT_FALSE(login->loadingShown);
         // A sum of zero shows that neither counter moved, as both are reset to zero before each
         // case.
         EXPECT_EQ(net->loadOkNum + net->errorNum, 0);
       }},
      // The user info: the error line, "游客" stays, nothing is counted.
      {"user info", "/user/info", "not a record", [&] { net->GetUserInfo(); },
       [&] {
         EXPECT_TRUE(log->Contains("用户信息获取失败"));
         EXPECT_EQ(record->userName, "游客");
         EXPECT_EQ(net->loadOkNum, 0);
         EXPECT_EQ(net->errorNum, 0);
       }},
      {"contents", "/user/content/info", Json::array({1, 2}), [&] { net->GetUserContentInfo(); },
       [&] {
         // The contents reply counts as a load error when it cannot be read, unlike the user info
         // above, which counts nothing.
         EXPECT_EQ(net->errorNum, 1);
         EXPECT_EQ(net->loadOkNum, 0);
       }},
      {"document 1", "/user/content/info", Json{{"content1", "{\"userSave\":[]}"}},
       [&] { net->GetUserContentInfo(); },
       [&] {
         // The document is valid JSON, but its userSave is a list instead of an object. The log
         // line names the document that failed.
         EXPECT_TRUE(log->Contains("用户扩展信息错误__content1"));
         EXPECT_EQ(net->loadOkNum, 0);
         EXPECT_EQ(net->errorNum, 1);
       }},
      {"document 2", "/user/content/info",
       Json{{"content1", ""}, {"content2", R"({"data":{"todayWatchVideo":"many"}})"}},
       [&] { net->GetUserContentInfo(); },
       [&] {
         // The counter holds a word instead of a number. The first document is empty in this
         // reply, so the error can only come from the second.
         EXPECT_TRUE(log->Contains("用户扩展信息错误__content2"));
         EXPECT_EQ(net->errorNum, 1);
       }},
      {"document 2 day", "/user/content/info",
       Json{{"content1", ""}, {"content2", R"({"data":{"userLastLoginDay":"someday"}})"}},
       [&] { net->GetUserContentInfo(); }, [&] { EXPECT_EQ(net->errorNum, 1); }},
      {"document 3", "/user/content/info",
       Json{{"content1", ""}, {"content3", R"({"levelData":{"curLevel_Copy2":[9]}})"}},
       [&] { net->GetUserContentInfo(); },
       [&] {
         EXPECT_TRUE(log->Contains("用户扩展信息错误__content3"));
         // The reply offers the level as the list [9], and the record has to keep its 1 rather
         // than take the 9 out of it.
         EXPECT_EQ(record->curLevel_Copy2, 1);
         EXPECT_EQ(net->errorNum, 1);
       }},
      {"account", "/account/info", Json{{"coinTotal", "lots"}}, [&] { net->GetUserAccountInfo(); },
       [&] {
         EXPECT_TRUE(log->Contains("用户账户信息错误"));
         // The unreadable total must not reach the balance, which stays at its starting 0.
         EXPECT_EQ(record->userCoinsNum, 0);
         EXPECT_EQ(net->errorNum, 1);
       }},
      {"tiers", "/account/withdraw/dictionary", Json{{"withdrawCode", "w1"}},
       [&] { net->GetWithdrawDic(); },
       [&] {
         EXPECT_TRUE(log->Contains("提现字典信息错误"));
         // A single tier was sent where a list is needed. No list is stored, so nothing later can
         // mistake it for an empty but valid one.
         EXPECT_FALSE(net->withdrawDic.has_value());
         EXPECT_EQ(net->errorNum, 1);
       }},
      {"history", "/account/withdraw/list", Json{{"records", 5}},
       [&] { net->GetWithdrawalsRecord(1, 5); },
       [&] {
         EXPECT_FALSE(net->withdrawalsRecords.has_value());
         EXPECT_TRUE(withdrawals->list.empty());
       }},
      {"times", "/account/withdraw/times", Json::array(), [&] { net->GetWithdrawTimes("w1", 1); },
       [&] {
         EXPECT_TRUE(log->Contains("提现次数信息错误"));
         // Index 1 belongs to the first row, the one created below, and its text must stay as it
         // was.
         EXPECT_EQ(purse->amountItems[0]->conditionText, "");
       }},
      {"captcha", "/user/getCaptchaValue", Json{{"needCheck", Json::array()}},
       [&] { net->GetCaptchaValue(); },
       [&] {
         // An unreadable needCheck decides nothing: the slider stays closed, and the withdrawal
         // must not go out as if no check were needed.
         EXPECT_FALSE(verification->visible);
         EXPECT_TRUE(server->Requests("/account/withdraw/create").empty());
       }},
      {"free packet", "/redPacket/drawAppoint", Json::array(),
       [&] { net->AddRedPacketToUser(1000); },
       [&] {
         // The player is told, but nothing is counted as received and the reward view stays
         // closed.
         EXPECT_EQ(tips->contentText, "网络异常,请稍后再试!");
         EXPECT_EQ(record->totalPacketGetSucceedNum, 0);
         EXPECT_FALSE(packet->getObjShown);
       }},
      {"video packet", "/redPacket/drawAppoint/v2", Json{{"awardFlag", "yes"}},
       [&] { net->AddRedPacketToUserV2(300, "stid-1"); },
       [&] {
         // Not granted: a retry waits.
         EXPECT_EQ(net->retryTimes, 2);
         EXPECT_EQ(record->totalPacketGetSucceedNum, 0);
         EXPECT_FALSE(packet->getObjShown);
       }},
      {"notices", "/account/withdraw/playList", Json{{"userName", "a"}},
       [&] { net->GetWithdrawPlayList(); },
       [&] {
         EXPECT_TRUE(log->Contains("体现信息轮播公告信息错误"));
         // The flag is cleared before each case, so finding it set means this reply asked for
         // another try.
         EXPECT_TRUE(gameUI->needRequest);
         EXPECT_FALSE(gameUI->noticeShown);
       }},
  };
  // The withdrawal times case writes to a row, so one has to exist.
  purse->amountItems = {&app.CreateObject("tier1")->AddComponent<AmountItem>()};
  // A tier is chosen up front, so a missing withdrawal in the captcha case cannot be put down to
  // having no tier to withdraw.
  purse->curChooseWithdrawRecords = WithdrawRecords{};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Counters, retry number, toast text and notice flag are reset for each case, because all
    // cases share one fixture and would otherwise see each other's results.
    Counting();
    net->retryTimes = 0;
    tips->contentText.clear();
    gameUI->needRequest = false;
    server->Answer(c.path, 6000, c.records);
    // Several cases use the same path, so a new request is recognised by the count going up and
    // not by the path having been asked for.
    const size_t before = server->Requests(c.path).size();
    c.request();
    // Waiting for the request to arrive comes first, as otherwise the next wait could be satisfied
    // before anything had been sent.
    ASSERT_TRUE(StepUntil([&] { return server->Requests(c.path).size() > before; }));
    // The reply has been handled once nothing of the call is under way; a packet retry
    // waiting its 4 s counts as handled.
    ASSERT_TRUE(StepUntil([&] { return Idle() || net->retryTimes == 2; }));
    c.check();
    // Ends the video packet's waiting retry, which would otherwise fire during a later case.
    net->StopAllRoutines();
  }
}

TEST_F(NetworkManagerTest, SignInRepliesCountByTheirOwnRules) {
  // A failed user info counts an error; the account, contents and tiers then count nothing,
  // while a later user info still counts.
  Counting();
  server->Answer("/user/info", 4001, nullptr, "no token");
  server->Answer("/user/content/info", 6000, Json{{"content1", ""}});
  server->Answer("/account/withdraw/dictionary", 6000, Json::array());
  net->GetUserInfo();
  ASSERT_TRUE(Settle());
  // This one error is what makes the three good or empty replies below count nothing.
  EXPECT_EQ(net->errorNum, 1);
  net->GetUserAccountInfo();
  net->GetUserContentInfo();
  net->GetWithdrawDic();
  ASSERT_TRUE(Settle());
  // Each of the three is left out of the count, as an error has already been noted for this load.
  EXPECT_EQ(net->loadOkNum, 0);
  // The error is still standing at this point, and the user info is counted all the same.
  server->Answer("/user/info", 6000, Json{{"nickname", "阿花"}, {"invitationCode", "100007"}});
  net->GetUserInfo();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(net->loadOkNum, 1);
  EXPECT_EQ(record->userName, "阿花");
  EXPECT_EQ(record->userID, "100007");

  // A success without a record is an unreadable reply: it leaves the record alone and counts a
  // load error, so the sign-in load does not wait for its time limit.
  Counting();
  // Remembered so the check below holds whatever level the record happens to start with.
  const int32_t levelBefore = record->curLevel;
  server->Answer("/user/content/info", 6000, nullptr);
  net->GetUserContentInfo();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(net->errorNum, 1);
  EXPECT_EQ(net->loadOkNum, 0);
  EXPECT_EQ(record->curLevel, levelBefore);
}

TEST_F(NetworkManagerTest, TiersAreNumberedByTheirPlaceInTheList) {
  Counting();
  // The sequence numbers sent are 9, 9 and 0: repeated, out of order and zero. The stored list has
  // to replace them with 1, 2 and 3.
  server->Answer("/account/withdraw/dictionary", 6000,
                 Json::array({{{"withdrawCode", "a"}, {"withdrawAmount", 0.3}, {"sequence", 9}},
                              {{"withdrawCode", "b"}, {"sequence", 9}},
                              {{"withdrawCode", "c"}, {"sequence", 0}}}));
  net->GetWithdrawDic();
  ASSERT_TRUE(Settle());
  ASSERT_TRUE(net->withdrawDic.has_value());
  ASSERT_EQ(net->withdrawDic->size(), 3u);
  EXPECT_EQ((*net->withdrawDic)[0].sequence, 1);
  EXPECT_EQ((*net->withdrawDic)[1].sequence, 2);
  EXPECT_EQ((*net->withdrawDic)[2].sequence, 3);
  // The amount is kept as a float, where 0.3 is not exact, so it is compared with a tolerance.
  EXPECT_FLOAT_EQ((*net->withdrawDic)[0].withdrawAmount, 0.3f);
  EXPECT_EQ(net->loadOkNum, 1);
}

TEST_F(NetworkManagerTest, WithdrawalTimesReachOnlyTheRowOfIndexOneToSeven) {
  // Eight rows are made so that index 8 does have a row it could reach. Leaving that row untouched
  // then shows the limit at work, not a missing row.
  for (int i = 0; i < 8; ++i)
    purse->amountItems.push_back(
        &app.CreateObject("tier" + std::to_string(i))->AddComponent<AmountItem>());
  // No withdrawals are left today but three are left overall, so the text 剩余0次 shows that the
  // daily figure is the one displayed.
  server->Answer("/account/withdraw/times", 6000, Json{{"dayTimes", 0}, {"lifeTimes", 3}});
  for (int index : {1, 7, 8}) net->GetWithdrawTimes("w", index);
  ASSERT_TRUE(Settle());
  // Index 8 is asked for like the others; it is the reply that goes nowhere.
  ASSERT_EQ(server->Requests("/account/withdraw/times").size(), 3u);
  EXPECT_EQ(server->Requests("/account/withdraw/times")[0].params["withdrawCode"], "w");
  for (int row = 0; row < 8; ++row) {
    SCOPED_TRACE(row);
    // The index counts from one and the rows from zero, so 1 and 7 reach rows 0 and 6.
    const bool updated = row == 0 || row == 6;
    AmountItem& item = *purse->amountItems[static_cast<size_t>(row)];
    EXPECT_EQ(item.conditionText, updated ? "剩余0次" : "");
    EXPECT_EQ(item.hasTimes, !updated);
    EXPECT_EQ(item.withdrawImg, updated ? "canotGet" : "canGet");
  }
  // Withdrawals left again make the row usable again.
  server->Answer("/account/withdraw/times", 6000, Json{{"dayTimes", 1}, {"lifeTimes", 3}});
  net->GetWithdrawTimes("w", 1);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(purse->amountItems[0]->hasTimes);
  EXPECT_EQ(purse->amountItems[0]->conditionText, "剩余1次");
}

TEST_F(NetworkManagerTest, AFreePacketOfNothingSendsNothing) {
  for (float value : {0.f, -5.f}) {
    tips->contentText.clear();
    net->AddRedPacketToUser(value);
    // Checked straight after the call, with no frame in between, so not even a request about to
    // start is accepted.
    EXPECT_TRUE(Idle());
    EXPECT_EQ(tips->contentText, "网络异常,请稍后再试!");
  }
  // A few more frames would let a delayed request show itself.
  app.StepSeconds(0.2f);
  EXPECT_TRUE(server->Requests("/redPacket/drawAppoint").empty());
}

TEST_F(NetworkManagerTest, AFreePacketGrantedShowsItsCouponsAndRefreshesTheAccount) {
  // The text below shows x1000, the sum of the 800 available and the 200 frozen coupons, while the
  // balance comes from the account reply.
  server->Answer("/redPacket/drawAppoint", 6000,
                 Json{{"coinAmount", 800}, {"coinFreeze", 200}, {"coinAmountRmb", 0.08}});
  server->Answer("/account/info", 6000, Json{{"coinTotal", 800}, {"cashWithdrawAvailable", 0.08}});
  // The overlay is built and shown here, so that its disappearance can be seen; a missing or
  // hidden one would prove nothing.
  engine::Object* busy = app.CreateObject("loadUI");
  UIMain::inst->loadUI = busy;
  UIMain::inst->ShowLoadUI(true);
  net->AddRedPacketToUser(1000);
  ASSERT_TRUE(Settle());
  EXPECT_FALSE(busy->ActiveSelf());  // the busy overlay is gone with the reply
  ASSERT_EQ(server->Requests("/redPacket/drawAppoint").size(), 1u);
  // A whole amount goes out without a decimal point, although it is passed as a float.
  EXPECT_EQ(server->Requests("/redPacket/drawAppoint")[0].params["amount"], "1000");
  EXPECT_EQ(packet->getNum_Text, "红包券x1000");
  EXPECT_EQ(record->totalPacketGetSucceedNum, 1);
  // The 800 comes from the account request that the grant sets off, which shows that the refresh
  // took place.
  EXPECT_EQ(record->userCoinsNum, 800);
  EXPECT_EQ(server->Requests("/user/content/update").size(), 1u);
  EXPECT_FALSE(net->needRefreshUserAccount);
  // The balance is written from the next frame on.
  EXPECT_TRUE(StepUntil([&] { return gameUI->userAccountText == "0.08<size=34>元</size>"; }));
}

TEST_F(NetworkManagerTest, AVideoPacketRefusedThreeTimesShowsTheHintOnceAfterTheThird) {
  // The code is a success and only awardFlag says no, so the refusal has to be read from the
  // records.
  server->Answer("/redPacket/drawAppoint/v2", 6000, Json{{"awardFlag", false}, {"coinAmount", 0}});
  packet->SetLoadingMask(true);
  net->AddRedPacketToUserV2(312.5f, "rv1:unit:10:1:abc:def");
  std::vector<float> sentAt;
  for (size_t n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    ASSERT_TRUE(
        StepUntil([&] { return server->Requests("/redPacket/drawAppoint/v2").size() >= n; }));
    // Taken when the server is first seen to have the request, which gives the times that the 4 s
    // gaps are measured from.
    sentAt.push_back(app.Time());
    if (n < 3) {
      // After a refusal retryTimes holds the number of the attempt to come: 2 after the first and
      // 3 after the second. Until the third is refused the player sees only the loading mask.
      ASSERT_TRUE(StepUntil([&] { return net->retryTimes == static_cast<int32_t>(n + 1); }));
      EXPECT_EQ(hint->topTxt, "");
      EXPECT_TRUE(packet->loadingMaskShown);
    }
  }
  ASSERT_TRUE(StepUntil([&] { return hint->topTxt == "网络异常,请稍后重试!"; }));
  EXPECT_FALSE(packet->loadingMaskShown);
  // Each retry waits at least 4 s of game time after the request before it.
  EXPECT_GE(sentAt[1] - sentAt[0], 4.f);
  EXPECT_GE(sentAt[2] - sentAt[1], 4.f);
  // Ten seconds are well over one waiting time, so a fourth attempt would have been sent by now.
  app.StepSeconds(10);
  const auto sent = server->Requests("/redPacket/drawAppoint/v2");
  ASSERT_EQ(sent.size(), 3u);
  for (const auto& s : sent)
    EXPECT_EQ(Json::parse(s.body), Json({{"amount", "312.5"}, {"stid", "rv1:unit:10:1:abc:def"}}));
  EXPECT_EQ(record->totalPacketGetSucceedNum, 0);
}

TEST_F(NetworkManagerTest, AVideoPacketGrantedOnARetryFinishesTheReward) {
  // This first attempt fails by its code, while the test above is refused by awardFlag; both have
  // to lead to a retry.
  server->Answer("/redPacket/drawAppoint/v2", 5000, nullptr, "busy");
  net->AddRedPacketToUserV2(100, "stid");
  ASSERT_TRUE(StepUntil([&] { return net->retryTimes == 2; }));
  // The answer is changed while the retry is still waiting its 4 s, so the second attempt is the
  // first to see the grant.
  server->Answer("/redPacket/drawAppoint/v2", 6000,
                 Json{{"awardFlag", true}, {"coinAmount", 80}, {"coinFreeze", 20}});
  ASSERT_TRUE(StepUntil([&] { return record->totalPacketGetSucceedNum == 1; }));
  ASSERT_TRUE(Settle());
  EXPECT_EQ(server->Requests("/redPacket/drawAppoint/v2").size(), 2u);
  // The text adds both parts of the grant, 80 and 20.
  EXPECT_EQ(packet->getNum_Text, "红包券x100");
  // The packet's entry must be gone once it is granted, and the video counts once although two
  // requests were made.
  EXPECT_TRUE(net->addPacketDic.empty());
  EXPECT_EQ(record->totalWatchVideo, 1);
  EXPECT_EQ(record->todayWatchVideo, 1);
  EXPECT_EQ(hint->topTxt, "");
}

TEST_F(NetworkManagerTest, AWithdrawalReplyIsShownByItsCode) {
  struct Case {
    const char* name;
    int32_t code;
    const char* msg;
    const char* tip;  // "" = none
    int32_t frequency;
  };
  const Case cases[] = {
      {"success", 6000, "", "恭喜,提现成功!", 1},
      {"7000 with a message", 7000, "余额不足,无法提现!", "余额不足,无法提现!", 0},
      {"7000 without a message", 7000, "", "", 0},
      {"another refusal", 4001, "no token", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The frequency, the recorded Java calls and the toast are cleared for each case, so every
    // check below concerns this withdrawal alone.
    record->userWithdrawFrequency = 0;
    bridge::java::JavaEnv::Get().ClearCalls();
    tips->contentText.clear();
    WithdrawRecords tier;
    tier.withdrawCode = "w_03";
    tier.withdrawAmount = 0.3f;
    tier.sequence = 2;
    purse->curChooseWithdrawRecords = tier;
    // Stands in for a check already passed: this text has to travel as captchaValue with the
    // withdrawal.
    net->realKey = "1.5_3.25_0.5";
    server->Answer("/account/withdraw/create", c.code, nullptr, c.msg);
    const size_t before = server->Requests("/account/withdraw/create").size();
    // Goes through the purse, which withdraws the tier chosen above.
    purse->RetryToWithdraw();
    ASSERT_TRUE(Settle());
    const auto sent = server->Requests("/account/withdraw/create");
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().params.at("withdrawCode"), "w_03");
    EXPECT_EQ(sent.back().params.at("captchaValue"), "1.5_3.25_0.5");
    // The key is used up by the request whatever the reply says, so a later withdrawal cannot send
    // it a second time.
    EXPECT_EQ(net->realKey, "");
    EXPECT_EQ(tips->contentText, c.tip);
    EXPECT_EQ(record->userWithdrawFrequency, c.frequency);
    // A refusal keeps the chosen tier, and only a success clears it.
    EXPECT_EQ(purse->curChooseWithdrawRecords.has_value(), c.code != 6000);
    if (c.code == 6000) {
      // The index is the tier's sequence, and the amount goes out as a whole number: 0.3 times
      // 10000 is 3000.
      EXPECT_EQ(Calls("withdraw_success"), (std::vector<Json>{{{"index", 2}, {"amount", 3000}}}));
      // The first withdrawal's milestone, then the withdrawal's Adjust event.
      EXPECT_EQ(Calls("withdraw1_adjust").size(), 1u);
      const auto adjust = AdjustEvents();
      // Counted rather than compared as a list, because other Adjust events may go out around it.
      EXPECT_EQ(std::count(adjust.begin(), adjust.end(), "withdraw_succeed"), 1);
      // The attribution and analytics events go through the Android library.
      auto reyun = bridge::java::JavaEnv::Get().CallsOf("setTrackingEvent");
      ASSERT_EQ(reyun.size(), 1u);
      EXPECT_EQ(reyun[0].className, "com.vemora.analytics.Analytics");
      EXPECT_EQ(reyun[0].args, (bridge::java::JavaArgs{"event_4"}));
      // Among the analytics events of the reply, "withdraw" goes out once, without properties.
      auto think = bridge::java::JavaEnv::Get().CallsOf("logThinkingDataEvent");
      // All analytics events pass through the same Java method, so those whose first argument is
      // "withdraw" are picked out.
      std::vector<bridge::java::JavaArgs> withdraw;
      for (const auto& call : think)
        if (!call.args.empty() && call.args[0] == bridge::java::JavaValue("withdraw"))
          withdraw.push_back(call.args);
      ASSERT_EQ(withdraw.size(), 1u);
      EXPECT_EQ(withdraw[0], (bridge::java::JavaArgs{"withdraw", "null"}));
    } else {
      // A refused withdrawal must not be reported as a success anywhere.
      EXPECT_TRUE(Calls("withdraw_success").empty());
      EXPECT_TRUE(bridge::java::JavaEnv::Get().CallsOf("setTrackingEvent").empty());
    }
  }
}

TEST_F(NetworkManagerTest, TheCaptchaOpensTheSliderOrGoesStraightToTheWithdrawal) {
  WithdrawRecords tier;
  // The withdrawals further down take their tier from here, so it has to be chosen before the
  // first captcha request.
  tier.withdrawCode = "w_05";
  purse->curChooseWithdrawRecords = tier;
  server->Answer(
      "/user/getCaptchaValue", 6000,
      Json{{"needCheck", 1}, {"captchaValue", CFunc::EncodeBase64("0.4321_1a2b3c4d_1750000000")}});
  net->GetCaptchaValue();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(verification->visible);
  // The value arrives in base64, and the number before its first underscore becomes the slider's
  // target.
  EXPECT_FLOAT_EQ(verification->finalValue, 0.4321f);
  // While the slider is open no withdrawal may go out; it has to wait for the check to pass.
  EXPECT_TRUE(server->Requests("/account/withdraw/create").empty());

  // The answer: r1 in [0, 2), r2 in [2, 4), then the slider's text; it travels with the
  // withdrawal that a passed check lets through.
  server->Answer("/user/checkCaptchaValue", 6000, Json{{"pass", true}});
  server->Answer("/account/withdraw/create", 7000, nullptr, "");
  net->CheckCaptchaValue("0.43");
  // Read right after the call, because the withdrawal that follows a passed check empties realKey.
  const std::string key = net->realKey;
  // In a key such as 1.5_3.25_0.43 the underscores stand at 3 and 8, so the parts are 1.5, 3.25
  // and the slider's 0.43.
  const size_t a = key.find('_'), b = key.find('_', a + 1);
  // Both underscores have to be there before the text is cut up, as the cuts below rely on their
  // positions.
  ASSERT_NE(b, std::string::npos);
  const float r1 = std::stof(key.substr(0, a)), r2 = std::stof(key.substr(a + 1, b - a - 1));
  EXPECT_GE(r1, 0.f);
  EXPECT_LT(r1, 2.f);
  EXPECT_GE(r2, 2.f);
  EXPECT_LT(r2, 4.f);
  EXPECT_EQ(key.substr(b + 1), "0.43");
  ASSERT_TRUE(Settle());
  ASSERT_EQ(server->Requests("/user/checkCaptchaValue").size(), 1u);
  EXPECT_EQ(server->Requests("/user/checkCaptchaValue")[0].params["captchaValue"], key);
  ASSERT_EQ(server->Requests("/account/withdraw/create").size(), 1u);
  // The withdrawal has to carry the very text that was checked, and not a newly drawn one.
  EXPECT_EQ(server->Requests("/account/withdraw/create")[0].params["captchaValue"], key);
  EXPECT_EQ(Calls("picture_success").size(), 1u);

  // No check needed: the withdrawal is requested at once, without a captcha value.
  server->Answer("/user/getCaptchaValue", 6000, Json{{"needCheck", 0}, {"captchaValue", ""}});
  net->GetCaptchaValue();
  ASSERT_TRUE(Settle());
  // The list still holds the withdrawal from the first half, so the new one is the second entry.
  ASSERT_EQ(server->Requests("/account/withdraw/create").size(), 2u);
  EXPECT_EQ(server->Requests("/account/withdraw/create")[1].params.count("captchaValue"), 0u);
}

TEST_F(NetworkManagerTest, TheAccountReplyRedrawsWhatWasAskedForAndReportsTheBalance) {
  server->Answer("/account/info", 6000,
                 Json{{"coinTotal", 12345},
                      {"cashWithdrawAvailable", 1.2345},
                      {"cashWithdraw", 0.5},
                      {"coinFreezeYesterday", 0},
                      {"coinFreezeToday", 12.5}});
  server->Answer("/account/yesterdayCoin/take", 6000, Json{{"coinAmount", 30}});
  // The take comes first, then the account is read again; the balance and the piggy bank are
  // redrawn from that second reply, not from the 30 just taken.
  net->GetPiggyBankCoin();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(record->totalPiggyGetNum, 1);
  EXPECT_EQ(record->userCoinsNum, 12345);
  EXPECT_FALSE(net->needRefreshPiggyUI);
  EXPECT_FALSE(net->needRefreshUserAccount);
  // The amount on display is today's frozen 12.5, while yesterday's 0 leaves nothing to collect
  // and so turns canRecieve off.
  EXPECT_EQ(piggy->amountText, "12.5");
  EXPECT_FALSE(piggy->canRecieve);
  // The balance 1.2345 is cut to two decimals here and in the purse.
  EXPECT_TRUE(StepUntil([&] { return gameUI->userAccountText == "1.23<size=34>元</size>"; }));
  EXPECT_EQ(purse->curRedNumText, "12345");
  EXPECT_EQ(purse->amountText, "约1.23元");
  // From here on piggy is the list of reported values and hides the fixture's pointer of the same
  // name.
  const auto piggy = Reported("piggygot_totaltimes");
  const auto total = Reported("withdraw_totalmoney");
  ASSERT_FALSE(piggy.empty());
  ASSERT_FALSE(total.empty());
  // The last report is compared, as earlier ones may have gone out before the new figures were
  // known.
  EXPECT_EQ(piggy.back(), 1);
  EXPECT_EQ(total.back(), 0.5);
  // The take saved document 1 with the new count.
  const auto saves = server->Requests("/user/content/update");
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(Json::parse(saves[0].params.at("content1"))["userSave"]["totalPiggyGetNum"], 1);
}

TEST_F(NetworkManagerTest, NoticesShowTheFirstEntryOrAskAgainAMinuteLater) {
  server->Answer("/account/withdraw/playList", 6000, Json::array());
  // Starts the minute's wait from now, so the next request can be timed against it.
  gameUI->preRequestPlayListTime = app.Time();
  net->GetWithdrawPlayList();
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(gameUI->needRequest);
  EXPECT_FALSE(gameUI->noticeShown);
  server->Answer("/account/withdraw/playList", 6000,
                 Json::array({{{"userName", "微**"}, {"cashAmount", 0.3}}}));
  const float first = gameUI->preRequestPlayListTime;
  // Steps to 59.5 s after the first request. The time Settle has already used is subtracted, so
  // the check falls just short of the minute.
  app.StepSeconds(first + 59.5f - app.Time());
  EXPECT_EQ(server->Requests("/account/withdraw/playList").size(), 1u);
  ASSERT_TRUE(
      StepUntil([&] { return server->Requests("/account/withdraw/playList").size() == 2; }));
  // The second request sets the time anew, so the difference is the real gap between the two.
  EXPECT_GE(gameUI->preRequestPlayListTime - first, 60.f);
  ASSERT_TRUE(Settle());
  EXPECT_TRUE(gameUI->noticeShown);
  EXPECT_EQ(gameUI->noticeText1,
            " <color=#ffde00>微**</color> 成功提现<color=#ffde00>0.3</color>元!");
}

TEST_F(NetworkManagerTest, SavesOfOneDocumentNeverOvertakeEachOther) {
  // Holding the replies keeps the first save on its way while the others are asked for.
  server->Hold("/user/content/update");
  net->SetUserContentInfo(1, "A");
  // A has to be at the server before B and C are asked for, otherwise they could replace it before
  // it left.
  ASSERT_TRUE(StepUntil([&] { return server->HeldCount() == 1; }));
  net->SetUserContentInfo(1, "B");
  net->SetUserContentInfo(1, "C");
  net->SetUserContentInfo(2, "D2");  // another document goes its own way
  // The two are A and the save of document 2, which does not have to wait for document 1.
  ASSERT_TRUE(StepUntil([&] { return server->Requests("/user/content/update").size() == 2; }));
  // Gives a save that wrongly overtakes time to arrive before the count is taken again.
  app.StepSeconds(0.2f);
  EXPECT_EQ(server->Requests("/user/content/update").size(), 2u);
  server->Release();
  ASSERT_TRUE(Settle());
  std::vector<std::string> sent1;
  for (const auto& s : server->Requests("/user/content/update"))
    if (s.params.count("content1")) sent1.push_back(s.params.at("content1"));
  // B was overtaken by C before it left: only the newest follows the one on its way.
  EXPECT_EQ(sent1, (std::vector<std::string>{"A", "C"}));
}

// A reward's bookkeeping saves after each of its steps: one frame's saves of a document go up
// once, as the record stands at the frame's end.
TEST_F(NetworkManagerTest, SavesAskedForInOneFrameGoUpOnceWithTheRecordAsTheFrameLeftIt) {
  // A component is used because its Update puts all the saves inside a single frame, as a reward
  // does in the game.
  struct Bookkeeping : engine::Component {
    UserDataStorage* record = nullptr;
    bool done = false;
    void Update() override {
      // Update runs each frame, and this lets it do its work only the first time.
      if (std::exchange(done, true)) return;
      for (int32_t n = 1; n <= 3; ++n) {
        // The value changes before each save, so what is sent shows when the record was read: 3
        // means at the end of the frame.
        record->totalPiggyGetNum = n;
        record->SaveUserContentsToNetwork();
      }
      record->SaveTemporaryToServer();
    }
  };
  auto& bookkeeping = app.CreateObject("bookkeeping")->AddComponent<Bookkeeping>();
  bookkeeping.record = record;
  ASSERT_TRUE(StepUntil([&] { return bookkeeping.done; }));
  ASSERT_TRUE(Settle());
  std::vector<int> piggies;
  size_t temporary = 0;
  for (const auto& sent : server->Requests("/user/content/update")) {
    if (sent.params.count("content1"))
      piggies.push_back(
          Json::parse(sent.params.at("content1"))["userSave"]["totalPiggyGetNum"].get<int>());
    // A request names each field once at most, so this adds 1 for every save of document 2.
    temporary += sent.params.count("content2");
  }
  // A single entry with the value 3 rules out both extra saves and one written from an earlier
  // step.
  EXPECT_EQ(piggies, std::vector<int>{3});
  EXPECT_EQ(temporary, 1u);
}

TEST_F(NetworkManagerTest, AFailedSaveGoesAgainWithTheNextSuccessfulReply) {
  server->Answer("/user/content/update", 5000, nullptr, "store down");
  net->SetUserContentInfo(3, "L1");
  ASSERT_TRUE(Settle());
  // One request after settling: a failed save is not repeated by itself.
  EXPECT_EQ(server->Requests("/user/content/update").size(), 1u);
  // The server answers again: the failed document goes with that reply.
  server->Answer("/user/content/update", 6000, nullptr);
  // An unrelated request supplies the successful reply; the resend does not need a new save of its
  // own.
  net->GetUserAccountInfo();
  ASSERT_TRUE(Settle());
  auto sent = server->Requests("/user/content/update");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1].params.at("content3"), "L1");
  app.StepSeconds(0.5f);
  EXPECT_EQ(server->Requests("/user/content/update").size(), 2u);  // stored: nothing more to send

  // A failure followed by a newer save sends only the newer one.
  server->Answer("/user/content/update", 5000, nullptr, "store down");
  net->SetUserContentInfo(3, "L2");
  ASSERT_TRUE(Settle());
  server->Answer("/user/content/update", 6000, nullptr);
  net->SetUserContentInfo(3, "L3");
  ASSERT_TRUE(Settle());
  sent = server->Requests("/user/content/update");
  // The four are L1 refused, L1 stored, L2 refused and L3. L2 is not sent again, as it would put
  // older contents over the newer ones.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[3].params.at("content3"), "L3");
}

TEST_F(NetworkManagerTest, ASaveThatFailedBeforeTheContentsAreReadIsNotSentOverThem) {
  // Saved while the server refused (no account yet): reading the stored contents replaces the
  // record, so that old document must not go over the server's one afterwards.
  server->Answer("/user/content/update", 4001, nullptr, "no token");
  // The unsaved document says level 1 and the stored one level 40, so a late resend would set the
  // player back.
  net->SetUserContentInfo(1, R"({"userSave":{"curLevel":1}})");
  ASSERT_TRUE(Settle());
  server->Answer("/user/content/update", 6000, nullptr);
  server->Answer("/user/content/info", 6000,
                 Json{{"content1", R"({"userSave":{"curLevel":40,"cid":100002}})"},
                      {"content2", ""},
                      {"content3", ""}});
  net->GetUserContentInfo();
  ASSERT_TRUE(Settle());
  EXPECT_EQ(record->curLevel, 40);
  std::vector<std::string> sent1;
  for (const auto& s : server->Requests("/user/content/update"))
    if (s.params.count("content1")) sent1.push_back(s.params.at("content1"));
  // The only save of document 1 is the refused one from before the reading; none followed it.
  EXPECT_EQ(sent1, (std::vector<std::string>{R"({"userSave":{"curLevel":1}})"}));
}

TEST_F(NetworkManagerTest, ReportsAndPagesGoOutWithTheirFields) {
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* path;
    std::map<std::string, std::string> fields;
  };
  // Each row makes one call and lists the exact fields it must send. Numbers are given as the text
  // that arrives, such as 12.5 and 3.
  const Case cases[] = {
      {"ecpm", [&] { net->OnUploadUserEcpm(12.5); }, "/user/saveEcpm", {{"ecpm", "12.5"}}},
      {"first ecpm",
       [&] { net->OnUploadUserFirstRewardEcpm(3); },
       "/user/saveEcpm",
       {{"userFirstecpm", "3"}}},
      {"level", [&] { net->OnUploadUserLevel(17); }, "/user/saveEcpm", {{"levels", "17"}}},
      {"attribution code",
       [&] { net->UploadUserAttrCode("organic&x"); },
       "/user/saveAttrCode",
       {{"attrCode", "organic&x"}}},
      {"device id",
       [&] { net->UploadUserAdid("ad-1", "adjust"); },
       "/user/saveAttrCode",
       {{"adid", "ad-1"}, {"attributionType", "adjust"}}},
      {"ad info",
       [&] { net->UploadUserAdInfo("inst-9", "25.5", 2); },
       "/event/record/save",
       {{"eventType", "incentiveAdvertising"},
        {"adSlotId", "inst-9"},
        {"ecpm", "25.5"},
        {"incentiveAdvertisingData", "2"}}},
      {"history page",
       [&] { net->GetWithdrawalsRecord(2, 5); },
       "/account/withdraw/list",
       {{"page", "2"}, {"size", "5"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = server->Requests(c.path).size();
    c.call();
    ASSERT_TRUE(Settle());
    const auto sent = server->Requests(c.path);
    ASSERT_EQ(sent.size(), before + 1);
    // The server's copy has its escapes undone, so a value like organic&x has to arrive whole. The
    // common fields are removed, and the rest must match exactly, so an unexpected extra field
    // fails too.
    std::map<std::string, std::string> fields = sent.back().params;
    fields.erase("pn");
    fields.erase("v");
    EXPECT_EQ(fields, c.fields);
  }
}

TEST_F(NetworkManagerTest, TheLoginReplyStartsTheSignInLoad) {
  server->Answer("/login", 6000, Json{{"refreshUid", "100001"}, {"token", ""}});
  net->WxLogin("wx1.code");
  // Waits just until the login reply is stored and not for everything to settle, so the loading
  // flags are seen while the sign-in load is still running.
  ASSERT_TRUE(StepUntil([&] { return net->back.has_value(); }));
  EXPECT_EQ(net->back->refreshUid, "100001");
  EXPECT_TRUE(login->loadingShown);
  EXPECT_TRUE(login->loadingStarted);
  EXPECT_TRUE(net->needLoadOk);
  ASSERT_TRUE(Settle());
  // The body is compared in its raw form: one form field, with the dot left unescaped.
  EXPECT_EQ(server->Requests("/login")[0].body, "code=wx1.code");
  // The four reads make up the sign-in load, and each has to be sent once.
  for (const char* path :
       {"/user/info", "/account/info", "/user/content/info", "/account/withdraw/dictionary"})
    EXPECT_EQ(server->Requests(path).size(), 1u) << path;
}

}  // namespace

// A request the player made that cannot reach the game server says so on the toast once the
// request layer gives up; a refusal by the server keeps its own handling (no network toast).
TEST_F(NetworkManagerTest, APlayersRequestThatCannotReachTheServerSaysSo) {
  struct Case {
    const char* what;
    // The manager is handed in as an argument, so these lambdas need no capture.
    std::function<void(NetworkManager&)> send;
  };
  const Case cases[] = {
      {"the piggy bank's take", [](NetworkManager& n) { n.GetPiggyBankCoin(); }},
      {"a withdrawal", [](NetworkManager& n) { n.CreatWithdraw(WithdrawRecords{}); }},
      {"the withdrawal records", [](NetworkManager& n) { n.GetWithdrawalsRecord(1, 10); }},
      {"the captcha", [](NetworkManager& n) { n.GetCaptchaValue(); }},
      {"the captcha's check", [](NetworkManager& n) { n.CheckCaptchaValue("0.5"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, or the toast left by the one before would satisfy the wait.
    hint->topTxt.clear();
    PointAt("http://127.0.0.1:9");  // nobody listens there
    c.send(*net);
    // Waits for the toast itself, as it appears only after the request layer has used up its
    // attempts.
    EXPECT_TRUE(StepUntil([&] { return hint->topTxt == NetworkManager::kNetworkHint; }));
  }
  // Answers that are no envelope, and granted answers whose records do not read, say so too.
  PointAt(server->Url());
  // Here the server can be reached, so each case also sets the unusable answer before sending its
  // request.
  const struct {
    const char* what;
    std::function<void()> answer;
    std::function<void(NetworkManager&)> send;
  } unusable[] = {
      {"the piggy bank's take, no envelope",
       [&] { server->Raw(NetUrl::getPiggyCoinUrl, 200, "<html>", "text/html"); },
       [](NetworkManager& n) { n.GetPiggyBankCoin(); }},
      {"the withdrawal records, no envelope",
       [&] { server->Raw(NetUrl::getWithdrawalsUrl, 200, "garbage", "text/plain"); },
       [](NetworkManager& n) { n.GetWithdrawalsRecord(1, 10); }},
      {"the withdrawal records, records of the wrong shape",
       [&] { server->Answer(NetUrl::getWithdrawalsUrl, 6000, "a page"); },
       [](NetworkManager& n) { n.GetWithdrawalsRecord(1, 10); }},
      {"the captcha, records of the wrong shape",
       [&] {
         server->Answer(NetUrl::getCaptchaValue, 6000, nlohmann::json::array({1, 2}));
       },
       [](NetworkManager& n) { n.GetCaptchaValue(); }},
  };
  for (const auto& c : unusable) {
    SCOPED_TRACE(c.what);
    hint->topTxt.clear();
    c.answer();
    c.send(*net);
    EXPECT_TRUE(StepUntil([&] { return hint->topTxt == NetworkManager::kNetworkHint; }));
  }
  // The server answers and refuses: no network toast. (Requests of the cases above still out
  // are let finish first: their toasts are theirs.)
  ASSERT_TRUE(Settle());
  server->Answer("/account/yesterdayCoin/take", 4001, nullptr);
  // Cleared after the earlier requests have finished, so a toast found below can only belong to
  // the refused take.
  hint->topTxt.clear();
  net->GetPiggyBankCoin();
  // The absence of a toast has no event to wait for, so a fixed second is allowed for the refusal
  // to be handled.
  app.StepSeconds(1);
  EXPECT_EQ(hint->topTxt, "");
}
