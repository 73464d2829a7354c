// Adding many files in one call. On worker threads each file is read, checksummed and compressed
// into memory, a large one in pieces; the calling thread writes the entries strictly in order
// through the core Add's steps, so the archive holds what adding them in turn would write, and a
// failure stops the batch where adding them in turn would stop.
#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "archive/ZipFile.hpp"
#include "archive/codec/ZipRegistry.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/format/PieceIndex.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/run/ProgressTally.hpp"
#include "archive/write/EntrySteps.hpp"
#include "platform/ByteBudget.hpp"
#include "platform/DateTime.hpp"
#include "platform/Paths.hpp"
#include "platform/Processors.hpp"
#include "platform/WorkerPool.hpp"

namespace corvane {

namespace {

constexpr TFileMode SharedRead = fmOpenRead | fmShareDenyWrite;
// Work handed out and not yet written: at most this many bytes of files read by the workers, as
// many read here in pieces, and this many entries.
constexpr int64_t MaxBytesInFlight = 32 << 20;
constexpr size_t MaxJobsInFlight = 2048;
// Small files go to the workers in bundles, so that handing them out and waking the writer is
// not paid for each file; a worker hands the rest of a bundle on once it has read this much.
constexpr size_t BundleJobs = 64;
constexpr int64_t BundleBytes = 512 * 1024;
// The slower methods hand on sooner, so that a bundle is about as much work as with deflate.
constexpr int64_t SlowBundleBytes = 64 * 1024;

// Opened for reading beside other readers, the date taken from it where the item asks for it.
std::unique_ptr<TFileStream> OpenSource(const TAddItem& Item, TZipHeader& Header) {
  auto File = std::make_unique<TFileStream>(Item.FileName, SharedRead);
  if (Item.DateFromFile) Header.ModifiedDateTime = DateTimeToFileDate(File->LastWriteTime());
  return File;
}

// What the file holds as it is looked at before its turn; 0 when it cannot be looked at, which
// its opening will report.
int64_t SizeOf(const std::u16string& FileName) {
  std::error_code Error;
  const auto Size = std::filesystem::file_size(std::filesystem::path(ToNativePath(FileName)), Error);
  return Error ? 0 : static_cast<int64_t>(Size);
}

// Files larger than this, of a method that is not cut into pieces, are compressed in turn on the
// calling thread rather than held whole in memory on a worker.
constexpr int64_t MaxWholeSize = 8 << 20;

// Whether the method's data can be joined from pieces compressed at once.
bool CutIntoPieces(const TMethod& Method) { return Method.PieceEncoder != nullptr; }

int64_t HandOnBytes(const TMethod& Method) { return CutIntoPieces(Method) ? BundleBytes : SlowBundleBytes; }

// A piece of a large file, read and compressed on a worker: the writer only writes, so that even
// stored data goes faster on many threads than on one.
struct TPiece {
  std::shared_ptr<TFileStream> File;
  int64_t Offset = 0;
  int Level = 0;
  int64_t Size = 0;
  bool Last = false;
  TBytes Output;
  uint32_t Crc = 0;
  std::exception_ptr Failure;
  std::atomic<bool> Done{false};

  void Run(const TMethod& Method) {
    try {
      TBytes Input(static_cast<size_t>(Size));
      const std::unique_ptr<TStream> Reader = File->OpenReader();
      Reader->Seek(Offset, soBeginning);
      Reader->ReadBuffer(Input.data(), Size);
      Crc = libdeflate_crc32(0, Input.data(), Input.size());
      Output = Method.PieceEncoder(Input, Level, Last);
    } catch (...) {
      Failure = std::current_exception();
    }
    File.reset();
    Done.store(true, std::memory_order_release);
  }
};

// How an item reaches the archive: added in turn on the calling thread (a method of someone
// else's, no data), read and compressed whole on a worker, or, found larger than a piece by the
// worker, read here when its turn comes and compressed in pieces on the workers.
enum TRoute { rtInTurn, rtWhole, rtPieces };

// One item on its way into the archive. Workers touch only what their task names and set Done
// last; everything else belongs to the calling thread.
struct TJob {
  const TAddItem* Item = nullptr;
  size_t Turn = 0;  // its place in the batch
  TRoute Route = rtInTurn;
  const TMethod* Method = nullptr;  // the table's row, where the item's handler is its own
  std::shared_ptr<const TCompressionHandler> Handler;
  std::exception_ptr Failure;  // raised when the job's turn comes
  TZipHeader Header;           // the item's, its date from the file once that is open
  std::unique_ptr<TFileStream> File;
  int64_t DataSize = 0;

