// Adding entries: headers for new entries, the local header and data of each, and whole folders.
#include <zlib.h>

#include <algorithm>
#include <limits>

#include "archive/ProgressTally.hpp"
#include "archive/ZipFile.hpp"
#include "archive/ZipRecords.hpp"
#include "archive/ZipRegistry.hpp"
#include "platform/DateTime.hpp"
#include "platform/Paths.hpp"

namespace corvane {

namespace {

constexpr uint16_t MinimumVersion = 20;  // ZIP 2.0, host byte 0
constexpr int64_t MaxOffset = std::numeric_limits<uint32_t>::max();
constexpr size_t MaxEntries = std::numeric_limits<uint16_t>::max();
constexpr TZipCompression StoredMethod = 0;

std::string NameOf(const TZipHeader& Header) { return Utf16ToUtf8(Header.FileName.Text()); }

// Leaves CRC, sizes and offset at 0 for the core Add to fill in. Utf8 picks both the flag and the
// code page of the name, which must agree for a reader to decode it.
TZipHeader NewEntryHeader(const std::u16string& ArchiveFileName, TZipCompression Compression,
                          uint32_t ModifiedDateTime, bool Utf8) {
  TZipHeader Header;
  Header.Flag = Utf8 ? FlagUTF8 : 0;
  Header.CompressionMethod = Compression;
  Header.ModifiedDateTime = ModifiedDateTime;
  Header.FileName = MakeRawByteString(ArchiveFileName, Utf8 ? CP_UTF8 : CP_OEM437);
  // A name of 65540 bytes would wrap to 4 here; CheckEntryFits looks at the real byte count, so
  // such an entry is refused before anything is written.
  Header.FileNameLength = static_cast<uint16_t>(Header.FileName.Bytes.size());
  return Header;
}

// Exactly the length fields' bytes are written, so a field must not promise more than is there.
void CheckLengths(const TZipHeader& Header) {
  // A length below the bytes held is allowed: a 10-byte name with FileNameLength 4 is written as
  // its first 4 bytes. The comment is not part of a local header, but is checked here for the
  // central record.
  if (Header.FileNameLength > Header.FileName.Bytes.size() || Header.ExtraFieldLength > Header.ExtraField.size() ||
      Header.FileCommentLength > Header.FileComment.Bytes.size()) {
    throw EArgumentOutOfRange();
  }
}

// The records have 16-bit counts and lengths and 32-bit sizes and offsets; nothing is cut to fit.
void CheckEntryFits(const TZipHeader& Header, int64_t DataSize, int64_t EntryStart, size_t EntryCount) {
  // EntryCount is the number before this add, so the 65535th entry still passes and the next one
  // fails.
  if (EntryCount >= MaxEntries) throw EZipException("Zip file cannot hold more than 65535 entries");
  if (Header.FileName.Bytes.size() > MaxFieldLength) throw EZipException("Entry name longer than 65535 bytes");
  if (DataSize > MaxOffset) throw EZipException("Entry data of 4 GiB or more: " + NameOf(Header));
  // Stored data keeps its size; any other method's size is known only once it is written.
  const int64_t KnownEnd = EntryStart + SignatureSize + LocalHeaderFixedSize + Header.FileNameLength +
                           Header.ExtraFieldLength + (CompressionOf(Header) == StoredMethod ? DataSize : 0);
  // A stored entry at offset 0 with a 5-byte name, no extra field and 100 bytes of data gives 4 +
  // 26 + 5 + 100 = 135. For other methods EndEntry repeats the test with the real end.
  if (KnownEnd > MaxOffset) throw EZipException("Zip file would grow beyond 4 GiB: " + NameOf(Header));
}

// Signature, fixed part, name and extra field, for one checked write.
TBytes LocalHeaderRecord(const TZipHeader& Header) {
  const TSignatureBytes Signature = PackSignature(LocalHeaderSignature);
  const TLocalHeaderBytes Fixed = PackLocalHeader(Header);
  TBytes Record(Signature.begin(), Signature.end());
  Record.insert(Record.end(), Fixed.begin(), Fixed.end());
  // The end iterators are computed from the length fields, so CheckLengths must have passed first,
  // or they could point beyond the bytes.
  Record.insert(Record.end(), Header.FileName.Bytes.begin(), Header.FileName.Bytes.begin() + Header.FileNameLength);
  Record.insert(Record.end(), Header.ExtraField.begin(), Header.ExtraField.begin() + Header.ExtraFieldLength);
  return Record;
}

// Copies Count bytes and folds them into Crc on the way, so the data is read only once.
uint32_t CopyWithCrc(TStream& Source, TStream& Target, int64_t Count, uint32_t Crc, TProgressTally* Progress) {
  // With Count 0 the buffer is empty, the loop does not run and Crc comes back unchanged.
  TBytes Buffer(static_cast<size_t>(std::min<int64_t>(Count, AddPieceSize)));
  for (int64_t Remaining = Count; Remaining > 0;) {
    const auto Piece = static_cast<int32_t>(std::min<int64_t>(Remaining, AddPieceSize));
    Source.ReadBuffer(Buffer.data(), Piece);
    Crc = static_cast<uint32_t>(crc32(Crc, Buffer.data(), static_cast<uInt>(Piece)));
    Target.WriteBuffer(Buffer.data(), Piece);
    Remaining -= Piece;
    if (Progress) Progress->Advance(Piece);
  }
  return Crc;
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
                                     Compression, DateTimeToFileDate(Data.LastWriteTime()), FUTF8Support);
  Header.UncompressedSize = static_cast<uint32_t>(Data.Size());
  Add(Data, std::move(Header));
}

TAddItem TZipFile::FileItem(const std::u16string& FileName, const std::u16string& ArchiveFileName,
                            TZipCompression Compression) const {
  TAddItem Item;
  Item.FileName = FileName;
  // The date 0 is a placeholder: DateFromFile is on by default, so the batch add puts the file's
  // last-write time there.
  Item.Header = NewEntryHeader(ArchiveFileName.empty() ? ExtractFileName(FileName) : ArchiveFileName, Compression,
                               0, FUTF8Support);
  return Item;
}

void TZipFile::Add(const TBytes& Data, const std::u16string& ArchiveFileName, TZipCompression Compression) {
  CheckCanAdd(Compression);
  TReadOnlyBytesStream Stream(Data);
  Add(Stream, ArchiveFileName, Compression);
}

void TZipFile::Add(TStream& Data, const std::u16string& ArchiveFileName, TZipCompression Compression) {
  CheckCanAdd(Compression);
  // Data from a stream has no file date to take over, so the entry is dated now.
  Add(Data, NewEntryHeader(ArchiveFileName, Compression, DateTimeToFileDate(Now()), FUTF8Support));
}

// Nothing of the archive object changes until the entry is complete, so a failed add is written
// over by the next add or by Close.
void TZipFile::Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader) {
  Add(Data, std::move(LocalHeader), CentralHeader, std::nullopt);
}

