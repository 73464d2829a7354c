// Work on the entries of one archive on several threads at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/cli/ProgressLine.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

// Readers of the archive hold it together, each through a stream of its own, and keep writers out.
inline constexpr TFileMode SharedRead = fmOpenRead | fmShareDenyWrite;

// How many threads to give Count entries: Asked (0: one per core), no more than there are runs of
// entries for them to take.
int ThreadsFor(size_t Count, int Asked);

// Work on one entry, told its index; it adds the bytes of entry data it is done with to Done, and
// must not throw.
using TEntryWork = std::function<void(TZipFile& Zip, size_t Index, std::atomic<int64_t>& Done)>;

// Runs Work for every entry on Threads threads, each with an archive object of its own opened
// beside Main on the file Archive, taking the entries in runs; meanwhile the calling thread keeps
// Progress drawn. What opening the archive raises on a thread is raised here once all have ended.
void ForEachEntryAtOnce(const std::u16string& Archive, const TZipFile& Main, const std::vector<TZipHeader>& Entries,
                        int Threads, TProgressLine& Progress, const TEntryWork& Work);

}  // namespace corvane
