// The ZIP archive object, its records, the compression registry and the stored method.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/Passwords.hpp"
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

// No password opens an encrypted entry: "Wrong password for entry NAME", "Password required for
// entry NAME". The message never holds the password.
class EZipPasswordError : public EZipException {
public:
  using EZipException::EZipException;
};

enum TZipMode { zmClosed, zmRead, zmReadWrite, zmWrite };

using TZipCompression = uint8_t;  // 0 stored, 8 deflate
// What an add compresses with unless told otherwise: deflate.
inline constexpr TZipCompression DefaultCompression = 8;

// One entry as its central directory record describes it. The numeric fields, in this order,
// are the 42 fixed bytes of a central record after its signature (RequiredVersion to
// ExtraFieldLength: the 26 of a local header). The sizes and the offset hold their true values,
// from the ZIP64 extra field where the record escapes them; ExtraField holds the bytes as stored.
struct TZipHeader {
  uint16_t MadeByVersion = 0;
  uint16_t RequiredVersion = 0;
  uint16_t Flag = 0;
  uint16_t CompressionMethod = 0;
  uint32_t ModifiedDateTime = 0;
  uint32_t CRC32 = 0;
  uint64_t CompressedSize = 0;
  uint64_t UncompressedSize = 0;
  uint16_t FileNameLength = 0;
  uint16_t ExtraFieldLength = 0;
  uint16_t FileCommentLength = 0;
  uint16_t DiskNumberStart = 0;
  uint16_t InternalAttributes = 0;
  uint32_t ExternalAttributes = 0;
  uint64_t LocalHeaderOffset = 0;
  TRawByteString FileName;
  TBytes ExtraField;
  TRawByteString FileComment;

  friend bool operator==(const TZipHeader&, const TZipHeader&) = default;
};
using PZipHeader = TZipHeader*;

// How far an add, an extraction or a test has come: the entry at hand, and the bytes of entry data,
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
// Makes a stream over the archive stream, positioned at the entry's data; the caller owns it.
using TStreamConstructor =
    std::function<std::unique_ptr<TStream>(TStream& InStream, TZipFile& ZipFile, const TZipHeader& Item)>;
// Compressing constructor first, decompressing second.
using TCompressionHandler = std::pair<TStreamConstructor, TStreamConstructor>;

// The stored method: a pass-through that never owns the stream it wraps.
class TStoredStream : public TStream {
public:
  explicit TStoredStream(TStream& Stream) : FStream(Stream) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;

private:
  TStream& FStream;
};

// One entry of a batch add, Add(Items, Options).
struct TAddItem {
  // The file whose bytes the entry holds, read from its start; empty for an entry without data,
  // such as a folder's.
  std::u16string FileName;
  // Without a FileName, the entry's bytes, such as a link's target.
  TBytes Data;
  // The local header as the core Add takes it: name, method, flag, attributes, date; CRC32 0.
  TZipHeader Header;
  // With a FileName: the header's ModifiedDateTime becomes the file's last-write time.
  bool DateFromFile = true;
  // One of the method's own levels, as NamedMethods (archive/Methods.hpp) gives them; none: the
  // method's default. Another level, or one for a method that takes none, is an
  // EArgumentOutOfRange before anything is added.
  std::optional<int> Level;
};

// What a batch add does with an item whose entry name the archive already holds, or an item
// before it in the batch: add it beside the old entry, take its place (the old entry's data is
// dropped as by Delete, in the same change), or leave the item out.
enum TAddExisting { aeKeepBoth, aeReplace, aeSkip };

struct TAddOptions {
  static constexpr int64_t DefaultPieceSize = 1 << 19;
  static constexpr int64_t MaxPieceSize = 16 << 20;

  // Threads compressing at once; 0: one per core. With one, the items are added in turn on the
  // calling thread. With more, entries are compressed at once and written in order: the archive
  // is the same, byte for byte, and fails the same way.
  int Threads = 0;
  // With more than one thread, the data of a file larger than this is cut into pieces of this
  // size that are compressed at once and joined into one deflate stream; its bytes depend on
  // this size only, never on the number of threads. From 1 to MaxPieceSize.
  int64_t PieceSize = DefaultPieceSize;
  // As Info-ZIP does, a file that its method does not make smaller is stored (method 0) instead,
  // an empty one among them, where the engine's own method compresses it whole in memory: up to
  // PieceSize bytes for deflate, 8 MiB for the others. A larger file, and a method of the
  // caller's own, keep the method asked for.
  bool StoreUnlessSmaller = false;
  // As a drop of files adds them: an item that fails with one of the platform's errors is left
  // out and the others are added. Otherwise the first failure stops the batch and is raised,
  // the items before it added.
  bool SkipFailures = false;
  // Names are compared as IndexOf compares them. With aeReplace the entries replaced go once the
  // items are added, so that a failed item leaves its old entry where it was.
  TAddExisting Existing = aeKeepBoth;
};

