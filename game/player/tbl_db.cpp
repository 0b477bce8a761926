/*
 * Reads and writes a table's file in the local store, one file per table type. read and save both
 * get their path from FilePath, and the text is scrambled on the way out and unscrambled on the
 * way in with the same key. Failures are logged and come back as "" or false, not as exceptions.
 */
#include "game/player/tbl_db.h"

#include <filesystem>

#include "engine/App.h"
#include "engine/Files.h"
#include "game/util/CChangeStr.h"
#include "game/util/CFunc.h"
#include "game/util/Fun.h"

const std::string tbl_db::PlayerPrefskey = "db_";
const std::string tbl_db::dbSaveForder = "gamedb";
std::string tbl_db::dbSavePath;

namespace {

// The folder of the current App's store, without the "file://" prefix.
std::string StoreFolder() {
  std::string base = CFunc::GetLocalPath();
  // rfind with position 0 matches only at the very start, so a path without the prefix stays
  // whole.
  if (base.rfind(CFunc::filelink, 0) == 0) base = base.substr(CFunc::filelink.size());
  return base + "/" + tbl_db::dbSaveForder;
}

}  // namespace

void tbl_db::CreateDBForder() {
  dbSavePath = StoreFolder();
  std::error_code ec;
  // The error_code overload keeps a failure from throwing.
  std::filesystem::create_directories(dbSavePath, ec);
}

std::string tbl_db::FilePath(const std::string& type) {
  // Always the folder of the App in use, so a store of an earlier run is never written.
  return StoreFolder() + "/" + PlayerPrefskey + type + ".dat";
}

std::string tbl_db::read(const std::string& type) {
  const std::string path = FilePath(type);
  if (!CFunc::FileExists(path)) {
    Fun::Log("存档文件失败" + path);
    return "";
  }
  std::string text = CFunc::StreamReader(path);
  if (text.empty()) {
    Fun::Log("存档文件失败" + path);
    return "";
  }
  // Must undo exactly what save does, with the same key, or existing files become unreadable.
  if (needjiami) text = CChangeStr::jje(text, CChangeStr::Key());
  return text;
}

bool tbl_db::save(const std::string& data, const std::string& type) {
  const std::string path = FilePath(type);
  const std::string text = needjiami ? CChangeStr::jja(data, CChangeStr::Key()) : data;
  std::string error;
  if (!engine::files::WriteAtomic(path, text, /*ownerOnly=*/true, &error)) {
    Fun::Log("存档文件保存失败=========" + path);
    return false;
  }
  return true;
}

std::string tbl_db::ToString() const {
  // Invalid UTF-8 in a string is replaced instead of making dump throw, so one bad value cannot
  // stop the record from being written out.
  return ToJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
