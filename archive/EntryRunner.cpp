#include "archive/EntryRunner.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "archive/ProgressTally.hpp"
#include "platform/Processors.hpp"
#include "platform/WorkerPool.hpp"

namespace corvane {

namespace {

// Threads take the entries in runs of this many, so that a thread costs little per entry.
constexpr size_t EntriesPerRun = 64;
// How often the calling thread reports progress while the threads work.
constexpr auto ReportEvery = std::chrono::milliseconds(50);

enum TEntryState : uint8_t { esPending, esDone, esFailed, esLeftOut };

// What the threads and the calling thread share. Each entry's state is set once, under the lock,
// and its failure before it.
class TRun {
public:
  TRun(TZipFile& Main, TStream& Archive, const std::vector<TZipHeader>& Entries, const std::vector<int>& Chosen,
       TProgressTally* Progress, const TExtractOptions& Options, const TEntryWork& Work)
      : FMain(Main), FArchive(Archive), FEntries(Entries), FChosen(Chosen), FProgress(Progress), FOptions(Options),
        FWork(Work), FStates(Chosen.size(), esPending), FFailures(Chosen.size()), FFirstFailure(Chosen.size()) {}

  // On a thread of the pool: the run of entries from First.
  void RunFrom(size_t First) {
    const size_t End = std::min(First + EntriesPerRun, FChosen.size());
    std::unique_ptr<TStream> Reader;
    TZipFile Zip;
    try {
      Reader = FArchive.OpenReader();
      Zip.OpenBeside(*Reader, FMain);
      if (FProgress) Zip.SetOnProgress([this](const TZipProgress& Report) { return Count(Report); });
    } catch (...) {
      for (size_t At = First; At < End; ++At) Settle(At, esFailed, std::current_exception());
      return;
    }
    for (size_t At = First; At < End; ++At) RunEntry(Zip, At);
  }

  // On the calling thread, until every entry is settled: reports, and raises what the run
  // raises. Stop() ends it early.
  void Watch() {
    size_t Reported = 0;
    std::unique_lock Lock(FLock);
    while (Reported < FChosen.size()) {
      FSettled.wait_for(Lock, ReportEvery, [&] { return FStates[Reported] != esPending; });
      for (; Reported < FChosen.size() && FStates[Reported] != esPending; ++Reported) {
        if (FStates[Reported] != esFailed || !FOptions.OnFailure) continue;
        const std::exception_ptr Failure = FFailures[Reported];
        Lock.unlock();
        Report(FChosen[Reported], Failure);
        Lock.lock();
      }
      if (FProgress) {
        const int At = FChosen[std::min(Reported, FChosen.size() - 1)];
        const std::u16string Name = FEntries[static_cast<size_t>(At)].FileName.Text();
        Lock.unlock();
        FProgress->Update(Name, FDone.load());
        Lock.lock();
      }
    }
    if (!FOptions.OnFailure && FFirstFailure < FChosen.size()) std::rethrow_exception(FFailures[FFirstFailure]);
  }

  // No entry is begun any more, and those under way stop at their next report.
  void Stop() { FStopping = true; }

private:
  void RunEntry(TZipFile& Zip, size_t At) {
    if (FStopping || (!FOptions.OnFailure && At > FFirstFailure.load())) {
      Settle(At, esLeftOut, nullptr);
      return;
    }
    FEntryCounted = 0;
    try {
      FWork(Zip, FChosen[At]);
      Settle(At, esDone, nullptr);
    } catch (const EZipAborted&) {
      Settle(At, esLeftOut, nullptr);
    } catch (...) {
      Settle(At, esFailed, std::current_exception());
    }
    // What the entry's reports did not count, so that the whole is counted once it is done.
    FDone += static_cast<int64_t>(FEntries[static_cast<size_t>(FChosen[At])].UncompressedSize) - FEntryCounted;
  }

  // Each thread's archive object reports one entry at a time, from nothing.
  TZipProgressAction Count(const TZipProgress& Report) {
    if (Report.Done > FEntryCounted) {
      FDone += Report.Done - FEntryCounted;
      FEntryCounted = Report.Done;
    }
    return FStopping ? paAbort : paContinue;
  }

  void Settle(size_t At, TEntryState State, std::exception_ptr Failure) {
    {
      const std::lock_guard Guard(FLock);
      FFailures[At] = std::move(Failure);
      FStates[At] = State;
      if (State == esFailed && At < FFirstFailure) FFirstFailure = At;
    }
    FSettled.notify_one();
  }

  void Report(int Index, const std::exception_ptr& Failure) const {
    try {
      std::rethrow_exception(Failure);
    } catch (const std::exception& Error) {
      FOptions.OnFailure(Index, Error);
    }
  }

  TZipFile& FMain;
  TStream& FArchive;
  const std::vector<TZipHeader>& FEntries;
  const std::vector<int>& FChosen;
  TProgressTally* FProgress;
  const TExtractOptions& FOptions;
  const TEntryWork& FWork;
  std::mutex FLock;
  std::condition_variable FSettled;
  std::vector<TEntryState> FStates;
  std::vector<std::exception_ptr> FFailures;
  std::atomic<size_t> FFirstFailure;
  std::atomic<bool> FStopping{false};
  std::atomic<int64_t> FDone{0};
  static thread_local int64_t FEntryCounted;
};

thread_local int64_t TRun::FEntryCounted = 0;

}  // namespace

int ThreadsFor(size_t Count, int Asked) {
  const size_t Runs = std::max<size_t>((Count + EntriesPerRun - 1) / EntriesPerRun, 1);
  const auto Wanted = static_cast<size_t>(Asked > 0 ? Asked : ProcessorCount());
  return static_cast<int>(std::min(Wanted, Runs));
}

void RunEntriesAtOnce(TZipFile& Main, TStream& Archive, const std::vector<TZipHeader>& Entries,
                      const std::vector<int>& Chosen, int Threads, TProgressTally* Progress,
                      const TExtractOptions& Options, const TEntryWork& Work) {
  TRun Run(Main, Archive, Entries, Chosen, Progress, Options, Work);
  TWorkerPool Pool(Threads);
  // Destroyed before the pool, which then waits for the entries under way: they stop at once.
  struct TStopOnExit {
    TRun& Run;
    ~TStopOnExit() { Run.Stop(); }
  } const StopOnExit{Run};
  for (size_t First = 0, Rank = 0; First < Chosen.size(); First += EntriesPerRun, ++Rank) {
    Pool.Submit([&Run, First] { Run.RunFrom(First); }, Rank);
  }
  Run.Watch();
}

}  // namespace corvane
