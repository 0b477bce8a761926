// Base of a table of the local store: a record kept as one scrambled JSON file "db_<type>.dat"
// in the folder "gamedb" of the persistent data folder, and the mark that it has changed.
#pragma once

#include <concepts>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>

class tbl_db {
 public:
  // A stored property of a table: reads like its value, and every assignment marks the table
  // for saving, as the property setters of the store do.
  template <class T>
  class Stored {
   public:
    Stored(tbl_db* owner, T initial) : owner_(owner), value_(std::move(initial)) {}
    Stored(const Stored&) = delete;
    Stored& operator=(const Stored&) = delete;

    template <class U>
    requires std::assignable_from<T&, U&&> Stored& operator=(U&& value) {
      value_ = std::forward<U>(value);
      owner_->needsave = true;
      return *this;
    }
    Stored& operator+=(const T& d) requires std::is_arithmetic_v<T> {
      value_ += d;
      owner_->needsave = true;
      return *this;
    }

    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    const T* operator->() const { return &value_; }
    // The value to change in place (lists and maps); the table is marked.
    T& Edit() {
      owner_->needsave = true;
      return value_;
    }
    // Sets the value as read from the file, without marking the table.
    void Load(T value) { value_ = std::move(value); }

    friend bool operator==(const Stored& a, const T& b) requires(!std::is_arithmetic_v<T>) {
      return a.value_ == b;
    }

   private:
    tbl_db* owner_;
    T value_;
  };

  tbl_db() = default;
  virtual ~tbl_db() = default;
  tbl_db(const tbl_db&) = delete;
  tbl_db& operator=(const tbl_db&) = delete;

  // The record has changed since it was last written. Not written to the file.
  bool needsave = false;
  // Property name -> last value, kept by some setters; not written, and nothing reads it.
  std::map<std::string, nlohmann::json> SAVEDIC;

  // File name prefix, folder name, and the folder's full path (set by CreateDBForder).
  static const std::string PlayerPrefskey;
  static const std::string dbSaveForder;
  static std::string dbSavePath;
  // The table files are scrambled.
  static constexpr bool needjiami = true;

  // Sets dbSavePath to the persistent data folder + "/gamedb" and creates the folder (failures
  // are ignored: the next save tries again).
  static void CreateDBForder();
  // Full path of the file of a table type: <folder>/db_<type>.dat.
  static std::string FilePath(const std::string& type);
  // The unscrambled text of the table's file; "" when it is missing or unreadable.
  static std::string read(const std::string& type);
  // Scrambles data and writes it as the table's file, atomically and readable by the owner
  // alone (the legacy record holds the sign-in token and the signing key). On failure the old
  // file stays and false comes back.
  static bool save(const std::string& data, const std::string& type);

  // The record as compact JSON text.
  std::string ToString() const;
  // The record's members in their order, date-times as "yyyy-MM-dd HH:mm:ss".
  virtual nlohmann::ordered_json ToJson() const = 0;
};
