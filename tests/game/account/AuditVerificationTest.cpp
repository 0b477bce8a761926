// The real-name panel: its three views, the signed check sent to the anti-addiction service as
// the player typed it, the answers (adult, minor in and out of the play time, refusals, no
// answer), the age and play-time rules, and that nothing typed is logged, stored or reported.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "AuditWorld.h"
#include "engine/Files.h"
#include "game/account/IdentityInfo.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"
#include "support/Codec.h"

namespace {

using account_test::AuditWorld;
using account_test::Json;
using View = AuditVerification::View;

constexpr const char* kName = "王小明";
constexpr const char* kCardNo = "11010519900307123X";

std::string Md5Hex(const std::string& text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest, &n, EVP_md5(), nullptr);
  return testing_support::HexOf(digest, n);
}

TEST(AuditVerification, EachViewShowsAloneAndCloseHidesWhicheverShows) {
  AuditWorld w;
  const std::pair<void (AuditVerification::*)(), const char*> views[] = {
      {&AuditVerification::ShowRealName, "realNameObj"},
      {&AuditVerification::ShowExitGame, "exitGameObj"},
      {&AuditVerification::ShowAgeAppropriateTips, "age_AppApproproateTipsObj"}};
  for (const auto& [show, shown] : views) {
    SCOPED_TRACE(shown);
    (w.audit->*show)();
    EXPECT_TRUE(w.Registered("AuditVerificationUI"));
    for (const auto& [other, name] : views) EXPECT_EQ(w.Shown(name), name == shown) << name;
  }
  // The age-rating notice carries the close button; it hides the panel and unregisters it.
  w.Tap("AuditVerificationUI/closeBtn");
  EXPECT_FALSE(w.Shown("AuditVerificationUI"));
  EXPECT_FALSE(w.Registered("AuditVerificationUI"));
  EXPECT_EQ(w.audit->shownView, View::None);
}

TEST(AuditVerification, TheLoginScreensAgeRatingButtonOpensTheNoticeOverIt) {
  AuditWorld w;
  w.login->ShowLoginUI();
  w.Tap("age_appropriateTips");
  EXPECT_EQ(w.audit->shownView, View::AgeAppropriateTips);
  EXPECT_TRUE(w.Shown("age_AppApproproateTipsObj"));
  // Drawn after the login screen, so it is seen over it.
  auto at = [&](const char* name) {
    for (size_t i = 0; i < w.ui->ChildCount(); ++i)
      if (w.ui->Child(i)->Name() == name) return i;
    return size_t{0};
  };
  EXPECT_GT(at("AuditVerificationUI"), at("loginUI"));
}

TEST(AuditVerification, TheCheckIsSignedOverWhatWasTypedAndAnAdultIsLetIn) {
  AuditWorld w;
  w.SetServerTime("2026-12-24 10:00:00");  // a Thursday morning
  w.Answer(6000, "认证成功", Json{{"valid", 1}, {"birthday", "1990-03-07"}, {"adult", true}});
  w.audit->ShowRealName();
  ASSERT_TRUE(w.Submit(kName, kCardNo));

  const auto sent = w.server->Requests(AuditVerification::kCheckPath);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  const nlohmann::ordered_json body = nlohmann::ordered_json::parse(sent[0].body);
  std::vector<std::string> keys;
  for (auto& [k, v] : body.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"packageName", "name", "cardNo", "shushuDistinctId",
                                            "sign"}));
  EXPECT_EQ(body["packageName"], "com.harlow.seekgrid.cn");
  EXPECT_EQ(body["name"], kName);
  EXPECT_EQ(body["cardNo"], kCardNo);
  const std::string distinct = body["shushuDistinctId"];
  EXPECT_EQ(distinct.size(), 36u) << "the analytics client's id of this install";
  EXPECT_EQ(body["sign"], Md5Hex(w.app.SettingString("antiAddictionKey") +
                                 "com.harlow.seekgrid.cn" + kName + kCardNo + distinct));

  EXPECT_EQ(w.Hint(), "验证成功!");
  EXPECT_FALSE(w.Registered("AuditVerificationUI"));
  EXPECT_EQ(w.record->userBirthday, "1990-03-07");
  EXPECT_TRUE(w.StepUntil([&] { return !w.server->Requests("/user/content/update").empty(); }));
  // Nothing typed stays in the form.
  EXPECT_EQ(w.audit->nameInput->GetText(), "");
  EXPECT_EQ(w.audit->cardInput->GetText(), "");
}

