#include "archive/read/PieceRead.hpp"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "archive/codec/deflate/WholeInflate.hpp"
#include "archive/io/Scratch.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/Processors.hpp"
#include "platform/WorkerPool.hpp"

namespace corvane {

namespace {

// A unit that is not the last ends where its last block does, on a byte boundary, with no final
// block: the decoder is given this empty final stored block after it.
constexpr uint8_t EmptyFinalBlock[] = {0x01, 0x00, 0x00, 0xFF, 0xFF};
constexpr auto ReportEvery = std::chrono::milliseconds(50);
// What the units under way on one entry hold at once, in and out.
constexpr uint64_t MostUnderWay = 128 << 20;

// Threads that help every entry read by pieces, shared: entries read at once on many threads
// make no more helpers than there are cores between them.
class THelpers {
public:
  static THelpers& Shared() {
    static THelpers Helpers;
    return Helpers;
  }

  // Up to Wanted of the helpers not already taken.
  int Take(int Wanted) {
    int Free = FFree.load();
    while (Free > 0 && !FFree.compare_exchange_weak(Free, Free - std::min(Free, Wanted))) {
    }
    return std::max(std::min(Free, Wanted), 0);
  }
  void Give(int Count) { FFree += Count; }
  void Submit(std::function<void()> Task) { FPool.Submit(std::move(Task), 0); }

private:
  THelpers() : FPool(std::max(ProcessorCount() - 1, 1)), FFree(ProcessorCount() - 1) {}

  TWorkerPool FPool;
  std::atomic<int> FFree;
};

// The units of one entry and what the threads reading them share. A helper that starts once the
// entry is done with does nothing: the entry and its sink may be gone.
class TUnits {
public:
  TUnits(const TPiecedEntry& Entry, const TPlacedSink& Sink)
      : FEntry(Entry), FSink(Sink), FCrcs(Entry.Index.Units()) {}

  void Help() {
    {
      const std::lock_guard Guard(FLock);
      if (FClosed) return;
      ++FActive;
    }
    Work(nullptr);
    const std::lock_guard Guard(FLock);
    --FActive;
    FChanged.notify_all();
  }

  // Takes units until none is left or one has failed; Report, on the calling thread, after each.
  void Work(const std::function<void()>& Report) {
    std::unique_ptr<TStream> Reader;
    try {
      Reader = FEntry.Archive.OpenReader();
    } catch (...) {
    }
    if (!Reader) {
      FFailed = true;
      return;
    }
    TScratch In;
    TScratch Out;
    const size_t Count = FEntry.Index.Units();
    for (size_t Unit; !FFailed && !FStopped && (Unit = FNext.fetch_add(1)) < Count;) {
      const uint8_t* Made = Inflate(*Reader, Unit, In, Out);
      if (Made == nullptr) {
        FFailed = true;
        return;
      }
      const uint64_t Length = FEntry.Index.UnitLength(Unit, FEntry.DataSize);
      try {
        if (FSink) FSink(FEntry.Index.UnitSize * Unit, Made, static_cast<size_t>(Length));
      } catch (...) {
        Raise(std::current_exception());
        return;
      }
      FDone += Length;
      if (Report) Report();
    }
  }

  // On the calling thread: waits for the helpers at work, reporting now and then, and closes.
  void Close(const std::function<void()>& Report) {
    std::unique_lock Lock(FLock);
    while (!FChanged.wait_for(Lock, ReportEvery, [this] { return FActive == 0; })) {
      Lock.unlock();
      try {
        if (Report) Report();
      } catch (...) {
        Raise(std::current_exception());
      }
      Lock.lock();
    }
    FClosed = true;
  }

  void Stop() { FStopped = true; }
  void Raise(std::exception_ptr Failure) {
    const std::lock_guard Guard(FRaisedLock);
    if (!FRaised) FRaised = std::move(Failure);
    FStopped = true;
  }

  uint64_t Done() const { return FDone.load(); }
  bool Failed() const { return FFailed.load(); }
  std::exception_ptr Raised() {
    const std::lock_guard Guard(FRaisedLock);
    return FRaised;
  }

