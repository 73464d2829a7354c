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
#include "archive/io/BoundedStream.hpp"

namespace corvane {

namespace {

constexpr int32_t LocalHeaderSize = SignatureSize + LocalHeaderFixedSize;
constexpr int32_t LongestDescriptor = SignatureSize + DataDescriptorSize(true);
constexpr int32_t ScanBlock = 1 << 20;
constexpr int32_t DecodeBlock = 1 << 16;
constexpr uint32_t MsDosFolder = 0x10;

const char* const CutShort = "the entry is cut short";
const char* const NoDescriptor = "no data descriptor agrees with the entry's data";

std::optional<uint32_t> SignatureAt(TStream& Stream, int64_t Position) {
  TSignatureBytes Bytes{};
  Stream.Seek(Position, soBeginning);
  if (ReadAvailable(Stream, Bytes.data(), SignatureSize) != SignatureSize) return std::nullopt;
  return UnpackSignature(Bytes);
}

uint32_t SignatureIn(const uint8_t* Bytes) {
  TSignatureBytes Signature{};
  std::copy_n(Bytes, SignatureSize, Signature.begin());
  return UnpackSignature(Signature);
}

// What may follow an entry: another entry, the directory, the end records or nothing.
bool RecordOrEnd(TStream& Stream, int64_t Position, int64_t Size) {
  if (Position == Size) return true;
  const std::optional<uint32_t> Signature = SignatureAt(Stream, Position);
  return Signature == LocalHeaderSignature || Signature == CentralHeaderSignature ||
         Signature == EndRecordSignature || Signature == Zip64EndRecordSignature;
}

// The data's end, past the descriptor, and what the descriptor says.
struct TDataEnd {
  int64_t Next = 0;
  TDataDescriptor Descriptor;
};

// The descriptor right at At, signed or not, with 32- or 64-bit sizes, that gives Found's sizes
// and, where CheckCrc, its CRC-32.
std::optional<TDataEnd> DescriptorAt(TStream& Stream, int64_t At, const TDataDescriptor& Found, bool CheckCrc) {
  std::array<uint8_t, LongestDescriptor> Bytes{};
  Stream.Seek(At, soBeginning);
  const int32_t Got = ReadAvailable(Stream, Bytes.data(), LongestDescriptor);
  const bool Signed = Got >= SignatureSize && SignatureIn(Bytes.data()) == DataDescriptorSignature;
  for (const bool WithSignature : {true, false}) {
    if (WithSignature && !Signed) continue;
    const int32_t Skip = WithSignature ? SignatureSize : 0;
    for (const bool Wide : {false, true}) {
      if (Got < Skip + DataDescriptorSize(Wide)) continue;
      const TDataDescriptor Given = UnpackDataDescriptor(Bytes.data() + Skip, Wide);
      if (Given.CompressedSize == Found.CompressedSize && Given.UncompressedSize == Found.UncompressedSize &&
          (!CheckCrc || Given.CRC32 == Found.CRC32))
        return TDataEnd{At + Skip + DataDescriptorSize(Wide), Given};
    }
  }
  return std::nullopt;
}

// Decodes the entry from DataStart to its method's own end, which the decompressor leaves the
// window standing at; the descriptor there must agree with what came out.
std::optional<TDataEnd> EndByDecoding(TStream& Stream, int64_t DataStart, int64_t Size, const TZipHeader& Local,
                                      TZipFile& Zip, const TCompressionHandler& Handler) {
  TBoundedStream Window(Stream, DataStart, Size - DataStart);
  TDataDescriptor Found;
  {
    const std::unique_ptr<TStream> Decoder = Handler.second(Window, Zip, Local);
    TBytes Block(DecodeBlock);
    for (;;) {
      const int32_t Got = Decoder->Read(Block.data(), DecodeBlock);
      if (Got <= 0) break;
      Found.CRC32 = static_cast<uint32_t>(crc32_z(Found.CRC32, Block.data(), static_cast<size_t>(Got)));
      Found.UncompressedSize += static_cast<uint64_t>(Got);
    }
  }
  const int64_t End = Window.Position();
  Found.CompressedSize = static_cast<uint64_t>(End - DataStart);
  return DescriptorAt(Stream, End, Found, true);
}

// Data that nothing here decodes: the first signed descriptor whose compressed size is its
// distance from DataStart and that something a walk knows follows; for stored data its size and
// CRC-32 must be those of the bytes before it too. The CRC-32 is carried along, never taken again.
std::optional<TDataEnd> EndBySignedDescriptor(TStream& Stream, int64_t DataStart, int64_t Size, bool Stored) {
  TBytes Buffer(static_cast<size_t>(ScanBlock + LongestDescriptor));
  uint32_t Crc = 0;
  int64_t CrcAt = DataStart;
  for (int64_t BlockStart = DataStart; BlockStart < Size; BlockStart += ScanBlock) {
    Stream.Seek(BlockStart, soBeginning);
    const int32_t Got = ReadAvailable(
        Stream, Buffer.data(), static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(Buffer.size()), Size - BlockStart)));
    const int32_t Candidates = std::min(Got, ScanBlock);
    const uint8_t* const Data = Buffer.data();
    for (int32_t I = 0; I + SignatureSize <= Got && I < Candidates; ++I) {
      const auto* Hit = static_cast<const uint8_t*>(std::memchr(Data + I, 'P', static_cast<size_t>(Candidates - I)));
      if (Hit == nullptr) break;
      I = static_cast<int32_t>(Hit - Data);
      if (I + SignatureSize > Got || SignatureIn(Hit) != DataDescriptorSignature) continue;
      const int64_t At = BlockStart + I;
      const auto Distance = static_cast<uint64_t>(At - DataStart);
      for (const bool Wide : {false, true}) {
        const int32_t Length = SignatureSize + DataDescriptorSize(Wide);
        if (I + Length > Got) continue;
        const TDataDescriptor Given = UnpackDataDescriptor(Hit + SignatureSize, Wide);
        if (Given.CompressedSize != Distance) continue;
        if (Stored) {
          if (Given.UncompressedSize != Distance) continue;
          Crc = static_cast<uint32_t>(crc32_z(Crc, Data + (CrcAt - BlockStart), static_cast<size_t>(At - CrcAt)));
          CrcAt = At;
          if (Given.CRC32 != Crc) continue;
        } else if (!RecordOrEnd(Stream, At + Length, Size)) {
          continue;
        }
        return TDataEnd{At + Length, Given};
      }
    }
    if (Stored) {
      const int64_t BlockEnd = BlockStart + Candidates;
      Crc = static_cast<uint32_t>(crc32_z(Crc, Data + (CrcAt - BlockStart), static_cast<size_t>(BlockEnd - CrcAt)));
      CrcAt = BlockEnd;
    }
  }
  return std::nullopt;
}

