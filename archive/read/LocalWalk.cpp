// The walk goes from one local header to the next and never trusts a length it cannot check: a
// size from a local header must lie within the stream, and where the sizes follow the data in a
// descriptor, the data's end is found first (the method's own end, or the first signed descriptor
// that agrees with the bytes before it) and the descriptor must then agree with what was found.
// An entry that fails either way ends the walk, since nothing tells where the next one begins.
#include "archive/read/LocalWalk.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include <zlib.h>

#include "archive/codec/ZipRegistry.hpp"
#include "archive/format/EntryNames.hpp"
#include "archive/format/ZipRecords.hpp"

namespace corvane {

namespace {

constexpr int32_t LocalHeaderSize = SignatureSize + LocalHeaderFixedSize;
constexpr int32_t ScanBlock = 1 << 20;
constexpr uint32_t MsDosFolder = 0x10;

// The signature at Position; none where fewer than its bytes are there, and Got tells how many.
std::optional<uint32_t> SignatureAt(TStream& Stream, int64_t Position, int32_t* Got = nullptr) {
  TSignatureBytes Bytes{};
  Stream.Seek(Position, soBeginning);
  const int32_t Read = ReadAvailable(Stream, Bytes.data(), SignatureSize);
  if (Got != nullptr) *Got = Read;
  if (Read != SignatureSize) return std::nullopt;
  return UnpackSignature(Bytes);
}

uint32_t SignatureIn(const uint8_t* Bytes) {
  TSignatureBytes Signature{};
  std::copy_n(Bytes, SignatureSize, Signature.begin());
  return UnpackSignature(Signature);
}

// Reads the entry's data to its end, handing it to nobody, and returns where the next record
// begins; the entry's CRC-32 and sizes come from the descriptor that ends it.
std::optional<int64_t> EndOfData(TStream& Stream, TLocalStart& Start, TZipFile& Zip, std::string& Fault) {
  // Central refers into Start, so the CRC-32 and sizes written below reach the header the caller
  // goes on to keep.
  TZipHeader& Central = Start.Central;
  switch (DataEndRule(Start.Local)) {
    case erSize:
      // The size is held against the room left, so no sum is formed before it is known to fit.
      // With data at 100 in a stream of 1000 bytes, a size of 900 passes and puts the next record
      // at 1000, while 901 is cut short.
      if (AsPosition(Central.CompressedSize) > Stream.Size() - Start.DataStart) {
        Fault = CutShort;
        return std::nullopt;
      }
      return Start.DataStart + AsPosition(Central.CompressedSize);
    case erDecoding: {
      std::optional<TDataEnd> End;
      try {
        // DecodedEnd keeps a reference to End and fills it while the entry is drained, which is
        // why End is declared outside the try block and outlives Data.
        TEntryStream Data(Stream, Start.DataStart, Central, Start.Local, Zip, fsTest,
                          DecodedEnd(Stream, Start.DataStart, End));
        DrainEntry(Data, nullptr, nullptr);
      } catch (const ENoDescriptor& Error) {
        // This handler stands before the general one so that the message is kept as it is, without
        // the prefix DamagedData adds.
        Fault = Error.Message();
        return std::nullopt;
      } catch (const std::exception& Error) {
        Fault = DamagedData(Error);
        return std::nullopt;
      }
      Central.CRC32 = End->Descriptor.CRC32;
      Central.CompressedSize = End->Descriptor.CompressedSize;
      Central.UncompressedSize = End->Descriptor.UncompressedSize;
      return End->Next;
    }
    case erScan: {
      TDescriptorScan Scan(Stream, Start.DataStart, PlainStored(Start.Local));
      TBytes Block(1 << 16);
      // The bytes are dropped, since reading is only what moves the scan on to the descriptor.
      while (Scan.Read(Block.data(), static_cast<int32_t>(Block.size())) > 0) {
      }
      if (!Scan.End()) {
        Fault = NoDescriptor;
        return std::nullopt;
      }
      Central.CRC32 = Scan.End()->Descriptor.CRC32;
      Central.CompressedSize = Scan.End()->Descriptor.CompressedSize;
      Central.UncompressedSize = Scan.End()->Descriptor.UncompressedSize;
      return Scan.End()->Next;
    }
  }
  return std::nullopt;
}

}  // namespace

std::string DamagedData(const std::exception& Error) {
  return std::string("the entry's data is damaged: ") + Error.what();
}

bool PlainStored(const TZipHeader& Local) {
  // Only then are the bytes in the archive the entry's data itself, so that a CRC-32 taken over
  // them can be compared.
  return CompressionOf(Local) == MethodStored && (Local.Flag & FlagEncrypted) == 0;
}

TDataEndRule DataEndRule(const TZipHeader& Local) {
  // Without the flag the header's own sizes count, even for a stored or encrypted entry, so this
  // test comes first.
  if ((Local.Flag & FlagDataDescriptor) == 0) return erSize;
  if ((Local.Flag & FlagEncrypted) != 0 || CompressionOf(Local) == MethodStored ||
      !FindCompressionHandler(CompressionOf(Local)))
    return erScan;
  return erDecoding;
}

TLateDescriptor DecodedEnd(TStream& Stream, int64_t DataStart, std::optional<TDataEnd>& End) {
  // Stream and End are captured by reference and must outlive the returned function.
  return [&Stream, DataStart, &End](const TDataDescriptor& Found) {
    // The descriptor is looked for where the decoder stopped: with data at 50 and 200 compressed
    // bytes used, at 250.
    End = DescriptorAt(Stream, DataStart + static_cast<int64_t>(Found.CompressedSize), Found, true);
    if (!End) throw ENoDescriptor();
    return End->Descriptor;
  };
}

TLateDescriptor ScannedEnd(TDescriptorScan& Scan) {
  return [&Scan](const TDataDescriptor&) {
    // What the decompressor left of the data, such as an encrypted entry's code.
    uint8_t Rest[4096];
    // Scan.End() is asked for only after the scan has run dry, because the decompressor may stop
    // before the descriptor is reached.
    while (Scan.Read(Rest, sizeof Rest) > 0) {
    }
    if (!Scan.End()) throw ENoDescriptor();
    return Scan.End()->Descriptor;
  };
}

TLocalStart ReadLocalStart(TStream& Stream, int64_t At) {
  TLocalStart Start;
  TZipHeader& Local = Start.Local;
  std::array<uint8_t, LocalHeaderSize> Record{};
  Stream.Seek(At, soBeginning);
  // The signature is read but not checked here; WalkLocalHeaders has already had WalkRecordAt
  // check it. Returning early leaves Whole false.
  if (ReadAvailable(Stream, Record.data(), LocalHeaderSize) != LocalHeaderSize) return Start;
  TLocalHeaderBytes Fixed{};
  std::copy_n(Record.begin() + SignatureSize, LocalHeaderFixedSize, Fixed.begin());
  UnpackLocalHeader(Fixed, Local);
  TBytes Variable(size_t{Local.FileNameLength} + Local.ExtraFieldLength);
  const int32_t Got = ReadAvailable(Stream, Variable.data(), static_cast<int32_t>(Variable.size()));
  // A name cut short is kept as far as it goes: of 12 bytes with 5 left in the stream, those 5. It
  // is set before the length check below so that the walk can still name the broken entry.
  Local.FileName.Bytes.assign(Variable.begin(), Variable.begin() + std::min<int32_t>(Got, Local.FileNameLength));
  Local.FileName.CodePage = TextCodePage(0, Local.Flag);
  Start.Name = Local.FileName.Text();
  if (Got != static_cast<int32_t>(Variable.size())) return Start;
  Local.ExtraField.assign(Variable.begin() + Local.FileNameLength, Variable.end());
  // The flags tell which of the two sizes hold the ZIP64 escape instead of a real value.
  ApplyZip64Field(Local, Local.ExtraField,
                  {.UncompressedSize = Local.UncompressedSize == Zip64Escape32,
                   .CompressedSize = Local.CompressedSize == Zip64Escape32});
  Start.DataStart = Stream.Position();
  Start.Whole = true;

  TZipHeader& Central = Start.Central;
  // Copied only now, so that Central takes over the ZIP64 sizes and the decoded header fields.
  Central = Local;
  // Keeping the low byte leaves the host byte zero, which means MS-DOS and suits the folder
  // attribute set below: 0x0314 becomes 0x0014.
  Central.MadeByVersion = static_cast<uint16_t>(Local.RequiredVersion & 0xFF);
  Central.LocalHeaderOffset = static_cast<uint64_t>(At);
  // A local header has no attributes, so the name's trailing slash is what marks a folder.
  if (Start.Name.ends_with(u'/')) Central.ExternalAttributes = MsDosFolder;
  TagEntryText(Central);
  return Start;
}

TWalkRecord WalkRecordAt(TStream& Stream, int64_t Position) {
  int32_t Got = 0;
  const std::optional<uint32_t> Signature = SignatureAt(Stream, Position, &Got);
  if (Signature == LocalHeaderSignature) return wrLocalHeader;
  // Got is 0 only when nothing is left at Position, a clean end. One to three stray bytes give no
  // signature and fall through to wrOther.
  if (Got == 0 || Signature == CentralHeaderSignature || Signature == EndRecordSignature ||
      Signature == Zip64EndRecordSignature)
    return wrEntriesEnd;
  return wrOther;
}

bool LocalHeaderAt(TStream& Stream, int64_t Position) {
  return SignatureAt(Stream, Position) == LocalHeaderSignature;
}

int64_t FirstLocalHeader(TStream& Stream, int64_t From) {
  // The extra LocalHeaderSize bytes overlap the next block, so a header that begins on a block's
  // last byte is still seen whole. Positions inside the overlap are left to the next round.
  TBytes Buffer(static_cast<size_t>(ScanBlock + LocalHeaderSize));
  for (int64_t BlockStart = From;; BlockStart += ScanBlock) {
    Stream.Seek(BlockStart, soBeginning);
    const int32_t Got = ReadAvailable(Stream, Buffer.data(), static_cast<int32_t>(Buffer.size()));
    for (int32_t I = 0; I + LocalHeaderSize <= Got && I < ScanBlock; ++I) {
      if (SignatureIn(Buffer.data() + I) != LocalHeaderSignature) continue;
      TLocalHeaderBytes Fixed{};
      std::copy_n(Buffer.begin() + I + SignatureSize, LocalHeaderFixedSize, Fixed.begin());
      TZipHeader Header;
      UnpackLocalHeader(Fixed, Header);
      const int64_t At = BlockStart + I;
      // The signature's bytes can turn up by chance in a stub, so a match also needs a name, and
      // the name and extra field must fit in the stream.
      if (Header.FileNameLength > 0 && At + LocalHeaderSize + Header.FileNameLength + Header.ExtraFieldLength <= Stream.Size())
        return At;
    }
    // A buffer not filled means the stream has ended, which is what stops the otherwise endless
    // loop.
    if (Got < static_cast<int32_t>(Buffer.size())) return -1;
  }
}

TLocalWalk WalkLocalHeaders(TStream& Stream, int64_t Base, TZipFile& Zip) {
  TLocalWalk Walk;
  int64_t At = LocalHeaderAt(Stream, Base) ? Base : FirstLocalHeader(Stream, Base);
  Walk.FoundLocalHeader = At >= 0;
  if (!Walk.FoundLocalHeader) {
    Walk.StopOffset = Base;
    Walk.StopFault = "no local header";
    return Walk;
  }
  for (;;) {
    // Set before anything can return, so every way out of the loop leaves StopOffset at the record
    // that ended the walk.
    Walk.StopOffset = At;
    const TWalkRecord Record = WalkRecordAt(Stream, At);
    if (Record == wrEntriesEnd) return Walk;
    if (Record == wrOther) {
      Walk.StopFault = "no local header";
      return Walk;
    }
    TLocalStart Start = ReadLocalStart(Stream, At);
    std::optional<int64_t> Next;
    if (Start.Whole) {
      Next = EndOfData(Stream, Start, Zip, Walk.StopFault);
    } else {
      Walk.StopFault = CutShort;
    }
    if (!Next) {
      // Entries found so far stay in Walk; only the broken one is left out.
      Walk.BrokenEntry = std::move(Start.Name);
      return Walk;
    }
    // At is never below Base, so this cannot wrap: with Base 512, a header at 700 is recorded as
    // 188.
    Start.Central.LocalHeaderOffset -= static_cast<uint64_t>(Base);
    Walk.Entries.push_back(std::move(Start.Central));
    At = *Next;
  }
}

}  // namespace corvane
