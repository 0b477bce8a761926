/*
 * Looks at the data folder and the services' database before either is opened for use, so that a
 * start that would fail ends in one clear line instead. Both checks return an empty optional when
 * nothing stands in the way and otherwise the finished message for stderr. The runner calls
 * WritableFolder for the data folder and again for its services subfolder, then ServicesDatabase,
 * and gives up the start at the first message.
 */
#include "desktop/DataFolderCheck.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace desktop {

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // and its terminating zero: 16 bytes
constexpr size_t kSqliteHeaderSize = 100;            // a database's first page starts with it

std::string Cause(int error) {
  return std::strerror(error);
}

}  // namespace

std::optional<std::string> DataFolderCheck::WritableFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // A folder that cannot be looked up also counts as missing here; creating it then fails and sets
  // ec anew, which gives the message its cause.
  if (!fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec)
      return fmt::format(
          "rollpaint: cannot make the data folder {} ({}): give --data-dir a folder you can write",
          dir, ec.message());
    return std::nullopt;
  }
  if (!fs::is_directory(dir, ec))
    return fmt::format(
        "rollpaint: the data folder {} is not a folder: give --data-dir a folder you can write",
        dir);
  // Making a file in a folder needs both bits: write to add the entry and execute to reach it.
  if (::access(dir.c_str(), W_OK | X_OK) != 0)
    return fmt::format(
        "rollpaint: the data folder {} cannot be written ({}): make it writable (chmod u+rwx) or "
        "give --data-dir another folder",
        dir, Cause(errno));
  return std::nullopt;
}

std::optional<std::string> DataFolderCheck::ServicesDatabase(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;  // the services make a new one
  const std::string keep =
      "it was left as it is; move it away to start the stand-in services with a new, empty "
      "database (the players in it are then gone), or give --data-dir another folder";
  if (!fs::is_regular_file(path, ec))
    return fmt::format("rollpaint: the stand-in services' database {} is not a file: {}", path,
                       keep);
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return fmt::format(
        "rollpaint: the stand-in services' database {} cannot be read ({}): make it readable and "
        "writable (chmod u+rw) or give --data-dir another folder",
        path, Cause(errno));
  if (::access(path.c_str(), W_OK) != 0)
    return fmt::format(
        "rollpaint: the stand-in services' database {} cannot be written ({}): make it writable "
        "(chmod u+rw) or give --data-dir another folder",
        path, Cause(errno));
  // The size is tested before the header, since a file of zero bytes would otherwise be reported
  // as damaged.
  const auto size = fs::file_size(path, ec);
  if (ec || size == 0) return std::nullopt;  // an empty file is a new database to SQLite
  // Zero-filled so that the compare reads defined bytes after a short read. A 40-byte file with
  // the right first 16 bytes gives sqlite true and complete false, hence "it ends inside its
  // header".
  char header[kSqliteHeaderSize] = {};
  in.read(header, sizeof header);
  const bool complete = static_cast<size_t>(in.gcount()) == sizeof header;
  const bool sqlite = std::memcmp(header, kSqliteHeader, sizeof kSqliteHeader) == 0;
  if (!sqlite || !complete)
    return fmt::format("rollpaint: the stand-in services' database {} is damaged ({}): {}", path,
                       sqlite ? "it ends inside its header" : "it is not an SQLite database", keep);
  return std::nullopt;
}

}  // namespace desktop
