// The anti-addiction service: signed request, identity-card number checks, birthday.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/IdentityCard.h"

namespace servicestest {
namespace {

// Sends signed identity checks to the service and calls the IdentityCard helpers directly. Check
// builds and signs a request as a client would, and WithCheck completes a 17-digit number
// independently of the code under test, so that a fault can be planted in one part of a number
// while the rest stays right. The direct tests then pin the check characters and birthdays for
// inputs that are short, not numeric or dated after the given day.
class AntiAddictionTest : public ServicesFixture {
 protected:
  // An empty packageName or key stands for the configured one, so a test can forge either of them
  // alone.
  HttpResult Check(const std::string& name, const std::string& cardNo, std::string packageName = "",
                   std::string key = "") {
    if (packageName.empty()) packageName = Secret("antiAddictionPackageId");
    if (key.empty()) key = Secret("antiAddictionKey");
    const std::string distinct = "td-distinct-1";
    // The signature is the MD5 of key, package name, name, card number and distinct id joined in
    // this order without separators, and it has to cover the same values the body carries.
    nlohmann::json body = {
        {"packageName", packageName},
        {"name", name},
        {"cardNo", cardNo},
        {"shushuDistinctId", distinct},
        {"sign", Protocol::Md5Hex(key + packageName + name + cardNo + distinct)}};
    return NewClient()->Raw("POST", "/anti/identity/check",
                            {"Content-Type: application/json;charset=utf-8"}, body.dump());
  }
};

// 17 digits with the ISO 7064 MOD 11-2 check character worked out here.
std::string WithCheck(const std::string& first17) {
  // The weighted digit sum modulo 11 picks the character: 11010519491231002 sums to 167, the
  // remainder is 2, and index 2 of the table string is X.
  const int weights[] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
  int sum = 0;
  for (int i = 0; i < 17; ++i) sum += (first17[static_cast<size_t>(i)] - '0') * weights[i];
  return first17 + "10X98765432"[sum % 11];
}

TEST_F(AntiAddictionTest, ValidNumberGivesItsBirthday) {
  HttpResult r = Check("张三", WithCheck("11010519900307123"));
  ASSERT_EQ(r.Code(), 6000) << r.body;
  EXPECT_EQ(r.Records()["valid"], 1);
  EXPECT_EQ(r.Records()["birthday"], "1990-03-07");
  HttpResult lower = Check("李四", "11010519491231002x");
  EXPECT_EQ(lower.Records()["valid"], 1) << "a lower-case x is the same check character";
}

// Each fault gets its own readable message, and the answer says nothing is valid.
TEST_F(AntiAddictionTest, InvalidNumbersAndNamesAreNotValid) {
  std::string good = WithCheck("44030120050615321");
  // The replacement must differ from the right character whatever that is, so a 0 becomes 1 and
  // everything else becomes 0.
  std::string wrongCheck = good.substr(0, 17) + (good[17] == '0' ? '1' : '0');
  // The region and date rows pass through WithCheck, so their check character is right and only
  // the planted fault can account for the message.
  struct Case {
    const char* what;
    std::string name, cardNo;
    const char* msg;
  } cases[] = {
      {"check digit", "王五", wrongCheck, "身份证号码校验位有误"},
      {"region", "王五", WithCheck("99030120050615321"), "身份证号码的地区码有误"},
      {"no such date", "王五", WithCheck("44030119990230321"), "身份证号码中的出生日期有误"},
      {"born in the future", "王五", WithCheck("44030129990101321"), "身份证号码中的出生日期有误"},
      {"too short", "王五", "4403012005061532", "身份证号码应为18位"},
      {"letters", "王五", "44030120050615321A", "身份证号码只能由数字和末位的X组成"},
      {"no number", "王五", "", "请输入身份证号码"},
      {"no name", "", good, "请输入真实姓名"},
      {"one-character name", "王", good, "姓名应为2至20个字"},
  };
  for (const Case& c : cases) {
    HttpResult r = Check(c.name, c.cardNo);
    // A bad number is still an answered request: the code stays 6000, and the verdict is in valid
    // and msg.
    EXPECT_EQ(r.Code(), 6000) << c.what;
    EXPECT_EQ(r.Records()["valid"], 0) << c.what;
    EXPECT_EQ(r.Records()["birthday"], "") << c.what;
    EXPECT_EQ(r.envelope["msg"], c.msg) << c.what;
  }
  EXPECT_EQ(Check("王五", good).Records()["valid"], 1);
}

TEST_F(AntiAddictionTest, UnsignedOrForeignRequestsAreRefused) {
  const std::string number = WithCheck("11010519900307123");
  EXPECT_EQ(Check("张三", number, "", "00000000000000000000000000000000").Code(), 4002);
  // This request is signed over the foreign package name with the configured key, so the name
  // itself is refused, with a code of its own.
  EXPECT_EQ(Check("张三", number, "com.example.other").Code(), 4005);
}

TEST(IdentityCardTest, KnownCheckCharacters) {
  struct Case {
    std::string digits;
    char check;
  };
  // A '\0' means that no check character can be given. Seventeen nines weigh 9 times 100, and 900
  // modulo 11 is 9, which gives '3'.
  const Case cases[] = {
      {"11010519491231002", 'X'},
      {"110105194912310021", 'X'},  // a whole number: its first 17
      {"11010519900307123", '9'},
      {"00000000000000000", '1'},
      {"99999999999999999", '3'},
      {"", '\0'},
      {"1101051949123100", '\0'},   // 16 digits
      {"1101051949123100X", '\0'},  // the check character among the first 17
      {"11010519491231x02", '\0'},
      {std::string("110105194912") + '\0' + "\x80\xff" + "01", '\0'},  // a NUL and high bytes
      {"张三李四王五123", '\0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(services::IdentityCard::CheckCharacter(c.digits), c.check) << c.digits;
  EXPECT_EQ(services::IdentityCard::Birthday("110105194912310021", "2024-01-01"), std::nullopt);
  EXPECT_EQ(services::IdentityCard::Birthday("11010519491231002X", "2024-01-01"), "1949-12-31");
  // The second argument acts as the current day: one day before the birth date, the same valid
  // number yields no birthday.
  EXPECT_EQ(services::IdentityCard::Birthday("11010519491231002X", "1949-12-30"), std::nullopt);
}

}  // namespace
}  // namespace servicestest
