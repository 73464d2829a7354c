// The archive object: open modes, opening and closing, the central directory and the entry
// properties. Reading entries lives in ZipRead.cpp, adding them in ZipAdd.cpp.
#include "archive/ZipFile.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "archive/core/ArchiveEnd.hpp"
#include "archive/io/BoundedStream.hpp"
#include "archive/io/CachedStream.hpp"
#include "archive/read/LocalWalk.hpp"
#include "archive/format/EntryNames.hpp"
#include "archive/crypto/PasswordKeeper.hpp"
#include "archive/run/ProgressTally.hpp"
#include "archive/format/ZipRecords.hpp"
#include "platform/ReplacingFile.hpp"

namespace corvane {

namespace {

constexpr int32_t EndRecordSize = SignatureSize + EndRecordFixedSize;
// The longest archive comment whose end record the backward search still reaches.
constexpr size_t MaxArchiveCommentLength = 65535 - EndRecordSize;
constexpr size_t DirectoryFlushSize = 1 << 20;

uint16_t CodePageFor(bool UTF8) { return UTF8 ? CP_UTF8 : CP_OEM437; }

bool IsHighSurrogate(char16_t C) { return C >= 0xD800 && C <= 0xDBFF; }

// Text in CodePage. Bytes beyond MaxBytes would not fit their length field, so Text is first cut
// to its longest prefix that fits, never inside a character, and keeps what was stored.
TRawByteString EncodeWithin(std::u16string& Text, uint16_t CodePage, size_t MaxBytes) {
  TBytes Bytes = EncodeText(Text, CodePage);
  if (Bytes.size() > MaxBytes) {
    size_t Fits = 0;  // the longest prefix known to fit
    size_t TooLong = Text.size();
    while (TooLong - Fits > 1) {
      const size_t Middle = Fits + (TooLong - Fits) / 2;
      if (EncodeText(std::u16string_view(Text).substr(0, Middle), CodePage).size() <= MaxBytes) {
        Fits = Middle;
      } else {
        TooLong = Middle;
      }
    }
    if (Fits > 0 && IsHighSurrogate(Text[Fits - 1])) --Fits;
    Text.resize(Fits);
    Bytes = EncodeText(Text, CodePage);
  }
  return {std::move(Bytes), CodePage};
}

// Read comment bytes carry no code page of their own: UTF-8 when they are valid UTF-8.
uint16_t ArchiveCommentCodePage(const TBytes& Bytes) {
  const std::string_view AsUtf8(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
  return Utf16ToUtf8(Utf8ToUtf16(AsUtf8)) == AsUtf8 ? CP_UTF8 : CP_OEM437;
}

template <size_t N>
void AppendRecord(TBytes& Block, uint32_t Signature, const std::array<uint8_t, N>& Fixed) {
  const TSignatureBytes Bytes = PackSignature(Signature);
  Block.insert(Block.end(), Bytes.begin(), Bytes.end());
  Block.insert(Block.end(), Fixed.begin(), Fixed.end());
}

}  // namespace

TZipFile::TZipFile() : FPasswords(std::make_shared<TPasswordKeeper>()) {}

TZipFile::~TZipFile() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; every normal path closes explicitly.
  }
}

void TZipFile::Open(const std::u16string& ZipFileName, TZipMode OpenMode) { Open(ZipFileName, OpenMode, {}); }

void TZipFile::Open(const std::u16string& ZipFileName, TZipMode OpenMode, const TZipOpenOptions& Options) {
  Close();
  TFileMode FileMode = fmOpenRead;
  switch (OpenMode) {
    case zmRead: FileMode = Options.ShareReading ? fmOpenRead | fmShareDenyNone : fmOpenRead; break;
    case zmReadWrite: FileMode = fmOpenReadWrite; break;
    case zmWrite: FileMode = fmCreate; break;
    default: throw EZipException("Invalid argument");
  }
  auto File = std::make_unique<TFileStream>(ZipFileName, FileMode);
  Open(*File, OpenMode, Options);
  FFileStream = std::move(File);
  if (OpenMode == zmReadWrite) {
    try {
      ReplaceOnClose(ZipFileName);
    } catch (...) {
      Reset();
      throw;
    }
  }
}

// The entries' bytes, everything before the old directory, go into the new file as they are,
// copied by the kernel; from then on every write goes there.
void TZipFile::ReplaceOnClose(const std::u16string& ZipFileName) {
  auto Replacement = std::make_unique<TReplacingFile>(ZipFileName, laFollow);
  Replacement->Stream().CopyRange(*FFileStream, 0, FEndFileData);
  FCache = std::make_unique<TCachedStream>(Replacement->Stream());
  FStream = FCache.get();
  FReplacement = std::move(Replacement);
}