void TZipFile::Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader, std::optional<int> Level) {
  CheckWritable();
  const int64_t DataStart = Data.Position();
  // The entry holds what follows the stream's current position: at position 100 of 250 bytes, 150
  // are added. A position past the end counts as no data.
  const int64_t DataSize = std::max<int64_t>(Data.Size() - DataStart, 0);
  // Comes before the first write, so an entry refused here leaves the archive stream untouched.
  BeginEntry(LocalHeader, DataSize, CentralHeader);
  const TProgressTally::TCall Call(FProgress.get(), DataSize);
  if (FProgress) FProgress->StartEntry(LocalHeader.FileName.Text());
  // CRC and compressed size are not known yet; EndEntry writes the fixed part again over this one,
  // which works because its length does not change.
  const int64_t EntryDataStart = WriteLocalHeader(LocalHeader);
  // The cast loses nothing, since BeginEntry has refused data above 4294967295 bytes.
  LocalHeader.UncompressedSize = static_cast<uint32_t>(DataSize);
  {
    const std::shared_ptr<const TCompressionHandler> Handler = FindCompressionHandler(CompressionOf(LocalHeader));
    if (!Handler) throw EListError();
    // The registered constructor is used when no level is given or when its handler is not a
    // built-in one.
    const TBuiltInMethod Method = Level ? BuiltInMethodOf(Handler->first) : bmNone;
    const std::unique_ptr<TStream> Compressor =
        Method != bmNone ? MakeCompressor(Method, Level, *FStream, static_cast<uint64_t>(DataSize))
                         : Handler->first(*FStream, *this, LocalHeader);
    // The CRC continues from the header's own value, so that must come in as 0 for a plain CRC-32
    // of the data.
    LocalHeader.CRC32 = CopyWithCrc(Data, *Compressor, DataSize, LocalHeader.CRC32, FProgress.get());
    FinishCompressor(*Compressor);
  }
  // The compressor is finished and destroyed by now, so the stream position takes in the last
  // bytes it wrote.
  EndEntry(LocalHeader, CentralHeader, EntryDataStart, FStream->Position(), true);
}

void TZipFile::BeginEntry(TZipHeader& LocalHeader, int64_t DataSize, const TZipHeader* CentralHeader) const {
  CheckEntryFits(LocalHeader, DataSize, FEndFileData, FFiles->size());
  CheckLengths(LocalHeader);
  if (CentralHeader != nullptr) CheckLengths(*CentralHeader);
  // CheckEntryFits has bounded a sum that includes FEndFileData, so the offset fits 32 bits.
  LocalHeader.LocalHeaderOffset = static_cast<uint32_t>(FEndFileData);
  // Versions are only ever raised. A made-by value with host 3, such as 3 * 256 + 20 = 788, is
  // above 20 and keeps its host byte.
  LocalHeader.MadeByVersion = std::max(LocalHeader.MadeByVersion, MinimumVersion);
  LocalHeader.RequiredVersion =
      std::max({LocalHeader.RequiredVersion, MinimumVersion, VersionNeededToExtract(CompressionOf(LocalHeader))});
}