  // The entry's CRC-32 from its units'.
  uint32_t Crc() const {
    const TPieceIndex& Index = FEntry.Index;
    const uLong Step = crc32_combine_gen(static_cast<z_off_t>(Index.UnitSize));
    uLong Crc = FCrcs.front();
    for (size_t Unit = 1; Unit + 1 < FCrcs.size(); ++Unit) Crc = crc32_combine_op(Crc, FCrcs[Unit], Step);
    const auto LastLength = static_cast<z_off_t>(Index.UnitLength(FCrcs.size() - 1, FEntry.DataSize));
    return static_cast<uint32_t>(crc32_combine(Crc, FCrcs.back(), LastLength));
  }

private:
  // The unit inflated into Out, its CRC-32 kept: null where it does not inflate to exactly its
  // length, ending where the next unit begins, or cannot be read.
  const uint8_t* Inflate(TStream& Reader, size_t Unit, TScratch& In, TScratch& Out) {
    const TPieceIndex& Index = FEntry.Index;
    const uint64_t Start = Index.Starts[Unit];
    const auto Stored = static_cast<size_t>(Index.Starts[Unit + 1] - Start);
    const bool Last = Unit + 1 == Index.Units();
    const size_t Given = Stored + (Last ? 0 : sizeof EmptyFinalBlock);
    const auto Length = static_cast<size_t>(Index.UnitLength(Unit, FEntry.DataSize));
    uint8_t* Data = In.Room(Given);
    uint8_t* Made = Out.Room(Length);
    try {
      Reader.Seek(FEntry.DataStart + static_cast<int64_t>(Start), soBeginning);
      if (Reader.Read(Data, static_cast<int32_t>(Stored)) != static_cast<int32_t>(Stored)) return nullptr;
    } catch (...) {
      return nullptr;
    }
    if (!Last) std::memcpy(Data + Stored, EmptyFinalBlock, sizeof EmptyFinalBlock);
    if (!TWholeInflate::OfThisThread().InflateWholly({Data, Given}, {Made, Length})) return nullptr;
    FCrcs[Unit] = static_cast<uint32_t>(libdeflate_crc32(0, Made, Length));
    return Made;
  }

  const TPiecedEntry& FEntry;
  const TPlacedSink& FSink;
  std::vector<uint32_t> FCrcs;
  std::atomic<size_t> FNext{0};
  std::atomic<uint64_t> FDone{0};
  std::atomic<bool> FFailed{false};
  std::atomic<bool> FStopped{false};
  std::mutex FRaisedLock;
  std::exception_ptr FRaised;
  std::mutex FLock;
  std::condition_variable FChanged;
  int FActive = 0;
  bool FClosed = false;
};

}  // namespace

bool ReadByPieces(const TPiecedEntry& Entry, int Threads, const TPlacedSink& Sink, TProgressTally* Progress) {
  const size_t Count = Entry.Index.Units();
  const auto Units = std::make_shared<TUnits>(Entry, Sink);
  uint64_t Reported = 0;
  const auto Report = [&] {
    const uint64_t Done = Units->Done();
    if (Progress && Done > Reported) {
      Progress->Advance(static_cast<int64_t>(Done - Reported));
      Reported = Done;
    }
  };
  const uint64_t Fitting = std::max<uint64_t>(MostUnderWay / (2 * Entry.Index.UnitSize), 1);
  const auto Wanted =
      static_cast<int>(std::min<uint64_t>({static_cast<uint64_t>(std::max(Threads, 1)), Count, Fitting}));
  const int Helpers = THelpers::Shared().Take(Wanted - 1);
  for (int Helper = 0; Helper < Helpers; ++Helper) THelpers::Shared().Submit([Units] { Units->Help(); });
  try {
    Units->Work(Report);
  } catch (...) {
    Units->Raise(std::current_exception());
  }
  Units->Close(Report);
  THelpers::Shared().Give(Helpers);
  if (const std::exception_ptr Raised = Units->Raised()) std::rethrow_exception(Raised);
  if (Units->Failed()) return false;
  Report();
  return Units->Crc() == Entry.Crc;
}

}  // namespace corvane
