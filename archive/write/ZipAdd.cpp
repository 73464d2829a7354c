// Adding entries: headers for new entries, the local header and data of each, and whole folders.
#include <libdeflate.h>

#include <algorithm>
#include <limits>
#include <optional>

#include "archive/crypto/AesCrypto.hpp"
#include "archive/crypto/EntryDecryption.hpp"
#include "archive/codec/deflate/PieceDeflateStream.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/format/PieceIndex.hpp"
#include "archive/write/EntrySteps.hpp"
#include "archive/LocalEntry.hpp"
#include "archive/crypto/PasswordKeeper.hpp"
#include "archive/run/ProgressTally.hpp"
#include "archive/ZipFile.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/codec/ZipRegistry.hpp"
#include "platform/DateTime.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

TZipHeader NewEntryHeader(const std::u16string& ArchiveFileName, TZipCompression Compression,
                          uint32_t ModifiedDateTime, bool Utf8) {
  TZipHeader Header;
  Header.Flag = Utf8 ? FlagUTF8 : 0;
  Header.CompressionMethod = Compression;
  Header.ModifiedDateTime = ModifiedDateTime;
  Header.FileName = MakeRawByteString(ArchiveFileName, Utf8 ? CP_UTF8 : CP_OEM437);
  Header.FileNameLength = static_cast<uint16_t>(Header.FileName.Bytes.size());
  return Header;
}

// Copies Count bytes and folds them into Crc on the way, so the data is read only once. libdeflate's
// CRC-32 is zlib's, several times faster.
uint32_t CopyWithCrc(TStream& Source, TStream& Target, int64_t Count, uint32_t Crc, TProgressTally* Progress) {
  TBytes Buffer(static_cast<size_t>(std::min<int64_t>(Count, AddBufferSize)));
  for (int64_t Remaining = Count; Remaining > 0;) {
    const auto Length = static_cast<int32_t>(std::min<int64_t>(Remaining, AddBufferSize));
    Source.ReadBuffer(Buffer.data(), Length);
    Crc = libdeflate_crc32(Crc, Buffer.data(), static_cast<size_t>(Length));
    Target.WriteBuffer(Buffer.data(), Length);
    Remaining -= Length;
    if (Progress) Progress->Advance(Length);
  }
  return Crc;
}

// The header of an AE-2 entry of AES-256 whose data Header's method compresses; the CRC-32 is left
// out once the data is written.
void MakeAesHeader(TZipHeader& Header) {
  const TBytes Field = PackAesField(TAesField{AesVendorAE2, TAesEncryptor::Strength, Header.CompressionMethod});
  Header.Flag |= FlagEncrypted;
  Header.CompressionMethod = MethodAes;
  Header.ExtraField.resize(Header.ExtraFieldLength);
  Header.ExtraField.insert(Header.ExtraField.end(), Field.begin(), Field.end());
  if (Header.ExtraField.size() > MaxFieldLength) throw EZipException("Extra field longer than 65535 bytes");
  Header.ExtraFieldLength = static_cast<uint16_t>(Header.ExtraField.size());
}

// An entry's data as it goes into the archive, made in memory, and the CRC-32 of what it holds.
struct TInMemory {
  TBytes Bytes;
  uint32_t Crc;
};

// The Size bytes of Data compressed in memory by the table's own encoder for the header's method,
// or stored, the header saying so, where that does not make them smaller; none, Data untouched,
// where a caller's handler compresses the method.
std::optional<TInMemory> CompressedInMemory(TStream& Data, int64_t Size, TZipHeader& Header,
                                            std::optional<int> Level) {
  const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(CompressionOf(Header));
  const TMethod* Method = Handler ? BuiltInMethodOf(Handler->first) : nullptr;
  if (Method == nullptr) return std::nullopt;
  TBytes Plain(static_cast<size_t>(Size));
  Data.ReadBuffer(Plain.data(), Size);
  const uint32_t Crc = libdeflate_crc32(Header.CRC32, Plain.data(), Plain.size());
  TBytes Compressed = CompressInMemory(*Method, Level, Plain);
  if (!BetterStored(*Method, Compressed.size(), static_cast<uint64_t>(Size)))
    return TInMemory{std::move(Compressed), Crc};
  Header.CompressionMethod = MethodStored;
  return TInMemory{std::move(Plain), Crc};
}

}  // namespace

void TZipFile::CheckCanAdd(TZipCompression Compression) const {
  CheckWritable();
  if (!FindCompressingHandler(Compression)) throw NotRegistered(Compression);
}

void TZipFile::Add(const std::u16string& FileName, const std::u16string& ArchiveFileName,
                   TZipCompression Compression) {
  CheckCanAdd(Compression);
  TFileStream Data(FileName, fmOpenRead);
  TZipHeader Header = NewEntryHeader(ArchiveFileName.empty() ? ExtractFileName(FileName) : ArchiveFileName,
                                     Compression, DateTimeToFileDate(Data.LastWriteTime()), FState->UTF8Support);
  Header.UncompressedSize = static_cast<uint64_t>(Data.Size());
  Add(Data, std::move(Header));
}

TAddItem TZipFile::FileItem(const std::u16string& FileName, const std::u16string& ArchiveFileName,
                            TZipCompression Compression) const {
  TAddItem Item;
  Item.FileName = FileName;
  Item.Header = NewEntryHeader(ArchiveFileName.empty() ? ExtractFileName(FileName) : ArchiveFileName, Compression,
                               0, FState->UTF8Support);
  return Item;
}

