// Work on many entries of one archive at once. Internal to the engine.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "archive/ZipFile.hpp"

namespace corvane {

class TProgressTally;

using TEntryWork = std::function<void(TZipFile& Reader, int Index)>;

// How many threads to give Count entries: Asked (0: one per core), no more than there are runs of
// entries for them to take.
int ThreadsFor(size_t Count, int Asked);

// Runs Work for each of Chosen (indexes of Main's entries, in order) on Threads threads of a
// pool. A thread takes the entries in runs, each run through an archive object of its own opened
// beside Main on a reader of Archive (its OpenReader). Meanwhile the calling thread reports
// Progress (null: none) and the failures, in entry order, as TExtractOptions describes.
void RunEntriesAtOnce(TZipFile& Main, TStream& Archive, const std::vector<TZipHeader>& Entries,
                      const std::vector<int>& Chosen, int Threads, TProgressTally* Progress,
                      const TExtractOptions& Options, const TEntryWork& Work);

}  // namespace corvane
