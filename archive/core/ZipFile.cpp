// The archive object: open modes, opening and closing, the central directory and the entry
// properties. Reading entries lives in ZipRead.cpp, adding them in ZipAdd.cpp.
#include "archive/ZipFile.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "archive/core/ArchiveEnd.hpp"
#include "archive/core/ZipState.hpp"
#include "archive/format/EntryNames.hpp"
#include "archive/format/CentralRecords.hpp"
#include "archive/format/ZipRecords.hpp"
#include "archive/io/BoundedStream.hpp"
#include "archive/io/ForwardWriter.hpp"
#include "archive/read/LocalWalk.hpp"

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

TZipFile::TZipFile() : FState(std::make_unique<TState>()) {}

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
  FState->FileStream = std::move(File);
  if (OpenMode == zmReadWrite) {
    try {
      ReplaceOnClose(ZipFileName);
    } catch (...) {
      Reset();
      throw;
    }
  }
}

// Made at once, so that a file that cannot be made beside the archive refuses the open.
void TZipFile::ReplaceOnClose(const std::u16string& ZipFileName) {
  FState->Replacement = std::make_unique<TReplacingFile>(ZipFileName, laFollow);
  FState->ReplacementEmpty = true;
}

// The entries' bytes go into the new file as they are, copied by the kernel; from then on every
// read and write goes there.
void TZipFile::FillReplacement() {
  if (!FState->ReplacementEmpty) return;
  FState->Replacement->Stream().CopyRange(*FState->FileStream, 0, FState->EndFileData);
  FState->Cache = std::make_unique<TCachedStream>(FState->Replacement->Stream());
  FState->Stream = FState->Cache.get();
  FState->ReplacementEmpty = false;
}

void TZipFile::Open(TStream& ZipFileStream, TZipMode OpenMode) { Open(ZipFileStream, OpenMode, {}); }

void TZipFile::Open(TStream& ZipFileStream, TZipMode OpenMode, const TZipOpenOptions& Options) {
  Close();
  FState->Recovery = {};
  if (OpenMode != zmRead && OpenMode != zmReadWrite && OpenMode != zmWrite)
    throw EZipException("Invalid argument");
  if (OpenMode == zmRead && ZipFileStream.Size() == 0) throw EZipException("Stream read error");
  if (OpenMode == zmWrite && Options.WriteForward) {
    FState->ForwardView = std::make_unique<TForwardWriter>(ZipFileStream);
  }
  TStream& Archive = FState->ForwardView ? *FState->ForwardView : ZipFileStream;
  FState->StartFileData = Archive.Position();
  FState->Cache = std::make_unique<TCachedStream>(Archive);
  FState->Stream = FState->Cache.get();
  FState->EndFileData = 0;
  if (OpenMode != zmWrite) {
    try {
      ReadEntries(Options);
    } catch (...) {
      FState->Files->clear();
      FState->Stream = nullptr;
      FState->Cache.reset();
      throw;
    }
  }
  FState->Mode = OpenMode;
}

void TZipFile::OpenBeside(TStream& ZipFileStream, const TZipFile& Other) {
  if (Other.FState->Mode != zmRead) throw EZipException("File must be open for reading");
  Close();
  FState->StartFileData = Other.FState->StartFileData;
  FState->EndFileData = Other.FState->EndFileData;
  FState->Files = Other.FState->Files;
  FState->Comment = Other.FState->Comment;
  FState->StoredComment = Other.FState->StoredComment;
  FState->DirectoryFault = Other.FState->DirectoryFault;
  FState->Recovery = Other.FState->Recovery;
  FState->UTF8Support = Other.FState->UTF8Support;
  FState->Passwords = Other.FState->Passwords;
  FState->PieceThreads = Other.FState->PieceThreads;
  FState->Cache = std::make_unique<TCachedStream>(ZipFileStream);
  FState->Stream = FState->Cache.get();
  FState->Mode = zmRead;
}

