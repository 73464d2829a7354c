// How list, test, extract and print read an archive from standard input, "-": in one pass, entry
// after entry from the local headers, the central directory, where it comes, checked against them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/cli/CommandLine.hpp"
#include "app/cli/EveryEntry.hpp"
#include "archive/ForwardReader.hpp"

namespace corvane {

// Runs Work on each entry that Names and the excludes choose (EntrySelection.hpp), in the
// stream's order, with the line's password; the others are skipped. An entry that fails gets one
// line on standard error, "NAME: reason", and the others go on. At the end, one line for where the
// local headers stopped making sense, or for a missing directory, and a warning for each
// difference of the directory from the local headers: each makes the archive damaged. Names that
// chose nothing are reported last, as for a file.
TEntryTally ForEveryStreamedEntry(const TCommandLine& Line, const std::vector<std::u16string>& Names,
                                  const std::function<void(TZipForwardReader& Reader)>& Work);

}  // namespace corvane
