// What test and extract share: every entry of the archive, going on past those that fail.
#pragma once

#include <functional>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

struct TEntryTally {
  int Entries = 0;
  int Failed = 0;
};

// Opens the line's archive for reading beside other readers and runs Work on it with the line's
// threads and the progress line; each entry that fails gets one line on standard error, "NAME:
// reason", in entry order.
TEntryTally ForEveryEntry(const TCommandLine& Line,
                          const std::function<void(TZipFile& Zip, const TExtractOptions& Options)>& Work);

}  // namespace corvane