void TZipFile::Close() {
  try {
    FillReplacement();
    if (FState->Mode == zmReadWrite || FState->Mode == zmWrite) WriteCentralDirectory();
    if (FState->Replacement) FState->Replacement->CommitSynced();
  } catch (...) {
    Reset();
    throw;
  }
  Reset();
}

void TZipFile::Discard() { Reset(); }

TZipMode TZipFile::Mode() const { return FState->Mode; }

const TZipRecovery& TZipFile::Recovery() const { return FState->Recovery; }

std::u16string TZipFile::Comment() const { return FState->Comment; }

void TZipFile::SetComment(const std::u16string& Value) { FState->Comment = Value; }

bool TZipFile::UTF8Support() const { return FState->UTF8Support; }

void TZipFile::SetEncryption(bool Value) { FState->Encrypt = Value; }

void TZipFile::Reset() {
  FState->Mode = zmClosed;
  FState->Files = std::make_shared<std::vector<TZipHeader>>();  // a directory shared stays with its other holders
  FState->DirectoryFault.clear();
  FState->Stream = nullptr;
  FState->Cache.reset();
  FState->ForwardView.reset();
  FState->Replacement.reset();  // a new file not moved into place is removed
  FState->ReplacementEmpty = false;
  FState->FileStream.reset();
  // A keeper shared stays with its other holders, the remembered password with it.
  FState->Passwords = std::make_shared<TPasswordKeeper>(FState->Passwords->Asker());
}

// Only the engine's verdict on the directory gives way to the walk; a failing stream does not.
void TZipFile::ReadEntries(const TZipOpenOptions& Options) {
  try {
    ReadCentralDirectory();
    return;
  } catch (const EZipException& Error) {
    if (!Options.FromLocalHeaders) throw;
    TLocalWalk Walk = WalkLocalHeaders(*FState->Stream, FState->StartFileData, *this);
    // A header's signature found inside other bytes makes them an archive only with an entry.
    if (!Walk.FoundLocalHeader ||
        (Walk.Entries.empty() && !LocalHeaderAt(*FState->Stream, FState->StartFileData)))
      throw;
    FState->Recovery.DirectoryFault = Error.Message();
    FState->DirectoryFault.clear();
    *FState->Files = std::move(Walk.Entries);
    for (const TZipHeader& Header : *FState->Files)
      if ((Header.Flag & FlagUTF8) == 0) FState->UTF8Support = false;
    FState->EndFileData = Walk.StopOffset;
    FState->Recovery.FromLocalHeaders = true;
    FState->Recovery.WholeEntries = static_cast<int>(FState->Files->size());
    FState->Recovery.StopOffset = Walk.StopOffset;
    FState->Recovery.StopFault = std::move(Walk.StopFault);
    FState->Recovery.BrokenEntry = std::move(Walk.BrokenEntry);
  }
}

void TZipFile::SetOnPassword(TPasswordEvent Value) { FState->Passwords->SetAsker(std::move(Value)); }

void TZipFile::SetPassword(TPassword Value) { FState->Passwords->SetPassword(std::move(Value)); }

