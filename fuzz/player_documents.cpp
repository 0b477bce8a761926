// The player's three documents as the server stores them (document 1: the player record,
// document 2: today's values with the new-day rule, document 3: the level), applied by the
// player record at sign-in. A document that applies is sent as the record writes it; that text
// applies to a fresh record, and once the one-time rules of a first reading have run (the
// day's rule, an account for a device without one) it is written back unchanged.
#include "FuzzSupport.h"
#include "PlayerWorld.h"

namespace {

using fuzz_support::Check;

struct Document {
  bool (UserDataStorage::*apply)(const std::string&);
  std::string (UserDataStorage::*text)() const;
};
constexpr Document kDocuments[] = {
    {&UserDataStorage::ApplyUserSave, &UserDataStorage::UserContentsText},
    {&UserDataStorage::ApplyTemporary, &UserDataStorage::TemporaryText},
    {&UserDataStorage::ApplyUserLevel, &UserDataStorage::UserLevelText},
};

// The document applied to a fresh record of a fresh world; its text as the record writes it
// then, or nullopt when it did not apply.
std::optional<std::string> Applied(const Document& doc, const std::string& text) {
  fuzz_support::PlayerWorld world;
  UserDataStorage& record = *world.record;
  if (!(record.*doc.apply)(text)) return std::nullopt;
  return (record.*doc.text)();
}

}  // namespace

// The first byte picks the document; the rest is its text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const Document& doc = kDocuments[data[0] % 3];
  auto first = Applied(doc, fuzz_support::Text(data + 1, size - 1));
  if (!first) return 0;
  auto second = Applied(doc, *first);
  Check(second.has_value(), "a document as written applies again");
  auto third = Applied(doc, *second);
  Check(third.has_value() && *third == *second, "a document as written reads to itself");
  return 0;
}
