#include "archive/read/EntryStream.hpp"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

#include "archive/codec/ZipRegistry.hpp"
#include "archive/codec/deflate/IsalInflateStream.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/crypto/EntryDecryption.hpp"
#include "archive/format/ZipFormat.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/CachedStream.hpp"
#include "archive/run/ProgressTally.hpp"
#include "platform/BlockPipe.hpp"
#include "platform/Processors.hpp"

namespace corvane {

namespace {

constexpr int32_t MinimumAsk = 4096;
// As the format's own readers do with data of unknown size.
constexpr int32_t DescriptorBlockSize = 4096;
// As large as the archive's read block, so that stored data goes from the archive to its target
// without a copy in between.
constexpr int32_t DrainBlockSize = TCachedStream::DefaultBlockSize;
// From this size an entry's blocks go through a second thread: starting it costs less than a
// block, and waking it per block about as much as checksumming 256 KiB.
constexpr int64_t SmallestPipedEntry = 4 << 20;
// From this size a deflated entry streams through ISA-L rather than zlib: twice as fast, and the
// few microseconds its larger state costs to set up no longer count.
constexpr int64_t SmallestIsalEntry = 1 << 20;

// ISA-L's inflate hands back nothing it read past the data's end, which the end of data of an
// unknown size is found by.
std::unique_ptr<TStream> OpenDecompressor(TStream& Plain, const TZipHeader& Central, const TZipHeader& Local,
                                          TZipFile& Zip, TFaultStyle Style, const std::string& Name, bool Late) {
  const TZipCompression Method = DataCompressionOf(Central, Local);
  const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(Method);
  if (!Handler) {
    throw EZipException(EntryFault(Style,
                                   "Unsupported compression method " + std::to_string(Central.CompressionMethod) +
                                       " (" + Utf16ToUtf8(CompressionMethodName(Method)) + ")",
                                   Name));
  }
  if (Method == MethodDeflate && !Late && AsPosition(Central.UncompressedSize) >= SmallestIsalEntry &&
      ReadsBuiltIn(MethodDeflate)) {
    return std::make_unique<TIsalInflateStream>(Plain);
  }
  return Handler->second(Plain, Zip, Local);
}

}  // namespace

std::string Hex32(uint32_t Value) {
  char Text[9];
  std::snprintf(Text, sizeof Text, "%08x", Value);
  return Text;
}

// The reason alone in a test, which reports it beside the entry's name; elsewhere the engine's
// sentence naming the entry.
std::string EntryFault(TFaultStyle Style, const std::string& Reason, const std::string& Name) {
  if (Style != fsTest) return Reason + " in entry " + Name;
  std::string Lower = Reason;
  Lower.front() = static_cast<char>(std::tolower(static_cast<unsigned char>(Lower.front())));
  return Lower;
}

TEntryStream::TEntryStream(TStream& Archive, int64_t DataStart, const TZipHeader& Central,
                           const TZipHeader& Local, TZipFile& Zip, TFaultStyle Style)
    : TEntryStream(Archive, DataStart, Central, Local, Zip, Style, nullptr) {}

TEntryStream::TEntryStream(TStream& Archive, int64_t DataStart, const TZipHeader& Central,
                           const TZipHeader& Local, TZipFile& Zip, TFaultStyle Style, TLateDescriptor Late)
    : FName(Utf16ToUtf8(Central.FileName.Text())),
      FStyle(Style),
      FLate(std::move(Late)),
      FDataStart(DataStart),
      FDeclaredSize(FLate ? std::numeric_limits<int64_t>::max() : AsPosition(Central.UncompressedSize)),
      FDeclaredCrc(Central.CRC32),
      FHasDescriptor((Local.Flag & FlagDataDescriptor) != 0),
      FStored(DataCompressionOf(Central, Local) == MethodStored),
      FStoredBytes(Archive, DataStart,
                   FLate ? std::numeric_limits<int64_t>::max() - DataStart : AsPosition(Central.CompressedSize)),
      FDecryption(OpenDecryption(FStoredBytes, Central, Local, *TZipFile::TState::Of(Zip).Passwords, Style, FName,
                                 !FLate)),
      FDecompressor(OpenDecompressor(FDecryption ? static_cast<TStream&>(*FDecryption) : FStoredBytes, Central,
                                     Local, Zip, Style, FName, static_cast<bool>(FLate))),
      FSelfChecking(dynamic_cast<const TIsalInflateStream*>(FDecompressor.get())) {}

TEntryStream::~TEntryStream() = default;

int32_t TEntryStream::Read(void* Buffer, int32_t Count) {
  auto* Target = static_cast<uint8_t*>(Buffer);
  const int32_t Got = ReadUnchecked(Target, Count);
  Checksum(Target, static_cast<size_t>(Got));
  if (Got == 0 && Count > 0 && !FVerified) Verify();
  return Got;
}

int32_t TEntryStream::Write(const void*, int32_t) { return 0; }

int64_t TEntryStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  const int64_t Target = Origin == soBeginning ? Offset
                         : Origin == soCurrent ? FSize + Offset
                                               : FDeclaredSize + Offset;
  if (Target < FSize) throw EStreamError("Invalid stream position");
  uint8_t Skipped[MinimumAsk];
  while (FSize < Target) {
    if (Read(Skipped, static_cast<int32_t>(std::min<int64_t>(Target - FSize, MinimumAsk))) == 0) break;
  }
  return FSize;
}

