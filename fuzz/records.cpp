// Every record the game reads through RecordReader (the server's replies, the player's
// documents, the configuration's package list, WeChat's answer), from any JSON value or the JSON
// text of one: a record that reads is written back and reads again to the same record, from the
// value and from its text.
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "game/account/wxActivityResult.h"
#include "game/config/PkgList.h"
#include "game/server/AccountRecords.h"
#include "game/server/RecordReader.h"
#include "game/server/RedPacketRecords.h"
#include "game/server/UserContentRecords.h"
#include "game/server/UserRecords.h"

namespace {

using fuzz_support::Check;

template <class T>
nlohmann::json Written(const T& record) {
  return nlohmann::json(record);
}

template <class T>
void ReadsBack(const nlohmann::json& written) {
  auto again = RecordReader::Read<T>(written);
  Check(again.has_value(), "a record written back reads again");
  Check(Written(*again) == written, "a record written back reads to the same record");
  auto fromText = RecordReader::Read<T>(nlohmann::json(written.dump()));
  Check(fromText.has_value() && Written(*fromText) == written,
        "a record's JSON text reads to the same record");
}

template <class T>
void RoundTrip(const nlohmann::json& value) {
  if (auto record = RecordReader::Read<T>(value)) ReadsBack<T>(Written(*record));
}

template <class T>
void ListRoundTrip(const nlohmann::json& value) {
  auto list = RecordReader::ReadList<T>(value);
  if (!list) return;
  const nlohmann::json written = *list;
  auto again = RecordReader::ReadList<T>(written);
  Check(again.has_value() && nlohmann::json(*again) == written,
        "a list written back reads to the same list");
}

using Reader = void (*)(const nlohmann::json&);
constexpr Reader kReaders[] = {
    RoundTrip<WXCallBack>,
    RoundTrip<UserInfoRecords>,
    RoundTrip<UserContentInfoRecords>,
    RoundTrip<UserAccountInfo>,
    ListRoundTrip<WithdrawRecords>,
    RoundTrip<Withdrawals>,
    RoundTrip<WithdrawTimes>,
    RoundTrip<GetCaptchaValue>,
    ListRoundTrip<WithdrawPlayList>,
    RoundTrip<AddRedPacketToUser>,
    RoundTrip<AddRedPacketToUserWithVerification>,
    RoundTrip<userInfoContent>,
    RoundTrip<userInfoContent2>,
    RoundTrip<userInfoContent3>,
    RoundTrip<userSaveNetWork>,
    RoundTrip<userTemporayData>,
    RoundTrip<JustUserLevel>,
    RoundTrip<PkgList>,
    RoundTrip<wxActivityResult>,
};
constexpr size_t kReaderCount = sizeof(kReaders) / sizeof(kReaders[0]);

}  // namespace

// The first byte picks the record (and whether it arrives as JSON text); the rest is the JSON.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string text = fuzz_support::Text(data + 1, size - 1);
  const Reader read = kReaders[data[0] % kReaderCount];
  const bool asText = (data[0] / kReaderCount) % 2 == 1;
  if (asText) {
    read(nlohmann::json(text));
    return 0;
  }
  nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
  if (value.is_discarded()) return 0;
  read(value);
  return 0;
}
