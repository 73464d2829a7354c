// Adds the planned entries to an archive open for writing.
#pragma once

#include <optional>
#include <vector>

#include "app/cli/EntryPlan.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// Files with Compression at Level (none: the method's default), folders as stored entries without
// data, as the engine makes entries of this system's files (LocalFileItem); with Symlinks a link
// is stored as a link. Compressed on Threads threads at once (0: one per core) and written in
// order. Stops at the first failure; the entries added before it stay in the archive.
void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, TZipCompression Compression,
                std::optional<int> Level, int Threads, bool Symlinks);

}  // namespace corvane