int32_t TEntryStream::ReadUnchecked(uint8_t* Buffer, int32_t Count) {
  const auto Room = static_cast<int32_t>(std::min<int64_t>(Count, FDeclaredSize - FSize));
  if (FEnded || Room <= 0) return 0;
  const int32_t Ask = std::min(Count, std::max(Room, MinimumAsk));
  const int32_t Got = std::max(FDecompressor->Read(Buffer, Ask), 0);
  FGoesOn = Got > Room;
  FEnded = Got < Room || (Ask > Room && !FGoesOn);
  const int32_t Counted = std::min(Got, Room);
  FSize += Counted;
  return Counted;
}

void TEntryStream::Checksum(const uint8_t* Data, size_t Count) {
  if (FSelfChecking) return;
  FCrc = static_cast<uint32_t>(crc32_z(FCrc, Data, Count));
}

void TEntryStream::Verify() {
  FVerified = true;
  if (FGoesOn) {
    ++FSize;
  } else if (!FEnded && FSize == FDeclaredSize) {
    uint8_t Beyond = 0;
    FSize += std::max(FDecompressor->Read(&Beyond, 1), 0);
  }
  if (FLate) {
    const TDataDescriptor Given =
        FLate({FCrc, static_cast<uint64_t>(FStoredBytes.Position() - FDataStart), static_cast<uint64_t>(FSize)});
    FDeclaredSize = AsPosition(Given.UncompressedSize);
    FDeclaredCrc = Given.CRC32;
  }
  // Before the other checks: data altered on purpose is told apart from data damaged.
  if (FDecryption && !FDecryption->Authentic()) {
    throw EZipException(EntryFault(FStyle, "Authentication code mismatch", FName));
  }
  if (FSize != FDeclaredSize) {
    // Data that the local header promised and the archive lacks. Stored data that is all there
    // and shorter than its size is a disagreement of the sizes instead.
    if (FEnded && !FHasDescriptor && FSize < FDeclaredSize && !(FStored && FStoredBytes.Exhausted())) {
      if (FStyle == fsFile) throw EReadError();
      if (FStyle == fsBytes) throw EZipException("Error reading zip file");
    }
    RaiseSizeMismatch();
  }
  // The sizes agree, so the decompressor's CRC-32 covers exactly the data handed out.
  if (FSelfChecking) FCrc = FSelfChecking->Crc();
  if (FCrc != FDeclaredCrc && (!FDecryption || FDecryption->KeepsCrc())) {
    if (FStyle != fsTest) throw EZipException("CRC error in entry " + FName);
    throw EZipException("CRC-32 mismatch (archive says " + Hex32(FDeclaredCrc) + ", data gives " + Hex32(FCrc) +
                        ")");
  }
}

void TEntryStream::RaiseSizeMismatch() const {
  if (FStyle != fsTest) throw EZipException("Size mismatch in entry " + FName);
  const std::string Found = FSize > FDeclaredSize ? "more" : std::to_string(FSize);
  throw EZipException("size mismatch (archive says " + std::to_string(FDeclaredSize) + " bytes, data gives " +
                      Found + ")");
}

void DrainEntry(TEntryStream& Entry, const TBlockSink& Sink, TProgressTally* Progress) {
  if (!Entry.HasDescriptor() && Entry.DeclaredSize() >= SmallestPipedEntry && ProcessorCount() > 1) {
    // Where decompressing makes the reading the longer part, the checksum goes to the second
    // thread too.
    const bool ChecksumHere = Entry.IsStored() || Entry.ChecksumsItself();
    if (!ChecksumHere || Sink) {
      TBlockPipe Pipe([&](const uint8_t* Data, size_t Count) {
        if (!ChecksumHere) Entry.Checksum(Data, Count);
        if (Sink) Sink(Data, Count);
      });
      const auto BlockSize = static_cast<int32_t>(Pipe.BlockSize());
      while (const int32_t Got = Entry.ReadUnchecked(Pipe.Block(), BlockSize)) {
        if (ChecksumHere) Entry.Checksum(Pipe.Block(), static_cast<size_t>(Got));
        Pipe.Pass(static_cast<size_t>(Got));
        if (Progress) Progress->Advance(Got);
      }
      Pipe.Finish();
      Entry.Verify();
      return;
    }
  }
  thread_local TBytes Buffer(DrainBlockSize);
  const int32_t BlockSize = Entry.HasDescriptor() ? DescriptorBlockSize : DrainBlockSize;
  while (const int32_t Got = Entry.ReadUnchecked(Buffer.data(), BlockSize)) {
    Entry.Checksum(Buffer.data(), static_cast<size_t>(Got));
    if (Sink) Sink(Buffer.data(), static_cast<size_t>(Got));
    if (Progress) Progress->Advance(Got);
  }
  Entry.Verify();
}

}  // namespace corvane
