/*
 * Reads one entry's data in one of three ways. A small stored or deflated entry is read into
 * memory in one go and checked; a deflated one with a piece index can be read in pieces by several
 * threads; the rest, and what those two give up on, goes through the entry stream. The constructor
 * narrows the choice, Whole and Drain follow it, and once FStream exists the in-memory way is
 * closed.
 */
#include "archive/read/EntryReader.hpp"

#include <libdeflate.h>

#include <atomic>

#include "archive/codec/ZipRegistry.hpp"
#include "archive/codec/deflate/WholeInflate.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/crypto/EntryDecryption.hpp"
#include "archive/format/ExtraFields.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/Scratch.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/Processors.hpp"

namespace corvane {

namespace {

// The text corpus's largest files are a few hundred KiB.
constexpr int64_t DefaultWholeEntryBound = 1 << 20;
// One bound for the whole process; a reader looks at it once, when built, so a change touches
// later readers only.
std::atomic<int64_t> Bound{DefaultWholeEntryBound};

// Neither a caller's handler nor decryption stands between the stored bytes and the data.
bool FitsWhole(const TZipHeader& Central, const TZipHeader& Local) {
  const int64_t Limit = Bound.load(std::memory_order_relaxed);
  if ((Central.Flag & FlagEncrypted) != 0 || Central.CompressedSize > static_cast<uint64_t>(Limit) ||
      Central.UncompressedSize > static_cast<uint64_t>(Limit)) {
    return false;
  }
  const TZipCompression Method = DataCompressionOf(Central, Local);
  // ReadWhole checks stored data by CRC-32 alone, so differing sizes have to be turned away here.
  if (Method == MethodStored && Central.CompressedSize != Central.UncompressedSize) return false;
  return (Method == MethodStored || Method == MethodDeflate) && ReadsBuiltIn(Method);
}

// A deflated entry's piece index, where it has a sound one and nothing stands between its stored
// bytes and its data.
std::optional<TPieceIndex> PieceIndexOf(const TZipHeader& Central, const TZipHeader& Local) {
  if ((Central.Flag & FlagEncrypted) != 0 || DataCompressionOf(Central, Local) != MethodDeflate) return std::nullopt;
  const std::optional<std::span<const uint8_t>> Field = FindExtraField(Central.ExtraField, ExtraPieceIndex);
  if (!Field || !ReadsBuiltIn(MethodDeflate)) return std::nullopt;
  return ParsePieceIndex(*Field, Central.CompressedSize, Central.UncompressedSize);
}

}  // namespace

int64_t WholeEntryBound() { return Bound.load(); }
void SetWholeEntryBound(int64_t Value) { Bound.store(Value); }

TEntryReader::TEntryReader(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
                           TZipFile& Zip, TFaultStyle Style)
    : TEntryReader(Archive, DataStart, Central, Local, Zip, Style, nullptr) {}

TEntryReader::TEntryReader(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
                           TZipFile& Zip, TFaultStyle Style, TLateDescriptor Late)
    : FArchive(Archive), FDataStart(DataStart), FCentral(Central), FLocal(Local), FZip(Zip), FStyle(Style),
      FLate(std::move(Late)) {
  // Both short ways take the sizes and CRC-32 from Central, so an entry with Late goes to the
  // stream. Where the entry fits whole, nothing is read until it is asked for; otherwise the
  // stream is opened here.
  if (!FLate && FitsWhole(Central, Local)) return;
  Stream();
  if (!FLate) FIndex = PieceIndexOf(Central, Local);
}

std::optional<std::span<const uint8_t>> TEntryReader::Whole() {
  // One try only: success leaves the data in FWhole for later calls, failure opens the stream,
  // after which this gives nothing.
  if (!FTried && !FStream) {
    FTried = true;
    if (!ReadWhole()) Stream();
  }
  if (FStream) return std::nullopt;
  return FWhole;
}

TEntryStream& TEntryReader::Stream() {
  if (!FStream) FStream.emplace(FArchive, FDataStart, FCentral, FLocal, FZip, FStyle, FLate);
  return *FStream;
}

void TEntryReader::Drain(const TBlockSink& Sink, TProgressTally* Progress, const TPlacedTarget* Placed) {
  if (const std::optional<std::span<const uint8_t>> Data = Whole()) {
    if (Sink) Sink(Data->data(), Data->size());
    if (Progress) Progress->Advance(static_cast<int64_t>(Data->size()));
    return;
  }
  // Pieces go to Placed, not to Sink, so a Sink alone takes the stream; with neither, the entry is
  // read with nothing delivered.
  if (Pieced() && (!Sink || Placed)) {
    if (ReadPieces(Placed ? Placed->Put : nullptr, Progress)) return;
    // Some pieces may have been put already, and the entry now comes again through Sink.
    if (Placed) Placed->Restart();
  }
  DrainEntry(Stream(), Sink, Progress);
}

bool TEntryReader::ReadPieces(const TPlacedSink& Sink, TProgressTally* Progress) {
  if (!FIndex) return false;
  const TPiecedEntry Entry{FArchive, FDataStart, FCentral.UncompressedSize, FCentral.CRC32, *FIndex};
  // A setting of 4 asks for 4 threads; 0 or less asks for ProcessorCount().
  const int Threads = TZipFile::TState::Of(FZip).PieceThreads;
  return ReadByPieces(Entry, Threads > 0 ? Threads : ProcessorCount(), Sink, Progress);
}

// Stored bytes the archive lacks, data that does not inflate to exactly the declared size, and a
// CRC-32 that does not match all leave the entry to the stream, whose reading of it is the one
// its faults are put in.
bool TEntryReader::ReadWhole() {
  // Reused by each reader on this thread, so the bytes behind FWhole last only until the next
  // whole read there.
  thread_local TScratch StoredRoom;
  thread_local TScratch DataRoom;
  const auto StoredSize = static_cast<size_t>(FCentral.CompressedSize);
  const auto DataSize = static_cast<size_t>(FCentral.UncompressedSize);
  uint8_t* Stored = StoredRoom.Room(StoredSize);
  FArchive.Seek(FDataStart, soBeginning);
  if (FArchive.Read(Stored, static_cast<int32_t>(StoredSize)) != static_cast<int32_t>(StoredSize)) return false;
  if (DataCompressionOf(FCentral, FLocal) == MethodStored) {
    FWhole = {Stored, StoredSize};
  } else {
    uint8_t* Data = DataRoom.Room(DataSize);
    if (!TWholeInflate::OfThisThread().InflateExactly({Stored, StoredSize}, {Data, DataSize})) return false;
    FWhole = {Data, DataSize};
  }
  // FWhole is set even on a mismatch, but Whole then opens the stream and does not hand it out.
  return libdeflate_crc32(0, FWhole.data(), FWhole.size()) == FCentral.CRC32;
}

}  // namespace corvane
