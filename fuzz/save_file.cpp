// The device's save file (the legacy user record, scrambled): any file content is unscrambled and
// read as the record. Checks: the scrambler undoes itself on any valid UTF-8 text, with the
// shipped key and any other; a record that reads is written back, stored through the save
// file, read from it and gives the same record.
#include "FuzzSupport.h"
#include "game/player/UserData.h"
#include "game/player/tbl_db.h"
#include "game/util/CChangeStr.h"
#include "game/util/CFunc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using fuzz_support::Check;
  static auto app = fuzz_support::FreshApp();
  const std::string input = fuzz_support::Text(data, size);

  const std::string valid = CFunc::ToValidUtf8(input);
  const int key = CChangeStr::Key();
  Check(CChangeStr::jje(CChangeStr::jja(valid, key), key) == valid,
        "the scrambler undoes itself with the shipped key");
  const int otherKey = size > 0 ? static_cast<int8_t>(data[0]) : 0;
  Check(CChangeStr::jje(CChangeStr::jja(valid, otherKey), otherKey) == valid,
        "the scrambler undoes itself with any key");

  // The file as the store reads it.
  UserData record;
  std::string error;
  if (!record.FromString(CChangeStr::jje(input, key), &error)) {
    Check(!error.empty(), "a refused record says why");
    return 0;
  }
  const std::string written = record.ToString();
  Check(tbl_db::save(written, "fuzz"), "the record is stored");
  const std::string stored = tbl_db::read("fuzz");
  Check(stored == written, "the save file gives back what was stored");
  UserData again;
  Check(again.FromString(stored, &error), "a stored record reads again");
  Check(again.ToString() == written, "a stored record reads to the same record");
  return 0;
}