// The directory lies between its offset and the end record: a record reaching beyond is damaged.
// It is fetched in large blocks, so neither the number of reads nor the memory taken follows the
// counts the archive claims.
void TZipFile::ReadCentralDirectory() {
  FState->Files->clear();
  FState->DirectoryFault.clear();
  if (FState->Stream->Size() == 0) return;
  const std::optional<TArchiveEnd> End = FindArchiveEnd(*FState->Stream);
  if (!End) {
    // A file that begins as an archive and has no end is one cut short, not something else.
    throw EZipException(LocalHeaderAt(*FState->Stream, FState->StartFileData)
                            ? "truncated or damaged: no end of central directory record found"
                            : "Not a zip archive: no end of central directory record found");
  }
  if (End->Split) throw EZipException("Split or spanned archives are not supported");
  // A comment cut short by the end of the stream keeps the bytes that are there.
  FState->Stream->Seek(End->EndRecordStart + EndRecordSize, soBeginning);
  TBytes Comment(End->CommentLength);
  Comment.resize(static_cast<size_t>(ReadAvailable(*FState->Stream, Comment.data(), End->CommentLength)));
  const uint16_t CodePage = ArchiveCommentCodePage(Comment);
  FState->StoredComment = {std::move(Comment), CodePage};
  FState->Comment = FState->StoredComment.Text();

  // A directory offset beyond what the stream holds reads no record, rather than wrapping.
  const int64_t DirectoryStart =
      static_cast<int64_t>(std::min<uint64_t>(End->DirectoryOffset, static_cast<uint64_t>(End->DirectoryEnd))) +
      End->Shift;
  FState->EndFileData = DirectoryStart;
  TBoundedStream Directory(*FState->Stream, DirectoryStart, End->DirectoryEnd - DirectoryStart);
  constexpr int64_t SmallestRecord = SignatureSize + CentralHeaderFixedSize;
  FState->Files->reserve(static_cast<size_t>(std::min<uint64_t>(
      End->TotalEntries,
      static_cast<uint64_t>(std::max<int64_t>(End->DirectoryEnd - DirectoryStart, 0) / SmallestRecord))));
  if (End->DirectoryOffset > static_cast<uint64_t>(End->DirectoryEnd) && End->TotalEntries > 0)
    throw EZipException("Invalid Zip Central Header signature");
  // Offsets count from the stub's end; reading counts them from where the stream was opened.
  const int64_t Shift = End->Shift == 0 ? 0 : End->Shift - FState->StartFileData;
  const int64_t Held = ReadCentralRecords(Directory, End->TotalEntries, *FState->Files, [&](TZipHeader& Header) {
    Header.LocalHeaderOffset += static_cast<uint64_t>(Shift);
    if ((Header.Flag & FlagUTF8) == 0) FState->UTF8Support = false;
  });
  if (static_cast<uint64_t>(Held) != End->DirectorySize) {
    FState->DirectoryFault = "Damaged end of central directory: it gives the directory as " +
                             std::to_string(End->DirectorySize) + " bytes, the directory holds " +
                             std::to_string(Held);
  }
}

void TZipFile::WriteCentralDirectory() {
  FState->Stream->Seek(FState->EndFileData, soBeginning);
  TBytes Block;
  int64_t DirectorySize = 0;
  const auto Flush = [&] {
    WriteChecked(*FState->Stream, Block.data(), static_cast<int32_t>(Block.size()));
    DirectorySize += static_cast<int64_t>(Block.size());
    Block.clear();
  };
  for (const TZipHeader& Header : *FState->Files) {
    AppendCentralHeader(Block, Header);
    if (Block.size() >= DirectoryFlushSize) Flush();
  }
  Flush();

  const uint64_t Count = FState->Files->size();
  // 65,535 entries still go in the classic record, as they always have; readers take 0xFFFF
  // there for a count where no ZIP64 record follows.
  const bool CountFits = Count <= Zip64Escape16;
  const bool SizeFits = static_cast<uint64_t>(DirectorySize) < Zip64Escape32;
  const bool OffsetFits = static_cast<uint64_t>(FState->EndFileData) < Zip64Escape32;
  // ZIP64 end records only where the classic one cannot hold the figures; the classic one then
  // escapes just the fields that do not fit.
  if (!CountFits || !SizeFits || !OffsetFits) {
    TZip64EndRecord Zip64;
    Zip64.MadeByVersion = VersionZip64;
    Zip64.RequiredVersion = VersionZip64;
    Zip64.EntriesOnDisk = Zip64.TotalEntries = Count;
    Zip64.CentralDirSize = static_cast<uint64_t>(DirectorySize);
    Zip64.CentralDirOffset = static_cast<uint64_t>(FState->EndFileData);
    TZip64Locator Locator;
    Locator.Zip64EndRecordOffset = static_cast<uint64_t>(FState->EndFileData + DirectorySize);
    AppendRecord(Block, Zip64EndRecordSignature, PackZip64EndRecord(Zip64));
    AppendRecord(Block, Zip64LocatorSignature, PackZip64Locator(Locator));
  }
  const TRawByteString& Comment = CommentToStore();
  TZipEndRecord EndRecord;
  EndRecord.EntriesOnDisk = static_cast<uint16_t>(CountFits ? Count : Zip64Escape16);
  EndRecord.TotalEntries = EndRecord.EntriesOnDisk;
  EndRecord.CentralDirSize = static_cast<uint32_t>(SizeFits ? DirectorySize : Zip64Escape32);
  EndRecord.CentralDirOffset = static_cast<uint32_t>(OffsetFits ? FState->EndFileData : Zip64Escape32);
  EndRecord.CommentLength = static_cast<uint16_t>(Comment.Bytes.size());
  AppendRecord(Block, EndRecordSignature, PackEndRecord(EndRecord));
  Block.insert(Block.end(), Comment.Bytes.begin(), Comment.Bytes.end());
  WriteChecked(*FState->Stream, Block.data(), static_cast<int32_t>(Block.size()));
  // An archive that shrank must not leave its old end record behind, where the backward search
  // would find it first. Streams that cannot be cut keep their tail.
  if (FState->Stream->Size() > FState->Stream->Position()) FState->Stream->Truncate();
}