  // rtWhole
  std::atomic<bool> Claimed{false};  // by the worker or the writer that runs it
  std::atomic<bool> Done{false};
  bool Large = false;  // larger than a piece: left for the calling thread to cut up
  uint32_t Crc = 0;
  TBytes Output;
  bool Stored = false;  // instead of its method, which did not make it smaller
  int64_t Held = 0;  // of the batch's budget

  // rtPieces
  int64_t HandedOut = 0;  // bytes of the file handed out as pieces
  bool Closed = false;    // no more pieces to hand out
  std::deque<std::shared_ptr<TPiece>> Pieces;
  std::shared_ptr<TFileStream> PieceSource;  // File, shared by the pieces that read it
  bool Begun = false;
  int64_t EntryDataStart = 0;
  std::vector<uint64_t> PieceLengths;  // of the pieces written, for the entry's piece index

  // On a worker: opens the file and learns its size; false, the job done, when that fails.
  bool OpenWhole(int64_t Limit) {
    try {
      File = OpenSource(*Item, Header);
      DataSize = File->Size();
      Large = DataSize > Limit;
      return true;
    } catch (...) {
      Failure = std::current_exception();
    }
    File.reset();
    Done.store(true, std::memory_order_release);
    return false;
  }

  // Then reads, checksums and compresses it, unless it is large; its bytes stay in Budget until
  // the entry is written.
  void RunWhole(TByteBudget& Budget, bool StoreUnlessSmaller) {
    try {
      if (!Large) {
        Budget.Acquire(DataSize, Turn);
        Held = DataSize;
        // Read into the thread's own buffer, kept for its next file: buffers of up to a piece's
        // size freed and taken again on every thread would pile up in the allocator.
        thread_local TBytes Input;
        Input.resize(static_cast<size_t>(DataSize));
        File->ReadBuffer(Input.data(), DataSize);
        File.reset();
        Crc = libdeflate_crc32(0, Input.data(), Input.size());
        Output = CompressInMemory(*Method, Item->Level, Input);
        Stored = StoreUnlessSmaller && BetterStored(*Method, Output.size(), Input.size());
        if (Stored) Output = Input;
      }
    } catch (...) {
      Failure = std::current_exception();
    }
    File.reset();
    Done.store(true, std::memory_order_release);
  }
};

// The CRC-32 of data whose first part gives Crc and whose other Size bytes give Next.
uint32_t ContinuedCrc(uint32_t Crc, uint32_t Next, int64_t Size) {
  // zlib's combining is costly, and for a first part whose CRC-32 is 0 it gives Next itself.
  if (Crc == 0) return Next;
  return static_cast<uint32_t>(crc32_combine(Crc, Next, static_cast<z_off_t>(Size)));
}

// The core Add at an item's level, compressing data of up to WholeLimit bytes in memory to store
// it where that does not make it smaller.
using TCoreAdd =
    std::function<void(TStream& Data, TZipHeader Header, std::optional<int> Level, int64_t WholeLimit)>;

class TBatchAdd {
public:
  TBatchAdd(TCoreAdd CoreAdd, TEntrySteps Steps, TProgressTally* Progress, const std::vector<TAddItem>& Items,
            const TAddOptions& Options)
      : FCoreAdd(std::move(CoreAdd)), FSteps(Steps), FProgress(Progress), FItems(Items), FOptions(Options) {}

  void InTurn() {
    for (const TAddItem& Item : FItems) {
      try {
        if (!FindCompressingHandler(CompressionOf(Item.Header))) throw NotRegistered(CompressionOf(Item.Header));
        AddInTurn(Item, Item.Header, nullptr);
      } catch (const EZipAborted&) {
        throw;
      } catch (const Exception&) {
        if (!FOptions.SkipFailures) throw;
      }
    }
  }

