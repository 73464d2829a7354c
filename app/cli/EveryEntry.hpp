// What test and extract share: the entries chosen, going on past those that fail.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

struct TEntryTally {
  int Entries = 0;
  int Failed = 0;
  // Read from its local headers, the archive has no readable directory.
  bool Damaged = false;
};

// One line on standard error for the entry Name that failed: "NAME: reason".
void ReportEntryFailure(const std::u16string& Name, const std::exception& Error);

// Opens the line's archive as TReadingArchive does and runs Work on it with the line's threads,
// the progress line and a filter of the entries that Names and the excludes choose
// (EntrySelection.hpp); each entry that fails gets one line on standard error, "NAME: reason",
// in entry order, and what reading from local headers left out comes last.
TEntryTally ForEveryEntry(const TCommandLine& Line, const std::vector<std::u16string>& Names,
                          const std::function<void(TZipFile& Zip, TExtractOptions& Options)>& Work);

}  // namespace corvane
