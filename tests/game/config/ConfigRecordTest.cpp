// The configuration record: defaults, the shipped document, lenient reading and bad documents.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "game/config/configJson.h"
#include "support/ConfigFixture.h"

namespace {

using testing_support::ShippedDocument;
using ojson = nlohmann::ordered_json;

// Splits a comma-separated list and converts each part with std::stod. An empty text gives an
// empty list, and a trailing comma adds nothing, but an empty part in the middle, as in "1,,2",
// makes stod throw and fails the test.
std::vector<double> Numbers(const std::string& list) {
  std::vector<double> out;
  std::stringstream in(list);
  std::string part;
  while (std::getline(in, part, ',')) out.push_back(std::stod(part));
  return out;
}

TEST(ConfigRecordTest, ADocumentWithOnlyStateAndPkgGivesEveryDefault) {
  std::string error;
  auto record = configJson::Parse(
      R"({"state":"suc","pkg":{"pkgver":3,"pkgdatas":[{"n":"a","dir":"d","v":"1","file":"a.ui"}]}})",
      &error);
  ASSERT_TRUE(record) << error;
  EXPECT_EQ(record->pkg.pkgver, 3);
  ASSERT_EQ(record->pkg.pkgdatas.size(), 1u);
  EXPECT_EQ(record->pkg.pkgdatas[0], (PkgData{"a", "d", "1", "a.ui"}));

  // The shipped document spells out every default; apart from the members it sets on purpose
  // (packages, channel entry, AB test) a record without them must read the same.
  const ojson shipped = ojson::parse(ShippedDocument());
  const ojson read = record->ToJson();
  // Walks the keys the record writes, so a default changed in the code but not in the shipped
  // document, or the other way round, fails here with the key's name.
  for (const auto& [key, value] : read.items()) {
    if (key == "pkg" || key == "apk_channel" || key == "ABTest") continue;
    // Has to stop the test: operator[] on a const object is undefined for a key that is not there.
    ASSERT_TRUE(shipped.contains(key)) << key << " missing from the shipped document";
    EXPECT_EQ(value, shipped[key]) << key;
  }
  EXPECT_EQ(record->apk_channel, ojson::object());
  EXPECT_TRUE(record->ABTest.empty());
  EXPECT_EQ(record->ver, 1);
  EXPECT_EQ(record->apkautoupdate, 1);
  EXPECT_TRUE(record->shouldCheckClick);
  EXPECT_FLOAT_EQ(record->nSoftbootsec, 10.f);
  EXPECT_EQ(record->freeChannel,
            (std::vector<std::string>{"应用宝", "应用宝渠道包", "抖音", "快手", "Organic"}));
}

TEST(ConfigRecordTest, TheShippedDocumentReadsWholeAndCarriesEveryKeyOfTheRecord) {
  std::string error;
  auto record = configJson::Parse(ShippedDocument(), &error);
  ASSERT_TRUE(record) << error;
  const ojson shipped = ojson::parse(ShippedDocument());
  const ojson read = record->ToJson();
  // Checks one direction only. The shipped document may hold keys the record does not know, since
  // unknown members are ignored when reading.
  for (const auto& [key, value] : read.items()) {
    EXPECT_TRUE(shipped.contains(key)) << key;
  }
  EXPECT_EQ(record->state, "suc");
  EXPECT_GE(record->pkg.pkgdatas.size(), 1u);
  // Must come before the next line, where operator[] on a record that can be changed would insert
  // a null entry "0" instead of reporting it missing.
  ASSERT_TRUE(record->apk_channel.contains("0"));
  EXPECT_TRUE(record->apk_channel["0"].is_object());
  EXPECT_FALSE(record->ABTest.empty());
  EXPECT_TRUE(ABKeysFromName(record->ABTest.begin()->first).has_value());
}

TEST(ConfigRecordTest, KeyBehaviourBoundariesAscendWithTheSeventhBetweenItsNeighbours) {
  configJson record;
  const auto bounds = Numbers(record.keyBehavoirEcpmvalues);
  ASSERT_EQ(bounds.size(), 14u);
  // Strictly ascending, so equal neighbours fail too: they would make a band that no value can
  // fall into.
  for (size_t i = 1; i < bounds.size(); ++i) EXPECT_LT(bounds[i - 1], bounds[i]) << i;
  EXPECT_GT(bounds[6], 9.23);
  EXPECT_LT(bounds[6], 12.31);
  // One band per boundary pair, one count and one event per band.
  EXPECT_EQ(Numbers(record.keyBehavoirNeedTimes).size(), 13u);
  // n boundaries leave n + 1 ranges, counting those below the first and above the last, so there
  // is one code more than there are values.
  EXPECT_EQ(record.attributionCode.size(), record.ecpmComparedValues.size() + 1);
}

TEST(ConfigRecordTest, NumbersAndSwitchesAreReadLeniently) {
  struct Case {
    const char* doc;
    std::function<bool(const configJson&)> holds;
  };
  // Text that holds a number is converted, spaces around it included: " -2 " gives -2. 2.0 passes
  // as a whole number, true counts as 1, and 0 or "False" switches off. Null behaves like an
  // absent member and leaves the default, so ver stays 1. Unknown members are skipped without
  // hiding the known ones after them.
  const Case cases[] = {
      {R"({"ver":"3"})", [](const configJson& c) { return c.ver == 3; }},
      {R"({"ver":" -2 "})", [](const configJson& c) { return c.ver == -2; }},
      {R"({"ver":2.0})", [](const configJson& c) { return c.ver == 2; }},
      {R"({"NetStatus":true})", [](const configJson& c) { return c.NetStatus == 1; }},
      {R"({"ltvXX":"0.75"})", [](const configJson& c) { return c.ltvXX == 0.75f; }},
      {R"({"ecpmYY":2})", [](const configJson& c) { return c.ecpmYY == 2.f; }},
      {R"({"shouldCheckClick":0})", [](const configJson& c) { return !c.shouldCheckClick; }},
      {R"({"shouldCheckUser":"False"})", [](const configJson& c) { return !c.shouldCheckUser; }},
      {R"({"apkver":105})", [](const configJson& c) { return c.apkver == "105"; }},
      {R"({"minEcpmRange":1.5})", [](const configJson& c) { return c.minEcpmRange == "1.5"; }},
      {R"({"ecpmComparedValues":["1.5",2]})",
       [](const configJson& c) {
         return c.ecpmComparedValues == std::vector<double>{1.5, 2};
       }},
      {R"({"freeChannel":["a",3]})",
       [](const configJson& c) {
         return c.freeChannel == std::vector<std::string>{"a", "3"};
       }},
      {R"({"ver":null,"cdnUrl":null})",
       [](const configJson& c) { return c.ver == 1 && c.cdnUrl.empty(); }},
      {R"({"pkg":{"pkgver":"4","pkgdatas":[{"n":7}]}})",
       [](const configJson& c) {
         return c.pkg.pkgver == 4 && c.pkg.pkgdatas.size() == 1 && c.pkg.pkgdatas[0].n == "7";
       }},
      {R"({"unknownKey":{"x":[1,2]},"levelX":9})",
       [](const configJson& c) { return c.levelX == 9; }},
  };
  // None of these documents has "state" or a full "pkg": Parse asks only for an object whose known
  // members can be converted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    std::string error;
    auto record = configJson::Parse(c.doc, &error);
    ASSERT_TRUE(record) << error;
    EXPECT_TRUE(c.holds(*record));
  }
}