int64_t TZipFile::WriteLocalHeader(const TZipHeader& LocalHeader, const TBytes* Data) {
  FStream->Seek(FEndFileData, soBeginning);
  TBytes Record = LocalHeaderRecord(LocalHeader);
  // Taken before any data is appended to Record, because the value returned must be where the
  // entry's data begins.
  const auto HeaderSize = static_cast<int32_t>(Record.size());
  if (Data == nullptr) {
    WriteChecked(*FStream, Record.data(), HeaderSize);
  } else {
    // One call for both: a stream that takes less than the header fails as the header's own
    // checked write would; what it takes beyond the header is data.
    Record.insert(Record.end(), Data->begin(), Data->end());
    // A negative result counts as nothing written and so fails the header test below.
    const int32_t Done = std::max(FStream->Write(Record.data(), static_cast<int32_t>(Record.size())), 0);
    if (Done < HeaderSize) throw EZipException("Error writing zip file");
    // With a 35-byte header, 100 bytes of data and a first write that took 50, the remaining 85
    // are written from byte 50 on.
    FStream->WriteBuffer(Record.data() + Done, static_cast<int64_t>(Record.size()) - Done);
  }
  return FEndFileData + HeaderSize;
}

// Completes an entry whose data is already in the stream. FFiles and FEndFileData change last, so
// an exception before that leaves the entry unrecorded and its space free for the next add.
// Without RewriteLocalHeader, the local header must already have been written with its final
// values.
void TZipFile::EndEntry(TZipHeader& LocalHeader, PZipHeader CentralHeader, int64_t EntryDataStart,
                        int64_t EntryDataEnd, bool RewriteLocalHeader) {
  if (EntryDataEnd > MaxOffset) throw EZipException("Zip file would grow beyond 4 GiB: " + NameOf(LocalHeader));
  LocalHeader.CompressedSize = static_cast<uint32_t>(EntryDataEnd - EntryDataStart);
  if (RewriteLocalHeader) {
    // The packed fixed part excludes the signature, so writing starts just after it; name and
    // extra field stay as they are. This leaves the stream position inside the entry, which is why
    // WriteLocalHeader seeks before it writes.
    FStream->Seek(int64_t{LocalHeader.LocalHeaderOffset} + SignatureSize, soBeginning);
    const TLocalHeaderBytes Fixed = PackLocalHeader(LocalHeader);
    WriteChecked(*FStream, Fixed.data(), LocalHeaderFixedSize);
  }

  // A caller's central header supplies the name, attributes and comment; whatever was measured or
  // adjusted during the add must come from LocalHeader, or the two records would disagree.
  TZipHeader Entry = CentralHeader != nullptr ? *CentralHeader : LocalHeader;
  Entry.MadeByVersion = LocalHeader.MadeByVersion;
  Entry.RequiredVersion = LocalHeader.RequiredVersion;
  Entry.CRC32 = LocalHeader.CRC32;
  Entry.CompressedSize = LocalHeader.CompressedSize;
  Entry.UncompressedSize = LocalHeader.UncompressedSize;
  Entry.LocalHeaderOffset = LocalHeader.LocalHeaderOffset;
  // Must come before the move below, which empties Entry.
  if (CentralHeader != nullptr) *CentralHeader = Entry;
  FFiles->push_back(std::move(Entry));
  FEndFileData = EntryDataEnd;
}

void TZipFile::ZipDirectoryContents(const std::u16string& ZipFileName, const std::u16string& Path,
                                    TZipCompression Compression) {
  std::u16string Folder = Path.empty() ? CurrentDirectory() : Path;
  // The closing delimiter counts in Folder.size(), so cutting that many characters off
  // "data/a/b.txt" for folder "data/" leaves "a/b.txt", with no leading delimiter.
  if (Folder.back() != PathDelim) Folder += PathDelim;
  // Listed before the archive exists, so a new archive inside the folder does not list itself.
  const std::vector<std::u16string> Files = ListFilesRecursive(Folder);

  TZipFile Zip;
  Zip.Open(ZipFileName, zmWrite);
  std::vector<TAddItem> Items;
  Items.reserve(Files.size());
  for (const std::u16string& File : Files) {
    std::u16string EntryName = File.substr(Folder.size());
    // Entry names in a ZIP use "/" whatever the platform's delimiter is.
    std::replace(EntryName.begin(), EntryName.end(), PathDelim, u'/');
    Items.push_back(Zip.FileItem(File, EntryName, Compression));
  }
  Zip.Add(Items);
  // Closing explicitly lets an error in completing the archive reach the caller; the destructor
  // would swallow it.
  Zip.Close();
}

}  // namespace corvane
