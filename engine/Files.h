// File helpers of the engine: whole-file reads and atomic writes that never wait for the disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

// Reads a whole file; nullopt when it is missing or unreadable.
std::optional<std::string> ReadAll(const std::string& path);

// Writes a whole file atomically: a temporary file beside it, renamed over the old one, so a
// crash leaves either the old or the new file, and the new one is what every later read sees.
// The call does not wait for the disk: a background thread flushes the new file (and its
// folder) to disk soon after; FlushToDisk waits for that. Creates missing directories.
// ownerOnly makes the file readable and writable by its owner alone (0600).
// Returns false and sets *error on failure; the old file is then left as it was.
bool WriteAtomic(const std::string& path, std::string_view bytes, bool ownerOnly = false,
                 std::string* error = nullptr);

// Waits until every file written so far is on disk (the forced save when the app loses its
// focus or ends). False when one could not be flushed; the reason goes to the error log.
bool FlushToDisk();

bool Exists(const std::string& path);

// Removes, in folder and the folders inside it, the temporary files (name.tmp<pid>) that a write
// of a process no longer running left behind when it was killed between writing and renaming.
// A living process's temporary file (another game on the same folder) is never touched. Run at
// the start; returns how many were removed.
int RemoveStaleTemporaries(const std::string& folder);

}  // namespace engine::files