TEST(ConfigRecordTest, ADocumentWithoutPackagesReadsAsAnEmptyList) {
  // A null "pkg" counts as absent here, while a "pkg" of text or a list with the wrong contents is
  // an error in the next test.
  for (const char* doc : {R"({"state":"suc"})", R"({"state":"suc","pkg":{"pkgver":2}})",
                          R"({"state":"suc","pkg":null})"}) {
    SCOPED_TRACE(doc);
    auto record = configJson::Parse(doc);
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->pkg.pkgdatas.empty());
  }
}

TEST(ConfigRecordTest, DocumentsOfTheWrongShapeFailNamingTheMember) {
  struct Case {
    const char* doc;
    const char* named;  // part of the message
  };
  // Leniency ends where a value would be lost or invented: 1.5 is not whole, 99999999999 is above
  // the 32-bit limit of 2147483647, and 1e300 is beyond the largest float, about 3.4e38. Valid
  // JSON whose top level is a list or a text is refused as well. A fault deep inside "pkg" is
  // reported under the outer member's name.
  const Case cases[] = {
      {"not json at all", "parse error"},
      {R"({"state":"suc",)", "parse error"},
      {"", "parse error"},
      {R"(["suc"])", "not an object"},
      {R"("suc")", "not an object"},
      {R"({"ver":"abc"})", "ver"},
      {R"({"ver":1.5})", "ver"},
      {R"({"ver":99999999999})", "ver"},
      {R"({"ver":{}})", "ver"},
      {R"({"cdnUrl":{"a":1}})", "cdnUrl"},
      {R"({"apkurl":["x"]})", "apkurl"},
      {R"({"shouldCheckEcpm":"maybe"})", "shouldCheckEcpm"},
      {R"({"ltvXX":"lots"})", "ltvXX"},
      {R"({"ltvXX":1e300})", "ltvXX"},
      {R"({"freeChannel":"a,b"})", "freeChannel"},
      {R"({"freeChannel":["a",{"b":1}]})", "freeChannel"},
      {R"({"ecpmComparedValues":[1,"high"]})", "ecpmComparedValues"},
      {R"({"pkg":"ui"})", "pkg"},
      {R"({"pkg":{"pkgdatas":{"n":"a"}}})", "pkg"},
      {R"({"pkg":{"pkgdatas":["a"]}})", "pkg"},
      {R"({"apk_channel":[{"apkver":"1"}]})", "apk_channel"},
      {R"({"apk_channel":{"0":"1.0.4"}})", "apk_channel"},
      {R"({"ABTest":{"buff":3}})", "ABTest"},
      {R"({"ABTest":[]})", "ABTest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doc);
    std::string error;
    EXPECT_EQ(configJson::Parse(c.doc, &error), nullptr);
    // The message has to name the member, because the null result alone does not say which one was
    // wrong.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

TEST(ConfigRecordTest, TheCachedFormReadsBackToTheSameRecord) {
  auto record = configJson::Parse(ShippedDocument());
  ASSERT_TRUE(record);
  // Quotes need escaping and the other characters are multi-byte, so this value shows whether text
  // survives the round trip.
  record->apkver = "中文 \"quoted\"";
  record->ltvYY = 0.1f;
  record->ecpmComparedValues.push_back(99.125);
  const std::string text = record->ToString();
  // A line break inside a text would be written as an escape, so a raw one could only come from
  // indented output.
  EXPECT_EQ(text.find('\n'), std::string::npos);  // compact
  std::string error;
  auto again = configJson::Parse(text, &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ToJson(), record->ToJson());
  // 0.1 has no exact binary form, so this holds only if enough digits are written to get the same
  // float back.
  EXPECT_EQ(again->ltvYY, 0.1f);
}

}  // namespace