  void AtOnce(int Threads) {
    TWorkerPool Pool(Threads);
    FPool = &Pool;
    // Workers are let go, and stop taking files, before the pool waits for them, on every way out.
    struct TLetGo {
      TByteBudget& Budget;
      ~TLetGo() { Budget.Abandon(); }
    } const LetGo{FBudget};
    while (FNextItem < FItems.size() || !FJobs.empty()) {
      while (MayHandOut() && HandOut()) {
      }
      if (FJobs.empty()) continue;
      if (!FBundle.empty() && FBundle.front() == FJobs.front()) SubmitBundle();
      RunHeadUnlessClaimed();
      Pool.WaitUntil([this] { return HeadReady(); });
      try {
        WriteFrom(*FJobs.front());
      } catch (const EZipAborted&) {
        throw;
      } catch (const Exception&) {
        if (!FOptions.SkipFailures) throw;
        Drop();
      }
    }
  }

private:
  // Adds an item in turn, as the core Add does; File is the item's file when it is already open.
  void AddInTurn(const TAddItem& Item, TZipHeader Header, std::unique_ptr<TFileStream> File) {
    const int64_t Limit = StoringLimit(Header);
    if (Item.FileName.empty()) {
      TReadOnlyBytesStream Data(Item.Data);
      FCoreAdd(Data, std::move(Header), std::nullopt, Limit);
      return;
    }
    if (!File) File = OpenSource(Item, Header);
    FCoreAdd(*File, std::move(Header), Item.Level, Limit);
  }

  // Larger than this, a file of the method is not compressed whole on a worker.
  int64_t WholeLimit(const TMethod& Method) const {
    return CutIntoPieces(Method) ? FOptions.PieceSize : MaxWholeSize;
  }

  // Up to this size an entry added in turn is compressed in memory, as on a worker, and stored
  // where that does not make it smaller; -1 where that is not asked for or the method is a
  // caller's.
  int64_t StoringLimit(const TZipHeader& Header) const {
    if (!FOptions.StoreUnlessSmaller) return -1;
    const std::shared_ptr<const TCompressionHandler> Handler = FindCompressingHandler(CompressionOf(Header));
    const TMethod* Method = Handler ? BuiltInMethodOf(Handler->first) : nullptr;
    return Method ? WholeLimit(*Method) : -1;
  }

  // Workers wait for room in the budget, all but the one with the entry to be written next; so
  // that one is never stuck behind them, the writer runs it itself when no worker has it yet.
  void RunHeadUnlessClaimed() {
    TJob& Head = *FJobs.front();
    if (Head.Route != rtWhole || Head.Claimed.exchange(true)) return;
    if (Head.OpenWhole(WholeLimit(*Head.Method))) Head.RunWhole(FBudget, FOptions.StoreUnlessSmaller);
  }

  static bool HandsOutPieces(const TJob& Job) { return Job.Route == rtPieces && !Job.Closed; }

  bool MayHandOut() const {
    if (FJobs.empty()) return true;
    // The entry being written always gets its next piece, so that the bounds cannot stall it.
    const TJob& Head = *FJobs.front();
    if (HandsOutPieces(Head) && Head.Pieces.empty()) return true;
    return HandsOutPieces(Head) ? FBytesInFlight < MaxBytesInFlight : FJobs.size() < MaxJobsInFlight;
  }

  // The next piece of work: the large file being written first, then the next item.
  bool HandOut() {
    if (!FJobs.empty() && HandsOutPieces(*FJobs.front())) {
      HandOutPiece(*FJobs.front());
      return true;
    }
    if (FNextItem == FItems.size()) return false;
    FJobs.push_back(MakeJob(FItems[FNextItem], FNextItem));
    ++FNextItem;
    return true;
  }

  std::shared_ptr<TJob> MakeJob(const TAddItem& Item, size_t Turn) {
    auto Job = std::make_shared<TJob>();
    Job->Item = &Item;
    Job->Turn = Turn;
    Job->Header = Item.Header;
    const TZipCompression Compression = CompressionOf(Item.Header);
    Job->Handler = FindCompressingHandler(Compression);
    if (!Job->Handler) {
      Job->Failure = std::make_exception_ptr(NotRegistered(Compression));
      return Job;
    }
    Job->Method = BuiltInMethodOf(Job->Handler->first);
    if (Job->Method == nullptr || Item.FileName.empty()) return Job;
    Job->Route = rtWhole;
    FBundle.push_back(Job);
    if (FBundle.size() >= BundleJobs) SubmitBundle();
    return Job;
  }

  void SubmitBundle() {
    if (FBundle.empty()) return;
    RunBundle(std::move(FBundle));
    FBundle.clear();
  }

