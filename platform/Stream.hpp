// Seekable byte streams: the abstract TStream and the file, memory and borrowed-bytes kinds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/DateTime.hpp"
#include "platform/FileTimes.hpp"

namespace corvane {

using TBytes = std::vector<uint8_t>;

enum TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
  virtual ~TStream();
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Each returns the count actually transferred; 0 means the end (read) or a refusal (write).
  virtual int32_t Read(void* Buffer, int32_t Count) = 0;
  virtual int32_t Write(const void* Buffer, int32_t Count) = 0;
  // Returns the new position; beyond the end is allowed, before the start raises EStreamError
  // "Invalid stream position" and leaves the position unchanged.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  // Generic: remember the position, seek to the end, seek back.
  virtual int64_t Size();
  // Completes what was written through the stream, as a compressor's last block, raising what
  // those last writes raise; again, it does nothing. Most streams have nothing to complete.
  virtual void Finish() {}
  // Cuts the stream at its position where it can be cut; one that cannot keeps its tail.
  virtual void Truncate() {}
  // A second view of the same bytes, read-only, with a position of its own, that another thread
  // may read while nobody writes; it must not outlive this stream. Null where there is none.
  virtual std::unique_ptr<TStream> OpenReader() { return nullptr; }

  int64_t Position();
  void SetPosition(int64_t Pos);
  void ReadBuffer(void* Buffer, int64_t Count);         // EReadError "Stream read error"
  void WriteBuffer(const void* Buffer, int64_t Count);  // EWriteError "Stream write error"
  // Copies exactly Count bytes from Source's position (0: nothing); EReadError when Source ends
  // first. Returns Count.
  int64_t CopyFrom(TStream& Source, int64_t Count);

  static constexpr int32_t MaxCopyBufferSize = 61440;
};

using TFileMode = uint32_t;
inline constexpr TFileMode fmOpenRead = 0x0000;
inline constexpr TFileMode fmOpenReadWrite = 0x0002;
inline constexpr TFileMode fmCreate = 0xFF00;  // create, or empty an existing file; read and write
// Or'ed with fmOpenRead: a shared hold, so that readers of one file do not refuse each other while
// a writer (any other mode) is still refused, and refuses them.
inline constexpr TFileMode fmShareDenyWrite = 0x0020;
// Or'ed with fmOpenRead: no hold at all, so that neither readers nor writers refuse it, nor it
// them; for files that writers only ever replace whole, so that it goes on reading the old one.
inline constexpr TFileMode fmShareDenyNone = 0x0040;

// A file held exclusively while open (flock LOCK_EX | LOCK_NB): a second opener is refused; with
// fmShareDenyWrite it is held shared (LOCK_SH). A write that the disk refuses (full, failing)
// raises EWriteError with the system's own words ("No space left on device").
class TFileStream : public TStream {
public:
  TFileStream(const std::u16string& FileName, TFileMode Mode);
  // Takes over a descriptor already open for FileName, without a lock of its own.
  static std::unique_ptr<TFileStream> Adopt(const std::u16string& FileName, int Handle);
  ~TFileStream() override;

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override;

  // Cuts or extends the file at the current position.
  void Truncate() override;
  // Writes Count bytes at Offset (pwrite), leaving the position alone: threads may write apart
  // at once. EWriteError, with the system's reason where the disk refused.
  void WriteAt(int64_t Offset, const void* Buffer, size_t Count);
  // Reads the file at positions of its own (pread), beside this stream's reads.
  std::unique_ptr<TStream> OpenReader() override;
  // Writes Count bytes of Source, from its offset From, at this stream's position, copied by the
  // kernel where it can (copy_file_range); EReadError when Source ends first.
  void CopyRange(TFileStream& Source, int64_t From, int64_t Count);
  // Flushes the file's data to the disk (fsync); EWriteError with the system's reason.
  void Sync();
  void SetPermissions(uint32_t Mode);
  const std::u16string& FileName() const { return FFileName; }
  // The file's last-write time, in local time.
  TDateTime LastWriteTime() const;
  // Sets the modification time and the permission bits of the open file; EInOutError.
  void SetAttributes(std::optional<TFileTime> Modified, std::optional<uint32_t> Mode);

private:
  struct TAdopted {};
  TFileStream(const std::u16string& FileName, int Handle, TAdopted);

  std::u16string FFileName;
  int FHandle = -1;
};

// Owns its bytes; grows on write.
class TMemoryStream : public TStream {
public:
  TMemoryStream() = default;
  explicit TMemoryStream(TBytes Bytes) : FBytes(std::move(Bytes)) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }

  void Truncate() override;
  std::unique_ptr<TStream> OpenReader() override;

  const TBytes& Bytes() const { return FBytes; }
  TBytes& Bytes() { return FBytes; }
  void Clear();

private:
  TBytes FBytes;
  int64_t FPosition = 0;
};

// Reads and writes a caller's TBytes in place, without copying; writes past the end grow it.
class TBytesStream : public TStream {
public:
  explicit TBytesStream(TBytes& Bytes) : FBytes(Bytes) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
  void Truncate() override;
  std::unique_ptr<TStream> OpenReader() override;

private:
  TBytes& FBytes;
  int64_t FPosition = 0;
};

// Reads a caller's constant bytes in place; refuses writes.
class TReadOnlyBytesStream : public TStream {
public:
  TReadOnlyBytesStream(const uint8_t* Data, size_t Size) : FData(Data), FSize(static_cast<int64_t>(Size)) {}
  explicit TReadOnlyBytesStream(const TBytes& Bytes) : TReadOnlyBytesStream(Bytes.data(), Bytes.size()) {}

  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }
  std::unique_ptr<TStream> OpenReader() override;

private:
  const uint8_t* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

}  // namespace corvane
