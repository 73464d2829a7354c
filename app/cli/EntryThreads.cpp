/*
 * Spreads the work on an archive's entries over worker threads. ForEachEntryAtOnce starts them,
 * and they draw runs of indexes from one shared counter while the calling thread redraws the
 * progress line from the shared byte count. The first exception caught on a worker is kept and
 * thrown again once all have been joined.
 */
#include "app/cli/EntryThreads.hpp"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/Processors.hpp"

namespace corvane {

namespace {

// Threads take the entries in runs of this many, so that a thread costs little per entry.
constexpr size_t EntriesPerRun = 64;

}  // namespace

int ThreadsFor(size_t Count, int Asked) {
  // Rounds up: 65 entries make 2 runs, and so at most 2 threads. No entries still count as one
  // run, so the result is at least 1.
  const size_t Runs = std::max<size_t>((Count + EntriesPerRun - 1) / EntriesPerRun, 1);
  const auto Wanted = static_cast<size_t>(Asked > 0 ? Asked : ProcessorCount());
  return static_cast<int>(std::min(Wanted, Runs));
}

void ForEachEntryAtOnce(const std::u16string& Archive, const TZipFile& Main, const std::vector<TZipHeader>& Entries,
                        int Threads, TProgressLine& Progress, const TEntryWork& Work) {
  const size_t Count = Entries.size();
  std::atomic<size_t> Next{0};
  std::atomic<int64_t> Done{0};
  std::atomic<int> Running{Threads};
  std::mutex FailureLock;
  std::exception_ptr Failure;
  const auto Run = [&] {
    try {
      TFileStream Stream(Archive, SharedRead);
      TZipFile Zip;
      Zip.OpenBeside(Stream, Main);
      // fetch_add hands each run to one thread only; a thread stops when its start lies at or past
      // Count.
      for (size_t First; (First = Next.fetch_add(EntriesPerRun)) < Count;) {
        for (size_t Index = First; Index < std::min(First + EntriesPerRun, Count); ++Index) Work(Zip, Index, Done);
      }
    } catch (...) {
      const std::lock_guard Guard(FailureLock);
      if (!Failure) Failure = std::current_exception();
      // Keeps the other threads from taking new runs; the ones already begun are finished.
      Next = Count;
    }
    // Stands after the catch so that a failed thread is counted down too; the progress loop waits
    // for zero.
    --Running;
  };
  {
    // The jthreads join at the end of this block, so Failure can be read below without the lock.
    std::vector<std::jthread> Workers;
    for (int I = 0; I < Threads; ++I) Workers.emplace_back(Run);
    int64_t Total = 0;
    for (const TZipHeader& Entry : Entries) Total += Entry.UncompressedSize;
    while (Progress.Shown() && Running > 0 && Count > 0) {
      std::this_thread::sleep_for(TProgressLine::RedrawEvery);
      // Next runs past Count at the end, hence the limit to the last entry.
      Progress.Update({Entries[std::min(Next.load(), Count - 1)].FileName.Text(), Done.load(), Total});
    }
  }
  if (Failure) std::rethrow_exception(Failure);
}

}  // namespace corvane