// The comment as read while the text still reads as those bytes; otherwise the text newly
// encoded, cut so that the end record stays within reach of the backward search.
const TRawByteString& TZipFile::CommentToStore() {
  if (FState->Comment != FState->StoredComment.Text())
    FState->StoredComment =
        EncodeWithin(FState->Comment, CodePageFor(FState->UTF8Support), MaxArchiveCommentLength);
  return FState->StoredComment;
}

int TZipFile::IndexOf(const std::u16string& FileName) const {
  const auto Found = std::find_if(FState->Files->begin(), FState->Files->end(), [&](const TZipHeader& Header) {
    return Header.FileName.Text() == FileName;
  });
  return Found == FState->Files->end() ? -1 : static_cast<int>(Found - FState->Files->begin());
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
  if (FState->Mode == zmClosed) throw EZipException("File must be open");
}

void TZipFile::CheckReadable() const {
  if (FState->Mode != zmRead && FState->Mode != zmReadWrite) throw EZipException("File must be open for reading");
}

void TZipFile::CheckWritable() const {
  if (FState->Mode != zmReadWrite && FState->Mode != zmWrite)
    throw EZipException("File must be open for writing");
}

const TZipHeader& TZipFile::Entry(int Index) const {
  if (Index < 0 || static_cast<size_t>(Index) >= FState->Files->size()) throw EArgumentOutOfRange();
  return (*FState->Files)[static_cast<size_t>(Index)];
}

int TZipFile::FileCount() const {
  CheckOpen();
  return static_cast<int>(FState->Files->size());
}

std::vector<std::u16string> TZipFile::FileNames() const {
  CheckOpen();
  std::vector<std::u16string> Names;
  Names.reserve(FState->Files->size());
  for (const TZipHeader& Header : *FState->Files) Names.push_back(Header.FileName.Text());
  return Names;
}

std::vector<TZipHeader> TZipFile::FileInfos() const {
  CheckOpen();
  return *FState->Files;
}

std::shared_ptr<const std::vector<TZipHeader>> TZipFile::SharedFileInfos() const {
  CheckOpen();
  return FState->Files;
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
  (*FState->Files)[static_cast<size_t>(Index)] = std::move(Header);
}

void TZipFile::SetUTF8Support(bool Value) {
  if (Value == FState->UTF8Support) return;
  CheckWritable();
  if (!FState->Files->empty()) throw EZipException("Zip file must be empty");
  FState->UTF8Support = Value;
}

}  // namespace corvane