void TZipFile::Open(TStream& ZipFileStream, TZipMode OpenMode) { Open(ZipFileStream, OpenMode, {}); }

void TZipFile::Open(TStream& ZipFileStream, TZipMode OpenMode, const TZipOpenOptions& Options) {
  Close();
  FRecovery = {};
  if (OpenMode != zmRead && OpenMode != zmReadWrite && OpenMode != zmWrite)
    throw EZipException("Invalid argument");
  if (OpenMode == zmRead && ZipFileStream.Size() == 0) throw EZipException("Stream read error");
  FStartFileData = ZipFileStream.Position();
  FCache = std::make_unique<TCachedStream>(ZipFileStream);
  FStream = FCache.get();
  FEndFileData = 0;
  if (OpenMode != zmWrite) {
    try {
      ReadEntries(Options);
    } catch (...) {
      FFiles->clear();
      FStream = nullptr;
      FCache.reset();
      throw;
    }
  }
  FMode = OpenMode;
}

void TZipFile::OpenBeside(TStream& ZipFileStream, const TZipFile& Other) {
  if (Other.FMode != zmRead) throw EZipException("File must be open for reading");
  Close();
  FStartFileData = Other.FStartFileData;
  FEndFileData = Other.FEndFileData;
  FFiles = Other.FFiles;
  FComment = Other.FComment;
  FStoredComment = Other.FStoredComment;
  FDirectoryFault = Other.FDirectoryFault;
  FRecovery = Other.FRecovery;
  FUTF8Support = Other.FUTF8Support;
  FPasswords = Other.FPasswords;
  FPieceThreads = Other.FPieceThreads;
  FCache = std::make_unique<TCachedStream>(ZipFileStream);
  FStream = FCache.get();
  FMode = zmRead;
}

void TZipFile::Close() {
  try {
    if (FMode == zmReadWrite || FMode == zmWrite) WriteCentralDirectory();
    if (FReplacement) FReplacement->CommitSynced();
  } catch (...) {
    Reset();
    throw;
  }
  Reset();
}

void TZipFile::Discard() { Reset(); }

void TZipFile::Reset() {
  FMode = zmClosed;
  FFiles = std::make_shared<std::vector<TZipHeader>>();  // a directory shared stays with its other holders
  FDirectoryFault.clear();
  FStream = nullptr;
  FCache.reset();
  FReplacement.reset();  // a new file not moved into place is removed
  FFileStream.reset();
  // A keeper shared stays with its other holders, the remembered password with it.
  FPasswords = std::make_shared<TPasswordKeeper>(FPasswords->Asker());
}

// Only the engine's verdict on the directory gives way to the walk; a failing stream does not.
void TZipFile::ReadEntries(const TZipOpenOptions& Options) {
  try {
    ReadCentralDirectory();
    return;
  } catch (const EZipException& Error) {
    if (!Options.FromLocalHeaders) throw;
    TLocalWalk Walk = WalkLocalHeaders(*FStream, FStartFileData, *this);
    // A header's signature found inside other bytes makes them an archive only with an entry.
    if (!Walk.FoundLocalHeader || (Walk.Entries.empty() && !LocalHeaderAt(*FStream, FStartFileData))) throw;
    FRecovery.DirectoryFault = Error.Message();
    FDirectoryFault.clear();
    *FFiles = std::move(Walk.Entries);
    for (const TZipHeader& Header : *FFiles)
      if ((Header.Flag & FlagUTF8) == 0) FUTF8Support = false;
    FEndFileData = Walk.StopOffset;
    FRecovery.FromLocalHeaders = true;
    FRecovery.WholeEntries = static_cast<int>(FFiles->size());
    FRecovery.StopOffset = Walk.StopOffset;
    FRecovery.StopFault = std::move(Walk.StopFault);
    FRecovery.BrokenEntry = std::move(Walk.BrokenEntry);
  }
}

void TZipFile::SetOnPassword(TPasswordEvent Value) { FPasswords->SetAsker(std::move(Value)); }

void TZipFile::SetPassword(TPassword Value) { FPasswords->SetPassword(std::move(Value)); }

