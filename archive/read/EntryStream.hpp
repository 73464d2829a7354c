// An entry's data as a stack of streams, one job each, in the format's order. Internal to the
// engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/io/BoundedStream.hpp"
#include "archive/ZipFile.hpp"

namespace corvane {

class TProgressTally;

// How a fault in an entry's data is put: by the entry stream, by reading into bytes, by
// extraction and by a test, each as its callers expect it.
enum TFaultStyle { fsStream, fsBytes, fsFile, fsTest };
// Reason as Style puts it for the entry called Name.
std::string EntryFault(TFaultStyle Style, const std::string& Reason, const std::string& Name);
// A CRC-32 as the engine's messages write it: eight lower-case hex digits.
std::string Hex32(uint32_t Value);

class TDecryptingStream;
class TIsalInflateStream;
struct TDataDescriptor;

// For an entry whose sizes and CRC-32 follow its data and are not known before it ends, as read
// from its local headers alone: what the data turned out to be (its size, CRC-32 and stored
// bytes) gives the descriptor that the entry is checked against; raises where none agrees.
using TLateDescriptor = std::function<TDataDescriptor(const TDataDescriptor& Found)>;

// The layers: the entry's stored bytes, bounded by its compressed size; decryption; the method's
// decompressor from the registry; and this check on top, which hands out no more than the size
// the central directory declares and, at the end, checks an AES entry's authentication code, that
// size and the CRC-32. Seeks go forwards only, by reading.
class TEntryStream final : public TStream {
public:
  // The entry's stored bytes begin at DataStart in Archive. An entry the engine cannot read (a
  // method without a handler, an encryption it does not know, no password that opens it) is
  // refused here, before anything of its data is handed out.
  TEntryStream(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
               TZipFile& Zip, TFaultStyle Style);
  // With Late, the stored bytes go on as far as Archive does, for the decompressor or Archive to
  // end them, and Central's sizes and CRC-32 are those that Late gives at the end.
  TEntryStream(TStream& Archive, int64_t DataStart, const TZipHeader& Central, const TZipHeader& Local,
               TZipFile& Zip, TFaultStyle Style, TLateDescriptor Late);
  ~TEntryStream() override;

  // Checked: the read that finds the end raises the entry's fault, if it has one.
  int32_t Read(void* Buffer, int32_t Count) override;
  int32_t Write(const void* Buffer, int32_t Count) override;  // refused: 0
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FDeclaredSize; }

  // Up to Count bytes, 0 once the entry is over, left for Checksum, which must see all of them in
  // order before Verify. A decompressor is asked for at least 4 KiB however few bytes are left:
  // zlib decodes several times faster with room for a long match, and a byte beyond the size
  // tells that the data goes on without being handed out.
  int32_t ReadUnchecked(uint8_t* Buffer, int32_t Count);
  void Checksum(const uint8_t* Data, size_t Count);
  // Looks for one byte past the declared size, then raises the entry's fault, if any.
  void Verify();

  int64_t DeclaredSize() const { return FDeclaredSize; }
  bool HasDescriptor() const { return FHasDescriptor; }
  // Stored data costs nothing to read, so its checksum is best taken as it is read.
  bool IsStored() const { return FStored; }
  // The decompressor takes the CRC-32 as it makes the data, and Checksum does nothing.
  bool ChecksumsItself() const { return FSelfChecking != nullptr; }

private:
  [[noreturn]] void RaiseSizeMismatch() const;

  const std::string FName;
  const TFaultStyle FStyle;
  const TLateDescriptor FLate;
  const int64_t FDataStart;
  int64_t FDeclaredSize;
  uint32_t FDeclaredCrc;
  const bool FHasDescriptor;
  const bool FStored;
  TBoundedStream FStoredBytes;
  std::unique_ptr<TDecryptingStream> FDecryption;  // null for an entry not encrypted
  std::unique_ptr<TStream> FDecompressor;
  const TIsalInflateStream* FSelfChecking;  // FDecompressor, when it takes the CRC-32 itself
  int64_t FSize = 0;
  uint32_t FCrc = 0;
  bool FEnded = false;
  bool FGoesOn = false;  // more came than the declared size allows
  bool FVerified = false;
};

using TBlockSink = std::function<void(const uint8_t* Data, size_t Count)>;

// Reads the entry to its end, hands each block to Sink, reports each to Progress (null: none),
// and verifies it. The blocks of a large entry are checksummed and handed to Sink on a second
// thread while the next one is read.
void DrainEntry(TEntryStream& Entry, const TBlockSink& Sink, TProgressTally* Progress);

}  // namespace corvane