  // Runs the bundle's jobs in order on a worker. Once the files opened come to HandOnBytes, the
  // rest goes on to another worker before the last of them is compressed, so that the writer
  // gets the first ones without waiting for the last. Work is taken in writing order, the
  // earliest entry first.
  void RunBundle(std::vector<std::shared_ptr<TJob>> Bundle) {
    const size_t Rank = Bundle.front()->Turn;
    auto Task = [this, Bundle = std::move(Bundle)] {
      int64_t Opened = 0;
      for (size_t I = 0; I < Bundle.size() && !FBudget.Abandoned(); ++I) {
        TJob& Job = *Bundle[I];
        if (Job.Claimed.exchange(true) || !Job.OpenWhole(WholeLimit(*Job.Method))) continue;
        Opened += Job.Large ? 0 : Job.DataSize;
        const bool HandOn = Opened >= HandOnBytes(*Job.Method) && I + 1 < Bundle.size();
        if (HandOn) RunBundle({Bundle.begin() + static_cast<ptrdiff_t>(I) + 1, Bundle.end()});
        Job.RunWhole(FBudget, FOptions.StoreUnlessSmaller);
        if (HandOn) return;
      }
    };
    FPool->Submit(std::move(Task), Rank);
  }

  // A large file's turn: opened again and cut up (stored data too, whose pieces the workers
  // checksum), or, no longer larger than a piece or of a method that is not cut up, added in turn
  // through its open stream.
  void OpenForPieces(TJob& Job) {
    Job.Header = Job.Item->Header;
    Job.Route = rtInTurn;
    try {
      Job.File = OpenSource(*Job.Item, Job.Header);
      Job.DataSize = Job.File->Size();
    } catch (...) {
      Job.Failure = std::current_exception();
      return;
    }
    if (Job.DataSize <= FOptions.PieceSize || !CutIntoPieces(*Job.Method)) return;
    Job.Route = rtPieces;
    Job.PieceSource = std::move(Job.File);
  }

  void HandOutPiece(TJob& Job) {
    SubmitBundle();  // the files before it go first
    auto Piece = std::make_shared<TPiece>();
    Piece->File = Job.PieceSource;
    Piece->Offset = Job.HandedOut;
    Piece->Size = std::min(FOptions.PieceSize, Job.DataSize - Job.HandedOut);
    Piece->Level = LevelOr(*Job.Method, Job.Item->Level);
    Job.Pieces.push_back(Piece);
    Job.HandedOut += Piece->Size;
    Piece->Last = Job.HandedOut == Job.DataSize;
    if (Piece->Last) Close(Job);
    FBytesInFlight += Piece->Size;
    FPool->Submit([Piece, Method = Job.Method] { Piece->Run(*Method); }, Job.Turn);
  }

  static void Close(TJob& Job) {
    Job.Closed = true;
    Job.File.reset();
    Job.PieceSource.reset();
  }

  // Asked under the pool's lock: reads only what the calling thread owns and the Done flags.
  bool HeadReady() const {
    const TJob& Head = *FJobs.front();
    switch (Head.Route) {
      case rtInTurn: return true;
      case rtWhole: return Head.Done.load(std::memory_order_acquire);
      case rtPieces:
        if (!Head.Begun) return true;
        if (!Head.Pieces.empty()) return Head.Pieces.front()->Done.load(std::memory_order_acquire);
        return Head.Closed;
    }
    return true;
  }

  void WriteFrom(TJob& Job) {
    if (Job.Failure) std::rethrow_exception(Job.Failure);
    switch (Job.Route) {
      case rtInTurn: AddInTurn(*Job.Item, Job.Header, std::move(Job.File)); break;
      case rtWhole:
        if (Job.Large) {
          OpenForPieces(Job);
          return;
        }
        WriteWhole(Job);
        break;
      case rtPieces:
        if (!WritePieceFrom(Job)) return;
        break;
    }
    Drop();
  }

  // The header goes out complete, the data after it in one write.
  void WriteWhole(TJob& Job) {
    TZipHeader& Header = Job.Header;
    if (Job.Stored) Header.CompressionMethod = MethodStored;
    FSteps.Begin(Header, Job.DataSize, nullptr);
    if (FProgress) FProgress->StartEntry(Header.FileName.Text());
    Header.UncompressedSize = static_cast<uint64_t>(Job.DataSize);
    Header.CRC32 = ContinuedCrc(Header.CRC32, Job.Crc, Job.DataSize);
    Header.CompressedSize = Job.Output.size();
    const int64_t DataStart = FSteps.WriteLocalHeader(Header, &Job.Output);
    if (FProgress) FProgress->Advance(Job.DataSize);
    FSteps.End(Header, nullptr, DataStart, DataStart + static_cast<int64_t>(Job.Output.size()), false);
  }

