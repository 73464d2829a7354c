// Adds the planned entries to an archive open for writing.
#pragma once

#include <vector>

#include "app/cli/CommandLine.hpp"
#include "archive/EntryPlan.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// Files with the line's method at its level (none: the method's default), folders as stored
// entries without data, as the engine makes entries of this system's files (LocalFileItem); with
// --symlinks a link is stored as a link. An entry of a name the archive holds replaces it.
// Compressed on the line's threads at once and written in order. Stops at the first failure;
// the entries added before it stay in the archive object.
void AddEntries(TZipFile& Zip, const std::vector<TPlannedEntry>& Entries, const TCommandLine& Line);

// For --update, the entries whose name the archive does not hold, or whose file is newer than
// the entry; for --freshen, only the latter. Folders the archive holds are left out.
std::vector<TPlannedEntry> NewerOnly(const TZipFile& Zip, const std::vector<TPlannedEntry>& Entries,
                                     const TCommandLine& Line);

}  // namespace corvane