// The directory lies between its offset and the end record: a record reaching beyond is damaged.
// It is fetched in large blocks, so neither the number of reads nor the memory taken follows the
// counts the archive claims.
void TZipFile::ReadCentralDirectory() {
  FFiles->clear();
  FDirectoryFault.clear();
  if (FStream->Size() == 0) return;
  const std::optional<TArchiveEnd> End = FindArchiveEnd(*FStream);
  if (!End) {
    // A file that begins as an archive and has no end is one cut short, not something else.
    throw EZipException(LocalHeaderAt(*FStream, FStartFileData)
                            ? "truncated or damaged: no end of central directory record found"
                            : "Not a zip archive: no end of central directory record found");
  }
  if (End->Split) throw EZipException("Split or spanned archives are not supported");
  // A comment cut short by the end of the stream keeps the bytes that are there.
  FStream->Seek(End->EndRecordStart + EndRecordSize, soBeginning);
  TBytes Comment(End->CommentLength);
  Comment.resize(static_cast<size_t>(ReadAvailable(*FStream, Comment.data(), End->CommentLength)));
  const uint16_t CodePage = ArchiveCommentCodePage(Comment);
  FStoredComment = {std::move(Comment), CodePage};
  FComment = FStoredComment.Text();

  // A directory offset beyond what the stream holds reads no record, rather than wrapping.
  const int64_t DirectoryStart =
      static_cast<int64_t>(std::min<uint64_t>(End->DirectoryOffset, static_cast<uint64_t>(End->DirectoryEnd))) +
      End->Shift;
  FEndFileData = DirectoryStart;
  TBoundedStream Directory(*FStream, DirectoryStart, End->DirectoryEnd - DirectoryStart);
  constexpr int64_t SmallestRecord = SignatureSize + CentralHeaderFixedSize;
  FFiles->reserve(static_cast<size_t>(std::min<uint64_t>(
      End->TotalEntries,
      static_cast<uint64_t>(std::max<int64_t>(End->DirectoryEnd - DirectoryStart, 0) / SmallestRecord))));
  if (End->DirectoryOffset > static_cast<uint64_t>(End->DirectoryEnd) && End->TotalEntries > 0)
    throw EZipException("Invalid Zip Central Header signature");
  // Offsets count from the stub's end; reading counts them from where the stream was opened.
  const int64_t Shift = End->Shift == 0 ? 0 : End->Shift - FStartFileData;
  for (uint64_t Entry = 0; Entry < End->TotalEntries; ++Entry) {
    TZipHeader Header = ReadCentralHeader(Directory);
    Header.LocalHeaderOffset += static_cast<uint64_t>(Shift);
    if ((Header.Flag & FlagUTF8) == 0) FUTF8Support = false;
    FFiles->push_back(std::move(Header));
  }
  const int64_t Held = Directory.Position() - DirectoryStart;
  if (static_cast<uint64_t>(Held) != End->DirectorySize) {
    FDirectoryFault = "Damaged end of central directory: it gives the directory as " +
                      std::to_string(End->DirectorySize) + " bytes, the directory holds " + std::to_string(Held);
  }
}

void TZipFile::WriteCentralDirectory() {
  FStream->Seek(FEndFileData, soBeginning);
  TBytes Block;
  int64_t DirectorySize = 0;
  const auto Flush = [&] {
    WriteChecked(*FStream, Block.data(), static_cast<int32_t>(Block.size()));
    DirectorySize += static_cast<int64_t>(Block.size());
    Block.clear();
  };
  for (const TZipHeader& Header : *FFiles) {
    AppendCentralHeader(Block, Header);
    if (Block.size() >= DirectoryFlushSize) Flush();
  }
  Flush();

  const uint64_t Count = FFiles->size();
  // 65,535 entries still go in the classic record, as they always have; readers take 0xFFFF
  // there for a count where no ZIP64 record follows.
  const bool CountFits = Count <= Zip64Escape16;
  const bool SizeFits = static_cast<uint64_t>(DirectorySize) < Zip64Escape32;
  const bool OffsetFits = static_cast<uint64_t>(FEndFileData) < Zip64Escape32;
  // ZIP64 end records only where the classic one cannot hold the figures; the classic one then
  // escapes just the fields that do not fit.
  if (!CountFits || !SizeFits || !OffsetFits) {
    TZip64EndRecord Zip64;
    Zip64.MadeByVersion = VersionZip64;
    Zip64.RequiredVersion = VersionZip64;
    Zip64.EntriesOnDisk = Zip64.TotalEntries = Count;
    Zip64.CentralDirSize = static_cast<uint64_t>(DirectorySize);
    Zip64.CentralDirOffset = static_cast<uint64_t>(FEndFileData);
    TZip64Locator Locator;
    Locator.Zip64EndRecordOffset = static_cast<uint64_t>(FEndFileData + DirectorySize);
    AppendRecord(Block, Zip64EndRecordSignature, PackZip64EndRecord(Zip64));
    AppendRecord(Block, Zip64LocatorSignature, PackZip64Locator(Locator));
  }
  const TRawByteString& Comment = CommentToStore();
  TZipEndRecord EndRecord;
  EndRecord.EntriesOnDisk = static_cast<uint16_t>(CountFits ? Count : Zip64Escape16);
  EndRecord.TotalEntries = EndRecord.EntriesOnDisk;
  EndRecord.CentralDirSize = static_cast<uint32_t>(SizeFits ? DirectorySize : Zip64Escape32);
  EndRecord.CentralDirOffset = static_cast<uint32_t>(OffsetFits ? FEndFileData : Zip64Escape32);
  EndRecord.CommentLength = static_cast<uint16_t>(Comment.Bytes.size());
  AppendRecord(Block, EndRecordSignature, PackEndRecord(EndRecord));
  Block.insert(Block.end(), Comment.Bytes.begin(), Comment.Bytes.end());
  WriteChecked(*FStream, Block.data(), static_cast<int32_t>(Block.size()));
  // An archive that shrank must not leave its old end record behind, where the backward search
  // would find it first. Streams that cannot be cut keep their tail.
  if (FStream->Size() > FStream->Position()) FStream->Truncate();
}