void TZipFile::Add(const TBytes& Data, const std::u16string& ArchiveFileName, TZipCompression Compression) {
  CheckCanAdd(Compression);
  TReadOnlyBytesStream Stream(Data);
  Add(Stream, ArchiveFileName, Compression);
}

void TZipFile::Add(TStream& Data, const std::u16string& ArchiveFileName, TZipCompression Compression) {
  CheckCanAdd(Compression);
  Add(Data, NewEntryHeader(ArchiveFileName, Compression, DateTimeToFileDate(Now()), FState->UTF8Support));
}

// Nothing of the archive object changes until the entry is complete, so a failed add is written
// over by the next add or by Close.
void TZipFile::Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader) {
  Add(Data, std::move(LocalHeader), CentralHeader, std::nullopt, -1);
}

void TZipFile::Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader, std::optional<int> Level,
                   int64_t WholeLimit) {
  CheckWritable();
  FillReplacement();
  const int64_t DataStart = Data.Position();
  const int64_t DataSize = std::max<int64_t>(Data.Size() - DataStart, 0);
  // A folder's entry holds nothing to hide.
  std::optional<TPassword> Password;
  if (FState->Encrypt && !LocalHeader.FileName.Text().ends_with(u'/')) {
    Password = FState->Passwords->Password();
    if (!Password) throw EZipException("Password required for encryption");
  }
  // Decided before the header is written, which says the method.
  const std::optional<TInMemory> Ready =
      DataSize <= WholeLimit ? CompressedInMemory(Data, DataSize, LocalHeader, Level) : std::nullopt;
  const TZipCompression Method = CompressionOf(LocalHeader);
  if (Password) MakeAesHeader(LocalHeader);
  TEntrySteps Steps(*FState->Stream, FState->EndFileData, *FState->Files, FState->ForwardView != nullptr);
  Steps.Begin(LocalHeader, DataSize, CentralHeader);
  const TProgressTally::TCall Call(FState->Progress.get(), DataSize);
  if (FState->Progress) FState->Progress->StartEntry(LocalHeader.FileName.Text());
  LocalHeader.UncompressedSize = static_cast<uint64_t>(DataSize);
  if (Ready && !Password) {
    // The header goes out complete and the data after it in one write, with nothing to go back
    // for: a file of a few bytes costs one system call, not six.
    LocalHeader.CRC32 = Ready->Crc;
    LocalHeader.CompressedSize = Ready->Bytes.size();
    const int64_t EntryDataStart = Steps.WriteLocalHeader(LocalHeader, &Ready->Bytes);
    if (FState->Progress) FState->Progress->Advance(DataSize);
    Steps.End(LocalHeader, CentralHeader, EntryDataStart,
              EntryDataStart + static_cast<int64_t>(Ready->Bytes.size()), false);
    return;
  }
  const int64_t EntryDataStart = Steps.WriteLocalHeader(LocalHeader);
  TBytes PieceIndex;
  {
    const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(Method);
    if (!Handler) throw EListError();
    const std::unique_ptr<TAesEncryptor> Encryptor =
        Password ? std::make_unique<TAesEncryptor>(*FState->Stream, *Password) : nullptr;
    TStream& Target = Encryptor ? static_cast<TStream&>(*Encryptor) : *FState->Stream;
    if (Ready) {
      Target.WriteBuffer(Ready->Bytes.data(), static_cast<int64_t>(Ready->Bytes.size()));
      LocalHeader.CRC32 = Ready->Crc;
      if (FState->Progress) FState->Progress->Advance(DataSize);
    } else {
      const TMethod* BuiltIn = Level ? BuiltInMethodOf(Handler->first) : nullptr;
      const std::unique_ptr<TStream> Compressor =
          BuiltIn != nullptr ? MakeCompressor(*BuiltIn, Level, Target, static_cast<uint64_t>(DataSize))
                             : Handler->first(Target, *this, LocalHeader);
      LocalHeader.CRC32 = CopyWithCrc(Data, *Compressor, DataSize, LocalHeader.CRC32, FState->Progress.get());
      // Completed here rather than on destruction, so that a failing last write reaches the caller.
      Compressor->Finish();
      if (const auto* Pieces = dynamic_cast<const TPieceDeflateStream*>(Compressor.get()); Pieces && !Encryptor)
        PieceIndex = PieceIndexField(TPieceDeflateStream::PieceSize, Pieces->PieceLengths());
    }
    if (Encryptor) {
      Encryptor->Finish();
      LocalHeader.CRC32 = 0;  // AE-2: the code vouches for the data instead
    }
  }
  Steps.End(LocalHeader, CentralHeader, EntryDataStart, FState->Stream->Position(), true);
  Steps.AddCentralField(PieceIndex);
}

void TZipFile::ZipDirectoryContents(const std::u16string& ZipFileName, const std::u16string& Path,
                                    TZipCompression Compression) {
  std::u16string Folder = Path.empty() ? CurrentDirectory() : Path;
  if (Folder.back() != PathDelim) Folder += PathDelim;
  // Listed before the archive exists, so a new archive inside the folder does not list itself.
  const std::vector<std::u16string> Files = ListFilesRecursive(Folder);

  TZipFile Zip;
  Zip.Open(ZipFileName, zmWrite);
  std::vector<TAddItem> Items;
  Items.reserve(Files.size());
  for (const std::u16string& File : Files) {
    std::u16string EntryName = File.substr(Folder.size());
    std::replace(EntryName.begin(), EntryName.end(), PathDelim, u'/');
    Items.push_back(LocalFileItem(File, EntryName, Compression));
  }
  Zip.Add(Items);
  Zip.Close();
}

}  // namespace corvane