// How ExtractAll and TestAll work through many entries.
struct TExtractOptions {
  // Threads reading at once; 0: one per core. With one, the entries are done in turn on the
  // calling thread. Entries that lead to one path are extracted in turn, so the later one wins.
  int Threads = 0;
  // With it, each entry that fails is reported here, in entry order, on the calling thread, and
  // the other entries go on. Without it, the first failure in entry order is raised and no entry
  // after it is begun (a few already under way may be completed). A cancel (EZipAborted) is never
  // reported here: it ends the whole call.
  std::function<void(int Index, const std::exception& Error)> OnFailure;
  // Which entries take part; empty: every entry. Asked once for each entry before any is begun.
  std::function<bool(int Index)> Filter;
};

// How Open reads an existing archive.
struct TZipOpenOptions {
  // Where no end record is found, or the directory it leads to cannot be read, the entries are
  // read from their local headers instead, from the first one on (after a stub, if any), as long
  // as they make sense; Recovery() tells what was found. A stream with no local header at all is
  // refused as without it. In zmReadWrite, Close writes a directory of the entries found after the
  // last of them, which mends the archive.
  bool FromLocalHeaders = false;
  // In zmRead by name: the file is held by no lock, so that readers never refuse one another and
  // a writer never waits for a reader. Every change by name writes a new file and moves it over
  // the old one, so a reader goes on reading the archive as it was when it was opened. Without
  // it the file is held without sharing, as Open describes.
  bool ShareReading = false;
  // In zmWrite on a caller's stream: the stream is written once from its start to its end and
  // never seeked, read or asked its position, as a pipe is. An entry whose sizes are known only
  // once its data is written has a data descriptor after its data (sizes of 64 bits where its
  // local header has a ZIP64 field), and Close writes the directory after the last entry.
  bool WriteForward = false;
};

// What Open found where it read the entries from their local headers.
struct TZipRecovery {
  bool FromLocalHeaders = false;  // false: the directory was read, and the rest is empty
  // Why the directory could not be used: what Open raises without TZipOpenOptions::FromLocalHeaders.
  std::string DirectoryFault;
  // The entries found whole, which are the archive's entries.
  int WholeEntries = 0;
  // Where the local headers stop making sense, a position in the stream: right after the last
  // whole entry.
  int64_t StopOffset = 0;
  // What is wrong there; empty where the entries end at a directory, an end record or the end of
  // the stream.
  std::string StopFault;
  // The entry that begins there and is cut short or damaged, left out; empty where none does.
  std::u16string BrokenEntry;
};

class TZipFile {
public:
  TZipFile();
  ~TZipFile();  // closes, completing a writable archive; errors are swallowed
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // In zmReadWrite the archive is changed atomically: its entries are copied into a new file
  // beside it, which Close completes and moves over it, so that the file is at every moment,
  // through a kill, a full disk or a failed call, the old archive or the whole new one. The old
  // file is held against other openers meanwhile.
  void Open(const std::u16string& ZipFileName, TZipMode OpenMode);
  void Open(const std::u16string& ZipFileName, TZipMode OpenMode, const TZipOpenOptions& Options);
  // A stream given by the caller is changed in place, as it is.
  void Open(TStream& ZipFileStream, TZipMode OpenMode);
  void Open(TStream& ZipFileStream, TZipMode OpenMode, const TZipOpenOptions& Options);
  // Opens ZipFileStream, which holds Other's archive at the same offsets, for reading with Other's
  // directory, shared rather than read again: threads, each with an archive object and a stream of
  // its own, read one archive at once. Other must stay open in zmRead while they do; otherwise
  // EZipException "File must be open for reading".
  void OpenBeside(TStream& ZipFileStream, const TZipFile& Other);
  void Close();
  // Closes without writing anything more: an archive opened by name in zmReadWrite is left as it
  // was before Open; a caller's stream keeps what was written to it.
  void Discard();
  int IndexOf(const std::u16string& FileName) const;
  static bool IsValid(const std::u16string& ZipFileName);

