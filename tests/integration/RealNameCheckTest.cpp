// The real-name form against the stand-in anti-addiction service over loopback, with the
// services' clock moved: a 17-year-old refused outside the play time and let in on a Friday at
// 20:30, an adult let in at any time, a malformed number answered with the service's own message
// and nothing stored, on the device or by the services.
#include <gtest/gtest.h>

#include <filesystem>

#include "SignInFixture.h"
#include "engine/ui/InputField.h"
#include "game/account/AuditVerification.h"
#include "game/app/UIMain.h"

namespace integration {
namespace {

using View = AuditVerification::View;

// 17 digits and their ISO 7064 MOD 11-2 check character.
std::string WithCheck(const std::string& first17) {
  static const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (size_t i = 0; i < 17; ++i) sum += (first17[i] - '0') * weights[i];
  return first17 + "10X98765432"[sum % 11];
}

class RealNameCheckTest : public SignInFixture {
 protected:
  // A new player's device, signed in, with the real-name form on screen.
  void StartAtTheForm(const std::string& account) {
    StartGame(testing_support::WorldOptions()
                  .ShippedLayout({"AuditVerificationUI", "tipsUI", "uiTextHint"})
                  .Main()
                  .Setting("antiAddictionUrl", server_->BaseUrl()));
    audit_ = world_->Attach<AuditVerification>("AuditVerificationUI");
    world_->main->auditVerification = audit_;
    ASSERT_TRUE(SignIn(account));
    audit_->ShowRealName();
  }
  // Types both fields as a player does and submits; true once the answer has been handled.
  bool Submit(const std::string& name, const std::string& cardNo) {
    for (const auto& [field, text] :
         {std::pair{"nameInput", name}, std::pair{"cardInput", cardNo}}) {
      world_->Tap(std::string("realNameObj/") + field);
      app_->GetInput().TextEntered(text);
      app_->Step(testing_support::World::kDt);
    }
    world_->Tap("bindBtn");
    return StepUntil([&] { return !audit_->submitting; }) && StepUntil([&] { return Idle(); });
  }
  // The birthday the server holds in the player's contents ("" when none).
  std::string ServerBirthday() {
    auto contents = ServerContents();
    if (!contents) return "<unreadable>";
    const auto doc = nlohmann::json::parse(contents->content1, nullptr, false);
    if (!doc.is_object() || !doc.contains("userSave")) return "";
    return doc["userSave"].value("userBirthday", "");
  }
  // Whether any file the services keep holds the text.
  bool ServicesKeep(const std::string& text) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(servicesDir_.Path())) {
      if (!entry.is_regular_file() || entry.path().filename() == "settings.json") continue;
      if (engine::files::ReadAll(entry.path().string()).value_or("").find(text) !=
          std::string::npos)
        return true;
    }
    return false;
  }

  AuditVerification* audit_ = nullptr;
};

TEST_F(RealNameCheckTest, AMinorIsRefusedOutsideThePlayTimeAndLetInOnAFridayAt2030) {
  const std::string minor = WithCheck("11010520090601124");  // born 2009-06-01: 17
  now_ = ShanghaiSeconds(2026, 12, 24, 10);                  // a Thursday morning
  StartAtTheForm("minor-thursday");
  ASSERT_TRUE(Submit("李小红", minor));
  EXPECT_EQ(audit_->shownView, View::ExitGame);
  EXPECT_TRUE(world_->Registered("AuditVerificationUI"));
  EXPECT_EQ(record_->userBirthday, "2009-06-01");
  EXPECT_EQ(ServerBirthday(), "2009-06-01");

  now_ = ShanghaiSeconds(2026, 12, 25, 20, 30);  // Friday evening
  StartAtTheForm("minor-friday");
  ASSERT_TRUE(Submit("李小红", minor));
  EXPECT_EQ(world_->Hint(), "验证成功!");
  EXPECT_FALSE(world_->Registered("AuditVerificationUI"));
  EXPECT_EQ(ServerBirthday(), "2009-06-01");
}

TEST_F(RealNameCheckTest, AnAdultIsLetInAtAnyTime) {
  now_ = ShanghaiSeconds(2026, 12, 23, 3, 15);  // a Wednesday night
  StartAtTheForm("adult");
  ASSERT_TRUE(Submit("张伟", WithCheck("11010519900307123")));
  EXPECT_EQ(world_->Hint(), "验证成功!");
  EXPECT_FALSE(world_->Registered("AuditVerificationUI"));
  EXPECT_EQ(record_->userBirthday, "1990-03-07");
  EXPECT_EQ(ServerBirthday(), "1990-03-07");
}

TEST_F(RealNameCheckTest, AMalformedNumberGetsTheServicesMessageAndNothingIsStored) {
  const std::string good = WithCheck("44030120050615321");
  struct Case {
    const char* what;
    std::string cardNo;
    const char* message;
  } cases[] = {
      {"check character", good.substr(0, 17) + (good[17] == '0' ? '1' : '0'),
       "身份证号码校验位有误"},
      {"region", WithCheck("99030120050615321"), "身份证号码的地区码有误"},
      {"date", WithCheck("44030119990230321"), "身份证号码中的出生日期有误"},
      {"length", good.substr(0, 17), "身份证号码应为18位"},
  };
  now_ = ShanghaiSeconds(2026, 12, 24, 10);
  StartAtTheForm("typo");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    audit_->cardInput->SetText("");
    audit_->nameInput->SetText("");
    ASSERT_TRUE(Submit("王五", c.cardNo));
    EXPECT_EQ(world_->Hint(), c.message);
    EXPECT_EQ(audit_->shownView, View::RealName);
    EXPECT_EQ(record_->userBirthday, "");
    EXPECT_FALSE(ServicesKeep(c.cardNo));
  }
  EXPECT_EQ(ServerBirthday(), "");
  EXPECT_FALSE(ServicesKeep("王五"));
  EXPECT_FALSE(log_.Contains("王五")) << log_.Text();
}

}  // namespace
}  // namespace integration