// A minor's answer is judged on the server clock: let in on a weekend evening at eight,
// otherwise the exit notice, whose button quits the app.
TEST(AuditVerification, AMinorIsLetInOnlyInThePlayTime) {
  struct Case {
    const char* now;  // 2026-12-25 is a Friday
    bool letIn;
  } cases[] = {{"2026-12-25 20:30:00", true},
               {"2026-12-25 21:00:00", false},
               {"2026-12-24 20:30:00", false},
               {"2026-12-27 20:59:00", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    AuditWorld w;
    w.SetServerTime(c.now);
    w.Answer(6000, "认证成功", Json{{"valid", 1}, {"birthday", "2009-06-01"}, {"adult", false}});
    w.audit->ShowRealName();
    ASSERT_TRUE(w.Submit("李小红", "110105200906011244"));
    EXPECT_EQ(w.record->userBirthday, "2009-06-01");
    EXPECT_EQ(w.Registered("AuditVerificationUI"), !c.letIn);
    EXPECT_EQ(w.audit->shownView, c.letIn ? View::None : View::ExitGame);
    EXPECT_EQ(w.Hint() == "验证成功!", c.letIn);
    if (!c.letIn) {
      w.Tap("confimBtn");
      EXPECT_TRUE(w.app.QuitRequested());
    }
  }
}

// Whatever else comes back, the service's message is shown as it came (a clear one when it is
// empty), the form stays with what was typed, and nothing is stored or saved.
TEST(AuditVerification, ARefusedOrFailedCheckShowsTheMessageAndStoresNothing) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    const char* hint;
  } cases[] = {
      {"not valid", 200,
       Json{{"code", 6000},
            {"msg", "身份证号码校验位有误"},
            {"records", {{"valid", 0}, {"birthday", ""}}}}
           .dump(),
       "身份证号码校验位有误"},
      {"refused", 200, Json{{"code", 4002}, {"msg", "签名错误"}, {"records", nullptr}}.dump(),
       "签名错误"},
      {"no records", 200, Json{{"code", 6000}, {"msg", "success"}}.dump(), "success"},
      {"server error", 500, "oops", AuditVerification::kNoAnswerHint},
      {"not an envelope", 200, "<html>maintenance</html>", AuditVerification::kNoAnswerHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AuditWorld w;
    w.server->Raw(AuditVerification::kCheckPath, c.status, c.body, "application/json");
    w.audit->ShowRealName();
    ASSERT_TRUE(w.Submit(kName, kCardNo));
    EXPECT_EQ(w.Hint(), c.hint);
    EXPECT_EQ(w.audit->shownView, View::RealName);
    EXPECT_TRUE(w.Registered("AuditVerificationUI"));
    EXPECT_EQ(w.audit->cardInput->GetText(), kCardNo);
    EXPECT_EQ(w.record->userBirthday, "");
    w.app.StepSeconds(0.5f);
    EXPECT_TRUE(w.server->Requests("/user/content/update").empty());
    // A transport failure was sent again after a second, as the request layer's budget allows.
    EXPECT_EQ(w.server->Requests(AuditVerification::kCheckPath).size(), c.status == 500 ? 2u : 1u);
  }
}