// The comment as read while the text still reads as those bytes; otherwise the text newly
// encoded, cut so that the end record stays within reach of the backward search.
const TRawByteString& TZipFile::CommentToStore() {
  if (FComment != FStoredComment.Text())
    FStoredComment = EncodeWithin(FComment, CodePageFor(FUTF8Support), MaxArchiveCommentLength);
  return FStoredComment;
}

int TZipFile::IndexOf(const std::u16string& FileName) const {
  const auto Found = std::find_if(FFiles->begin(), FFiles->end(), [&](const TZipHeader& Header) {
    return Header.FileName.Text() == FileName;
  });
  return Found == FFiles->end() ? -1 : static_cast<int>(Found - FFiles->begin());
}

bool TZipFile::IsValid(const std::u16string& ZipFileName) {
  try {
    TFileStream File(ZipFileName, fmOpenRead);
    return FindArchiveEnd(File).has_value();
  } catch (const std::exception&) {
    return false;
  }
}

void TZipFile::CheckOpen() const {
  if (FMode == zmClosed) throw EZipException("File must be open");
}

void TZipFile::CheckReadable() const {
  if (FMode != zmRead && FMode != zmReadWrite) throw EZipException("File must be open for reading");
}

void TZipFile::CheckWritable() const {
  if (FMode != zmReadWrite && FMode != zmWrite) throw EZipException("File must be open for writing");
}

const TZipHeader& TZipFile::Entry(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FFiles->size()) throw EArgumentOutOfRange();
  return (*FFiles)[static_cast<size_t>(Index)];
}

int TZipFile::FileCount() const {
  CheckOpen();
  return static_cast<int>(FFiles->size());
}

std::vector<std::u16string> TZipFile::FileNames() const {
  CheckOpen();
  std::vector<std::u16string> Names;
  Names.reserve(FFiles->size());
  for (const TZipHeader& Header : *FFiles) Names.push_back(Header.FileName.Text());
  return Names;
}

std::vector<TZipHeader> TZipFile::FileInfos() const {
  CheckOpen();
  return *FFiles;
}

std::shared_ptr<const std::vector<TZipHeader>> TZipFile::SharedFileInfos() const {
  CheckOpen();
  return FFiles;
}

std::u16string TZipFile::GetFileName(int Index) const {
  CheckOpen();
  return Entry(Index).FileName.Text();
}

TZipHeader TZipFile::GetFileInfo(int Index) const {
  CheckOpen();
  return Entry(Index);
}

std::u16string TZipFile::GetFileComment(int Index) const {
  CheckOpen();
  return Entry(Index).FileComment.Text();
}

// Encoded by the entry's own flag, so that it reads back as the text that was set.
void TZipFile::SetFileComment(int Index, const std::u16string& Value) {
  CheckWritable();
  TZipHeader Header = Entry(Index);
  std::u16string Text = Value;
  Header.FileComment = EncodeWithin(Text, TextCodePage(Header.MadeByVersion, Header.Flag), MaxFieldLength);
  Header.FileCommentLength = static_cast<uint16_t>(Header.FileComment.Bytes.size());
  (*FFiles)[static_cast<size_t>(Index)] = std::move(Header);
}

void TZipFile::SetUTF8Support(bool Value) {
  if (Value == FUTF8Support) return;
  CheckWritable();
  if (!FFiles->empty()) throw EZipException("Zip file must be empty");
  FUTF8Support = Value;
}

}  // namespace corvane