  TZipMode Mode() const;
  // Of the archive open, or the last one opened.
  const TZipRecovery& Recovery() const;
  int FileCount() const;
  std::vector<std::u16string> FileNames() const;
  std::vector<TZipHeader> FileInfos() const;
  // The same headers without a copy of them: the archive's own, kept alive after Close, and
  // changed in place by the archive's changes meanwhile.
  std::shared_ptr<const std::vector<TZipHeader>> SharedFileInfos() const;
  std::u16string GetFileName(int Index) const;
  TZipHeader GetFileInfo(int Index) const;
  std::u16string GetFileComment(int Index) const;
  void SetFileComment(int Index, const std::u16string& Value);
  std::u16string Comment() const;
  void SetComment(const std::u16string& Value);
  bool UTF8Support() const;
  void SetUTF8Support(bool Value);
  // Reports the progress of Add, Extract, ExtractAll, Test and TestAll at each entry and as its
  // data goes by, on the calling thread, one report at a time; paAbort makes the call raise
  // EZipAborted, leaving the archive as a failed call does. Empty (the default): nothing is reported. Not to be
  // changed while a call runs.
  void SetOnProgress(TZipProgressEvent Value);

  // Passwords, for the archive while it is open: Close forgets the one remembered. An encrypted
  // entry (traditional, or AES of 128, 192 or 256 bits) is read with the password remembered;
  // when that does not open it, the handler is asked, again after a wrong answer, a few times at
  // most, and the first that opens it is remembered. It is called on the thread reading the
  // entry, one question at a time across the threads of ExtractAll and TestAll. Without one that
  // opens it, the entry fails with EZipPasswordError, nothing of it written.
  void SetOnPassword(TPasswordEvent Value);
  void SetPassword(TPassword Value);
  // Entries added from now on are encrypted with AES-256 (AE-2) under the password remembered, a
  // fresh salt for each; EZipException "Password required for encryption" on adding without one.
  void SetEncryption(bool Value);

  // Reading and extracting entries. The entry stream stops at the entry's size; read to its end
  // it checks the size and CRC-32 the central directory gives ("Size mismatch in entry NAME",
  // "CRC error in entry NAME"); an AES entry's authentication code is checked there too
  // ("Authentication code mismatch in entry NAME"). An extraction writes its file under a
  // temporary name beside the target and gives it the target's name once the entry has checked
  // out: one that fails leaves no file for its entry.
  void Read(int Index, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader);
  void Read(const std::u16string& FileName, std::unique_ptr<TStream>& Stream, TZipHeader& LocalHeader);
  void Read(int Index, TBytes& Bytes);
  void Read(const std::u16string& FileName, TBytes& Bytes);
  void Extract(int Index, const std::u16string& Path = u"", bool CreateSubdirs = true);
  void Extract(const std::u16string& FileName, const std::u16string& Path = u"", bool CreateSubdirs = true);
  // In turn; the first failing entry stops it.
  void ExtractAll(const std::u16string& Path = u"");
  void ExtractAll(const std::u16string& Path, const TExtractOptions& Options);
  // Reads the entry to its end and checks it, writing nothing: "size mismatch (archive says N
  // bytes, data gives M)", "CRC-32 mismatch (archive says X, data gives Y)", or what reading raises.
  void Test(int Index);
  // Every entry, then the end records: where they disagree with the directory that the entries
  // were read from, EZipException once the entries are done.
  void TestAll(const TExtractOptions& Options = {});
  static void ExtractZipFile(const std::u16string& ZipFileName, const std::u16string& Path);