  // One step of a large file: its header, one piece, or the end. True when the entry is complete.
  bool WritePieceFrom(TJob& Job) {
    TZipHeader& Header = Job.Header;
    if (!Job.Begun) {
      FSteps.Begin(Header, Job.DataSize, nullptr);
      if (FProgress) FProgress->StartEntry(Header.FileName.Text());
      Job.EntryDataStart = FSteps.WriteLocalHeader(Header);
      Job.Crc = Header.CRC32;
      Job.Begun = true;
      return false;
    }
    if (!Job.Pieces.empty()) {
      const std::shared_ptr<TPiece> Piece = std::move(Job.Pieces.front());
      Job.Pieces.pop_front();
      FBytesInFlight -= Piece->Size;
      if (Piece->Failure) std::rethrow_exception(Piece->Failure);
      FSteps.Stream().WriteBuffer(Piece->Output.data(), static_cast<int64_t>(Piece->Output.size()));
      Job.PieceLengths.push_back(Piece->Output.size());
      Job.Crc = ContinuedCrc(Job.Crc, Piece->Crc, Piece->Size);
      if (FProgress) FProgress->Advance(Piece->Size);
      return false;
    }
    Header.CRC32 = Job.Crc;
    Header.UncompressedSize = static_cast<uint64_t>(Job.DataSize);
    FSteps.End(Header, nullptr, Job.EntryDataStart, FSteps.Stream().Position(), true);
    if (CompressionOf(Header) == MethodDeflate)
      FSteps.AddCentralField(PieceIndexField(FOptions.PieceSize, Job.PieceLengths));
    return true;
  }

  // The first job is done with, written or failed.
  void Drop() {
    TJob& Head = *FJobs.front();
    FBudget.Release(Head.Held);
    for (const std::shared_ptr<TPiece>& Piece : Head.Pieces) FBytesInFlight -= Piece->Size;
    Close(Head);
    FJobs.pop_front();
    FBudget.Serve(FJobs.empty() ? FNextItem : FJobs.front()->Turn);
  }

  TCoreAdd FCoreAdd;
  TEntrySteps FSteps;
  TProgressTally* FProgress;
  const std::vector<TAddItem>& FItems;
  const TAddOptions& FOptions;
  TWorkerPool* FPool = nullptr;
  size_t FNextItem = 0;
  std::deque<std::shared_ptr<TJob>> FJobs;     // handed out and not yet written, in writing order
  int64_t FBytesInFlight = 0;                  // read for pieces not yet written
  TByteBudget FBudget{MaxBytesInFlight};       // read by workers and not yet written
  std::vector<std::shared_ptr<TJob>> FBundle;  // small files not yet submitted
};

}  // namespace

void TZipFile::AddInOrder(const std::vector<TAddItem>& Items, const TAddOptions& Options) {
  CheckWritable();
  FillReplacement();
  if (Options.Threads < 0 || Options.PieceSize < 1 || Options.PieceSize > TAddOptions::MaxPieceSize)
    throw EArgumentOutOfRange();
  for (const TAddItem& Item : Items) {
    const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(CompressionOf(Item.Header));
    if (Handler && !LevelFits(BuiltInMethodOf(Handler->first), Item.Level)) throw EArgumentOutOfRange();
  }
  // Encrypted entries are added in turn, by the core Add.
  const int Threads = FState->Encrypt ? 1 : Options.Threads == 0 ? ProcessorCount() : Options.Threads;
  int64_t Total = 0;
  if (FState->Progress) {
    for (const TAddItem& Item : Items)
      Total += Item.FileName.empty() ? static_cast<int64_t>(Item.Data.size()) : SizeOf(Item.FileName);
  }
  const TProgressTally::TCall Call(FState->Progress.get(), Total);
  TBatchAdd Batch([this](TStream& Data, TZipHeader Header, std::optional<int> Level,
                         int64_t WholeLimit) { Add(Data, std::move(Header), nullptr, Level, WholeLimit); },
                  TEntrySteps(*FState->Stream, FState->EndFileData, *FState->Files, FState->ForwardView != nullptr),
                  FState->Progress.get(), Items, Options);
  if (Threads == 1) {
    Batch.InTurn();
  } else {
    Batch.AtOnce(Threads);
  }
}

}  // namespace corvane
