// The ZIP archive object, its records, the compression registry and the stored method.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Exceptions.hpp"
#include "platform/Stream.hpp"
#include "platform/Text.hpp"

namespace corvane {

class EZipException : public Exception {
public:
  using Exception::Exception;
};

// A call stopped because its progress handler asked it to (TZipFile::SetOnProgress).
class EZipAborted : public EZipException {
public:
  EZipAborted() : EZipException("Operation cancelled") {}
};

enum TZipMode { zmClosed, zmRead, zmReadWrite, zmWrite };

using TZipCompression = uint8_t;  // 0 stored, 8 deflate

// One entry as its central directory record describes it. The numeric fields, in this order,
// are the 42 fixed bytes of a central record after its signature (RequiredVersion to
// ExtraFieldLength: the 26 of a local header).
struct TZipHeader {
  uint16_t MadeByVersion = 0;
  uint16_t RequiredVersion = 0;
  uint16_t Flag = 0;
  uint16_t CompressionMethod = 0;
  uint32_t ModifiedDateTime = 0;
  uint32_t CRC32 = 0;
  uint32_t CompressedSize = 0;
  uint32_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;
  uint16_t ExtraFieldLength = 0;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;
  uint32_t LocalHeaderOffset = 0;
  TRawByteString FileName;
  TBytes ExtraField;
  TRawByteString FileComment;

  friend bool operator==(const TZipHeader&, const TZipHeader&) = default;
};
using PZipHeader = TZipHeader*;

// The 18 bytes after the end of central directory signature.
struct TZipEndRecord {
  uint16_t DiskNumber = 0;
  uint16_t CentralDirStartDisk = 0;
  uint16_t EntriesOnDisk = 0;
  uint16_t TotalEntries = 0;
  uint32_t CentralDirSize = 0;
  uint32_t CentralDirOffset = 0;
  uint16_t CommentLength = 0;
};

// Exactly Count bytes in one stream call, or EZipException "Error reading zip file" /
// "Error writing zip file". A Count of 0 always succeeds.
void ReadChecked(TStream& Stream, void* Buffer, int32_t Count);
void WriteChecked(TStream& Stream, const void* Buffer, int32_t Count);

// How far an add or an extraction has come: the entry at hand, and the bytes of entry data,
// uncompressed, handled so far and in all by the current call of the archive object.
struct TZipProgress {
  std::u16string_view FileName;  // valid while the report is handled
  int64_t Done = 0;
  int64_t Total = 0;

  // Done in whole percent of Total; 0 while there is nothing to do.
  int Percent() const;
};
enum TZipProgressAction { paContinue, paAbort };
using TZipProgressEvent = std::function<TZipProgressAction(const TZipProgress& Progress)>;

class TZipFile;
class TCachedStream;
class TProgressTally;
// Makes a stream over the archive stream, positioned at the entry's data; the caller owns it.
using TStreamConstructor = std::function<std::unique_ptr<TStream>(
    TStream& InStream, TZipFile& ZipFile, const TZipHeader& Item)>;
// Compressing constructor first, decompressing second.
using TCompressionHandler = std::pair<TStreamConstructor, TStreamConstructor>;

// The stored method: a pass-through that never owns the stream it wraps.
class TStoredStream : public TStream {
public:
  explicit TStoredStream(TStream& Stream) : FStream(Stream) {}

  int32_t Read(void* Buffer, int32_t Count) override { return FStream.Read(Buffer, Count); }
  int32_t Write(const void* Buffer, int32_t Count) override { return FStream.Write(Buffer, Count); }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FStream.Seek(Offset, Origin); }
  int64_t Size() override { return FStream.Size(); }

private:
  TStream& FStream;
};