  // Adding entries.
  void Add(const std::u16string& FileName, const std::u16string& ArchiveFileName = u"",
           TZipCompression Compression = DefaultCompression);
  void Add(const TBytes& Data, const std::u16string& ArchiveFileName,
           TZipCompression Compression = DefaultCompression);
  void Add(TStream& Data, const std::u16string& ArchiveFileName,
           TZipCompression Compression = DefaultCompression);
  void Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader = nullptr);
  // Every file below Path, each entry made as LocalFileItem (archive/LocalEntry.hpp) makes it.
  static void ZipDirectoryContents(const std::u16string& ZipFileName, const std::u16string& Path,
                                   TZipCompression Compression = DefaultCompression);
  // Adds the items in order, each as the core Add would add it after checking that its method is
  // registered ("Support for compression method not registered: %s"), its file opened for
  // reading beside other readers. Nothing but the mode is checked before the first item is added.
  void Add(const std::vector<TAddItem>& Items, const TAddOptions& Options = {});
  // The item that Add(FileName, ArchiveFileName, Compression) adds; the file is not opened yet.
  TAddItem FileItem(const std::u16string& FileName, const std::u16string& ArchiveFileName = u"",
                    TZipCompression Compression = DefaultCompression) const;

  // Removes the entries at Indices (in any order; one named twice goes once) from an archive open
  // for writing; EArgumentOutOfRange for an index out of range. The bytes of the entries that stay
  // close up now, and Close writes the directory. In zmReadWrite by name the entries that stay go
  // into a new copy, so that a failed call leaves the archive object, and the file, as they were;
  // a caller's stream is changed in place. EZipException "Cannot delete entries: the data of the
  // entries overlap" where an entry that stays runs into another's data, which moving would cut.
  void Delete(const std::vector<int>& Indices);

  // The process-wide registry, set up with methods 0 and 8 before first use.
  static void RegisterCompressionHandler(TZipCompression Compression, TStreamConstructor CompressStream,
                                         TStreamConstructor DecompressStream);
  static bool IsCompressionRegistered(TZipCompression Compression);
  // EListError "Item not found" when the method has no pair.
  static TCompressionHandler CompressionHandler(TZipCompression Compression);

  // What the object holds, streams, entries, passwords and all: the engine's own, defined in
  // archive/core/ZipState.hpp for the code that works for the object.
  struct TState;

private:
  // Mode checks, each raising the engine's message for it.
  void CheckOpen() const;                    // "File must be open"
  void CheckReadable() const;                // "File must be open for reading"
  void CheckWritable() const;                // "File must be open for writing"
  const TZipHeader& Entry(int Index) const;  // EArgumentOutOfRange for a bad index

  void ReadCentralDirectory();
  // The directory, or else, where Options allow, the local headers.
  void ReadEntries(const TZipOpenOptions& Options);
  void WriteCentralDirectory();
  const TRawByteString& CommentToStore();
  void Reset();  // back to zmClosed, the file stream freed
  void ReplaceOnClose(const std::u16string& ZipFileName);
  // The first change by name copies the old file's entries, everything before its directory,
  // into the new file, which holds nothing until then; a delete copies only those that stay.
  void FillReplacement();

  // --- reading and extracting (ZipRead.cpp)
  // Reads and checks the entry's local header; returns its central header. DataStart: where the
  // entry's data begins in the archive stream.
  const TZipHeader& ReadLocalHeader(int Index, TZipHeader& LocalHeader, int64_t& DataStart);
  // Work for each entry the options choose, in turn or at once, as TExtractOptions describes;
  // returns the entries chosen.
  std::vector<int> RunEntries(const TExtractOptions& Options, bool Extracting,
                              const std::function<void(TZipFile& Reader, int Index)>& Work);

  // --- adding (ZipAdd.cpp)
  // A writable mode, then a registered method, before anything is opened or written.
  void CheckCanAdd(TZipCompression Compression) const;
  // The core Add, with a built-in method compressing at Level where one is given; data of up to
  // WholeLimit bytes (none where it is negative) compressed in memory first and stored where
  // that does not make it smaller.
  void Add(TStream& Data, TZipHeader LocalHeader, PZipHeader CentralHeader, std::optional<int> Level,
           int64_t WholeLimit);
  // The batch add of every item, whatever names the archive holds (ZipAddBatch.cpp).
  void AddInOrder(const std::vector<TAddItem>& Items, const TAddOptions& Options);
  // The batch add with aeReplace (ExistingEntries.cpp).
  void AddReplacing(const std::vector<TAddItem>& Items, const TAddOptions& Options);
  // After entries held were left out (the archive was Before, its data ending at BeforeEnd, the
  // entries kept ending at KeptEnd) and new ones added from FirstNew on: the old file whole, the
  // new entries after it, as though nothing had been left out. FirstNew becomes their first index.
  void RestoreLeftOut(const std::vector<TZipHeader>& Before, int64_t BeforeEnd, int64_t KeptEnd, size_t& FirstNew);

  std::unique_ptr<TState> FState;
};

std::u16string CompressionMethodName(TZipCompression Compression);

// How an entry's data is encrypted, from its header; zeUnknown for an encryption not read.
enum TZipEncryption { zeNone, zeTraditional, zeAes128, zeAes192, zeAes256, zeUnknown };
TZipEncryption EncryptionOf(const TZipHeader& Entry);
// The method that compresses the entry's data: an AES entry's header says 99, and its extra
// field names the method under the encryption.
TZipCompression DataCompressionOf(const TZipHeader& Entry);

}  // namespace corvane