TEST(AuditVerification, PressingSubmitAgainWhileTheCheckIsOutSendsOneCheck) {
  AuditWorld w;
  w.Answer(6000, "认证成功", Json{{"valid", 1}, {"birthday", "1990-03-07"}});
  w.audit->ShowRealName();
  w.Type("nameInput", kName);
  w.Type("cardInput", kCardNo);
  w.audit->OnClickBind();
  w.audit->OnClickBind();
  ASSERT_TRUE(w.StepUntil([&] { return !w.audit->submitting; }));
  EXPECT_EQ(w.server->Requests(AuditVerification::kCheckPath).size(), 1u);
}

TEST(AuditVerification, NothingTypedReachesTheLogTheDataFolderOrTheAnalyticsStream) {
  AuditWorld w;
  w.SetServerTime("2026-12-24 10:00:00");
  for (const auto& [valid, msg] : {std::pair{0, "姓名格式有误"}, std::pair{1, "认证成功"}}) {
    w.Answer(6000, msg, Json{{"valid", valid}, {"birthday", valid ? "1990-03-07" : ""}});
    w.audit->ShowRealName();
    ASSERT_TRUE(w.Submit(kName, kCardNo));
  }
  w.app.StepSeconds(1);
  EXPECT_EQ(w.record->userBirthday, "1990-03-07");
  auto holdsIdentity = [](const std::string& text) {
    return text.find(kName) != std::string::npos || text.find(kCardNo) != std::string::npos;
  };
  EXPECT_FALSE(holdsIdentity(w.log->Text())) << w.log->Text();
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(w.app.PersistentDataPath())) {
    if (!entry.is_regular_file()) continue;
    EXPECT_FALSE(holdsIdentity(engine::files::ReadAll(entry.path().string()).value_or("")))
        << entry.path();
  }
  // Nor what reached the Android libraries (the analytics events with their properties).
  for (const auto& call : bridge::java::JavaEnv::Get().Calls())
    for (const auto& arg : call.args) EXPECT_FALSE(holdsIdentity(arg.AsString())) << call.method;
  // What went to the game server holds the birthday only.
  for (const std::string& body : w.server->Bodies("/user/content/update"))
    EXPECT_FALSE(holdsIdentity(body));
}

// The age counts whole years on the server clock (18 on the day itself, never below 0); adults
// older than 18 play at any time, everyone else on Friday to Sunday from 20:00 to 20:59.
TEST(AuditVerification, AgeAndPlayTimeRules) {
  AuditWorld w;
  struct AgeCase {
    const char* birthday;
    const char* now;
    int32_t age;
  } ages[] = {{"2008-12-25", "2026-12-25 08:00:00", 18},
              {"2008-12-26", "2026-12-25 23:59:59", 17},
              {"2008-02-29", "2026-02-28 12:00:00", 17},
              {"2008-02-29", "2026-03-01 00:00:00", 18},
              {"2027-01-01", "2026-12-25 12:00:00", 0}};
  for (const AgeCase& c : ages) {
    w.SetServerTime(c.now);
    EXPECT_EQ((IdentityInfo{1, c.birthday, ""}.getAge()), c.age) << c.birthday << " " << c.now;
  }
  struct PlayCase {
    int32_t age;
    const char* when;  // 2026-12-21 is a Monday
    bool may;
  } plays[] = {{19, "2026-12-21 09:00:00", true},  {18, "2026-12-26 20:00:00", true},
               {18, "2026-12-26 19:59:59", false}, {17, "2026-12-27 20:59:59", true},
               {17, "2026-12-28 20:30:00", false}, {0, "2026-12-25 20:00:00", true},
               {17, "2026-12-24 20:30:00", false}};
  for (const PlayCase& c : plays)
    EXPECT_EQ(AuditVerification::MayPlay(c.age, CFunc::ObjToDateTime(c.when)), c.may)
        << c.age << " at " << c.when;
  for (int d = 0; d < 7; ++d) {
    const auto day = CFunc::ObjToDateTime("2026-12-21 12:00:00") + std::chrono::hours(24 * d);
    EXPECT_EQ(AuditVerification::GetDayOfWeek(day), d + 1);
  }
}

}  // namespace
