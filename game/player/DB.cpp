#include "game/player/DB.h"

#include <spdlog/spdlog.h>

#include <cstdio>

#include "engine/App.h"
#include "game/player/UserData.h"
#include "game/player/tbl_db.h"
#include "game/server/NetworkManager.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

DB* DB::instance = nullptr;
DB* DB::inst = nullptr;
const std::string DB::timeFormat = "yyyy-MM-dd HH:mm:ss";

DB::DB() = default;
DB::~DB() = default;

void DB::Awake() {
  RegisterInstance(instance);
  RegisterInstance(inst);
  tbl_db::CreateDBForder();
}

void DB::initDB() {
  initUserData();
}

void DB::initUserData() {
  const std::string text = tbl_db::read(UserData::kType);
  if (!text.empty()) {
    auto record = std::make_unique<UserData>();
    std::string error;
    if (record->FromString(text, &error)) {
      userData_ = std::move(record);
    } else {
      // The message names the member or the position, never a value: the record holds the
      // sign-in token and the signing key.
      spdlog::error("initUser Error:{}", error);
      userData_.reset();
    }
  }
  bool fresh = false;
  if (!userData_) {
    userData_ = std::make_unique<UserData>();
    fresh = true;
  }
  RegisterInstance(UserData::inst, userData_.get());
  UserData& user = *userData_;
  if (fresh) {
    user.newUserData();
    user.isnew = true;
  }

  user.logindate = Fun::GetServerDate();
  user.updateData();
  // The audio switches follow musicState and soundState once the music manager reads them.

  // A returning player's account data loads at once, as after a login.
  if (user.cid != 0 && NetworkManager::inst) NetworkManager::inst->StartSignInLoad();
}

void DB::saveUser(bool, bool) {}

void DB::saveHlist() {}

void DB::saveHistory(bool) {}

void DB::saveXlist() {}

engine::Routine DB::saveToWeb() {
  co_return;
}

std::string DB::DateTimeToText(DateTime t) {
  return CFunc::DateTime2Str(t);
}

bool DB::TextToDateTime(const std::string& text, DateTime& out) {
  // yyyy-MM-dd HH:mm:ss, digits exactly where the form has them.
  static constexpr const char* kShape = "dddd-dd-dd dd:dd:dd";
  if (text.size() != 19) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (kShape[i] == 'd' ? !digit : text[i] != kShape[i]) return false;
  }
  auto num = [&](size_t at, size_t len) {
    int v = 0;
    for (size_t i = at; i < at + len; ++i) v = v * 10 + (text[i] - '0');
    return v;
  };
  using namespace std::chrono;
  const year_month_day ymd{year{num(0, 4)}, month{static_cast<unsigned>(num(5, 2))},
                           day{static_cast<unsigned>(num(8, 2))}};
  const int h = num(11, 2), mi = num(14, 2), s = num(17, 2);
  if (!ymd.ok() || ymd.year() < year{1} || h > 23 || mi > 59 || s > 59) return false;
  const int64_t days = (sys_days{ymd} - sys_days{year{1} / January / 1}).count();
  const int64_t seconds = days * 86400 + h * 3600 + mi * 60 + s;
  out = CFunc::FromLocalTicks(seconds * 10'000'000LL);
  return true;
}