// A local header's signature whose name fits within the stream: where a stub ends.
int64_t FirstLocalHeader(TStream& Stream, int64_t From, int64_t Size) {
  TBytes Buffer(static_cast<size_t>(ScanBlock + LocalHeaderSize));
  for (int64_t BlockStart = From; BlockStart < Size; BlockStart += ScanBlock) {
    Stream.Seek(BlockStart, soBeginning);
    const int32_t Got = ReadAvailable(
        Stream, Buffer.data(), static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(Buffer.size()), Size - BlockStart)));
    for (int32_t I = 0; I + LocalHeaderSize <= Got && I < ScanBlock; ++I) {
      if (SignatureIn(Buffer.data() + I) != LocalHeaderSignature) continue;
      TLocalHeaderBytes Fixed{};
      std::copy_n(Buffer.begin() + I + SignatureSize, LocalHeaderFixedSize, Fixed.begin());
      TZipHeader Header;
      UnpackLocalHeader(Fixed, Header);
      const int64_t At = BlockStart + I;
      if (Header.FileNameLength > 0 && At + LocalHeaderSize + Header.FileNameLength + Header.ExtraFieldLength <= Size)
        return At;
    }
  }
  return -1;
}

// One entry's walk: its header read whole, its data's end found.
struct TStep {
  std::optional<TZipHeader> Entry;  // none: the entry is broken
  int64_t Next = 0;
  std::string Fault;
  std::u16string Name;
};

