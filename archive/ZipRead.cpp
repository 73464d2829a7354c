// Reading entries: the entry stream, whole entries into bytes, and extraction into files.
#include <zlib.h>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>

#include "archive/CachedStream.hpp"
#include "archive/ProgressTally.hpp"
#include "archive/ZipFile.hpp"
#include "archive/ZipRecords.hpp"
#include "archive/ZipRegistry.hpp"
#include "platform/BlockPipe.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

constexpr size_t FirstByteArraySize = 4096;
constexpr int32_t MinimumAsk = 4096;
constexpr int32_t DescriptorBlockSize = 4096;
// As large as the archive's read block, so that stored data goes from the archive to the file
// without a copy in between.
constexpr int32_t ExtractBlockSize = TCachedStream::DefaultBlockSize;

int32_t PieceOf(size_t Room) {
  return static_cast<int32_t>(std::min<size_t>(Room, std::numeric_limits<int32_t>::max()));
}

// Not absolute, and no ".." step climbs above the folder the name is taken in.
bool StaysInside(std::u16string_view Name) {
  if (!Name.empty() && Name.front() == PathDelim) return false;
  if constexpr (PathDelim == u'\\') {
    if (Name.find(u':') != std::u16string_view::npos) return false;  // a drive or a stream name
  }
  int Depth = 0;
  while (!Name.empty()) {
    const size_t Delim = std::min(Name.find(PathDelim), Name.size());
    const std::u16string_view Step = Name.substr(0, Delim);
    if (Step == u"..") {
      if (--Depth < 0) return false;
    } else if (!Step.empty() && Step != u".") {
      ++Depth;
    }
    Name.remove_prefix(std::min(Delim + 1, Name.size()));
  }
  return true;
}

// An entry's data as it leaves the entry stream: never more than the central header allows,
// counted and checksummed on the way, so damaged or hostile data is caught however it is read.
class TEntryDataReader {
public:
  TEntryDataReader(TStream& Source, const TZipHeader& Central, const TZipHeader& Local)
      : FSource(Source),
        FCentral(Central),
        FHasDescriptor((Local.Flag & FlagDataDescriptor) != 0),
        FStored(dynamic_cast<TStoredStream*>(&Source) != nullptr),
        // Stored data does not end by itself, so its compressed size bounds it too.
        FLimit(FStored ? std::min<int64_t>(Central.CompressedSize, Central.UncompressedSize)
                       : int64_t{Central.UncompressedSize}) {}

  // Up to Count bytes; 0 once the entry is over. A stream that ends by itself is asked for up to
  // Count bytes however few are left: zlib decodes several times faster with room for a long
  // match, and a byte beyond the limit tells that the data goes on without being handed out.
  int32_t Read(uint8_t* Buffer, int32_t Count) {
    const int32_t Got = ReadUnchecked(Buffer, Count);
    Checksum(Buffer, static_cast<size_t>(Got));
    return Got;
  }

  // As Read, but the bytes are left for Checksum, which must see all of them in order before
  // Finish.
  int32_t ReadUnchecked(uint8_t* Buffer, int32_t Count) {
    const auto Room = static_cast<int32_t>(std::min<int64_t>(Count, FLimit - FSize));
    if (FEnded || Room <= 0) return 0;
    const int32_t Ask = FStored ? Room : std::min(Count, std::max(Room, MinimumAsk));
    const int32_t Got = std::max(FSource.Read(Buffer, Ask), 0);
    FGoesOn = Got > Room;
    FEnded = Got < Room || (Ask > Room && !FGoesOn);
    const int32_t Counted = std::min(Got, Room);
    FSize += Counted;
    return Counted;
  }

  void Checksum(const uint8_t* Data, size_t Count) { FCrc = static_cast<uint32_t>(crc32_z(FCrc, Data, Count)); }

  int64_t DeclaredSize() const { return FCentral.UncompressedSize; }

  // Looks for one byte past the declared size where the entry could hold one, so that data
  // going on past its size is caught without being handed out, then checks size and CRC-32.
  // RaiseTruncated reports data that the local header promised and the archive lacks.
  void Finish(void (*RaiseTruncated)()) {
    if (FGoesOn) {
      ++FSize;
    } else if (!FEnded && FSize == FLimit && (!FStored || FCentral.CompressedSize > FLimit)) {
      uint8_t Beyond = 0;
      FSize += std::max(FSource.Read(&Beyond, 1), 0);
    }
    if (FSize != FCentral.UncompressedSize) {
      if (FEnded && !FHasDescriptor && FSize < FCentral.UncompressedSize) RaiseTruncated();
      throw EZipException("Size mismatch in entry " + Utf16ToUtf8(FCentral.FileName.Text()));
    }
    if (FCrc != FCentral.CRC32) throw EZipException("CRC error in entry " + Utf16ToUtf8(FCentral.FileName.Text()));
  }

