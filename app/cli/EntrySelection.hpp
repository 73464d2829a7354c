// Which entries the names after the archive choose, for list, test, extract, delete and print.
#pragma once

#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// An entry is chosen by a name that equals its own, by a folder's name, with or without its
// "/", for everything below it, or by a pattern (NamePattern.hpp) that matches its whole name or
// that of a folder above it; a pattern without a "/" matches its last step too, in any folder.
// No names choose every entry. Excludes take out what they choose the same way.
struct TSelection {
  std::vector<bool> Chosen;  // by entry index
  std::vector<std::u16string> Unmatched;  // the names that choose no entry
};

TSelection SelectEntries(const std::vector<TZipHeader>& Entries, const std::vector<std::u16string>& Names,
                         const std::vector<std::u16string>& Excludes);

// Names that chose no entry: nothing where there are none, a warning on standard error, or, where
// none of Names chose anything, an error naming them.
void ReportUnmatched(const std::vector<std::u16string>& Unmatched, const std::vector<std::u16string>& Names);

// The selection of Names and the line's excludes. A name that chooses nothing is a warning on
// standard error, or, when no name chooses anything, an error naming them: the command does
// nothing then.
std::vector<bool> ChooseEntries(const TZipFile& Zip, const std::vector<std::u16string>& Names,
                                const TCommandLine& Line);

}  // namespace corvane