TStep StepOver(TStream& Stream, int64_t At, int64_t Size, TZipFile& Zip) {
  TStep Step;
  TZipHeader Local;
  Stream.Seek(At, soBeginning);
  if (Size - At < LocalHeaderSize || !ReadLocalFixed(Stream, Local)) {
    Step.Fault = CutShort;
    return Step;
  }
  TBytes Variable(size_t{Local.FileNameLength} + Local.ExtraFieldLength);
  const int32_t Got = ReadAvailable(Stream, Variable.data(), static_cast<int32_t>(Variable.size()));
  Local.FileName.Bytes.assign(Variable.begin(), Variable.begin() + std::min<int32_t>(Got, Local.FileNameLength));
  Local.FileName.CodePage = TextCodePage(0, Local.Flag);
  Step.Name = Local.FileName.Text();
  if (Got != static_cast<int32_t>(Variable.size())) {
    Step.Fault = CutShort;
    return Step;
  }
  Local.ExtraField.assign(Variable.begin() + Local.FileNameLength, Variable.end());
  ApplyZip64Field(Local, Local.ExtraField,
                  {.UncompressedSize = Local.UncompressedSize == Zip64Escape32,
                   .CompressedSize = Local.CompressedSize == Zip64Escape32});
  const int64_t DataStart = Stream.Position();

  TZipHeader Central = Local;
  Central.MadeByVersion = static_cast<uint16_t>(Local.RequiredVersion & 0xFF);
  Central.LocalHeaderOffset = static_cast<uint64_t>(At);
  if (Step.Name.ends_with(u'/')) Central.ExternalAttributes = MsDosFolder;
  if ((Local.Flag & FlagDataDescriptor) == 0) {
    if (Local.CompressedSize > static_cast<uint64_t>(Size - DataStart)) {
      Step.Fault = CutShort;
      return Step;
    }
    Step.Next = DataStart + static_cast<int64_t>(Local.CompressedSize);
  } else {
    const bool Encrypted = (Local.Flag & FlagEncrypted) != 0;
    const std::shared_ptr<const TCompressionHandler> Handler =
        Encrypted ? nullptr : FindCompressionHandler(CompressionOf(Local));
    const bool Stored = !Encrypted && CompressionOf(Local) == MethodStored;
    std::optional<TDataEnd> End;
    if (Handler && !Stored) {
      try {
        End = EndByDecoding(Stream, DataStart, Size, Local, Zip, *Handler);
      } catch (const std::exception& Error) {
        Step.Fault = std::string("the entry's data is damaged: ") + Error.what();
        return Step;
      }
    } else {
      End = EndBySignedDescriptor(Stream, DataStart, Size, Stored);
    }
    if (!End) {
      Step.Fault = NoDescriptor;
      return Step;
    }
    Central.CRC32 = End->Descriptor.CRC32;
    Central.CompressedSize = End->Descriptor.CompressedSize;
    Central.UncompressedSize = End->Descriptor.UncompressedSize;
    Step.Next = End->Next;
  }
  TagEntryText(Central);
  Step.Entry = std::move(Central);
  return Step;
}

}  // namespace

bool LocalHeaderAt(TStream& Stream, int64_t Position) {
  return SignatureAt(Stream, Position) == LocalHeaderSignature;
}

TLocalWalk WalkLocalHeaders(TStream& Stream, int64_t Base, TZipFile& Zip) {
  TLocalWalk Walk;
  const int64_t Size = Stream.Size();
  int64_t At = LocalHeaderAt(Stream, Base) ? Base : FirstLocalHeader(Stream, Base, Size);
  Walk.FoundLocalHeader = At >= 0;
  if (!Walk.FoundLocalHeader) {
    Walk.StopOffset = Base;
    Walk.StopFault = "no local header";
    return Walk;
  }
  for (;;) {
    Walk.StopOffset = At;
    if (At >= Size) return Walk;
    const std::optional<uint32_t> Signature = SignatureAt(Stream, At);
    if (Signature == CentralHeaderSignature || Signature == EndRecordSignature ||
        Signature == Zip64EndRecordSignature)
      return Walk;
    if (Signature != LocalHeaderSignature) {
      Walk.StopFault = "no local header";
      return Walk;
    }
    TStep Step = StepOver(Stream, At, Size, Zip);
    if (!Step.Entry) {
      Walk.StopFault = std::move(Step.Fault);
      Walk.BrokenEntry = std::move(Step.Name);
      return Walk;
    }
    Step.Entry->LocalHeaderOffset -= static_cast<uint64_t>(Base);
    Walk.Entries.push_back(std::move(*Step.Entry));
    At = Step.Next;
  }
}

}  // namespace corvane