  bool HasDescriptor() const { return FHasDescriptor; }
  bool Stored() const { return FStored; }

private:
  TStream& FSource;
  const TZipHeader& FCentral;
  const bool FHasDescriptor;
  const bool FStored;
  const int64_t FLimit;
  int64_t FSize = 0;
  uint32_t FCrc = 0;
  bool FEnded = false;
  bool FGoesOn = false;  // more came than the limit allows
};

// The entry's data into a new file at Target.
void WriteEntryFile(TStream& EntryStream, const TZipHeader& Central, const TZipHeader& Local,
                    const std::u16string& Target, TProgressTally* Progress) {
  TFileStream File(Target, fmCreate);
  TEntryDataReader Reader(EntryStream, Central, Local);
  if (!Reader.HasDescriptor() && TBlockPipe::WorthFor(static_cast<uint64_t>(Reader.DeclaredSize()))) {
    // The writing of one block goes on beside the reading of the next, and so does its CRC-32
    // where decompressing makes the reading the longer part.
    const bool ChecksumHere = Reader.Stored();
    TBlockPipe Pipe([&](const uint8_t* Data, size_t Count) {
      if (!ChecksumHere) Reader.Checksum(Data, Count);
      File.WriteBuffer(Data, static_cast<int64_t>(Count));
    });
    const auto BlockSize = static_cast<int32_t>(Pipe.BlockSize());
    while (const int32_t Got = ChecksumHere ? Reader.Read(Pipe.Block(), BlockSize)
                                            : Reader.ReadUnchecked(Pipe.Block(), BlockSize)) {
      Pipe.Pass(static_cast<size_t>(Got));
      if (Progress) Progress->Advance(Got);
    }
    Pipe.Finish();
    Reader.Finish([] { throw EReadError(); });
    return;
  }
  TBytes Buffer(static_cast<size_t>(Reader.HasDescriptor() ? DescriptorBlockSize : ExtractBlockSize));
  while (const int32_t Got = Reader.Read(Buffer.data(), static_cast<int32_t>(Buffer.size()))) {
    File.WriteBuffer(Buffer.data(), Got);
    if (Progress) Progress->Advance(Got);
  }
  Reader.Finish([] { throw EReadError(); });
}

int64_t TotalSize(const std::vector<TZipHeader>& Entries) {
  int64_t Total = 0;
  for (const TZipHeader& Entry : Entries) Total += Entry.UncompressedSize;
  return Total;
}

}  // namespace

void TZipFile::Read(int Index, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader) {
  CheckReadable();
  if (Index < 0 || static_cast<size_t>(Index) >= FFiles->size()) {
    throw EZipException("The specified file was not found");
  }
  const TZipHeader& Central = (*FFiles)[static_cast<size_t>(Index)];
  FStream->Seek(FStartFileData + Central.LocalHeaderOffset, soBeginning);

  // Signature and fixed part in one read, then name and extra field in another: these are plain
  // reads, and a local header cut short reads as zeros for the checks on the data to report.
  std::array<uint8_t, SignatureSize + LocalHeaderFixedSize> Record{};
  TSignatureBytes Signature{};
  TLocalHeaderBytes Fixed{};
  const int32_t Got = FStream->Read(Record.data(), static_cast<int32_t>(Record.size()));
  std::copy_n(Record.begin(), SignatureSize, Signature.begin());
  if (Got < SignatureSize || UnpackSignature(Signature) != LocalHeaderSignature) {
    throw EZipException("Invalid Zip Local Header signature");
  }
  std::copy_n(Record.begin() + SignatureSize, LocalHeaderFixedSize, Fixed.begin());
  TZipHeader Header;
  UnpackLocalHeader(Fixed, Header);
  // Name and extra field land in the name's bytes, which then give up the extra field's part.
  TBytes& Variable = Header.FileName.Bytes;
  Variable.resize(size_t{Header.FileNameLength} + Header.ExtraFieldLength);
  FStream->Read(Variable.data(), static_cast<int32_t>(Variable.size()));
  Header.ExtraField.assign(Variable.begin() + Header.FileNameLength, Variable.end());
  Variable.resize(Header.FileNameLength);
  Header.FileName.CodePage = CodePageOf(Header.Flag);

  FCache->SetReadEnd(FStream->Position() + Central.CompressedSize);
  const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(CompressionOf(Central));
  if (!Handler) throw EListError();
  std::unique_ptr<TStream> Decompressor = Handler->second(*FStream, *this, Header);
  LocalHeader = std::move(Header);
  Stream = std::move(Decompressor);
}