// One entry of a batch add, Add(Items, Options).
struct TAddItem {
  // The file whose bytes the entry holds, read from its start; empty for an entry without data,
  // such as a folder's.
  std::u16string FileName;
  // The local header as the core Add takes it: name, method, flag, attributes, date; CRC32 0.
  TZipHeader Header;
  // With a FileName: the header's ModifiedDateTime becomes the file's last-write time.
  bool DateFromFile = true;
  // The method's own level for the engine's bzip2 (1 to 9), xz (0 to 9) and Zstandard (1 to 19);
  // none: the method's default. Another level, or one for a method that takes none, is an
  // EArgumentOutOfRange before anything is added.
  std::optional<int> Level;
};

struct TAddOptions {
  static constexpr int64_t DefaultChunkSize = 1 << 19;
  static constexpr int64_t MaxChunkSize = 16 << 20;

  // Threads compressing at once; 0: one per core. With one, the items are added in turn on the
  // calling thread. With more, entries are compressed at once and written in order: the archive
  // is the same, byte for byte, and fails the same way.
  int Threads = 0;
  // With more than one thread, the data of a file larger than this is cut into pieces of this
  // size that are compressed at once and joined into one deflate stream; its bytes depend on
  // this size only, never on the number of threads. From 1 to MaxChunkSize.
  int64_t ChunkSize = DefaultChunkSize;
  // As a drop of files adds them: an item that fails with one of the platform's errors is left
  // out and the others are added. Otherwise the first failure stops the batch and is raised,
  // the items before it added.
  bool SkipFailures = false;
};

class TZipFile {
public:
  TZipFile();
  ~TZipFile();  // closes, completing a writable archive; errors are swallowed
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  void Open(const std::u16string& ZipFileName, TZipMode OpenMode);
  void Open(TStream& ZipFileStream, TZipMode OpenMode);
  // Opens ZipFileStream, which holds Other's archive at the same offsets, for reading with Other's
  // directory, shared rather than read again: threads, each with an archive object and a stream of
  // its own, read one archive at once. Other must stay open in zmRead while they do; otherwise
  // EZipException "File must be open for reading".
  void OpenBeside(TStream& ZipFileStream, const TZipFile& Other);
  void Close();
  int IndexOf(const std::u16string& FileName) const;
  static bool IsValid(const std::u16string& ZipFileName);

  TZipMode Mode() const { return FMode; }
  int FileCount() const;
  std::vector<std::u16string> FileNames() const;
  std::vector<TZipHeader> FileInfos() const;
  std::u16string GetFileName(int Index) const;
  TZipHeader GetFileInfo(int Index) const;
  std::u16string GetFileComment(int Index) const;
  void SetFileComment(int Index, const std::u16string& Value);
  std::u16string Comment() const { return FComment; }
  void SetComment(const std::u16string& Value) { FComment = Value; }
  bool UTF8Support() const { return FUTF8Support; }
  void SetUTF8Support(bool Value);
  // Reports the progress of Add, Extract and ExtractAll at each entry and each piece of data, on
  // the thread doing the work, one report at a time; paAbort makes the call raise EZipAborted,
  // leaving the archive as a failed call does. Empty (the default): nothing is reported. Not to be
  // changed while a call runs.
  void SetOnProgress(TZipProgressEvent Value);

  // Reading and extracting entries.
  void Read(int Index, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader);
  void Read(const std::u16string& FileName, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader);
  void Read(int Index, TBytes& Bytes);
  void Read(const std::u16string& FileName, TBytes& Bytes);
  void Extract(int Index, const std::u16string& Path = u"", bool CreateSubdirs = true);
  void Extract(const std::u16string& FileName, const std::u16string& Path = u"", bool CreateSubdirs = true);
  void ExtractAll(const std::u16string& Path = u"");
  static void ExtractZipFile(const std::u16string& ZipFileName, const std::u16string& Path);

