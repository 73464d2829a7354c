// Helpers of the archive tests: archive bytes built field by field, streams that misbehave on
// purpose, and running the peer ZIP tools.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Stream.hpp"
#include "tests/platform/TestSupport.hpp"

namespace corvane::test {

TBytes ToBytes(std::string_view Text);
std::string ToString(const TBytes& Bytes);
void PutU16(TBytes& Bytes, uint16_t Value);
void PutU32(TBytes& Bytes, uint32_t Value);

// One stored entry as the builder lays it out; names and comments are the stored bytes.
struct TTestEntry {
  std::string Name;
  std::string Data;
  uint16_t Flag = 0;
  std::string Extra;
  std::string Comment;
  uint16_t Method = 0;
  uint16_t MadeBy = 0x031E;  // Unix, 3.0; 0x0014 for MS-DOS, 2.0
};

struct TTestArchive {
  TBytes Bytes;
  uint32_t DirOffset = 0;  // where the central directory begins in Bytes
  uint32_t EndOffset = 0;  // where the end record begins in Bytes
};

// Prefix junk bytes, then the local headers and data, the central directory and the end record.
// Local header offsets count from the archive's first byte, the directory offset from Bytes[0].
TTestArchive BuildArchive(const std::vector<TTestEntry>& Entries, std::string_view Comment = "", size_t Prefix = 0);
// The 22-byte end record.
TBytes EndRecordBytes(uint16_t TotalEntries, uint32_t DirSize, uint32_t DirOffset, uint16_t CommentLength);

// Hands out at most MaxPiece bytes per Read call.
class TShortReadStream : public TMemoryStream {
public:
  TShortReadStream(TBytes Bytes, int32_t MaxPiece) : TMemoryStream(std::move(Bytes)), FMaxPiece(MaxPiece) {}
  int32_t Read(void* Buffer, int32_t Count) override { return TMemoryStream::Read(Buffer, std::min(Count, FMaxPiece)); }

private:
  int32_t FMaxPiece;
};

// Counts the Read calls that reach it.
class TCountingStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int32_t Read(void* Buffer, int32_t Count) override {
    ++FReads;
    return TMemoryStream::Read(Buffer, Count);
  }
  int Reads() const { return FReads; }

private:
  int FReads = 0;
};

// Accepts no written byte, like a full disk.
class TFullStream : public TMemoryStream {
public:
  using TMemoryStream::TMemoryStream;
  int32_t Write(const void*, int32_t) override { return 0; }
};

struct TCommandResult {
  int ExitCode = -1;
  std::string Output;  // standard output and standard error
};
TCommandResult RunCommand(const std::string& Command);
bool HaveTool(const std::string& Name);
std::string Quoted(const std::string& Text);  // for a POSIX shell

TBytes ReadFileBytes(const std::string& NativePath);
void WriteFileBytes(const std::string& NativePath, const TBytes& Bytes);

}  // namespace corvane::test
