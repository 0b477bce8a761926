// File helpers of the engine: whole-file reads and atomic writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Reads a whole file; nullopt when it is missing or unreadable.
std::optional<std::string> ReadAll(const std::string& path);

// Writes a whole file atomically: a temporary file beside it, flushed to disk, then renamed over
// the old one, so a crash leaves either the old or the new file. Creates missing directories.
// ownerOnly makes the file readable and writable by its owner alone (0600).
// Returns false and sets *error on failure; the old file is then left as it was.
bool WriteAtomic(const std::string& path, std::string_view bytes, bool ownerOnly = false,
                 std::string* error = nullptr);

bool Exists(const std::string& path);

}  // namespace engine::files