  // Adding entries.
  void Add(const std::u16string& FileName, const std::u16string& ArchiveFileName = u"",
           TZipCompression Compression = 8);
  void Add(const TBytes& Data, const std::u16string& ArchiveFileName, TZipCompression Compression = 8);
  void Add(TStream& Data, const std::u16string& ArchiveFileName, TZipCompression Compression = 8);
  void Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader = nullptr);
  static void ZipDirectoryContents(const std::u16string& ZipFileName, const std::u16string& Path,
                                   TZipCompression Compression = 8);
  // Adds the items in order, each as the core Add would add it after checking that its method is
  // registered ("Support for compression method not registered: %s"), its file opened for
  // reading beside other readers. Nothing but the mode is checked before the first item is added.
  void Add(const std::vector<TAddItem>& Items, const TAddOptions& Options = {});
  // The item that Add(FileName, ArchiveFileName, Compression) adds; the file is not opened yet.
  TAddItem FileItem(const std::u16string& FileName, const std::u16string& ArchiveFileName = u"",
                    TZipCompression Compression = 8) const;

  // The process-wide registry, set up with methods 0 and 8 before first use.
  static void RegisterCompressionHandler(TZipCompression Compression,
                                         TStreamConstructor CompressStream,
                                         TStreamConstructor DecompressStream);
  static bool IsCompressionRegistered(TZipCompression Compression);
  // EListError "Item not found" when the method has no pair.
  static TCompressionHandler CompressionHandler(TZipCompression Compression);

private:
  // Mode checks, each raising the engine's message for it.
  void CheckOpen() const;      // "File must be open"
  void CheckReadable() const;  // "File must be open for reading"
  void CheckWritable() const;  // "File must be open for writing"
  const TZipHeader& Entry(int Index) const;  // EArgumentOutOfRange for a bad index

  void ReadCentralDirectory();
  // RecordStart: where the end record's signature was found.
  bool FindEndOfCentralDirectory(TZipEndRecord& EndRecord, int64_t& RecordStart);
  void ReadEndRecord(int64_t RecordStart, TZipEndRecord& EndRecord);  // and the comment after it
  void WriteCentralDirectory();
  const TRawByteString& CommentToStore();
  void Reset();  // back to zmClosed, the file stream freed

  // --- reading and extracting (ZipRead.cpp)

  // --- adding (ZipAdd.cpp)
  // A writable mode, then a registered method, before anything is opened or written.
  void CheckCanAdd(TZipCompression Compression) const;
  // The core Add, with a built-in method compressing at Level where one is given.
  void Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader, std::optional<int> Level);
  // The core Add in steps, which batch adds share. BeginEntry checks that the entry fits and
  // places it at the end of the data; WriteLocalHeader writes it there, with Data right behind it
  // when the entry's data is at hand, and returns where the data begins; EndEntry takes the
  // data's end, completes the local header (written again unless it went out complete) and
  // records the entry.
  void BeginEntry(TZipHeader& LocalHeader, int64_t DataSize, const TZipHeader* CentralHeader) const;
  int64_t WriteLocalHeader(const TZipHeader& LocalHeader, const TBytes* Data = nullptr);
  void EndEntry(TZipHeader& LocalHeader, PZipHeader CentralHeader, int64_t EntryDataStart, int64_t EntryDataEnd,
                bool RewriteLocalHeader);

  friend class TBatchAdd;  // ZipAddBatch.cpp

  TZipMode FMode = zmClosed;
  // The view of the archive stream (FFileStream's, or the caller's) that every operation uses.
  TStream* FStream = nullptr;
  std::unique_ptr<TFileStream> FFileStream;
  std::unique_ptr<TCachedStream> FCache;
  int64_t FStartFileData = 0;
  int64_t FEndFileData = 0;
  // Shared with the archive objects opened beside this one; changed only in a writable mode,
  // which never shares it.
  std::shared_ptr<std::vector<TZipHeader>> FFiles = std::make_shared<std::vector<TZipHeader>>();
  std::u16string FComment;
  // The archive comment's bytes as read, written back while FComment still reads as them.
  TRawByteString FStoredComment;
  bool FUTF8Support = true;
  std::unique_ptr<TProgressTally> FProgress;  // null while no handler is set
};

std::u16string CompressionMethodName(TZipCompression Compression);

}  // namespace corvane
