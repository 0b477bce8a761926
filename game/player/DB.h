// Owner of the local table store: creates its folder, holds the legacy user record and loads it
// once the remote configuration has arrived. Reached through instance (also inst).
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "engine/Component.h"

class UserData;

class DB : public engine::Component {
 public:
  using DateTime = std::chrono::system_clock::time_point;

  static DB* instance;
  static DB* inst;
  // The date-time form of every table file.
  static const std::string timeFormat;

  DB();
  ~DB() override;

  void Awake() override;

  // Called when the remote configuration has been loaded: loads the legacy user record.
  void initDB();
  // Reads the legacy record (or makes a new one), runs the start-of-day steps and, for a device
  // with an account, starts the sign-in load.
  void initUserData();

  // The history tables these served stay empty in this game: nothing is written or sent.
  void saveUser(bool skm, bool need2web);
  void saveHlist();
  void saveHistory(bool isQuit);
  void saveXlist();
  engine::Routine saveToWeb();

  // Date-times of the table files, local, as "yyyy-MM-dd HH:mm:ss".
  static std::string DateTimeToText(DateTime t);
  // Reads that exact form; false when the text is anything else or names no real date-time.
  static bool TextToDateTime(const std::string& text, DateTime& out);

 private:
  std::unique_ptr<UserData> userData_;
};
