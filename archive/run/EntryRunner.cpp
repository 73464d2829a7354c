#include "archive/run/EntryRunner.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "archive/run/ProgressTally.hpp"
#include "platform/Processors.hpp"
#include "platform/WorkerPool.hpp"

namespace corvane {

namespace {

// Threads take the entries in runs of this many, so that a thread costs little per entry.
constexpr size_t EntriesPerRun = 64;
// How often the calling thread reports progress while the threads work.
constexpr auto ReportEvery = std::chrono::milliseconds(50);

enum TEntryState : uint8_t { esPending, esDone, esFailed, esLeftOut };

// What the threads and the calling thread share.
class TRun {
public:
  TRun(TZipFile& Main, TStream& Archive, const std::vector<TZipHeader>& Entries, const std::vector<int>& Chosen,
       int Threads, TProgressTally* Progress, const TExtractOptions& Options, const TEntryWork& Work)
      : FMain(Main),
        FArchive(Archive),
        FEntries(Entries),
        FChosen(Chosen),
        FProgress(Progress),
        FOptions(Options),
        FWork(Work),
        FStates(Chosen.size()),
        FFailures(Chosen.size()),
        FFirstFailure(Chosen.size()),
        FRuns((Chosen.size() + EntriesPerRun - 1) / EntriesPerRun),
        FParts(std::min<size_t>(static_cast<size_t>(std::max(Threads, 1)), FRuns)),
        FRunsPerPart(FParts > 0 ? (FRuns + FParts - 1) / FParts : 0),
        FPartsTaken(FParts) {}

  // On each thread of the pool, the Thread-th: runs of entries, taken in order, until none is
  // left. What they settle and count is told once a run, not once an entry: a million entries
  // each touching counters that every thread shares made the threads wait for one another.
  void TakeRuns(size_t Thread) {
    std::unique_ptr<TStream> Reader;
    TZipFile Zip;
    std::exception_ptr Unopened;
    try {
      Reader = FArchive.OpenReader();
      Zip.OpenBeside(*Reader, FMain);
      if (FProgress) Zip.SetOnProgress([this](const TZipProgress& Report) { return Count(Report); });
    } catch (...) {
      Unopened = std::current_exception();
    }
    size_t Part = FParts > 0 ? Thread % FParts : 0;
    for (size_t First; (First = NextRun(Part)) < FChosen.size();) {
      const size_t End = std::min(First + EntriesPerRun, FChosen.size());
      int64_t Done = 0;
      for (size_t At = First; At < End; ++At) {
        if (Unopened) {
          Settle(At, esFailed, Unopened);
        } else {
          Done += RunEntry(Zip, At);
        }
      }
      FDone += Done;
      if (const size_t Settled = FSettledCount += End - First; Settled == FChosen.size()) {
        const std::lock_guard Guard(FLock);
        FAllSettled.notify_one();
      }
    }
  }

  // On the calling thread, until every entry is settled: reports, and raises what the run
  // raises. Stop() ends it early.
  void Watch() {
    size_t Reported = 0;
    while (Reported < FChosen.size()) {
      {
        std::unique_lock Lock(FLock);
        FAllSettled.wait_for(Lock, ReportEvery, [&] { return FSettledCount == FChosen.size(); });
      }
      for (; Reported < FChosen.size() && FStates[Reported] != esPending; ++Reported) {
        if (FStates[Reported] == esFailed && FOptions.OnFailure) Report(FChosen[Reported], FFailures[Reported]);
      }
      if (FProgress) {
        const int At = FChosen[std::min(Reported, FChosen.size() - 1)];
        FProgress->Update(FEntries[static_cast<size_t>(At)].FileName.Text(), FDone.load());
      }
    }
    if (!FOptions.OnFailure && FFirstFailure < FChosen.size()) std::rethrow_exception(FFailures[FFirstFailure]);
  }

  // No entry is begun any more, and those under way stop at their next report.
  void Stop() { FStopping = true; }

private:
  // Where a failure stops the run, the runs go in entry order. Where every entry is done anyway,
  // each thread works through a part of the list of its own, Part, and then helps with the next
  // parts: entries next to each other mostly share a folder, and threads creating files in one
  // folder wait for each other (15 threads in one folder: no faster than one); and a thread's
  // runs follow each other in the archive, read through its cache's block.
  size_t NextRun(size_t& Part) {
    if (!FOptions.OnFailure || FParts <= 1) return FNextRun.fetch_add(1) * EntriesPerRun;
    for (size_t Tried = 0; Tried < FParts; ++Tried, Part = (Part + 1) % FParts) {
      const size_t InPart = FPartsTaken[Part].Taken.fetch_add(1);
      const size_t Run = Part * FRunsPerPart + InPart;
      if (InPart < FRunsPerPart && Run < FRuns) return Run * EntriesPerRun;
    }
    return FChosen.size();
  }

  // Returns the bytes of the entry that its reports did not count, so that the whole is counted
  // once it is done.
  int64_t RunEntry(TZipFile& Zip, size_t At) {
    if (FStopping || (!FOptions.OnFailure && At > FFirstFailure.load())) {
      Settle(At, esLeftOut, nullptr);
      return 0;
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
    return static_cast<int64_t>(FEntries[static_cast<size_t>(FChosen[At])].UncompressedSize) - FEntryCounted;
  }

  // Each thread's archive object reports one entry at a time, from nothing.
  TZipProgressAction Count(const TZipProgress& Report) {
    if (Report.Done > FEntryCounted) {
      FDone += Report.Done - FEntryCounted;
      FEntryCounted = Report.Done;
    }
    return FStopping ? paAbort : paContinue;
  }

  // Each entry's failure is set before its state, and read only after it.
  void Settle(size_t At, TEntryState State, std::exception_ptr Failure) {
    FFailures[At] = std::move(Failure);
    if (State == esFailed) {
      for (size_t Seen = FFirstFailure; At < Seen && !FFirstFailure.compare_exchange_weak(Seen, At);) {
      }
    }
    FStates[At] = State;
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
  // The calling thread wakes when every entry is settled, and otherwise now and then.
  std::mutex FLock;
  std::condition_variable FAllSettled;
  std::vector<std::atomic<TEntryState>> FStates;
  std::vector<std::exception_ptr> FFailures;
  std::atomic<size_t> FSettledCount{0};
  std::atomic<size_t> FNextRun{0};  // runs taken in entry order
  std::atomic<size_t> FFirstFailure;
  const size_t FRuns;
  const size_t FParts;  // of the list, one for each thread
  const size_t FRunsPerPart;
  // Runs taken from each part, on lines of their own.
  struct alignas(64) TPartTaken {
    std::atomic<size_t> Taken{0};
  };
  std::vector<TPartTaken> FPartsTaken;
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
  TRun Run(Main, Archive, Entries, Chosen, Threads, Progress, Options, Work);
  TWorkerPool Pool(Threads);
  // Destroyed before the pool, which then waits for the entries under way: they stop at once.
  struct TStopOnExit {
    TRun& Run;
    ~TStopOnExit() { Run.Stop(); }
  } const StopOnExit{Run};
  for (int Thread = 0; Thread < Threads; ++Thread) {
    Pool.Submit([&Run, Thread] { Run.TakeRuns(static_cast<size_t>(Thread)); }, 0);
  }
  Run.Watch();
}

}  // namespace corvane
