// What test and extract share: every entry of the archive, going on past those that fail.
#pragma once

#include <functional>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

struct TEntryTally {
  int Entries = 0;
  int Failed = 0;
  // Read from its local headers, the archive has no readable directory.
  bool Damaged = false;
};

// Opens the line's archive as TReadingArchive does and runs Work on it with the line's
// threads and the progress line; each entry that fails gets one line on standard error, "NAME:
// reason", in entry order, and what reading from local headers left out comes last.
TEntryTally ForEveryEntry(const TCommandLine& Line,
                          const std::function<void(TZipFile& Zip, const TExtractOptions& Options)>& Work);

}  // namespace corvane