void TZipFile::Read(const std::u16string& FileName, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader) {
  Read(IndexOf(FileName), Stream, LocalHeader);
}

// The array grows only as data arrives, to twice what came at most, so a size claimed by a
// damaged archive costs nothing.
void TZipFile::Read(int Index, TBytes& Bytes) {
  Bytes.clear();
  std::unique_ptr<TStream> EntryStream;
  TZipHeader LocalHeader;
  Read(Index, EntryStream, LocalHeader);
  TEntryDataReader Reader(*EntryStream, (*FFiles)[static_cast<size_t>(Index)], LocalHeader);

  const auto Declared = static_cast<size_t>(Reader.DeclaredSize());
  TBytes Data;
  size_t Filled = 0;
  while (Filled < Declared) {
    if (Filled == Data.size()) Data.resize(std::min(std::max(Data.size() * 2, FirstByteArraySize), Declared));
    const int32_t Got = Reader.Read(Data.data() + Filled, PieceOf(Data.size() - Filled));
    if (Got == 0) break;
    Filled += static_cast<size_t>(Got);
  }
  Data.resize(Filled);
  Reader.Finish([] { throw EZipException("Error reading zip file"); });
  Bytes = std::move(Data);
}

void TZipFile::Read(const std::u16string& FileName, TBytes& Bytes) { Read(IndexOf(FileName), Bytes); }

void TZipFile::Extract(int Index, const std::u16string& Path, bool CreateSubdirs) {
  std::unique_ptr<TStream> EntryStream;
  TZipHeader LocalHeader;
  Read(Index, EntryStream, LocalHeader);
  const TZipHeader& Central = (*FFiles)[static_cast<size_t>(Index)];
  const TProgressTally::TCall Call(FProgress.get(), Central.UncompressedSize);
  std::u16string Name = Central.FileName.Text();
  if (Name.empty()) return;  // it would name the target folder itself

  std::replace(Name.begin(), Name.end(), u'/', PathDelim);
  const bool IsFolder = Name.back() == PathDelim;
  const std::u16string Relative = CreateSubdirs ? Name : ExtractFileName(Name);
  if (!StaysInside(Relative)) {
    throw EZipException("Entry name leaves the target folder: " + Utf16ToUtf8(Central.FileName.Text()));
  }
  const std::u16string Target = CombinePath(Path, Relative);
  if (FProgress) FProgress->StartEntry(Central.FileName.Text());
  if (CreateSubdirs) {
    const std::u16string Folder = ExtractFilePath(Target);
    if (!Folder.empty()) ForceDirectories(Folder);
  }
  if (IsFolder) return;

  // A link already standing at the target is replaced, never written through.
  DeleteFile(Target);
  try {
    WriteEntryFile(*EntryStream, Central, LocalHeader, Target, FProgress.get());
  } catch (const EZipAborted&) {
    DeleteFile(Target);  // a stopped extraction leaves no file half written
    throw;
  }
}

void TZipFile::Extract(const std::u16string& FileName, const std::u16string& Path, bool CreateSubdirs) {
  Extract(IndexOf(FileName), Path, CreateSubdirs);
}

void TZipFile::ExtractAll(const std::u16string& Path) {
  CheckReadable();
  const TProgressTally::TCall Call(FProgress.get(), FProgress ? TotalSize(*FFiles) : 0);
  const int Count = static_cast<int>(FFiles->size());
  for (int Index = 0; Index < Count; ++Index) Extract(Index, Path, true);
}

void TZipFile::ExtractZipFile(const std::u16string& ZipFileName, const std::u16string& Path) {
  TZipFile Zip;
  Zip.Open(ZipFileName, zmRead);
  Zip.ExtractAll(Path);
  Zip.Close();
}

}  // namespace corvane
